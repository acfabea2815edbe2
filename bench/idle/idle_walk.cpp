// The idle bench's walk through the program: the main window started as the program starts it, then left
// alone on each stage as long as idle_bench.py wants. On entering a stage it prints "stage <name>"; a line
// "next" on its input takes it to the next stage, and after the last it prints "done" and ends. Stages: the
// start page, the Text page of a sample project (saved into FOLDER first), the Design page, an open preview
// (F9), after the preview closed.
//
// zv_idle_walk FOLDER
// With ZV_BENCH_SMOKE set (its ctest run) it walks the stages before the preview unasked and ends.
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_size.h"
#include "document/environment/folders.h"
#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/text/text_helpers.h"
#include "platform/registry.h"
#include "publish/ui/preview_player_form.h"
#include "widgets/flash/flash_runtime.h"
#include "workspace/main_form.h"
#include "workspace/qt_platform_bridge.h"

namespace {

void Say(const char* what, const char* stage) {
  std::printf("%s %s\n", what, stage);
  std::fflush(stdout);
}

// A sample project: one category with a question of each kind of choice, saved as FOLDER/Sample.pzv.
QString WriteSample(const std::string& folder) {
  zv::TQuiz quiz;
  quiz.Folder = folder + "/";
  quiz.FileTitle = "Sample";
  quiz.Settings.Title = "Sample quiz";
  zv::TCategory* category = quiz.AddCategory();
  const struct {
    int type;
    const char* text;
  } questions[] = {{0, "The sky is blue."}, {1, "Which is a fruit?"}, {2, "Which are colours?"}};
  for (const auto& q : questions) {
    zv::TQuestion* question = category->AddQuestion();
    question->SetType(q.type);
    question->SetQuestionText(q.text);
    const std::vector<const char*> answers =
        q.type == 0 ? std::vector<const char*>{"True", "False"} : std::vector<const char*>{"Apple", "Red", "Stone"};
    for (const char* text : answers) {
      if (auto* a = dynamic_cast<zv::TAnswerEx*>(question->AddAnswer())) a->AnswerText.SetText(text);
    }
    for (const auto& a : question->Answers) {
      if (auto* choice = dynamic_cast<zv::TAnswerChoice*>(a.get())) {
        choice->SetCorrect(true);
        break;
      }
    }
  }
  quiz.SetModified(true);
  quiz.SaveProject();
  return QString::fromStdString(folder + "/Sample.pzv");
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zv_idle_walk FOLDER\n");
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  zv::InitCommonFolders();
  int rc = 0;
  {
    zv::PrepareFlashRuntime();
    QApplication app(argc, argv);
    zv::InstallQtSystemColors();
    zv::Registry registry;
    zv::TMainForm main_form(registry);
    main_form.show();
    const QString project = WriteSample(argv[1]);

    struct Stage {
      const char* name;
      std::function<void()> enter;
    };
    // The preview window is modal: its stage and the next are entered from inside its own event loop.
    std::vector<Stage> stages = {
        {"start", [] {}},
        {"text", [&] { main_form.OpenProjectFile(project); }},
        {"design", [&] { main_form.SwitchPage(zv::TWorkPage::Design); }},
        {"preview", [&] { QTimer::singleShot(0, &main_form, [&] { main_form.Preview(); }); }},
        {"closed",
         [&] {
           if (auto* form = qobject_cast<zv::TFlashPlayerForm*>(QApplication::activeModalWidget())) {
             form->CloseNormally();
           }
         }},
    };
    // A smoke run (bench_size.h) walks the stages before the preview one after another, unasked.
    const bool smoke = zv::bench::SmokeRun();
    if (smoke) stages.resize(3);
    std::size_t next = 0;
    std::function<void()> step = [&] {
      if (next == stages.size()) {
        Say("done", "");
        if (main_form.Quiz()) main_form.Quiz()->SetModified(false);
        QApplication::quit();
        return;
      }
      const Stage& s = stages[next++];
      Say("stage", s.name);
      s.enter();
      if (smoke) QTimer::singleShot(0, step);
    };
    // The bench says when a stage has been measured; the modal preview's own loop hears it too.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    input.setEnabled(!smoke);
    std::string line;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
      char c;
      const ssize_t n = ::read(STDIN_FILENO, &c, 1);
      if (n <= 0) {  // the bench is gone: the walk ends as after its last stage
        input.setEnabled(false);
        next = stages.size();
        step();
        return;
      }
      if (c != '\n') {
        line += c;
        return;
      }
      if (line == "next") QTimer::singleShot(0, step);
      line.clear();
    });
    QTimer::singleShot(0, step);
    rc = QApplication::exec();
  }
  zv::SetSystemColorResolver(nullptr);
  zv::FinalizeCommonFolders();
  return rc;
}
