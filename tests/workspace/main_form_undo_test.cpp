// Undo and Redo of the Edit menu on the outline, through the keyboard shortcuts, and the modified
// mark in the window title as they move away from and back to the last save.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <string>
#include <vector>

#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/outline/outline_editor.h"
#include "main_form_fixture.h"
#include "platform/atomic_file.h"
#include "qt_test_app.h"
#include "widgets/new_tab_set.h"
#include "workspace/property_panels.h"

namespace {

using zv_test::MainFormFixture;

// The outline as the author reads it: every text, the correct marks, which questions are open,
// and where the caret is.
std::string OutlineAsRead(const zv::TQuiz& quiz) {
  std::string out;
  for (const auto& category : quiz.Categories) {
    out += "[" + category->NameText.Text + "]";
    for (const auto& question : category->Questions) {
      out += " Q:" + question->QuestionText.Text + (question->Expanded ? "" : "(closed)");
      for (const auto& answer : question->Answers) {
        out += " A:" + answer->Texts()[0]->Text;
        if (auto* choice = dynamic_cast<zv::TAnswerChoice*>(answer.get()); choice && choice->Correct) out += "+";
      }
    }
  }
  if (const zv::TQEdit* e = Outline(quiz).CurrentEdit)
    out += " | caret in \"" + e->Doc.Text + "\" at " + std::to_string(e->CaretPos);
  return out;
}

class UndoRedoTest : public MainFormFixture {
 protected:
  // A key or shortcut pressed on the outline, once the window is the active one and the outline has the focus.
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (!zv_test::AwaitKeyboard(Surface())) {
      ADD_FAILURE() << "the outline never had the keyboard";
      return;
    }
    QTest::keyClick(Surface(), key, modifiers);
  }
  void Undo() { Press(Qt::Key_Z, Qt::ControlModifier); }
  void Redo() { Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }
};

// Redo retraces, in the opposite direction, every state the undo steps passed through: texts typed,
// answers added, a correct mark, a move, a deletion and a collapsed question, with the caret where
// it was each time.
TEST_F(UndoRedoTest, RedoRetracesEveryUndoStep) {
  zv::TMainForm& f = MakeForm();
  ASSERT_TRUE(zv_test::AwaitActiveWindow(&f));
  f.NewProject();
  ASSERT_TRUE(Surface()->hasFocus());
  Type("Capital of France?");
  Press(Qt::Key_A, Qt::ControlModifier);  // an answer
  Type("Lyon");
  Press(Qt::Key_A, Qt::ControlModifier);
  Type("Paris");
  Press(Qt::Key_Space, Qt::ControlModifier);  // Paris is the correct one
  Press(Qt::Key_Up, Qt::ControlModifier);     // and goes first
  Press(Qt::Key_Down, Qt::NoModifier);
  Press(Qt::Key_Delete, Qt::ControlModifier);  // Lyon goes
  Press(Qt::Key_Q, Qt::ControlModifier);       // a second question
  Type("Capital of Spain?");
  Press(Qt::Key_Up, Qt::NoModifier);
  Press(Qt::Key_Left, Qt::ControlModifier);  // the first question closed
  const std::string edited = OutlineAsRead(Quiz());
  ASSERT_EQ(edited,
            "[Category 1] Q:Capital of France?(closed) A:Paris+ Q:Capital of Spain? | caret in \"Capital of "
            "France?\" at 19");

  std::vector<std::string> undone{edited};
  while (Outline(Quiz()).CanUndo()) {
    Undo();
    undone.push_back(OutlineAsRead(Quiz()));
  }
  ASSERT_EQ(Quiz().Categories[0]->Questions.size(), 1u);
  EXPECT_EQ(Quiz().Categories[0]->Questions[0]->QuestionText.Text, "");

  ASSERT_TRUE(f.TextPage()->itRedo->isVisible());
  for (auto state = undone.rbegin() + 1; state != undone.rend(); ++state) {
    ASSERT_TRUE(Outline(Quiz()).CanRedo()) << "redo stopped before " << *state;
    Redo();
    EXPECT_EQ(OutlineAsRead(Quiz()), *state);
  }
  EXPECT_FALSE(Outline(Quiz()).CanRedo());

  // A new change after an undo drops what could be redone: Redo then changes nothing.
  Undo();
  Type("!");
  EXPECT_FALSE(Outline(Quiz()).CanRedo());
  const std::string typed = OutlineAsRead(Quiz());
  Redo();
  EXPECT_EQ(OutlineAsRead(Quiz()), typed);
}

// What Save would write after undoing every step and redoing them all is what it would have written before:
// redone work is whole in the file, not only on screen (answer ids, correct marks, order, deleted items).
TEST_F(UndoRedoTest, RedoneWorkIsWhatSaveWrites) {
  zv::TMainForm& f = MakeForm();
  f.NewProject();
  Type("Largest planet?");
  Press(Qt::Key_A, Qt::ControlModifier);
  Type("Mars");
  Press(Qt::Key_A, Qt::ControlModifier);
  Type("Jupiter");
  Press(Qt::Key_Space, Qt::ControlModifier);
  Press(Qt::Key_A, Qt::ControlModifier);
  Type("Venus");
  Press(Qt::Key_Up, Qt::NoModifier);
  Press(Qt::Key_Up, Qt::ControlModifier);
  Press(Qt::Key_Down, Qt::NoModifier);
  Press(Qt::Key_Delete, Qt::ControlModifier);
  Press(Qt::Key_Q, Qt::ControlModifier);
  Type("Smallest planet?");
  // What Save packs: the quiz's XML in its working folder.
  const auto saved = [&] {
    Quiz().WriteQuizXml({.For = zv::QuizXmlFor::ProjectSave});
    return zv::ReadFileBytes(Quiz().QuizFolder / "quiz.xml");
  };
  const std::string edited = saved();
  ASSERT_NE(edited.find("Jupiter"), std::string::npos);

  int steps = 0;
  for (; Outline(Quiz()).CanUndo(); ++steps) Undo();
  ASSERT_GT(steps, 5);
  for (int i = 0; i < steps; ++i) {
    ASSERT_TRUE(Outline(Quiz()).CanRedo()) << "redo stopped after " << i << " of " << steps << " steps";
    Redo();
  }
  EXPECT_EQ(saved(), edited);
}

// The title's mark says whether the quiz differs from its file: undo past the save marks it, undo
// or redo back to the save clears it, and a change that undo does not take back keeps it.
TEST_F(UndoRedoTest, ModifiedMarkFollowsTheSavePoint) {
  zv::TMainForm& f = MakeForm();
  NewSavedQuiz("marks");
  Press(Qt::Key_A, Qt::ControlModifier);
  Type("Yes");
  f.itSave->trigger();
  ASSERT_EQ(f.windowTitle(), "marks");

  Type("!");
  EXPECT_EQ(f.windowTitle(), "marks*");
  Undo();
  EXPECT_EQ(f.windowTitle(), "marks");
  Redo();
  EXPECT_EQ(f.windowTitle(), "marks*");
  Undo();
  EXPECT_EQ(f.windowTitle(), "marks");

  // Undo past the save: the deleted answer comes back, which the file does not hold.
  Press(Qt::Key_Delete, Qt::ControlModifier);
  ASSERT_TRUE(Quiz().Categories[0]->Questions[0]->Answers.empty());
  f.itSave->trigger();
  ASSERT_EQ(f.windowTitle(), "marks");
  Undo();
  ASSERT_EQ(Quiz().Categories[0]->Questions[0]->Answers.size(), 1u);
  EXPECT_EQ(f.windowTitle(), "marks*");
  Redo();
  EXPECT_TRUE(Quiz().Categories[0]->Questions[0]->Answers.empty());
  EXPECT_EQ(f.windowTitle(), "marks");

  // A change the undo list does not hold: coming back to the save point's entries is not enough.
  zv::TQuestion& question = *Quiz().Categories[0]->Questions[0];
  ClickText(&zv::EditorOf(question.QuestionText));
  zv::TNewTabSet* tabs = f.TextPage()->Panels->tsQProperties;
  QTest::mouseClick(tabs, Qt::LeftButton, {},
                    tabs->TabRect(int(tabs->Tabs().indexOf(QStringLiteral("Review")))).center());
  QPlainTextEdit* review = f.TextPage()->Panels->rchQReview;
  ASSERT_TRUE(review->isVisible());
  QTest::mouseClick(review->viewport(), Qt::LeftButton);
  ASSERT_TRUE(zv_test::AwaitKeyboard(review));
  QTest::keyClicks(review, "See page 4");
  ASSERT_EQ(question.ReviewText, "See page 4");
  ClickText(&zv::EditorOf(question.QuestionText));
  Type("?");
  Undo();
  EXPECT_EQ(f.windowTitle(), "marks*");
  EXPECT_TRUE(Quiz().Modified);
}

}  // namespace
