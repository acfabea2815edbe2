// The idle bench's walk through the program: the main window started as the program starts it, then left
// alone on each stage for a while. Before each stage it prints "stage <name>" and, once the stage has
// settled, "measure <name>"; idle_bench.py measures between "measure" and the next line. Stages: the start
// page, the Text page of a sample project (saved into FOLDER first), the Design page, an open preview (F9),
// after the preview closed.
//
// zv_idle_walk FOLDER [SECONDS]
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <vector>

#include "document/answers.h"
#include "document/category.h"
#include "document/folders.h"
#include "document/question.h"
#include "document/quiz.h"
#include "document/text_helpers.h"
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
  quiz.Title = "Sample quiz";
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
      if (auto* a = dynamic_cast<zv::TAnswerEx*>(question->AddAnswer())) a->TextEdit->SetText(text);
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
    std::fprintf(stderr, "usage: zv_idle_walk FOLDER [SECONDS]\n");
    return 2;
  }
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 15;
  constexpr int kSettleMs = 8000;  // the web engine starting, movies loading and coming to rest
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
        {"design", [&] { main_form.SwitchPage(1); }},
        {"preview", [&] { QTimer::singleShot(0, &main_form, [&] { main_form.Preview(); }); }},
        {"closed",
         [&] {
           if (auto* form = qobject_cast<zv::TFlashPlayerForm*>(QApplication::activeModalWidget())) {
             form->CloseNormally();
           }
         }},
    };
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
      QTimer::singleShot(kSettleMs, [&, name = s.name] {
        Say("measure", name);
        QTimer::singleShot(seconds * 1000 + 1000, step);
      });
    };
    QTimer::singleShot(0, step);
    rc = QApplication::exec();
  }
  zv::SetSystemColorResolver(nullptr);
  zv::FinalizeCommonFolders();
  return rc;
}
