// Opening and saving a large project through the File menu: a progress window stands over the main
// window while the work runs, the window keeps painting meanwhile, and the outline holds the whole
// quiz at the end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>
#include <vector>

#include "document/environment/folders.h"
#include "document/model/category.h"
#include "document/model/formatted_text.h"
#include "document/model/question.h"
#include "document/outline/outline_editor.h"
#include "main_form_fixture.h"
#include "qt_test_app.h"
#include "tests/document/sample_quiz.h"

namespace {


// What the progress windows of the program showed and painted, as their events arrive.
class ProgressWatch : public QObject {
 public:
  struct Shown {
    QString label;
    QString main_title;  // the main window's title when the progress window appeared
    int paints = 0;
  };

  explicit ProgressWatch(const QWidget& main) : main_(main) { qApp->installEventFilter(this); }
  ~ProgressWatch() override { qApp->removeEventFilter(this); }

  std::vector<Shown> shown;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = qobject_cast<QProgressDialog*>(watched);
    if (!dialog) return false;
    if (event->type() == QEvent::Show) shown.push_back({dialog->labelText(), main_.windowTitle()});
    if (event->type() == QEvent::Paint && !shown.empty()) ++shown.back().paints;
    return false;
  }

 private:
  const QWidget& main_;
};

bool AnyProgressWindowVisible() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<QProgressDialog*>(w) && w->isVisible()) return true;
  }
  return false;
}

}  // namespace

using zv_test::MainFormFixture;

TEST_F(MainFormFixture, LargeProjectOpensAndSavesBehindAProgressWindow) {
  constexpr int kQuestions = 600;
  {
    zv::TQuiz quiz;
    quiz.Folder = zv::AppFolders().MyQuizzesFolder;
    quiz.FileTitle = "large";
    zv_test::BuildLargeQuiz(quiz, kQuestions);
    quiz.SetModified(true);
    quiz.SaveProject();
  }
  zv::TMainForm& f = MakeForm();
  // Shown at the first step however fast the machine: what is checked is that the work reports
  // its steps and the window paints between them, not how long it takes.
  f.ProgressDelayMs = 0;
  ProgressWatch watch(f);

  dialogs->open_names.push_back(InMyQuizzes("large.pzv"));
  f.itOpen->trigger();
  ASSERT_EQ(watch.shown.size(), 1u);
  EXPECT_TRUE(watch.shown[0].label.contains("large.pzv")) << watch.shown[0].label.toStdString();
  EXPECT_EQ(watch.shown[0].main_title, "large");  // the title names the project while it is read
  EXPECT_GT(watch.shown[0].paints, 0);            // the window painted while the project was read
  EXPECT_FALSE(AnyProgressWindowVisible());
  // The outline holds every question, laid out one below the other.
  ASSERT_NE(f.Quiz(), nullptr);
  int questions = 0;
  for (const auto& category : Quiz().Categories) questions += static_cast<int>(category->Questions.size());
  EXPECT_EQ(questions, kQuestions);
  int l = 0, first_top = 0, r = 0, b = 0, last_top = 0;
  zv::EditorOf(Quiz().Categories.front()->Questions.front()->QuestionText).GetBounds(l, first_top, r, b);
  zv::EditorOf(Quiz().Categories.back()->Questions.back()->QuestionText).GetBounds(l, last_top, r, b);
  EXPECT_GT(last_top, first_top);
  EXPECT_EQ(Outline(Quiz()).CurrentEdit, &zv::EditorOf(Quiz().Categories.front()->Questions.front()->QuestionText));

  Type("more ");
  ASSERT_TRUE(Quiz().Modified);
  f.itSave->trigger();
  ASSERT_EQ(watch.shown.size(), 2u);
  EXPECT_TRUE(watch.shown[1].label.contains("large.pzv")) << watch.shown[1].label.toStdString();
  EXPECT_GT(watch.shown[1].paints, 0);
  EXPECT_FALSE(AnyProgressWindowVisible());
  EXPECT_FALSE(Quiz().Modified);

  // What was saved opens again whole.
  f.CloseProject();
  ASSERT_TRUE(f.OpenProjectFile(InMyQuizzes("large.pzv")));
  EXPECT_NE(Quiz().Categories.front()->Questions.front()->QuestionText.Text.find("more "), std::string::npos);
  EXPECT_EQ(Quiz().Categories.back()->Questions.size(), 50u);
}
