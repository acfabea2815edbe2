// What a check with nothing new costs the results store (pipe.php on PHP's built-in web server) in a quiz
// of 1,000 and of 100,000 results: the median time of the request as the Reports page sends it (its
// position in the store's index) and of the request of the page's version before (a time), and the time
// the store takes once to number results it finds in its folder without an index.
//
//   zv_bench_store_check [--script path/to/pipe.php] [--results N[,N...]] [--checks N]
//                                           (defaults: the depot's script, 1000,100000, 200)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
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

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

struct Figures {
  double index_ms = 0, numbered_ms = 0, by_time_ms = 0;
};

// The check's answer; exits when the store did not answer a session list.
std::string Check(const zv::testing::PhpServer& server, const zv::testing::FormFields& extra) {
  zv::testing::FormFields fields = {{"action", "check"}, {"quizid", kQuiz}, {"key", "k"}};
  fields.insert(fields.end(), extra.begin(), extra.end());
  const auto reply = server.Post("/storage/pipe.php", fields);
  if (reply.status != 200 || reply.body.rfind("<q>", 0) != 0) {
    std::fprintf(stderr, "check answered %d %s\n", reply.status, reply.body.substr(0, 200).c_str());
    std::exit(1);
  }
  return reply.body;
}

double MedianMs(const zv::testing::PhpServer& server, const zv::testing::FormFields& extra, int count) {
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    Check(server, extra);
    times.push_back(Ms(start));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

Figures Measure(const std::string& script, int results, int checks) {
  const fs::path root = fs::temp_directory_path() / ("zv-bench-check-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "storage");
  fs::copy_file(script, root / "storage" / "pipe.php");
  // The answer functions the script requires from its own folder, as the export deploys them.
  fs::copy_file(std::string(ZV_SOURCE_DEPOT) + "PHP/zv_answer.php", root / "storage" / "zv_answer.php");
  zv::WriteFileAtomic(root / "storage" / ("readkey-" + kQuiz + ".php"), "<?php\nreturn 'k';\n");
  zv::testing::PhpServer server(ZV_PHP, root);
  if (!server.Running()) {
    std::fprintf(stderr, "PHP's built-in server did not start\n");
    std::exit(1);
  }
  // The first result makes the quiz's folder; the rest are written straight into it as the store writes
  // them, as a store of the version before the index left them.
  const auto stored = server.Post(
      "/storage/pipe.php", {{"action", "store"}, {"quizid", kQuiz}, {"session", "S0"}, {"result", ResultXml("S0")}});
  if (stored.body != "status=ok") {
    std::fprintf(stderr, "store answered %s\n", stored.body.c_str());
    std::exit(1);
  }
  fs::path folder;
  for (const auto& entry : fs::directory_iterator(root / "storage")) {
    if (entry.path().filename().string().rfind("results-", 0) == 0) folder = entry.path() / kQuiz;
  }
  for (int i = 1; i < results; ++i) {
    const std::string session = "S" + std::to_string(i);
    std::ofstream(folder / (session + ".dat"), std::ios::binary) << ResultXml(session);
  }
  fs::remove(folder / ".index");
  fs::remove(folder / ".totals");

  Figures figures;
  auto start = Clock::now();
  const std::string all = Check(server, {{"after", "0"}});
  figures.index_ms = Ms(start);
  std::smatch m;
  if (!std::regex_search(all, m, std::regex(R"re(<last n="([0-9]+)" index="([0-9]+)"[^>]*/>)re")) ||
      std::stoi(m[1]) != results) {
    std::fprintf(stderr, "the first check did not number %d results\n", results);
    std::exit(1);
  }
  figures.numbered_ms = MedianMs(server, {{"after", m[1]}, {"index", m[2]}}, checks);
  figures.by_time_ms = MedianMs(server, {{"since", std::to_string(std::time(nullptr) + 1)}}, std::max(3, checks / 40));
  fs::remove_all(root);
  return figures;
}

std::vector<int> Numbers(const std::string& list) {
  std::vector<int> numbers;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');) numbers.push_back(std::max(1, std::atoi(item.c_str())));
  return numbers;
}

}  // namespace

int main(int argc, char** argv) {
  std::string script = std::string(ZV_SOURCE_DEPOT) + "PHP/storage/pipe.php";
  std::vector<int> sizes = {1000, 100000};
  int checks = 200;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i], v = argv[i + 1];
    if (k == "--script") script = v;
    if (k == "--results") sizes = Numbers(v);
    if (k == "--checks") checks = std::max(1, std::atoi(v.c_str()));
  }
  std::vector<Figures> all;
  std::printf("%9s  %16s  %22s  %24s\n", "results", "numbering (once)", "nothing-new check", "check by time (before)");
  for (int size : sizes) {
    all.push_back(Measure(script, size, checks));
    std::printf("%9d  %13.1f ms  %19.2f ms  %21.2f ms\n", size, all.back().index_ms, all.back().numbered_ms,
                all.back().by_time_ms);
  }
  if (all.size() >= 2) {
    std::printf("nothing-new check at %d against %d results: %.2fx (goal: within 2x)\n", sizes.back(), sizes.front(),
                all.back().numbered_ms / all.front().numbered_ms);
  }
  return 0;
}
