// Opening and saving a large quiz through the program's own main window: the project of N questions
// (the test kit's large-quiz builder, 50 to a category) is written once into FOLDER, then opened with
// the window's open command until the outline is shown and the title names the project, marked
// changed and saved with the window's save command. Wall time, the process's CPU time and the
// memory pages touched for the first time (minor page faults) of each: the first run, which meets a
// fresh process as an author's first open does, and the median of the runs. Then the document's own
// share, read and written without the window.
//
//   zv_bench_large_quiz FOLDER [--questions N] [--runs R]       (defaults 20000 and 3)
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/cpu_span.h"
#include "document/environment/folders.h"
#include "document/model/quiz.h"
#include "document/sample_quiz.h"
#include "document/text/text_helpers.h"
#include "platform/registry.h"
#include "widgets/flash/flash_runtime.h"
#include "workspace/main_form.h"
#include "workspace/qt_platform_bridge.h"

namespace {

using zv::bench::Span;

void PrintSpan(const char* what, const char* which, double wall, double cpu, double faults) {
  std::printf("%-32s %-6s %7.3f s wall %7.3f s CPU %8.0f page faults\n", what, which, wall, cpu, faults);
}

struct Figures {
  std::vector<double> wall, cpu, faults;
  void Add(const Span& span) {
    wall.push_back(span.Wall());
    cpu.push_back(span.Cpu());
    faults.push_back(static_cast<double>(span.Faults()));
  }
  static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  }
  void Print(const char* what) const {
    if (wall.empty()) return;
    PrintSpan(what, "first", wall.front(), cpu.front(), faults.front());
    PrintSpan(what, "median", Median(wall), Median(cpu), Median(faults));
  }
};

QString WriteProject(const std::string& folder, int questions) {
  const std::string title = "Large" + std::to_string(questions);
  const QString path = QString::fromStdString(folder + "/" + title + ".pzv");
  if (std::filesystem::exists(path.toStdString())) return path;
  std::printf("writing the project first: this run's first figures meet a process that built a quiz\n");
  zv::TQuiz quiz;
  quiz.Folder = folder + "/";
  quiz.FileTitle = title;
  zv_test::BuildLargeQuiz(quiz, questions);
  quiz.SetModified(true);
  quiz.SaveProject();
  return path;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zv_bench_large_quiz FOLDER [--questions N] [--runs R]\n");
    return 2;
  }
  int questions = 20000, runs = 3;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--questions") questions = std::atoi(argv[i + 1]);
    if (std::string(argv[i]) == "--runs") runs = std::atoi(argv[i + 1]);
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::filesystem::create_directories(argv[1]);
  zv::InitCommonFolders();
  {
    zv::PrepareFlashRuntime();
    QApplication app(argc, argv);
    zv::InstallQtSystemColors();
    const QString project = WriteProject(std::filesystem::absolute(argv[1]).string(), questions);
    std::printf("quiz of %d questions, project file %.1f MB\n", questions,
                static_cast<double>(std::filesystem::file_size(project.toStdString())) / 1e6);
    zv::Registry registry;
    zv::TMainForm main_form(registry);
    main_form.resize(1000, 700);
    main_form.show();
    QApplication::processEvents();
    Figures open, save;
    for (int run = 0; run < runs; ++run) {
      Span opening;
      if (!main_form.OpenProjectFile(project)) return 1;
      QApplication::processEvents();
      open.Add(opening);
      if (main_form.windowTitle().isEmpty()) std::printf("the title does not name the project\n");
      main_form.Quiz()->SetModified(true);
      Span saving;
      main_form.SaveCommand();
      QApplication::processEvents();
      save.Add(saving);
      if (main_form.Quiz()->Modified) std::printf("the project was not saved\n");
    }
    open.Print("open to the outline and title:");
    save.Print("save:");
    main_form.Quiz()->SetModified(false);
    main_form.CloseProject();
    {
      // The document's own share: the project read and written without the window.
      zv::TQuiz quiz;
      quiz.Folder = std::filesystem::path(project.toStdString()).parent_path().string() + "/";
      quiz.FileTitle = std::filesystem::path(project.toStdString()).stem().string();
      Span reading;
      quiz.OpenProject();
      PrintSpan("document alone: open", "", reading.Wall(), reading.Cpu(), static_cast<double>(reading.Faults()));
      quiz.SetModified(true);
      Span writing;
      quiz.SaveProject();
      PrintSpan("document alone: save", "", writing.Wall(), writing.Cpu(), static_cast<double>(writing.Faults()));
    }
  }
  zv::SetSystemColorResolver(nullptr);
  zv::FinalizeCommonFolders();
  return 0;
}
