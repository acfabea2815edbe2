// Items made on the outline are laid out when they are made, and a type change that drops the
// focused answer hands the focus to the question text the regular way.
#include <gtest/gtest.h>

#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/outline/appearance_scheme.h"
#include "document/outline/outline_editor.h"
#include "outline_fakes.h"
#include "recording_host.h"

namespace {

class NewItems : public zv_test::QuizFixture {
 protected:
  void SetUp() override {
    QuizFixture::SetUp();
    zv_test::UseFixedMetrics();
    zv::AppearanceScheme = zv::TAppearanceScheme{};
    Outline(*quiz).View = &view;
  }
  zv_test::FakeView view;
};

TEST_F(NewItems, AreLaidOutWhenMade) {
  zv::TCategory* c = quiz->AddCategory();
  zv::TQuestion* q = c->AddQuestion();
  zv::TAnswer* a = q->AddAnswer();
  // Without a full layout pass the texts already know their place and width on the 800-pixel surface.
  EXPECT_EQ(zv::EditorOf(c->NameText).Left(), 23);
  EXPECT_TRUE(zv::EditorOf(c->NameText).OnGetTop);
  EXPECT_EQ(zv::EditorOf(q->QuestionText).Left(), 113);
  EXPECT_EQ(zv::EditorOf(q->QuestionText).WrapWidth, 800 - 140 - 113);
  zv::TQEdit* answer_text = &zv::EditorOf(*a->Texts()[0]);
  EXPECT_TRUE(answer_text->OnGetLeft);
  EXPECT_TRUE(answer_text->OnGetTop);
  EXPECT_NE(answer_text->WrapWidth, 100);  // 100: the width of a text never laid out
}

TEST_F(NewItems, NarrowerThanACharacterGivesOneCharacterPerLine) {
  zv::TCategory* c = quiz->AddCategory();
  c->SetName("ab c");
  for (int width : {0, -83}) {
    zv::EditorOf(c->NameText).SetWrapWidth(width);
    EXPECT_EQ(zv::EditorOf(c->NameText).Lines, (std::vector<std::string>{"a", "b", " ", "c"})) << width;
  }
}

TEST_F(NewItems, TypeChangeMovesTheFocusToTheQuestionText) {
  zv::TCategory* c = quiz->AddCategory();
  zv::TQuestion* q = c->AddQuestion();
  for (const char* t : {"one", "two"}) static_cast<zv::TAnswerEx*>(q->AddAnswer())->AnswerText.SetText(t);
  q->QuestionText.SetText("Which?");
  Outline(*quiz).UpdateLayout();
  zv::TQEdit* answer_text = &zv::EditorOf(*q->Answers[1]->Texts()[0]);
  Outline(*quiz).SetCurrentEdit(answer_text);
  answer_text->ActivateAt(0, 1);
  view.caret_shown = false;

  q->ChangeType(zv::kMatch);

  EXPECT_EQ(Outline(*quiz).CurrentEdit, &zv::EditorOf(q->QuestionText));
  EXPECT_TRUE(zv::EditorOf(q->QuestionText).Active);
  // Activated at the end of its text, with the caret shown there.
  EXPECT_EQ(zv::EditorOf(q->QuestionText).CaretPos, 7);
  EXPECT_TRUE(view.caret_shown);
  EXPECT_FALSE(Outline(*quiz).CanUndo());
}

}  // namespace
