// A project's results and its own cost: opening a project to its title and saving it after a one-letter
// edit, through the program's main window, for the same quiz holding no results, 1,000 and 100,000
// (each about 4 KB stored, as results of real quizzes take). The project is built once per size and
// saved once by the program with its Reports page opened, as an author's project is; then each run
// opens it, types one letter into the first question and saves. Wall time and the process's CPU
// time, the first run and the median of the runs. Then the Reports page on the same road: the project
// opened and the page shown until its History rows are there, each keystroke of a search typed into
// the Search box (the slowest and the median), and a click on the test-takers tab until its rows are
// there.
//
//   zv_bench_project_results [--runs R] [--sizes 0,1000,100000]
#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/cpu_span.h"
#include "bench_quiz.h"
#include "document/environment/folders.h"
#include "document/model/quiz.h"
#include "document/sample_quiz.h"
#include "document/text/text_helpers.h"
#include "platform/registry.h"
#include "reports/results_database.h"
#include "reports/sql_connection.h"
#include "reports/ui/reports_frame.h"
#include "tests/qt_wait.h"
#include "widgets/flash/flash_runtime.h"
#include "workspace/main_form.h"
#include "workspace/qt_platform_bridge.h"
#include "workspace/quiz_frame_widget.h"
#include "workspace/surface_ex.h"
#include "workspace/text_page.h"

namespace {

namespace fs = std::filesystem;
using zv::bench::Span;

constexpr std::size_t kPadding = 300;

// `results` results written straight into the schema the results database makes, in one transaction.
void FillDatabase(const fs::path& folder, int results) {
  zv::bench::BenchQuiz quiz;
  zv::bench::BenchHost host;
  quiz.folder = folder;
  { zv::ResultsDatabase(quiz, host).OpenDatabase(folder); }
  zv::SqlConnection db;
  db.Open(folder / zv::kResultsDatabaseFile, false);
  zv::SqlTransaction transaction(db);
  zv::SqlStatement result(
      db,
      "INSERT INTO q_results (R_SESSION, R_USER, R_TITLE, R_REVISION, R_USERSCORE, R_USERPOINTS, "
      "R_PASSINGPOINTS, R_MAXPOINTS, R_STATUS, R_TIMESTAMP, R_TIMEELAPSED, R_CUSTOM, R_XML) "
      "VALUES (?1, ?2, 'Geography', 1, 70, 7, 5, 10, ?3, '2026-12-12 10:00:00', '00:04:12', '', ?4)");
  zv::SqlStatement interaction(
      db, "INSERT INTO q_results_interactions (R_ID, V_ID, I_ID, I_STATUS) VALUES (?1, 1, ?2, ?3)");
  for (int i = 0; i < results; ++i) {
    const std::string session = "S" + std::to_string(100000 + i);
    result.Reset();
    result.Bind(1, session).Bind(2, "learner" + std::to_string(i)).Bind(3, i % 3 ? "passed" : "failed");
    result.Bind(4, zv::bench::ResultXml(session, i, kPadding)).Run();
    const std::int64_t id = db.LastInsertId();
    for (int q = 1; q <= 10; ++q) {
      interaction.Reset();
      interaction.Bind(1, id).Bind(2, q).Bind(3, q % 4 ? "correct" : "wrong").Run();
    }
  }
  transaction.Commit();
}

// The project of a 40-question quiz with `results` results, built once into `folder`, and saved once
// by the main window with its Reports page shown.
QString Project(zv::TMainForm& form, const fs::path& folder, int results) {
  const std::string title = "Results" + std::to_string(results);
  const fs::path path = folder / (title + ".pzv");
  if (fs::exists(path)) return QString::fromStdString(path.string());
  {
    zv::TQuiz quiz;
    quiz.Folder = folder.string() + "/";
    quiz.FileTitle = title;
    zv_test::BuildLargeQuiz(quiz, 40);
    FillDatabase(quiz.QuizFolder, results);
    quiz.SetModified(true);
    quiz.SaveProject();
  }
  const QString project = QString::fromStdString(path.string());
  if (!form.OpenProjectFile(project)) std::exit(1);
  form.btQuizReports->trigger();
  QApplication::processEvents();
  form.Quiz()->SetModified(true);
  form.SaveCommand();
  form.CloseProject();
  return project;
}

struct Figures {
  std::vector<double> wall, cpu;
  void Add(const Span& span) {
    wall.push_back(span.Wall());
    cpu.push_back(span.Cpu());
  }
  static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
  void Print(const char* what) const {
    std::printf("  %-28s first %7.3f s wall %7.3f s CPU; median %7.3f s wall %7.3f s CPU\n", what, wall.front(),
                cpu.front(), Median(wall), Median(cpu));
  }
};

// The Reports page of the project, reached as the author reaches it.
void ReportsPage(zv::TMainForm& form, const QString& project) {
  Span page;
  if (!form.OpenProjectFile(project)) std::exit(1);
  form.btQuizReports->trigger();
  QApplication::processEvents();
  zv::TReportsFrame& frame = *form.ReportsFrame();
  std::printf("  %-28s %7.3f s wall %7.3f s CPU (%d rows)\n", "open, Reports page, rows:", page.Wall(), page.Cpu(),
              frame.Model(zv::ReportView::History)->rowCount());

  QLineEdit* search = frame.SearchCombo()->lineEdit();
  if (!zv_test::AwaitKeyboard(search)) std::exit(1);
  std::vector<double> keys;
  for (char c : std::string("learner99999")) {
    Span key;
    QTest::keyClick(search, c);
    QApplication::processEvents();
    keys.push_back(key.Wall());
  }
  std::sort(keys.begin(), keys.end());
  std::printf("  %-28s slowest %7.3f s, median %7.3f s wall (%d rows shown)\n", "search keystroke:", keys.back(),
              keys[keys.size() / 2], frame.Model(zv::ReportView::History)->rowCount());
  search->clear();
  QApplication::processEvents();

  Span users;
  QTabBar* tabs = frame.TabSet();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  QApplication::processEvents();
  std::printf("  %-28s %7.3f s wall %7.3f s CPU (%d rows)\n", "test-takers tab:", users.Wall(), users.Cpu(),
              frame.Model(zv::ReportView::Users)->rowCount());
  form.CloseProject();
}

}  // namespace

int main(int argc, char* argv[]) {
  int runs = 3;
  std::vector<int> sizes = {0, 1000, 100000};
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::string(argv[i]) == "--sizes") {
      sizes.clear();
      std::stringstream list(argv[i + 1]);
      for (std::string size; std::getline(list, size, ',');) sizes.push_back(std::atoi(size.c_str()));
    }
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  zv::InitCommonFolders();
  {
    zv::PrepareFlashRuntime();
    QApplication app(argc, argv);
    zv::InstallQtSystemColors();
    zv::Registry registry;
    zv::TMainForm form(registry);
    form.resize(1000, 700);
    form.show();
    QApplication::processEvents();
    const fs::path folder = fs::temp_directory_path() / "zv-bench-project-results";
    fs::create_directories(folder);
    for (int results : sizes) {
      const QString project = Project(form, folder, results);
      std::printf("%d results: project file %.1f MB\n", results,
                  static_cast<double>(fs::file_size(project.toStdString())) / 1e6);
      Figures open, save;
      for (int run = 0; run < runs; ++run) {
        Span opening;
        if (!form.OpenProjectFile(project)) return 1;
        QApplication::processEvents();
        open.Add(opening);
        if (!form.windowTitle().contains(QString::number(results))) std::printf("the title does not name it\n");
        // The letter goes into the outline once the window is active and the outline has the focus.
        QWidget* outline = form.TextPage()->Outline()->Surface();
        if (!zv_test::AwaitKeyboard(outline)) return 1;
        QTest::keyClick(outline, Qt::Key_X);
        if (!form.Quiz()->Modified) std::printf("the letter did not change the quiz\n");
        Span saving;
        form.SaveCommand();
        QApplication::processEvents();
        save.Add(saving);
        if (form.Quiz()->Modified) std::printf("the project was not saved\n");
      }
      open.Print("open to the title:");
      save.Print("save after one letter:");
      form.CloseProject();
      ReportsPage(form, project);
    }
    std::fflush(stdout);
  }
  zv::SetSystemColorResolver(nullptr);
  zv::FinalizeCommonFolders();
  return 0;
}
