// The Reports page over a large results database: opening the project's database to a usable
// History view, each keystroke of a search typed into the Search box, and a synchronisation round
// that brings 10 new results from the results store (pipe.php on PHP's built-in web server).
// Wall time and the process's CPU time of each; the keystrokes as their slowest and median.
//
//   zv_bench_reports_page [--results N]       (default 100000)
//
// The database is built once per size into the system's temporary folder and copied for each run,
// so every run opens the same file.

#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/cpu_span.h"
#include "bench_quiz.h"
#include "depot/php_server.h"
#include "platform/atomic_file.h"
#include "reports/ui/reports_frame.h"
#include "tests/build_paths.h"
#include "tests/qt_wait.h"

namespace zv::bench {
namespace {

namespace fs = std::filesystem;

// Answers of 300 letters: about 4 KB stored for each result, as results of real quizzes take.
constexpr std::size_t kPadding = 300;

// The database of `results` results, built once.
fs::path TemplateDatabase(int results) {
  const fs::path folder = fs::temp_directory_path() / ("zv-bench-reports-page-" + std::to_string(results));
  const fs::path file = folder / kResultsDatabaseFile;
  if (fs::exists(file)) return file;
  fs::remove_all(folder);
  fs::create_directories(folder / "build");
  BenchQuiz quiz;
  BenchHost host;
  quiz.folder = folder / "build";
  {
    ResultsDatabase db(quiz, host);
    db.OpenDatabase(quiz.folder);
    db.BeginResults();
    for (int i = 0; i < results; ++i) {
      db.ImportResultXml(ResultXml("S" + std::to_string(100000 + i), i, kPadding), false);
    }
    db.EndResults();
  }
  fs::rename(quiz.folder / kResultsDatabaseFile, file);
  fs::remove_all(folder / "build");
  return file;
}

void Run(int results) {
  const fs::path source = TemplateDatabase(results);
  const fs::path root = fs::temp_directory_path() / ("zv-bench-reports-page-run-" + std::to_string(getpid()));
  fs::remove_all(root);
  const fs::path work = root / "work";
  fs::create_directories(work);
  fs::copy_file(source, work / kResultsDatabaseFile);
  std::printf("%d results, database %.0f MB\n", results,
              static_cast<double>(fs::file_size(work / kResultsDatabaseFile)) / 1e6);

  const fs::path storage = root / "quiz" / "storage";
  fs::create_directories(storage / "results-bench" / kQuiz);
  zv::testing::DeployServerScript(std::string(ZV_SOURCE_DEPOT) + "PHP/storage/pipe.php",
                                  std::string(ZV_SOURCE_DEPOT) + "PHP", storage);
  WriteFileAtomic(storage / ("readkey-" + kQuiz + ".php"), "<?php\nreturn '" + kKey + "';\n");
  for (int i = 0; i < 10; ++i) {
    const std::string session = "N" + std::to_string(i);
    WriteFileAtomic(storage / "results-bench" / kQuiz / (session + ".dat"), ResultXml(session, results + i, kPadding));
  }
  testing::PhpServer server(ZV_PHP, root, 2);
  if (!server.Running()) {
    std::fprintf(stderr, "PHP's web server did not start\n");
    std::exit(1);
  }

  BenchQuiz quiz;
  BenchHost host;
  quiz.folder = work;
  quiz.url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/quiz/storage/pipe.php";
  {
    TReportsFrame frame(quiz, host);
    quiz.frame = &frame;
    frame.resize(760, 420);
    frame.show();
    QApplication::processEvents();

    Span open;
    frame.OpenDatabase();
    QApplication::processEvents();
    std::printf("open to a usable History view: %7.3f s wall %7.3f s CPU (%d rows)\n", open.Wall(), open.Cpu(),
                frame.Model(ReportView::History)->rowCount());

    QLineEdit* search = frame.SearchCombo()->lineEdit();
    if (!zv_test::AwaitKeyboard(search)) std::exit(1);
    std::vector<double> keys;
    double key_cpu = 0;
    for (char c : std::string("learner99999")) {
      Span key;
      QTest::keyClick(search, c);
      QApplication::processEvents();
      keys.push_back(key.Wall());
      key_cpu += key.Cpu();
    }
    std::vector<double> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    std::printf("search keystroke: slowest %7.3f s, median %7.3f s wall; %7.3f s CPU for %zu keys (%d rows shown)\n",
                sorted.back(), sorted[sorted.size() / 2], key_cpu, keys.size(),
                frame.Model(ReportView::History)->rowCount());
    search->clear();
    QApplication::processEvents();

    Span round;
    QTest::mouseClick(frame.SyncButton(), Qt::LeftButton);
    while (frame.Transport().Busy()) QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents();
    std::printf("round bringing 10 new results: %7.3f s wall %7.3f s CPU (%d rows)\n", round.Wall(), round.Cpu(),
                frame.Model(ReportView::History)->rowCount());
    if (!frame.StatusLabel()->isHidden()) {
      std::printf("round ended with \"%s\"\n", frame.StatusLabel()->text().toUtf8().constData());
    }

    Span close;
    frame.CloseDatabase();
    quiz.frame = nullptr;
    std::printf("close: %7.3f s wall\n", close.Wall());
  }
  std::fflush(stdout);
  fs::remove_all(root);
}

}  // namespace
}  // namespace zv::bench

int main(int argc, char** argv) {
  int results = 100000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--results") results = std::atoi(argv[i + 1]);
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  zv::bench::Run(results);
  return 0;
}
