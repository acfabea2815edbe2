// The syntax check: one table of quizzes with what each must report, in order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "recording_host.h"
#include "sample_quiz.h"

namespace zv {
namespace {

using Line = std::tuple<int, int, int, std::string>;

class SyntaxCheck : public zv_test::QuizFixture {
 protected:
  // Clears the host's earlier lines so only this run's reports count. In each line, -1 means no
  // category, question or answer applies; the numbers that are given count from 1.
  std::vector<Line> Run() {
    host.syntax.clear();
    quiz->CheckSyntax();
    std::vector<Line> lines;
    for (const auto& l : host.syntax) lines.emplace_back(l.category, l.question, l.answer, l.message);
    return lines;
  }
  // Adds to the last category, creating one if there is none. The text "Q" keeps the question from
  // being reported as blank. Answers whose class is not TAnswerEx are still added, just without
  // text.
  TQuestion* Question(int type, std::vector<std::string> answers = {}) {
    TCategory* c = quiz->Categories.empty() ? quiz->AddCategory() : quiz->Categories.back().get();
    TQuestion* q = c->AddQuestion();
    q->SetType(type);
    q->SetQuestionText("Q");
    for (const std::string& text : answers) {
      if (auto* ex = dynamic_cast<TAnswerEx*>(q->AddAnswer())) ex->AnswerText.SetText(text);
    }
    return q;
  }
};

TEST_F(SyntaxCheck, ReportsEachFaultWhereItIs) {
  struct Case {
    const char* what;
    std::function<void()> build;
    std::vector<Line> expected;
  };
  const std::vector<Case> cases = {
      {"empty title, no categories",
       [&] { quiz->Settings.Title = ""; },
       {{-1, -1, -1, "no title"}, {-1, -1, -1, "no categories"}, {-1, -1, -1, "no questions"}}},
      {"a title of one blank passes",
       [&] {
         // Only an empty title is reported; one blank is enough to pass.
         quiz->Settings.Title = " ";
         // A new category's own name raises no report; only the missing questions are reported.
         quiz->AddCategory();
       },
       {{-1, -1, -1, "no questions"}}},
      {"new quiz as the main window makes it",
       [&] { quiz->AddCategory()->AddQuestion(); },
       {{1, 1, -1, "blank question"}, {1, 1, -1, "no answers"}}},
      {"blank category name",
       [&] {
         Question(kOrder, {"a"});
         quiz->Categories[0]->SetName("");
       },
       {{1, -1, -1, "blank category"}}},
      {"true/false with True marked",
       [&] {
         // Marking the first of the two answers correct satisfies the check.
         dynamic_cast<TAnswerChoice&>(*Question(kTrueFalse, {"True", "False"})->Answers[0]).SetCorrect(true);
       },
       {}},
      {"single answer without a mark",
       [&] {
         Question(kSingleAnswer, {"a", "b"});
       },
       {{1, 1, -1, "no correct answer(s) selected"}}},
      {"fill in the blank has no marks", [&] { Question(kFillInBlank, {"a"}); }, {}},
      {"included empty scenario, blank answer numbered",
       [&] {
         // Reports come in order: scenario, then the blank second answer, then the next question.
         TQuestion* q = Question(kMultipleAnswers, {"a", ""});
         q->SetScenarioIncluded(true);
         dynamic_cast<TAnswerChoice&>(*q->Answers[0]).SetCorrect(true);
         Question(kWordBank, {"x"});  // second question: "x" unmarked
       },
       {{1, 1, -1, "blank scenario"}, {1, 1, 2, "blank answer"}, {1, 2, -1, "no correct answer(s) selected"}}},
      {"scenario not included is not checked",
       [&] {
         // The scenario is not included, so its empty text is never checked.
         TQuestion* q = Question(kOrder, {"a"});
         q->SetScenarioText("");
       },
       {}},
      {"match pairs without texts",
       [&] {
         // The first pair has only a choice text, and the second has neither. For the second, the
         // choice report comes before the match report.
         TQuestion* q = Question(kMatch);
         auto* pair = dynamic_cast<TAnswerPair*>(q->AddAnswer());
         pair->SetChoiceText("c");
         q->AddAnswer();
       },
       {{1, 1, 1, "no 'match' text"}, {1, 1, 2, "no 'choice' text"}, {1, 1, 2, "no 'match' text"}}},
      {"click map without picture", [&] { Question(kClickMap); }, {{1, 1, -1, "no image"}}},
      {"click map with picture, empty area",
       [&] { zv_test::WriteFile(Question(kClickMap)->GetMediaFileName(), "jpg"); },
       {{1, 1, -1, "no click area selected"}}},
      {"click map complete",
       [&] {
         TQuestion* q = Question(kClickMap);
         // A file at the question's media name gets past "no image" and on to the area check.
         zv_test::WriteFile(q->GetMediaFileName(), "jpg");
         q->ClickArea = TClickArea{1, 1, 5, 5, false};
       },
       {}},
      {"links the player may not open, where they are",
       [&] {
         // Each refused address is reported once, at the text that holds it: the question text
         // gets answer -1 and the second answer gets 2. The https and mailto links raise nothing.
         TQuestion* q = Question(kMultipleAnswers, {"a", "b"});
         q->SetQuestionText("Qz");
         q->QuestionText.AddLink(2, 2)->Url = "javascript:alert(1)";
         q->QuestionText.AddLink(1, 1)->Url = "https://ok.test";
         dynamic_cast<TAnswerChoice&>(*q->Answers[0]).SetCorrect(true);
         dynamic_cast<TAnswerEx&>(*q->Answers[1]).AnswerText.AddLink(1, 1)->Url = "asfunction:x";
         TQuestion* fine = Question(kOrder, {"a"});
         dynamic_cast<TAnswerEx&>(*fine->Answers[0]).AnswerText.AddLink(1, 1)->Url = "mailto:a@b.test";
       },
       {{1, 1, -1,
         "link address 'javascript:alert(1)' not allowed: use an http, https, mailto or ftp address or a relative one"},
        {1, 1, 2,
         "link address 'asfunction:x' not allowed: use an http, https, mailto or ftp address or a relative one"}}},
      {"second category numbered",
       [&] {
         // Reports from the second category carry category number 2.
         Question(kOrder, {"a"});
         quiz->AddCategory()->AddQuestion()->SetType(kOrder);
       },
       {{2, 1, -1, "blank question"}, {2, 1, -1, "no answers"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh quiz on the same host, so no earlier case's state leaks in.
    quiz = std::make_unique<TQuiz>(&host);
    c.build();
    EXPECT_EQ(Run(), c.expected);
  }
}

// Making the quiz modified runs the check once through the host, with the same reports as a direct
// run.
TEST_F(SyntaxCheck, RunsWhenTheQuizBecomesModified) {
  quiz->AddCategory()->AddQuestion();
  quiz->SetModified(true);
  EXPECT_EQ(host.Count("CheckSyntax"), 1);
  EXPECT_EQ(Run(), (std::vector<Line>{{1, 1, -1, "blank question"}, {1, 1, -1, "no answers"}}));
}

// The full sample, with every question type and setting, must raise no report.
TEST_F(SyntaxCheck, SampleQuizPasses) {
  zv_test::BuildSampleQuiz(*quiz);
  EXPECT_EQ(Run(), std::vector<Line>{});
}

}  // namespace
}  // namespace zv
