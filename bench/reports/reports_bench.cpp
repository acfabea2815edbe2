// Synchronisation of the real Reports page (offscreen) against the real results store (pipe.php on
// PHP's built-in web server with several workers), through a relay that adds a round-trip delay.
// For each number of stored results and each delay it prints the first round (everything new), a
// second round with nothing new and a third after 10 new results: time and requests of each, and
// the process's peak memory.
//
//   zv_bench_reports [--results N[,N...]] [--delay MS[,MS...]]     (defaults: 1000,20000 and 0,80)

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench_quiz.h"
#include "delay_proxy.h"
#include "depot/php_server.h"
#include "platform/atomic_file.h"
#include "reports/ui/reports_frame.h"
#include "tests/build_paths.h"

namespace zv::bench {
namespace {

namespace fs = std::filesystem;

long PeakMemoryMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

struct Round {
  double seconds = 0;
  int requests = 0;
};

// One press of CHECK, until the page has stored and saved what came.
Round RunRound(TReportsFrame& frame, DelayProxy& proxy) {
  const int before = proxy.Requests();
  const auto start = std::chrono::steady_clock::now();
  frame.btSyncClick();
  while (frame.Transport().Busy()) QApplication::processEvents(QEventLoop::AllEvents, 5);
  Round round;
  round.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  round.requests = proxy.Requests() - before;
  if (!frame.StatusLabel()->isHidden()) {
    std::fprintf(stderr, "round ended with \"%s\"\n", frame.StatusLabel()->text().toUtf8().constData());
  }
  return round;
}

void RunScenario(int results, int delay_ms) {
  const fs::path root = fs::temp_directory_path() / ("zv-bench-reports-" + std::to_string(getpid()));
  fs::remove_all(root);
  const fs::path storage = root / "quiz" / "storage";
  fs::create_directories(storage / "results-bench" / kQuiz);
  zv::testing::DeployServerScript(std::string(ZV_SOURCE_DEPOT) + "PHP/storage/pipe.php",
                                  std::string(ZV_SOURCE_DEPOT) + "PHP", storage);
  WriteFileAtomic(storage / ("readkey-" + kQuiz + ".php"), "<?php\nreturn '" + kKey + "';\n");
  // The results as the store keeps them, one file per session written whole and renamed into place; the
  // first check numbers them.
  const auto store = [&](const std::string& session, int n) {
    WriteFileAtomic(storage / "results-bench" / kQuiz / (session + ".dat"), ResultXml(session, n));
  };
  for (int i = 0; i < results; ++i) store("S" + std::to_string(100000 + i), i);
  const fs::path work = root / "work";
  fs::create_directories(work);

  testing::PhpServer server(ZV_PHP, root, 4);
  if (!server.Running()) {
    std::fprintf(stderr, "PHP's web server did not start\n");
    std::exit(1);
  }
  DelayProxy proxy(server.Port(), delay_ms);

  BenchQuiz quiz;
  BenchHost host;
  quiz.folder = work;
  quiz.url = "http://127.0.0.1:" + std::to_string(proxy.Port()) + "/quiz/storage/pipe.php";
  Round first, second, third;
  std::size_t rows = 0;
  {
    TReportsFrame frame(quiz, host);
    quiz.frame = &frame;
    frame.resize(760, 420);
    frame.OpenDatabase();
    first = RunRound(frame, proxy);
    second = RunRound(frame, proxy);
    // New results arrive as learners store them: the store numbers them.
    for (int i = 0; i < 10; ++i) {
      const std::string session = "N" + std::to_string(i);
      const auto reply = server.Post(
          "/quiz/storage/pipe.php",
          {{"action", "store"}, {"quizid", kQuiz}, {"session", session}, {"result", ResultXml(session, i)}});
      if (reply.body != "status=ok") {
        std::fprintf(stderr, "store answered %s\n", reply.body.c_str());
        std::exit(1);
      }
    }
    third = RunRound(frame, proxy);
    rows = frame.Database().Query("SELECT R_ID FROM q_results").rows.size();
    frame.CloseDatabase();
    quiz.frame = nullptr;
  }
  std::printf("%7d %6d ms | %8.2f s %6d req | %6.3f s %3d req | %6.3f s %3d req | %6zu rows %4d saves %5ld MB\n",
              results, delay_ms, first.seconds, first.requests, second.seconds, second.requests, third.seconds,
              third.requests, rows, quiz.saves, PeakMemoryMb());
  std::fflush(stdout);
  fs::remove_all(root);
}

std::vector<int> NumberList(const char* text) {
  std::vector<int> values;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) values.push_back(std::stoi(item));
  return values;
}

}  // namespace
}  // namespace zv::bench

int main(int argc, char** argv) {
  std::vector<int> results = {1000, 20000}, delays = {0, 80};
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--results") results = zv::bench::NumberList(argv[i + 1]);
    if (option == "--delay") delays = zv::bench::NumberList(argv[i + 1]);
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  std::printf("results  delay | first round           | nothing new      | 10 new           | after all\n");
  for (int n : results) {
    for (int d : delays) zv::bench::RunScenario(n, d);
  }
  return 0;
}
