// Save latency of the results store: the median time of a learner's save (a new session, as the
// player sends it) into an empty quiz and into one holding 20,000 results, and their ratio.
//
//   zv_bench_store [--script path/to/pipe.php] [--held N] [--saves N]   (defaults: the depot's script,
//                                                                        20000, 300)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "depot/php_server.h"
#include "platform/atomic_file.h"
#include "tests/build_paths.h"

namespace {

namespace fs = std::filesystem;

const std::string kQuiz = "0123456789ABCDEF0123456789ABCDEF";

// A result as the player stores it: ten questions answered.
std::string ResultXml(const std::string& session) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><quiz><general><quizid>" + kQuiz + "</quizid><session>" +
                    session +
                    "</session><title>Geography</title><revision>1</revision><user>learner</user><custom></custom>"
                    "<status>passed</status><userpoints>7</userpoints><passingpoints>5</passingpoints>"
                    "<maxpoints>10</maxpoints><userscore>70</userscore><timeelapsed>00:04:12</timeelapsed>"
                    "<timestamp>2026-12-12 10:00:00</timestamp></general><interactions>";
  for (int q = 1; q <= 10; ++q) {
    xml += "<interaction><id>" + std::to_string(q) +
           "</id><type>mc</type><result>correct</result><points>1</points>"
           "</interaction>";
  }
  return xml + "</interactions></quiz>";
}

// Median milliseconds of `count` saves of new sessions named <prefix><n>.
double MedianSaveMs(const zv::testing::PhpServer& server, const std::string& prefix, int count) {
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    const std::string session = prefix + std::to_string(i);
    const auto start = std::chrono::steady_clock::now();
    const auto reply =
        server.Post("/storage/pipe.php",
                    {{"action", "store"}, {"quizid", kQuiz}, {"session", session}, {"result", ResultXml(session)}});
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (reply.body != "status=ok") {
      std::fprintf(stderr, "save %s answered %d %s\n", session.c_str(), reply.status, reply.body.c_str());
      std::exit(1);
    }
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string script = std::string(ZV_SOURCE_DEPOT) + "PHP/storage/pipe.php";
  int held = 20000, saves = 300;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i], v = argv[i + 1];
    if (k == "--script") script = v;
    if (k == "--held") held = std::atoi(v.c_str());
    if (k == "--saves") saves = std::max(1, std::atoi(v.c_str()));
  }
  const fs::path root = fs::temp_directory_path() / ("zv-bench-store-" + std::to_string(getpid()));
  fs::create_directories(root / "storage");
  fs::copy_file(script, root / "storage" / "pipe.php");
  // The answer functions the script requires from its own folder, as the export deploys them.
  fs::copy_file(std::string(ZV_SOURCE_DEPOT) + "PHP/zv_answer.php", root / "storage" / "zv_answer.php");
  zv::WriteFileAtomic(root / "storage" / ("readkey-" + kQuiz + ".php"), "<?php\nreturn 'k';\n");
  zv::WriteFileAtomic(root / "storage" / ("quiz-" + kQuiz + ".php"),
                      "<?php\nreturn ['questions' => [1, 2, 3, 4, 5, 6, 7, 8, 9, 10]];\n");
  // The save's own cost is measured: limits high enough that nothing is refused.
  zv::WriteFileAtomic(root / "storage" / "settings.php",
                      "<?php\nreturn ['max_results_per_quiz' => 1000000, 'max_bytes_per_quiz' => 100000000000, "
                      "'new_sessions_burst' => 1000000, 'new_sessions_per_minute' => 1000000];\n");
  zv::testing::PhpServer server(ZV_PHP, root);
  if (!server.Running()) {
    std::fprintf(stderr, "PHP's built-in server did not start\n");
    return 1;
  }
  // Warm-up, which also makes the quiz's folder.
  MedianSaveMs(server, "W", 20);
  const double empty_ms = MedianSaveMs(server, "E", saves);

  // The quiz now holds `held` results: the rest written straight into its folder, as earlier terms left them.
  fs::path folder;
  for (const auto& entry : fs::directory_iterator(root / "storage")) {
    if (entry.path().filename().string().rfind("results-", 0) == 0) folder = entry.path() / kQuiz;
  }
  const std::string stored = ResultXml("X");
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) count += entry.path().extension() == ".dat";
  for (int i = count; i < held; ++i)
    std::ofstream(folder / ("H" + std::to_string(i) + ".dat"), std::ios::binary) << stored;
  // The running count no longer matches: counted again once, by the first save after it is gone.
  fs::remove(folder / ".totals");
  MedianSaveMs(server, "V", 20);
  const double full_ms = MedianSaveMs(server, "F", saves);

  std::printf("save into an empty quiz:           %8.2f ms (median of %d)\n", empty_ms, saves);
  std::printf("save into a quiz of %6d results: %8.2f ms (median of %d)\n", held, full_ms, saves);
  std::printf("ratio:                             %8.2f (goal: at most 1.5)\n", full_ms / empty_ms);
  fs::remove_all(root);
  return 0;
}
