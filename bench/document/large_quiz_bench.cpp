// Opening and saving a large quiz through the program's own main window: the project of N questions
// (the test kit's large-quiz builder, 50 to a category) is written once into FOLDER, then opened with
// the window's open command until the outline is shown and the title names the project, marked
// changed and saved with the window's save command. Wall time and the process's CPU time of each,
// the median of the runs.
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
#include "document/folders.h"
#include "document/quiz.h"
#include "document/sample_quiz.h"
#include "document/text_helpers.h"
#include "platform/registry.h"
#include "widgets/flash/flash_runtime.h"
#include "workspace/main_form.h"
#include "workspace/qt_platform_bridge.h"

namespace {

using zv::bench::Span;

struct Figures {
  std::vector<double> wall, cpu;
  void Add(const Span& span) {
    wall.push_back(span.Wall());
    cpu.push_back(span.Cpu());
  }
  static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  }
  void Print(const char* what) const {
    std::printf("%-34s median %7.3f s wall %7.3f s CPU (slowest %7.3f s wall)\n", what, Median(wall), Median(cpu),
                wall.empty() ? 0 : *std::max_element(wall.begin(), wall.end()));
  }
};

QString WriteProject(const std::string& folder, int questions) {
  const std::string title = "Large" + std::to_string(questions);
  const QString path = QString::fromStdString(folder + "/" + title + ".pzv");
  if (std::filesystem::exists(path.toStdString())) return path;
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
    {
      // The document's own share: the project read and written without the window.
      zv::TQuiz quiz;
      quiz.Folder = std::filesystem::path(project.toStdString()).parent_path().string() + "/";
      quiz.FileTitle = std::filesystem::path(project.toStdString()).stem().string();
      Span reading;
      quiz.OpenProject();
      std::printf("%-34s        %7.3f s wall %7.3f s CPU\n", "document alone: open", reading.Wall(), reading.Cpu());
      quiz.SetModified(true);
      Span writing;
      quiz.SaveProject();
      std::printf("%-34s        %7.3f s wall %7.3f s CPU\n", "document alone: save", writing.Wall(), writing.Cpu());
    }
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
  }
  zv::SetSystemColorResolver(nullptr);
  zv::FinalizeCommonFolders();
  return 0;
}
