#include <gtest/gtest.h>

#include <string>

#include "document/environment/settings_data.h"
#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/outline/appearance_scheme.h"
#include "document/outline/edit_keys.h"
#include "document/outline/outline_editor.h"
#include "document/outline/quiz_frame.h"
#include "outline_fakes.h"
#include "recording_host.h"

namespace {

using zv::TAnswerEx;
using zv::TQEdit;

constexpr int kLeft = static_cast<int>(zv::MouseButton::Left);

// With the fixed metrics a line is 14 pixels; the surface is 800 x 400.
class Outline : public zv_test::QuizFixture {
 protected:
  void SetUp() override {
    QuizFixture::SetUp();
    zv_test::UseFixedMetrics();
    zv::AppearanceScheme = zv::TAppearanceScheme{};
    zv::SettingsData.CapitalizeFirstLetter = false;
    zv::Outline(*quiz).View = &view;
    frame = std::make_unique<zv::TQuizFrame>(*quiz);
  }
  void TearDown() override {
    frame.reset();
    QuizFixture::TearDown();
  }
  // Two categories: the first with two single-answer questions of two answers each, the second
  // with one question of one answer.
  void Build() {
    AddCategoryWith(2, zv::kSingleAnswer, {"a1", "a2"});
    AddCategoryWith(1, zv::kSingleAnswer, {"b1"});
    zv::Outline(*quiz).UpdateLayout();
  }
  zv::TQuestion& Q(int c, int q) { return *quiz->Categories[c]->Questions[q]; }
  TQEdit* AnswerEdit(int c, int q, int a) { return &zv::EditorOf(*Q(c, q).Answers[a]->Texts()[0]); }
  void Focus(TQEdit* e, int line = -1, int column = -1) {
    zv::Outline(*quiz).SetCurrentEdit(e);
    e->ActivateAt(line, column);
  }
  void Key(int key, int shift = 0) { frame->KeyDown(key, shift); }
  void Type(const std::string& s) {
    for (char c : s) frame->KeyPress(c, 0);
  }
  std::string Texts(int c, int q) {
    std::string out;
    for (auto& a : Q(c, q).Answers) out += (out.empty() ? "" : ",") + a->Texts()[0]->Text;
    return out;
  }

  zv_test::FakeView view;
  std::unique_ptr<zv::TQuizFrame> frame;
};

TEST_F(Outline, RowsStackByTheirTextHeights) {
  Build();
  zv::TCategory& c0 = *quiz->Categories[0];
  EXPECT_EQ(zv::Outline(*quiz).Row(Q(0, 0)).GetTop(), 19);  // name 14 + 5
  EXPECT_EQ(zv::Outline(*quiz).Row(Q(0, 0)).GetHeight(), 14 + 3 + 14 + 14);
  EXPECT_EQ(zv::Outline(*quiz).Row(Q(0, 1)).GetTop(), 19 + 45 + 6);
  EXPECT_EQ(zv::Outline(*quiz).Row(*Q(0, 0).Answers[1]).RowTop(), 19 + 14 + 3 + 14);
  EXPECT_EQ(zv::Outline(*quiz).Row(c0).GetHeight(), 14 + 5 + 2 * (45 + 6));
  EXPECT_EQ(zv::Outline(*quiz).Row(*quiz->Categories[1]).GetTop(), 121 + 5);
  EXPECT_EQ(view.range, 126 + (14 + 5 + 31 + 6) + 5 + 20 * 14);
  // Collapsed: a question is as high as its text, a category as its name.
  Q(0, 0).SetExpanded(false);
  EXPECT_EQ(zv::Outline(*quiz).Row(Q(0, 0)).GetHeight(), 14);
  c0.SetExpanded(false);
  EXPECT_EQ(zv::Outline(*quiz).Row(c0).GetHeight(), 14);
  EXPECT_EQ(zv::Outline(*quiz).Row(*quiz->Categories[1]).GetTop(), 19);
  // Text widths follow the surface: answers 800 - 140 - 113, category names 800 - 223.
  EXPECT_EQ(AnswerEdit(0, 0, 0)->WrapWidth, 547);
  EXPECT_EQ(zv::EditorOf(c0.NameText).WrapWidth, 577);
}

TEST_F(Outline, HitTestsFindThePartUnderThePoint) {
  Build();
  zv::TQuestion& q = Q(0, 0);
  using Part = zv::QuestionPart;
  struct Case {
    int x, y;
    Part part;
  } cases[] = {{120, 20, Part::QuestionText}, {50, 20, Part::QuestionLabel}, {30, 22, Part::ExpandButton},
               {680, 20, Part::PointsColumn}, {750, 20, Part::TypeColumn},   {120, 40, Part::Elsewhere},
               {120, 5, Part::Outside}};
  for (const Case& c : cases) EXPECT_EQ(zv::Outline(*quiz).Row(q).HitTest(c.x, c.y), c.part) << c.x << "," << c.y;
  // A hidden scenario never answers; a shown one sits on top of the question text.
  q.ScenarioText.SetText("s");
  EXPECT_EQ(zv::Outline(*quiz).Row(q).HitTest(120, 20), Part::QuestionText);
  q.SetScenarioIncluded(true);
  zv::Outline(*quiz).UpdateLayout();
  EXPECT_EQ(zv::Outline(*quiz).Row(q).HitTest(120, 20), Part::ScenarioText);
  EXPECT_EQ(zv::Outline(*quiz).Row(q).HitTest(50, 20), Part::ScenarioLabel);
  EXPECT_EQ(zv::Outline(*quiz).Row(q).HitTest(120, 35), Part::QuestionText);
  EXPECT_EQ(zv::Outline(*quiz).Row(q).HitTest(50, 35), Part::QuestionLabel);
  EXPECT_EQ(zv::Outline(*quiz).Row(*q.Answers[0]).HitTest(120, 19 + 28 + 3), zv::AnswerPart::Text);
  EXPECT_EQ(zv::Outline(*quiz).Row(*q.Answers[0]).HitTest(680, 19 + 28 + 3), zv::AnswerPart::PointsColumn);
  // With the outline scrolled by 100, surface y 10 is document y 110.
  view.scroll = 100;
  EXPECT_EQ(zv::Outline(*quiz).CategoryAtPoint(5, 10), 0);
  EXPECT_EQ(zv::Outline(*quiz).CategoryAtPoint(5, 40), 1);
  EXPECT_EQ(zv::Outline(*quiz).CategoryAtPoint(5, 300), -1);
}

TEST_F(Outline, MousePressesFocusTextsAndToggleMarks) {
  Build();
  view.scroll = 10;
  // Answer 0 of question 0 starts at document y 36: surface y 26.
  frame->MouseDown(kLeft, 0, 113 + 7, 27);
  ASSERT_EQ(zv::Outline(*quiz).CurrentEdit, AnswerEdit(0, 0, 0));
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit->CaretPos, 2);
  EXPECT_EQ(frame->Tag, 1);
  frame->MouseMove(zv::kLeftButton, 113, 27);
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit->SelLength, -1);
  frame->MouseUp(kLeft, 0, 113, 27);
  EXPECT_EQ(frame->Tag, 0);
  // The radio glyph at x 88..108 marks the second answer.
  frame->MouseDown(kLeft, 0, 92, 50 - 10 + 2);
  auto* second = static_cast<zv::TAnswerRadioButton*>(Q(0, 0).Answers[1].get());
  EXPECT_TRUE(second->Correct);
  // The question's label acts as its expand button.
  frame->MouseDown(kLeft, 0, 50, 19 - 10 + 3);
  EXPECT_FALSE(Q(0, 0).Expanded);
  EXPECT_EQ(quiz->UndoList.CurrentKind(), zv::kUndoCollapse);
  // The type column opens the type menu with the question's id.
  frame->MouseDown(kLeft, 0, 750, 19 - 10 + 3);
  ASSERT_FALSE(view.popups.empty());
  EXPECT_EQ(view.popups.back().rfind("type " + std::to_string(Q(0, 0).Id), 0), 0u);
}

TEST_F(Outline, EnterAddsQuestionsAndAnswers) {
  Build();
  Focus(&zv::EditorOf(quiz->Categories[0]->NameText));
  Key(zv::kKeyReturn);
  ASSERT_EQ(quiz->Categories[0]->Questions.size(), 3u);
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, &zv::EditorOf(Q(0, 2).QuestionText));
  Key(zv::kKeyReturn);
  ASSERT_EQ(Q(0, 2).Answers.size(), 1u);
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, AnswerEdit(0, 2, 0));
  Type("x");
  int key = zv::kKeyReturn;
  frame->KeyDown(key, zv::kCtrl);  // Ctrl+Enter breaks the line instead
  EXPECT_EQ(AnswerEdit(0, 2, 0)->Doc.Text, "x\r");
  EXPECT_EQ(Q(0, 2).Answers.size(), 1u);

  // A true/false question comes with its two answers, neither marked.
  quiz->NewQuestionType = zv::kTrueFalse;
  Focus(&zv::EditorOf(quiz->Categories[1]->NameText));
  Key('Q', zv::kCtrl);
  zv::TQuestion& tf = Q(1, 1);
  EXPECT_EQ(tf.Type, zv::kTrueFalse);
  EXPECT_EQ(Texts(1, 1), "True,False");
  for (auto& a : tf.Answers) EXPECT_FALSE(static_cast<zv::TAnswerChoice*>(a.get())->Correct);
  // Answers of a true/false question cannot be deleted.
  Focus(AnswerEdit(1, 1, 0));
  Key(zv::kKeyDelete, zv::kCtrl);
  EXPECT_EQ(tf.Answers.size(), 2u);
}

// A key inside one text repaints the band its lines fill, everything below when its height
// changes, and the whole surface when rows come or go.
TEST_F(Outline, KeysRepaintWhatTheyChange) {
  Build();
  view.scroll = 10;  // answer 0 of question 0, at document y 36, is at surface y 26
  Focus(AnswerEdit(0, 0, 0));
  view.redraws = 0;
  Type("x");
  Key(zv::kKeyLeft);
  Key(zv::kKeyDelete);
  EXPECT_EQ(view.redraws, 0);
  const zv::TRect band{0, 26, 800, 40};
  EXPECT_EQ(view.redraw_rects, (std::vector<zv::TRect>{band, band, band}));

  view.redraw_rects.clear();
  zv::Outline(*quiz).UpdateScrollRange();
  const int range_before = view.range;
  Key(zv::kKeyReturn, zv::kCtrl);  // a second line: the rows below move down, the outline grows
  ASSERT_EQ(AnswerEdit(0, 0, 0)->GetHeight(), 28);
  EXPECT_EQ(view.redraws, 0);
  EXPECT_EQ(view.redraw_rects, (std::vector<zv::TRect>{{0, 26, 800, 400}}));
  EXPECT_EQ(view.range, range_before + 14);  // one line height more to scroll through

  Key(zv::kKeyReturn);  // a new answer
  ASSERT_EQ(Q(0, 0).Answers.size(), 3u);
  EXPECT_GT(view.redraws, 0);
  view.redraws = 0;
  frame->KeyPress(static_cast<char>(zv::kKeyBack), 0);  // deletes the empty answer again
  EXPECT_EQ(Q(0, 0).Answers.size(), 2u);
  EXPECT_GT(view.redraws, 0);
}

TEST_F(Outline, ArrowsWalkTheOutlineOrder) {
  Build();
  Focus(AnswerEdit(0, 1, 1), 0, 0);
  Key(zv::kKeyDown);  // past the category's end: the next category's first question, not its name
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, &zv::EditorOf(Q(1, 0).QuestionText));
  Key(zv::kKeyUp);
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, AnswerEdit(0, 1, 1));  // the last question's last answer
  Key(zv::kKeyUp);
  Key(zv::kKeyUp);
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, &zv::EditorOf(Q(0, 1).QuestionText));
  Key(zv::kKeyUp, zv::kShift);  // Shift+Up on the first line does nothing
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, &zv::EditorOf(Q(0, 1).QuestionText));
  Key(zv::kKeyPageUp);
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, &zv::EditorOf(Q(0, 0).QuestionText));
  Key(zv::kKeyUp);  // names are reached only from names
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, &zv::EditorOf(Q(0, 0).QuestionText));
  Key(zv::kKeyEnd, zv::kCtrl);
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, &zv::EditorOf(Q(1, 0).QuestionText));
  Focus(&zv::EditorOf(quiz->Categories[1]->NameText));
  Key(zv::kKeyUp);
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, AnswerEdit(0, 1, 1));
}

TEST_F(Outline, ExpandCollapseCommands) {
  Build();
  Focus(AnswerEdit(0, 0, 0));
  Key(zv::kKeyLeft, zv::kCtrl);  // collapse: the focus leaves the hidden answer for its question
  EXPECT_FALSE(Q(0, 0).Expanded);
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, &zv::EditorOf(Q(0, 0).QuestionText));
  Key(zv::kKeyLeft, zv::kCtrl);
  EXPECT_FALSE(quiz->Categories[0]->Expanded);
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, &zv::EditorOf(quiz->Categories[0]->NameText));
  Key(zv::kKeyEquals, zv::kCtrl);  // expand all: the collapsed category opens, its questions as they were
  EXPECT_TRUE(quiz->Categories[0]->Expanded);
  EXPECT_FALSE(Q(0, 0).Expanded);
  Key(zv::kKeyEquals, zv::kCtrl);
  EXPECT_TRUE(Q(0, 0).Expanded);

  // Collapse other questions, from the key and from the menu alike.
  Focus(&zv::EditorOf(Q(0, 1).QuestionText));
  Key(zv::kKeyMinus, zv::kCtrl | zv::kAlt);
  EXPECT_FALSE(Q(0, 0).Expanded);
  EXPECT_TRUE(Q(0, 1).Expanded);
  EXPECT_FALSE(Q(1, 0).Expanded);
  EXPECT_TRUE(quiz->Categories[0]->Expanded);
  Key(zv::kKeyEquals, zv::kCtrl);
  frame->RunQuestionMenu(zv::QuestionMenuItem::CollapseOthers);
  EXPECT_FALSE(Q(0, 0).Expanded);
  EXPECT_TRUE(Q(0, 1).Expanded);
}

TEST_F(Outline, MovesAndTheirUndo) {
  Build();
  const int moved_id = Q(1, 0).Id;
  Focus(&zv::EditorOf(Q(1, 0).QuestionText));
  Key(zv::kKeyUp, zv::kCtrl);  // the first question of a category goes to the end of the previous one
  ASSERT_EQ(quiz->Categories[0]->Questions.size(), 3u);
  EXPECT_EQ(Q(0, 2).Id, moved_id);
  EXPECT_EQ(Texts(0, 2), "b1");
  EXPECT_TRUE(quiz->Categories[1]->Questions.empty());
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, &zv::EditorOf(Q(0, 2).QuestionText));
  zv::Outline(*quiz).UndoEdit();
  ASSERT_EQ(quiz->Categories[1]->Questions.size(), 1u);
  EXPECT_EQ(quiz->Categories[0]->Questions.size(), 2u);
  EXPECT_EQ(Q(1, 0).Id, moved_id);

  // Answers move within their question and come back to the same place.
  Focus(AnswerEdit(0, 0, 0));
  Key(zv::kKeyDown, zv::kCtrl);
  EXPECT_EQ(Texts(0, 0), "a2,a1");
  Key(zv::kKeyDown, zv::kCtrl);  // already last: nothing
  zv::Outline(*quiz).UndoEdit();
  EXPECT_EQ(Texts(0, 0), "a1,a2");
  EXPECT_EQ(AnswerEdit(0, 0, 0)->Doc.Text, "a1");

  // A question within its category, and a whole category, likewise.
  const int first_id = Q(0, 0).Id, second_id = Q(0, 1).Id;
  Focus(&zv::EditorOf(Q(0, 0).QuestionText));
  Key(zv::kKeyDown, zv::kCtrl);
  EXPECT_EQ(Q(0, 0).Id, second_id);
  EXPECT_EQ(Q(0, 1).Id, first_id);
  zv::Outline(*quiz).UndoEdit();
  EXPECT_EQ(Q(0, 0).Id, first_id);
  EXPECT_EQ(Q(0, 1).Id, second_id);

  zv::TCategory* first = quiz->Categories[0].get();
  zv::TCategory* second = quiz->Categories[1].get();
  Focus(&zv::EditorOf(first->NameText));
  Key(zv::kKeyDown, zv::kCtrl);
  EXPECT_EQ(quiz->Categories[0].get(), second);
  EXPECT_EQ(quiz->Categories[1].get(), first);
  zv::Outline(*quiz).UndoEdit();
  EXPECT_EQ(quiz->Categories[0].get(), first);
  EXPECT_EQ(quiz->Categories[1].get(), second);
}

TEST_F(Outline, UndoAddedQuestionReturnsToTheName) {
  Build();
  TQEdit* name = &zv::EditorOf(quiz->Categories[1]->NameText);
  // One undo takes the added question away and puts the caret back, for true/false ones too.
  for (int type : {zv::kSingleAnswer, zv::kTrueFalse}) {
    quiz->NewQuestionType = static_cast<std::uint8_t>(type);
    Focus(name, 0, 2);
    Key('Q', zv::kCtrl);
    ASSERT_EQ(quiz->Categories[1]->Questions.size(), 2u);
    zv::Outline(*quiz).UndoEdit();
    EXPECT_EQ(quiz->Categories[1]->Questions.size(), 1u) << type;
    EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, name) << type;
    EXPECT_EQ(name->CaretPos, 3) << type;
  }
}

TEST_F(Outline, UndoDeletedAnswerRestoresItWhole) {
  AddCategoryWith(1, zv::kSingleAnswer, {"one", "two", "three"});
  zv::Outline(*quiz).UpdateLayout();
  auto* second = static_cast<zv::TAnswerRadioButton*>(Q(0, 0).Answers[1].get());
  second->SetCorrect(true);
  second->Points = 7;
  second->AnswerText.AddBold(1, 2);
  const int id = second->Id;
  Focus(&zv::EditorOf(second->AnswerText), 0, 1);
  Key(zv::kKeyDelete, zv::kCtrl);
  ASSERT_EQ(Texts(0, 0), "one,three");
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, AnswerEdit(0, 0, 0));
  zv::Outline(*quiz).UndoEdit();
  ASSERT_EQ(Texts(0, 0), "one,two,three");
  auto* back = static_cast<zv::TAnswerRadioButton*>(Q(0, 0).Answers[1].get());
  EXPECT_EQ(back->Id, id);
  EXPECT_EQ(back->Points, 7);
  EXPECT_TRUE(back->Correct);
  EXPECT_EQ(back->AnswerText.BoldRanges.size(), 1u);
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, &zv::EditorOf(back->AnswerText));
  EXPECT_EQ(zv::EditorOf(back->AnswerText).CaretPos, 2);
}

TEST_F(Outline, DeletingTheOnlyCategoryAndUndo) {
  quiz->AddCategory();
  zv::Outline(*quiz).UpdateLayout();
  TQEdit* name = &zv::EditorOf(quiz->Categories[0]->NameText);
  const std::string title = name->Doc.Text;
  Focus(name);
  Key(zv::kKeyDelete, zv::kCtrl);
  EXPECT_TRUE(quiz->Categories.empty());
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, nullptr);
  EXPECT_GE(host.Count("ClearSyntaxLog"), 1);
  zv_test::RecordingPainter p;
  frame->Paint(p);
  EXPECT_NE(p.Text("label", "no categories"), nullptr);
  zv::Outline(*quiz).UndoEdit();
  ASSERT_EQ(quiz->Categories.size(), 1u);
  EXPECT_EQ(quiz->Categories[0]->NameText.Text, title);
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, &zv::EditorOf(quiz->Categories[0]->NameText));
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit->CaretPos, static_cast<int>(title.size()) + 1);
}

TEST_F(Outline, UndoMarksExpandAndTyping) {
  AddCategoryWith(1, zv::kMultipleAnswers, {"x", "y"});
  zv::Outline(*quiz).UpdateLayout();
  zv::TQControl* glyph = zv::Outline(*quiz).Row(*Q(0, 0).Answers[0]).Glyph.get();
  auto* check = static_cast<zv::TAnswerCheckbox*>(Q(0, 0).Answers[0].get());
  glyph->MouseDown();
  glyph->MouseDown();
  EXPECT_FALSE(check->Correct);
  zv::Outline(*quiz).UndoEdit();
  EXPECT_TRUE(check->Correct);
  zv::Outline(*quiz).UndoEdit();
  EXPECT_FALSE(check->Correct);

  zv::Outline(*quiz).Row(Q(0, 0)).ExpandButton.MouseDown();
  EXPECT_FALSE(Q(0, 0).Expanded);
  zv::Outline(*quiz).UndoEdit();
  EXPECT_TRUE(Q(0, 0).Expanded);

  // Typing in two texts: undo walks back through the second, the focus, then the first.
  TQEdit* first = AnswerEdit(0, 0, 0);
  TQEdit* second = AnswerEdit(0, 0, 1);
  Focus(first);
  Type("abc");
  Focus(second);
  Type("d");
  zv::Outline(*quiz).UndoEdit();
  EXPECT_EQ(second->Doc.Text, "y");
  zv::Outline(*quiz).UndoEdit();
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, first);
  zv::Outline(*quiz).UndoEdit();
  EXPECT_EQ(first->Doc.Text, "xab");
  zv::Outline(*quiz).UndoEdit();
  EXPECT_EQ(first->Doc.Text, "xa");
  // Redo goes forward again the same way.
  ASSERT_TRUE(zv::Outline(*quiz).CanRedo());
  zv::Outline(*quiz).Redo();
  EXPECT_EQ(first->Doc.Text, "xab");
}

TEST_F(Outline, StaleRecordsAreSkipped) {
  Build();
  // A mark record whose answer no longer exists does nothing.
  quiz->UndoList.Push(zv::TUndoMarkRecord{0, 0, 9});
  quiz->UndoList.Push(zv::TUndoFocusRecord{5, 0, -1, 0, 1});
  quiz->UndoList.Push(zv::TUndoDeleteRecord{0, 0, -1, 99});
  quiz->UndoList.Push(zv::TUndoAddRecord{0, 7, -1, 0});
  const std::size_t entries = quiz->UndoList.Entries.size();
  for (int i = 0; i < 4; ++i) zv::Outline(*quiz).UndoEdit();
  EXPECT_EQ(quiz->Categories[0]->Questions.size(), 2u);
  EXPECT_EQ(Texts(0, 0), "a1,a2");
  EXPECT_EQ(quiz->UndoList.Entries.size(), entries);  // an undo step records nothing
}

TEST_F(Outline, TypeChangesLeaveNothingToReplay) {
  Build();
  Focus(AnswerEdit(0, 0, 1));
  Key(zv::kKeyDelete, zv::kCtrl);
  ASSERT_TRUE(zv::Outline(*quiz).CanUndo());
  Q(0, 0).ChangeType(zv::kTrueFalse);
  EXPECT_FALSE(zv::Outline(*quiz).CanUndo());
}

// The rows follow the items whatever changes them: a text replaced outside the outline (as the
// spelling check and the Properties window do) is laid out again and moves the rows below it; a
// change of type moves a focus in the old answers to the question; an item that goes takes its
// row and a focus in it along, and what comes after it is laid out and painted afresh.
TEST_F(Outline, RowsFollowTheirItems) {
  Build();
  const int below = zv::Outline(*quiz).Row(*quiz->Categories[1]).GetTop();
  Q(0, 1).QuestionText.SetText(std::string(300, 'w'));
  const int lines = static_cast<int>(zv::EditorOf(Q(0, 1).QuestionText).Lines.size());
  ASSERT_GT(lines, 1);
  EXPECT_EQ(zv::Outline(*quiz).Row(*quiz->Categories[1]).GetTop(), below + (lines - 1) * 14);

  Focus(AnswerEdit(0, 0, 1));
  Q(0, 0).ChangeType(zv::kMatch);
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, &zv::EditorOf(Q(0, 0).QuestionText));

  Focus(&zv::EditorOf(Q(0, 1).QuestionText));
  quiz->Categories[0]->DeleteQuestion(1);
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, nullptr);
  zv::TQuestion* added = quiz->Categories[0]->AddQuestion();
  added->SetQuestionText("new");
  zv::Outline(*quiz).UpdateLayout();
  EXPECT_EQ(zv::EditorOf(added->QuestionText).Lines, std::vector<std::string>{"new"});
  // Below the first question: name 14 + 5, then its text 14 + 3 and two pairs of 14, then 6.
  EXPECT_EQ(zv::Outline(*quiz).Row(*added).GetTop(), 19 + 45 + 6);
  zv_test::RecordingPainter painter;
  frame->Paint(painter);
  EXPECT_NE(painter.Text("chars", "new"), nullptr);
}

TEST_F(Outline, BackspaceInAnEmptyAnswerDeletesIt) {
  Build();
  Focus(AnswerEdit(0, 0, 1));
  AnswerEdit(0, 0, 1)->Doc.SetText("");
  AnswerEdit(0, 0, 1)->ActivateAt(0, 0);
  frame->KeyPress(8, 0);
  EXPECT_EQ(Texts(0, 0), "a1");
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, AnswerEdit(0, 0, 0));
}

TEST_F(Outline, TypingRulesThatNeedTheQuiz) {
  zv::SettingsData.CapitalizeFirstLetter = true;
  AddCategoryWith(1, zv::kFillInBlank, {""});
  AddCategoryWith(1, zv::kSingleAnswer, {"abcde"});
  zv::Outline(*quiz).UpdateLayout();
  Focus(AnswerEdit(0, 0, 0));
  Type("word");
  EXPECT_EQ(AnswerEdit(0, 0, 0)->Doc.Text, "word");  // fill-in-the-blank answers stay as typed
  Focus(&zv::EditorOf(Q(0, 0).QuestionText));
  Type("why");
  EXPECT_EQ(Q(0, 0).QuestionText.Text, "Why");

  // Overwrite: typing over the third character keeps the length, bold 3..5 becomes 4..5.
  TQEdit* e = AnswerEdit(1, 0, 0);
  e->Doc.AddBold(3, 5);
  Focus(e, 0, 2);
  Key(zv::kKeyInsert);
  EXPECT_FALSE(zv::Outline(*quiz).InsertMode);
  Type("X");
  EXPECT_EQ(e->Doc.Text, "abXde");
  ASSERT_EQ(e->Doc.BoldRanges.size(), 1u);
  EXPECT_EQ(e->Doc.BoldRanges[0].From, 4);
  EXPECT_EQ(e->Doc.BoldRanges[0].To, 5);
}

TEST_F(Outline, DuplicatesKeepTheSourceMark) {
  Build();
  auto* source = static_cast<zv::TAnswerRadioButton*>(Q(0, 0).Answers[0].get());
  source->SetCorrect(true);
  Focus(&zv::EditorOf(source->AnswerText));
  zv::Outline(*quiz).DuplicateItem();
  ASSERT_EQ(Texts(0, 0), "a1,a1,a2");
  auto* copy = static_cast<zv::TAnswerRadioButton*>(Q(0, 0).Answers[1].get());
  EXPECT_TRUE(source->Correct);
  EXPECT_FALSE(copy->Correct);
  EXPECT_NE(copy->Id, source->Id);
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, &zv::EditorOf(copy->AnswerText));

  Q(0, 0).QuestionText.SetText("Q?");
  Focus(&zv::EditorOf(Q(0, 0).QuestionText));
  zv::Outline(*quiz).DuplicateItem();
  ASSERT_EQ(quiz->Categories[0]->Questions.size(), 3u);
  EXPECT_EQ(Q(0, 1).QuestionText.Text, "Q?");
  EXPECT_NE(Q(0, 1).Id, Q(0, 0).Id);
  zv::Outline(*quiz).UndoEdit();
  EXPECT_EQ(quiz->Categories[0]->Questions.size(), 2u);
}

TEST_F(Outline, PaintsRowsWhereTheLayoutPutsThem) {
  Build();
  Focus(&zv::EditorOf(Q(0, 1).QuestionText));
  view.scroll = 5;
  zv_test::RecordingPainter p;
  frame->Paint(p);
  // Labels sit on their rows: question 2 of category 1 at document y 70.
  const auto* label = p.Text("label", "Question 2");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->rect.Top, 70 - 5);
  EXPECT_EQ(label->rect.Left, 43);
  // The current question's label box is red, the others 0xC08000.
  bool red = false;
  for (const auto& c : p.Of("fill")) {
    if (c.rect == zv::TRect{23, 65, 108, 79}) red = c.color == 0x0000FF;
  }
  EXPECT_TRUE(red);
  // Answer captions, points and type columns, summaries.
  EXPECT_NE(p.Text("label", "Choice 2"), nullptr);
  EXPECT_NE(p.Text("label", "2 questions"), nullptr);
  EXPECT_NE(p.Text("label", "1 question"), nullptr);
  EXPECT_NE(p.Text("label", "10 pts"), nullptr);
  // The focused text is drawn on the current-item background.
  const auto* chars = p.Text("chars", "a1");
  ASSERT_NE(chars, nullptr);
  EXPECT_EQ(chars->rect.Left, 113);
  EXPECT_EQ(chars->rect.Top, 36 - 5);
  EXPECT_EQ(p.Of("glyph").size(), 5u + 5u);  // five radio glyphs, five enabled expand buttons
}

// From the tenth question on the label needs two digits: its box, and with it the question text
// beside it, must make room for the whole label as the character table measures it.
TEST_F(Outline, TwoDigitQuestionLabelsFitTheirBox) {
  AddCategoryWith(10, zv::kSingleAnswer);
  Q(0, 9).QuestionText.SetText("tenth");
  zv::Outline(*quiz).UpdateLayout();
  view.height = 2000;
  zv_test::RecordingPainter p;
  frame->Paint(p);
  const auto* label = p.Text("label", "Question 10");
  ASSERT_NE(label, nullptr);
  const int label_right = label->rect.Left + 11 * 6;  // eleven characters of 6 pixels
  int box_right = -1;
  for (const auto& c : p.Of("fill")) {
    if (c.rect.Left == 23 && c.rect.Top == label->rect.Top && c.color == 0xC08000) box_right = c.rect.Right;
  }
  ASSERT_NE(box_right, -1) << "no label box on the row of \"Question 10\"";
  EXPECT_GE(box_right, label_right);
  const auto* text = p.Text("chars", "tenth");
  ASSERT_NE(text, nullptr);
  EXPECT_GT(text->rect.Left, box_right);
  // Every question's text starts in the same column, and a press there reaches the text.
  EXPECT_EQ(zv::EditorOf(Q(0, 0).QuestionText).Left(), text->rect.Left);
  EXPECT_EQ(zv::Outline(*quiz).Row(Q(0, 9)).HitTest(text->rect.Left + 1, zv::Outline(*quiz).Row(Q(0, 9)).GetTop() + 1), zv::QuestionPart::QuestionText);
}

// Painting reads row places from one pass over the outline: they must be where walking the rows
// puts them, with collapsed rows, scenarios, pairs and wrapped texts in the mix.
TEST_F(Outline, LayoutSnapshotKeepsEveryRowWhereTheWalkPutsIt) {
  AddCategoryWith(3, zv::kSingleAnswer, {"a1", std::string(300, 'w'), "a3"});
  AddCategoryWith(2, zv::kMatch, {});
  AddCategoryWith(2, zv::kMultipleAnswers, {"m1"});
  zv::Outline(*quiz).UpdateLayout();
  Q(0, 1).ScenarioIncluded = true;
  Q(0, 1).ScenarioText.SetText(std::string(200, 's'));
  Q(0, 2).Expanded = false;
  quiz->Categories[2]->Expanded = false;
  for (auto* q : {&Q(1, 0), &Q(1, 1)}) q->AddAnswer();
  zv::Outline(*quiz).UpdateLayout();

  struct Place {
    int top, height;
    bool operator==(const Place&) const = default;
  };
  auto places = [this] {
    std::vector<Place> out;
    for (const auto& c : quiz->Categories) {
      out.push_back({zv::Outline(*quiz).Row(*c).GetTop(), zv::Outline(*quiz).Row(*c).GetHeight()});
      for (const auto& q : c->Questions) {
        out.push_back({zv::Outline(*quiz).Row(*q).GetTop(), zv::Outline(*quiz).Row(*q).GetHeight()});
        for (const auto& a : q->Answers) out.push_back({zv::Outline(*quiz).Row(*a).RowTop(), zv::Outline(*quiz).Row(*a).GetHeight()});
      }
    }
    return out;
  };
  const std::vector<Place> walked = places();
  std::vector<Place> kept;
  {
    const zv::TOutlineEditor::LayoutSnapshot snapshot(zv::Outline(*quiz));
    const zv::TOutlineEditor::LayoutSnapshot nested(zv::Outline(*quiz));
    kept = places();
  }
  EXPECT_EQ(kept, walked);
  EXPECT_FALSE(zv::Outline(*quiz).HasLayoutSnapshot());
  // The rows really differ in height, so a wrong running sum would show.
  EXPECT_NE(zv::Outline(*quiz).Row(Q(0, 1)).GetHeight(), zv::Outline(*quiz).Row(Q(0, 0)).GetHeight());
}

TEST_F(Outline, FileTitleCarriesTheResultsAddress) {
  quiz->FileTitle = "Old";
  quiz->Settings.ScorevaultUrl = "http://example.com/OLD/storage/pipe.php?old/storage/pipe.php";
  quiz->SetFileTitle("New");
  EXPECT_EQ(quiz->FileTitle, "New");
  EXPECT_EQ(quiz->Settings.ScorevaultUrl, "http://example.com/New/storage/pipe.php?old/storage/pipe.php");
  quiz->Settings.ScorevaultUrl = "http://example.com/other.php";
  quiz->SetFileTitle("Third");
  EXPECT_EQ(quiz->Settings.ScorevaultUrl, "http://example.com/other.php");
}

TEST_F(Outline, PairsAndThePointsColumns) {
  zv::TCategory* c = AddCategoryWith(1, zv::kMatch);
  zv::TQuestion& q = *c->Questions[0];
  for (int i = 0; i < 2; ++i) q.AddAnswer();
  zv::Outline(*quiz).UpdateLayout();
  auto* first = static_cast<zv::TAnswerPair*>(q.Answers[0].get());
  auto* second = static_cast<zv::TAnswerPair*>(q.Answers[1].get());
  // Choice widths: (800 - 140 - 203) / 2; the match text starts 90 pixels after the choice.
  EXPECT_EQ(zv::EditorOf(first->ChoiceText).WrapWidth, 228);
  EXPECT_EQ(zv::EditorOf(first->MatchText).Left(), 113 + 228 + 90);
  Focus(&zv::EditorOf(first->ChoiceText));
  Key(zv::kKeyTab);
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, &zv::EditorOf(first->MatchText));
  Key(zv::kKeyDown);  // a match goes to the next pair's match
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, &zv::EditorOf(second->MatchText));
  Key(zv::kKeyTab);
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, &zv::EditorOf(second->ChoiceText));
  // A press on the match text focuses it.
  const int row = zv::Outline(*quiz).Row(*second).RowTop();
  frame->MouseDown(kLeft, 0, 113 + 228 + 95, row + 2);
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, &zv::EditorOf(second->MatchText));

  // The question's points column opens the popup only while it scores by question.
  const int text_y = zv::Outline(*quiz).Row(q).GetTop() + 2;
  frame->MouseDown(kLeft, 0, 680, text_y);
  ASSERT_EQ(view.popups.size(), 1u);
  EXPECT_EQ(view.popups[0], "points 685," + std::to_string(zv::Outline(*quiz).Row(q).QuestionEditTop() + 7));
  q.ScoreMode = zv::TScoreMode::ByAnswer;
  frame->MouseDown(kLeft, 0, 680, text_y);
  frame->MouseMove(0, 680, text_y);
  EXPECT_EQ(view.popups.size(), 1u);
  EXPECT_EQ(view.cursor, zv::SurfaceCursor::Arrow);
  // Then the answers' points columns take over.
  frame->MouseDown(kLeft, 0, 680, row + 2);
  ASSERT_EQ(view.popups.size(), 2u);
  frame->MouseMove(0, 680, row + 2);
  EXPECT_EQ(view.cursor, zv::SurfaceCursor::Hand);
}

TEST_F(Outline, RowColoursFollowTheScheme) {
  Build();
  zv::AppearanceScheme.CurrentQuestionColor = zv::kColorNone;
  zv::AppearanceScheme.OddQuestionColor = 0x111111;
  zv::AppearanceScheme.EvenQuestionColor = 0x222222;
  zv::AppearanceScheme.DelimiterColor = 0x333333;
  Focus(&zv::EditorOf(Q(0, 0).QuestionText));
  zv_test::RecordingPainter p;
  frame->Paint(p);
  auto fill_at = [&p](int left, int top) -> std::uint32_t {
    std::uint32_t color = 0xDEAD;
    for (const auto& c : p.Of("fill")) {
      if (c.rect.Left == left && c.rect.Top == top) color = c.color;
    }
    return color;
  };
  // The current question with no colour of its own: even rows, red label.
  EXPECT_EQ(fill_at(113, zv::Outline(*quiz).Row(Q(0, 0)).AnswersTop()), 0x222222u);
  EXPECT_EQ(fill_at(23, 19), 0x0000FFu);
  // The second question: odd rows and the usual label colour.
  EXPECT_EQ(fill_at(113, zv::Outline(*quiz).Row(Q(0, 1)).AnswersTop()), 0x111111u);
  EXPECT_EQ(fill_at(23, 70), 0xC08000u);
  // Delimiters two pixels below each question; none when the colour is "none".
  int delimiters = 0;
  for (const auto& c : p.Of("line")) delimiters += c.color == 0x333333u;
  EXPECT_EQ(delimiters, 3);
  zv::AppearanceScheme.DelimiterColor = zv::kColorNone;
  zv_test::RecordingPainter again;
  frame->Paint(again);
  for (const auto& c : again.Of("line")) EXPECT_NE(c.color, zv::kColorNone);
}

TEST_F(Outline, DeletedQuestionsAndCategoriesComeBackInPlace) {
  Build();
  quiz->AddCategory();
  zv::Outline(*quiz).UpdateLayout();
  const int id = Q(0, 1).Id;
  TQEdit* text = &zv::EditorOf(Q(0, 1).QuestionText);
  text->Doc.SetText("second");
  Focus(text, 0, 3);
  Key(zv::kKeyDelete, zv::kCtrl);  // the focus goes to the previous text first
  ASSERT_EQ(quiz->Categories[0]->Questions.size(), 1u);
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, AnswerEdit(0, 0, 1));
  zv::Outline(*quiz).UndoEdit();
  ASSERT_EQ(quiz->Categories[0]->Questions.size(), 2u);
  EXPECT_EQ(Q(0, 1).Id, id);
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, &zv::EditorOf(Q(0, 1).QuestionText));
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit->CaretPos, 4);

  // The middle category: the focus moves to the previous text, and comes back with the category.
  const std::string name = quiz->Categories[1]->NameText.Text;
  Focus(&zv::EditorOf(quiz->Categories[1]->NameText));
  Key(zv::kKeyDelete, zv::kCtrl);
  ASSERT_EQ(quiz->Categories.size(), 2u);
  zv::Outline(*quiz).UndoEdit();
  ASSERT_EQ(quiz->Categories.size(), 3u);
  EXPECT_EQ(quiz->Categories[1]->NameText.Text, name);
  EXPECT_EQ(Texts(1, 0), "b1");
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, &zv::EditorOf(quiz->Categories[1]->NameText));
}

TEST_F(Outline, PopupMenusFollowTheFocusedText) {
  Build();
  zv_test::FakeClipboard clipboard;
  Focus(&zv::EditorOf(Q(0, 0).QuestionText));
  zv::TEditMenuState edit = frame->EditMenuState();
  EXPECT_FALSE(edit.Undo || edit.Cut || edit.Paste || edit.SelectAll);
  Type("ab");
  clipboard.text = "x";
  zv::EditorOf(Q(0, 0).QuestionText).SelectAll();
  edit = frame->EditMenuState();
  EXPECT_TRUE(edit.Undo && edit.Cut && edit.Copy && edit.Delete && edit.Paste && edit.SelectAll);
  frame->RunEditMenu(zv::EditMenuItem::Cut);
  EXPECT_EQ(clipboard.text, "ab");
  EXPECT_EQ(Q(0, 0).QuestionText.Text, "");

  zv::TQuestionMenuState menu = frame->QuestionMenuState();
  EXPECT_TRUE(menu.Collapse);
  EXPECT_FALSE(menu.Expand);
  EXPECT_TRUE(menu.CollapseOthers);
  EXPECT_FALSE(menu.ScenarioChecked);
  frame->RunQuestionMenu(zv::QuestionMenuItem::Scenario);
  EXPECT_EQ(zv::Outline(*quiz).CurrentEdit, &zv::EditorOf(Q(0, 0).ScenarioText));
  EXPECT_TRUE(frame->QuestionMenuState().ScenarioChecked);
  // A right click on the focused text opens the edit menu, on the current question's label the
  // question menu.
  frame->MouseDown(static_cast<int>(zv::MouseButton::Right), 0, 120, 20);
  frame->MouseDown(static_cast<int>(zv::MouseButton::Right), 0, 50, 35);
  EXPECT_EQ(view.popups, (std::vector<std::string>{"edit", "question"}));
}

}  // namespace
