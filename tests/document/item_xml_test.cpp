// Categories, questions and answers written to their XML elements and read back.
#include <gtest/gtest.h>

#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "recording_host.h"
#include "sample_quiz.h"

namespace zv {
namespace {

using zv_test::ExpectSameQuestion;
using zv_test::QuizFixture;

using ItemXml = QuizFixture;

// Sets every field away from its default, so any field lost in a round trip shows up as a
// difference. Answer fields are set through dynamic_cast only on the answer classes that have
// them. A click-map question gets a click area and no answers.
void FillQuestion(TQuestion& q, int type) {
  q.SetType(type);
  q.Points = 7;
  q.Shuffle = false;
  q.Attempts = 3;
  q.CorrectFeedback = "Well \xC3\xA9";
  q.WrongFeedback = "No <no>\rtwo lines";
  q.ScenarioIncluded = true;
  q.Expanded = false;
  q.ScoreMode = zv::TScoreMode::ByAnswer;
  q.FeedbackMode = zv::TFeedbackMode::ByAnswer;
  q.MustInclude = true;
  q.CorrectAction = -1;
  q.WrongAction = 2;
  q.TimeLimited = true;
  q.TimeHours = 1;
  q.TimeMinutes = 2;
  q.TimeSeconds = 3;
  q.ShowTime = false;
  q.ReviewText = "Review \xE9";
  q.SetQuestionText("Question\rsecond line & more");
  q.QuestionText.AddBold(1, 3);
  // AddLink returns the new run, so its Url can be set in the same statement.
  q.QuestionText.AddLink(5, 8)->Url = "http://q.example/";
  q.SetScenarioText("Scenario");
  q.ScenarioText.AddUnderline(2, 4);
  if (type == kClickMap) {
    q.ClickArea = TClickArea{10, 20, 30, 40, true};
    return;
  }
  for (int i = 0; i < 2; ++i) {
    TAnswer* a = q.AddAnswer();
    a->Points = 4 + i;
    if (auto* ex = dynamic_cast<TAnswerEx*>(a)) {
      ex->AnswerText.SetText("Answer " + std::to_string(i) + " \xE9");
      // AllowFormatting is checked first, because some answer texts do not take formatting runs.
      if (ex->AnswerText.AllowFormatting) ex->AnswerText.AddItalic(1, 2);
    }
    if (auto* choice = dynamic_cast<TAnswerChoice*>(a)) {
      choice->Feedback = "fb" + std::to_string(i);
      // The two answers differ in action (-1 and 9) and correctness (only the second is correct),
      // so swapped answers would be caught.
      choice->Action = i == 0 ? -1 : 9;
      choice->SetCorrect(i == 1);
    }
    if (auto* pair = dynamic_cast<TAnswerPair*>(a)) {
      pair->ChoiceText.SetText("choice " + std::to_string(i));
      pair->MatchText.SetText("match " + std::to_string(i));
      pair->MatchText.AddBold(1, 5);
    }
  }
}

// The category is written, turned into tab-indented text, parsed again, and read into a second
// category of the same quiz. The read takes the category id from the XML. Answer and question
// counters after the read are at least the ids they read.
TEST_F(ItemXml, EveryQuestionTypeRoundTrips) {
  TCategory* category = quiz->AddCategory();
  category->SetName("Caf\xE9 & co");
  category->Randomize = true;
  category->IncludeAll = false;
  category->IncludeCount = 4;
  category->CheckScore = true;
  category->PassingScore = 75;
  category->Expanded = false;
  for (int type : {0, 1, 2, 3, 4, 5, 6, 8}) FillQuestion(*category->AddQuestion(), type);

  pugi::xml_document written;
  // false writes the project form, which keeps formatting runs; the player form, true, turns runs
  // into HTML, as PlayerModeWritesHtmlWithoutFormatRuns shows.
  category->WriteXml(written.append_child("category"), false);
  // Through text and a parser that normalises line ends, as a saved file goes.
  std::ostringstream text;
  written.save(text, "\t");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(text.str().c_str()));
  TCategory* back = quiz->AddCategory();
  back->ReadXml(doc.child("category"));

  EXPECT_EQ(back->GetName(), category->GetName());
  EXPECT_EQ(back->Id, category->Id);
  EXPECT_TRUE(back->Randomize);
  EXPECT_FALSE(back->IncludeAll);
  EXPECT_EQ(back->IncludeCount, 4);
  EXPECT_TRUE(back->CheckScore);
  EXPECT_EQ(back->PassingScore, 75);
  EXPECT_FALSE(back->Expanded);
  ASSERT_EQ(back->Questions.size(), category->Questions.size());
  for (std::size_t i = 0; i < back->Questions.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "type " << int(category->Questions[i]->Type));
    ExpectSameQuestion(*category->Questions[i], *back->Questions[i], "project mode", false);
    EXPECT_GE(back->Questions[i]->LastAnswerId, category->Questions[i]->LastAnswerId);
  }
  EXPECT_GE(quiz->LastQuestionId, category->Questions.back()->Id);
}

// For true/false, shuffle is written as "n" even though Shuffle is true. Attempts -1 is written as
// "9999" and reads back as -1. Before the media and audio files exist there is no mediatype and
// audio is "n"; after they are created the attributes are mediatype "0", mediawidth "320" and
// audio "y".
TEST_F(ItemXml, QuestionAttributes) {
  TCategory* c = AddCategoryWith(1, kTrueFalse, {"True", "False"});
  TQuestion* q = c->Questions[0].get();
  q->Shuffle = true;
  q->Attempts = -1;
  pugi::xml_document doc;
  q->WriteXml(doc.append_child("item"), false);
  pugi::xml_node e = doc.child("item").child("question");
  EXPECT_STREQ(doc.child("item").child("type").child_value(), "tf");
  EXPECT_STREQ(e.attribute("shuffle").value(), "n");  // never shuffled for true/false
  EXPECT_STREQ(e.attribute("attempts").value(), "9999");
  EXPECT_STREQ(e.attribute("audio").value(), "n");
  EXPECT_FALSE(e.attribute("mediatype"));
  EXPECT_FALSE(e.attribute("review"));
  EXPECT_FALSE(e.attribute("include"));
  EXPECT_STREQ(doc.child("item").child("scenario").attribute("scinclude").value(), "0");
  EXPECT_FALSE(doc.child("item").child("question_fmt"));

  std::ofstream(q->GetMediaFileName()) << "x";
  std::ofstream(q->GetAudioFileName()) << "x";
  pugi::xml_document with_media;
  q->WriteXml(with_media.append_child("item"), false);
  EXPECT_STREQ(with_media.child("item").child("question").attribute("mediatype").value(), "0");
  EXPECT_STREQ(with_media.child("item").child("question").attribute("mediawidth").value(), "320");
  EXPECT_STREQ(with_media.child("item").child("question").attribute("audio").value(), "y");

  TQuestion* back = c->AddQuestion();
  back->ReadXml(doc.child("item"));
  EXPECT_EQ(back->Attempts, -1);
  EXPECT_EQ(back->Type, kTrueFalse);
}

// Run positions are 1-based and inclusive: bold 1..4 on "Bold" wraps the whole word, and italic
// 1..1 wraps the single letter "A".
TEST_F(ItemXml, PlayerModeWritesHtmlWithoutFormatRuns) {
  TCategory* c = AddCategoryWith(1, kSingleAnswer, {"A"});
  TQuestion* q = c->Questions[0].get();
  q->SetQuestionText("Bold");
  q->QuestionText.AddBold(1, 4);
  dynamic_cast<TAnswerEx*>(q->Answers[0].get())->AnswerText.AddItalic(1, 1);
  pugi::xml_document doc;
  q->WriteXml(doc.append_child("item"), true);
  EXPECT_STREQ(doc.child("item").child("question").child_value(), "<b>Bold</b>");
  EXPECT_STREQ(doc.child("item").child("answer").child_value(), "<i>A</i>");
  EXPECT_FALSE(doc.child("item").child("question_fmt"));
  EXPECT_FALSE(doc.child("item").child("answer_fmt"));
}

// A numerical question is written with the type text "to do", and reading it back gives a
// single-answer question with a radio-button answer.
TEST_F(ItemXml, NumericalIsReadBackAsSingleAnswer) {
  TCategory* c = AddCategoryWith(1, kNumerical, {"42"});
  pugi::xml_document doc;
  c->Questions[0]->WriteXml(doc.append_child("item"), false);
  EXPECT_STREQ(doc.child("item").child("type").child_value(), "to do");
  TQuestion* back = c->AddQuestion();
  back->ReadXml(doc.child("item"));
  EXPECT_EQ(back->Type, kSingleAnswer);
  ASSERT_EQ(back->Answers.size(), 1u);
  EXPECT_NE(dynamic_cast<TAnswerRadioButton*>(back->Answers[0].get()), nullptr);
}

// Element names match regardless of case, as <TYPE> and <Question> show. A non-numeric points
// value reads as 0, and CR LF becomes CR. answer_fmt id='7' attaches its bold run to the answer
// with id 7, which is the second answer. An absent category "expanded" reads as true, while an
// absent question one reads as false.
TEST_F(ItemXml, ReaderIsTolerant) {
  TCategory* c = quiz->AddCategory();
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(
      "<category name='Imported'><item><TYPE>mr</TYPE><Question id='7' points='x'>Text&#13;&#10;more</Question>"
      "<answer>one</answer><answer id='7'>two</answer><answer_fmt id='7'><bold><b>1,3</b></bold></answer_fmt>"
      "</item><junk/></category>"));
  c->ReadXml(doc.document_element());
  EXPECT_TRUE(c->IncludeAll == false);  // an absent "includeall" is not "y"
  EXPECT_EQ(c->IncludeCount, 0);
  EXPECT_TRUE(c->Expanded);
  ASSERT_EQ(c->Questions.size(), 2u);
  TQuestion* q = c->Questions[0].get();
  EXPECT_EQ(q->Type, kMultipleAnswers);
  EXPECT_EQ(q->Id, 7);
  EXPECT_EQ(q->Points, 0);
  EXPECT_EQ(q->GetQuestionText(), "Text\rmore");  // line ends become CR
  EXPECT_FALSE(q->Expanded);
  ASSERT_EQ(q->Answers.size(), 2u);
  EXPECT_EQ(q->Answers[0]->Id, 8);  // no id: above every id of the item
  EXPECT_EQ(q->Answers[1]->Id, 7);
  EXPECT_EQ(dynamic_cast<TAnswerEx*>(q->Answers[1].get())->AnswerText.BoldRanges.size(), 1u);
  // The next answer id is one above the highest id in the question, 8, so 9.
  EXPECT_EQ(q->NextAnswerId(), 9);
}

}  // namespace
}  // namespace zv
