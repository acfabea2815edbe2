/*
 * Tests the answer classes of a quiz question: how clicks on the outline glyph set the correct
 * marks and record undo entries, the syntax findings sent to the recording host, captions per
 * question type, setting propagation and moves, audio file names, and XML writing and reading. The
 * Answers fixture builds each question through the QuizFixture's AddCategoryWith, and At casts an
 * answer to the concrete class a test expects. Tests that write XML compare exact strings, so
 * attribute order and element layout matter.
 */
#include "document/outline/outline_editor.h"
#include "document/model/answers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "recording_host.h"

namespace zv {
namespace {

using zv_test::QuizFixture;

class Answers : public QuizFixture {
 protected:
  // Returns the first question of the new category, whose answers carry the given texts in order.
  TQuestion* Question(int type, std::vector<std::string> texts) {
    return AddCategoryWith(1, type, texts)->Questions[0].get();
  }
  template <class A>
  A* At(TQuestion* q, int i) {
    // dynamic_cast yields null when the answer is of another class, so a wrong class expectation
    // fails when the test dereferences the result.
    return dynamic_cast<A*>(q->Answers[i].get());
  }
};

// The undo record carries 3, the answer that lost its mark, while the checkbox test's record
// carries the clicked index.
TEST_F(Answers, RadioMarksAreExclusive) {
  TQuestion* q = Question(kSingleAnswer, {"a", "b", "c", "d"});
  At<TAnswerRadioButton>(q, 3)->SetCorrect(true);
  // Cleared so that the later Modified check can only pass if the click set it.
  quiz->SetModified(false);
  Outline(*quiz).Row(*q->Answers[1]).Glyph->MouseDown();
  EXPECT_TRUE(At<TAnswerRadioButton>(q, 1)->Correct);
  EXPECT_FALSE(At<TAnswerRadioButton>(q, 3)->Correct);
  ASSERT_EQ(quiz->UndoList.Entries.size(), 1u);
  EXPECT_EQ(UndoKindOf(quiz->UndoList.Entries[0]), kUndoOperation);
  EXPECT_EQ(quiz->UndoList.Entries[0], TUndoRecord(TUndoMarkRecord{0, 0, 3}));
  EXPECT_TRUE(quiz->Modified);
  // Clicking the answer that is already marked changes nothing and adds no undo entry.
  Outline(*quiz).Row(*q->Answers[1]).Glyph->MouseDown();
  EXPECT_EQ(quiz->UndoList.Entries.size(), 1u);
}

TEST_F(Answers, CheckboxClickedTwiceEndsAsItBegan) {
  TQuestion* q = Question(kMultipleAnswers, {"a", "b"});
  auto* a = At<TAnswerCheckbox>(q, 1);
  TQControl& glyph = *Outline(*quiz).Row(*a).Glyph;
  glyph.MouseDown();
  EXPECT_TRUE(a->Correct);
  glyph.MouseDown();
  EXPECT_FALSE(a->Correct);
  ASSERT_EQ(quiz->UndoList.Entries.size(), 2u);
  EXPECT_EQ(quiz->UndoList.Entries[1], TUndoRecord(TUndoMarkRecord{0, 0, 1}));
}

// The third CheckSyntax argument comes back as the finding's answer number, and each side of a
// pair is checked on its own.
TEST_F(Answers, SyntaxFindings) {
  TQuestion* q = Question(kMatch, {});
  auto* pair = dynamic_cast<TAnswerPair*>(q->AddAnswer());
  pair->SetMatchText("filled");
  pair->CheckSyntax(1, 2, 3);
  ASSERT_EQ(host.syntax.size(), 1u);
  EXPECT_EQ(host.syntax[0].message, "no 'choice' text");
  EXPECT_EQ(host.syntax[0].answer, 3);
  pair->SetMatchText("");
  pair->SetChoiceText("x");
  pair->CheckSyntax(1, 2, 3);
  EXPECT_EQ(host.syntax.back().message, "no 'match' text");
  TQuestion* choice = Question(kSingleAnswer, {""});
  choice->Answers[0]->CheckSyntax(2, 1, 1);
  EXPECT_EQ(host.syntax.back().message, "blank answer");
}

// The word depends on the question type and the number is the answer's index plus one, e.g. index
// 1 gives "Choice 2".
TEST_F(Answers, Captions) {
  EXPECT_EQ(At<TAnswerEx>(Question(kSingleAnswer, {"a", "b"}), 1)->GetCaption(), "Choice 2");
  EXPECT_EQ(At<TAnswerEx>(Question(kFillInBlank, {"a"}), 0)->GetCaption(), "Answer 1");
  EXPECT_EQ(At<TAnswerEx>(Question(kOrder, {"a", "b", "c"}), 2)->GetCaption(), "Position 3");
}

// For a single-answer question the Action -1 reaches every sibling; for multiple answers the 5 is
// not copied and siblings keep 0. MoveBy fails past the last of three answers.
TEST_F(Answers, ActionToSiblingsAndMoves) {
  TQuestion* q = Question(kSingleAnswer, {"a", "b", "c"});
  q->Answers[0]->Action = -1;
  q->Answers[0]->ApplySettingToSiblings(1);
  EXPECT_EQ(q->Answers[2]->Action, -1);
  TQuestion* m = Question(kMultipleAnswers, {"a", "b"});
  m->Answers[0]->Action = 5;
  m->Answers[0]->ApplySettingToSiblings(1);
  EXPECT_EQ(m->Answers[1]->Action, 0);
  TAnswer* first = q->Answers[0].get();
  EXPECT_FALSE(first->MoveBy(3));
  EXPECT_TRUE(first->MoveBy(2));
  EXPECT_EQ(first->GetIndex(), 2);
}

// The file is named question id, underscore, answer id with .mp3 in the quiz folder. HasAudio
// turns true once the file exists, and WriteXml then writes audio="y".
TEST_F(Answers, AudioFileName) {
  TQuestion* q = Question(kSingleAnswer, {"a"});
  q->Id = 4;
  q->Answers[0]->Id = 2;
  EXPECT_EQ(q->Answers[0]->GetAudioFileName(), quiz->QuizFolder / "4_2.mp3");
  EXPECT_FALSE(q->Answers[0]->HasAudio());
  std::ofstream(quiz->QuizFolder / "4_2.mp3") << "x";
  EXPECT_TRUE(q->Answers[0]->HasAudio());
  pugi::xml_document doc;
  q->Answers[0]->WriteXml(doc.append_child("item"), false);
  EXPECT_STREQ(doc.child("item").child("answer").attribute("audio").value(), "y");
}

// Printing each child with format_raw leaves out indentation and newlines, so the result can be
// compared as one exact string.
std::string Raw(pugi::xml_node node) {
  std::ostringstream out;
  for (pugi::xml_node child : node.children()) child.print(out, "", pugi::format_raw);
  return out.str();
}

// The single high byte in the input text comes out as the two UTF-8 bytes shown. Formatting goes
// to a separate answer_fmt element that carries the same id as the answer.
TEST_F(Answers, ElementsPerClass) {
  TQuestion* radio = Question(kSingleAnswer, {"R\xE9"});
  auto* r = At<TAnswerRadioButton>(radio, 0);
  r->SetCorrect(true);
  r->Feedback = "fb";
  r->Points = 3;
  r->Action = -1;
  r->AnswerText.AddBold(1, 1);
  pugi::xml_document doc;
  r->WriteXml(doc.append_child("item"), false);
  EXPECT_EQ(Raw(doc.child("item")),
            "<answer correct=\"y\" id=\"1\" feedback=\"fb\" points=\"3\" action=\"-1\">R\xC3\xA9</answer>"
            "<answer_fmt id=\"1\"><bold><b>1,1</b></bold></answer_fmt>");

  // An order answer writes only its id and points, the default being 10.
  TQuestion* list = Question(kOrder, {"L"});
  pugi::xml_document doc2;
  list->Answers[0]->WriteXml(doc2.append_child("item"), false);
  EXPECT_EQ(Raw(doc2.child("item")), "<answer id=\"1\" points=\"10\">L</answer>");

  // The choice text goes into the match attribute and the match text into the element body; the
  // match side gets its own id (idc), and its formatting is keyed by that id.
  TQuestion* match = Question(kMatch, {});
  auto* p = dynamic_cast<TAnswerPair*>(match->AddAnswer());
  p->SetChoiceText("left");
  p->SetMatchText("right");
  p->MatchText.AddItalic(1, 2);
  pugi::xml_document doc3;
  p->WriteXml(doc3.append_child("item"), false);
  EXPECT_EQ(Raw(doc3.child("item")),
            "<answer match=\"left\" id=\"1\" idc=\"2\" points=\"10\">right</answer>"
            "<answer_fmt id=\"2\"><italic><i>1,2</i></italic></answer_fmt>");
}

// The answer belongs to no question list, yet the first write takes LastAnswerId + 1 = 7 and the
// second write reuses it.
TEST_F(Answers, IdsAreAssignedOnceWhenWritten) {
  TQuestion* q = Question(kSingleAnswer, {});
  q->LastAnswerId = 6;
  std::unique_ptr<TAnswer> loose = q->CreateAnswer();
  pugi::xml_document doc;
  loose->WriteXml(doc.append_child("a"), false);
  loose->WriteXml(doc.append_child("b"), false);
  EXPECT_EQ(loose->Id, 7);
  EXPECT_STREQ(doc.child("b").child("answer").attribute("id").value(), "7");
}

// With the player flag, the formatting is written into the text as HTML tags and no answer_fmt is
// written; bold range 1,1 covers only the first character here.
TEST_F(Answers, PlayerModeCarriesFormattingAsHtml) {
  TQuestion* q = Question(kMatch, {});
  auto* p = dynamic_cast<TAnswerPair*>(q->AddAnswer());
  p->SetChoiceText("ab");
  p->ChoiceText.AddBold(1, 1);
  p->SetMatchText("c<d");
  pugi::xml_document doc;
  p->WriteXml(doc.append_child("item"), true);
  EXPECT_FALSE(doc.child("item").child("answer_fmt"));
  EXPECT_STREQ(doc.child("item").child("answer").attribute("match").value(), "<b>a</b>b");
  // A typed "<" is text in the player, not the start of a tag.
  EXPECT_STREQ(doc.child("item").child("answer").child_value(), "c&lt;d");
}

// Absent attributes leave the defaults: points 10, action 0, empty feedback. With ReadVersion 1999
// only the correct mark is taken; 2000 also reads feedback, points and action. A word-bank
// question creates radio-button answers.
TEST_F(Answers, ReadingKeepsDefaultsAndHonoursTheVersion) {
  TQuestion* q = Question(kWordBank, {});
  pugi::xml_document doc;
  ASSERT_TRUE(
      doc.load_string("<i><answer id='4'>bare</answer>"
                      "<answer correct='y' feedback='f' points='2' action='-1' id='5'>full</answer></i>"));
  auto* bare = dynamic_cast<TAnswerRadioButton*>(q->AddAnswer());
  bare->ReadXml(doc.child("i").first_child());
  EXPECT_EQ(bare->AnswerText.Text, "bare");
  EXPECT_EQ(bare->Points, 10);
  EXPECT_EQ(bare->Action, 0);
  EXPECT_EQ(bare->Feedback, "");
  EXPECT_EQ(bare->Id, 4);

  quiz->ReadVersion = 1999;
  auto* old = dynamic_cast<TAnswerRadioButton*>(q->AddAnswer());
  old->ReadXml(doc.child("i").last_child());
  EXPECT_TRUE(old->Correct);
  EXPECT_EQ(old->Points, 10);
  EXPECT_EQ(old->Action, 0);
  EXPECT_EQ(old->Feedback, "");
  quiz->ReadVersion = 2000;
  old->ReadXml(doc.child("i").last_child());
  EXPECT_EQ(old->Points, 2);
  EXPECT_EQ(old->Action, -1);
  EXPECT_EQ(old->Feedback, "f");
}

// Without an id attribute the answer takes LastAnswerId + 1 = 4, and the match side takes the next
// one, 5.
TEST_F(Answers, MissingIdTakesTheNextOne) {
  TQuestion* q = Question(kMatch, {});
  q->LastAnswerId = 3;
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<answer match='m' points='x'>t</answer>"));
  // The pointer is released and adopted again so that the cast object still has an owner.
  auto* p = dynamic_cast<TAnswerPair*>(q->CreateAnswer().release());
  std::unique_ptr<TAnswer> owner(p);
  p->ReadXml(doc.document_element());
  EXPECT_EQ(p->Id, 4);
  EXPECT_EQ(p->MatchId, 5);
  EXPECT_EQ(p->Points, 0);  // unreadable: 0
  EXPECT_EQ(p->GetChoiceText(), "m");
  EXPECT_EQ(p->GetMatchText(), "t");
}

}  // namespace
}  // namespace zv
