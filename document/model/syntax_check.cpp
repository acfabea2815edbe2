// The syntax check: what keeps a quiz from being playable, handed line by line to the main
// window's Syntax Check list. Numbers are 1-based positions, -1 for a level not concerned.
#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/model/quiz_host.h"
#include "platform/strings.h"
#include "platform/text_codec.h"

namespace zv {

namespace {

// Sends one message with answer -1 to the quiz's host. Nothing is reported when the quiz or its
// host is absent, so checking a model with no host stays silent.
void Report(const TQuiz* quiz, int category, int question, Msg message) {
  if (quiz && quiz->Host) quiz->Host->AddSyntaxMessage(category, question, -1, Text(message));
}

// Reports only the first refused link in the text, giving its URL converted from 8-bit to UTF-8. A
// text holding several refused links yields one message.
void ReportRefusedLink(const TQuiz* quiz, int category, int question, int answer, const TFormattedText& text) {
  const THyperlinkData* link = text.FirstRefusedLink();
  if (link && quiz && quiz->Host) {
    quiz->Host->AddSyntaxMessage(category, question, answer, TextF(Msg::SyntaxLinkRefused, {AnsiToUtf8(link->Url)}));
  }
}

// Question types whose answers carry a correct mark; for these at least one choice must be marked.
bool NeedsCorrectMark(int type) {
  return type == kTrueFalse || type == kSingleAnswer || type == kMultipleAnswers || type == kWordBank;
}

}  // namespace

// Quiz-level messages give -1 for category and question. The no-questions check runs after the
// categories, so its message follows theirs in the list.
void TQuiz::CheckSyntax() const {
  if (Settings.Title.empty()) Report(this, -1, -1, Msg::SyntaxNoTitle);
  if (Categories.empty()) Report(this, -1, -1, Msg::SyntaxNoCategories);
  for (const auto& category : Categories) category->CheckSyntax();
  if (GetQuestionCount() == 0) Report(this, -1, -1, Msg::SyntaxNoQuestions);
}

void TCategory::CheckSyntax() const {
  // GetIndex is 0-based and the list shows 1-based numbers, so the first category reports 1.
  const int number = GetIndex() + 1;
  if (NameText.Text.empty()) Report(Quiz, number, -1, Msg::SyntaxBlankCategory);
  for (const auto& question : Questions) question->CheckSyntax();
}

void TQuestion::CheckSyntax() const {
  const TQuiz* quiz = GetQuiz();
  const int category = Category->GetIndex() + 1;
  const int number = GetIndex() + 1;
  if (QuestionText.Text.empty()) Report(quiz, category, number, Msg::SyntaxBlankQuestion);
  if (ScenarioIncluded && ScenarioText.Text.empty()) Report(quiz, category, number, Msg::SyntaxBlankScenario);
  // A click map is exempt because its answer comes from the click area on its image, not from
  // answer rows.
  if (Answers.empty() && Type != kClickMap) Report(quiz, category, number, Msg::SyntaxNoAnswers);
  ReportRefusedLink(quiz, category, number, -1, QuestionText);
  ReportRefusedLink(quiz, category, number, -1, ScenarioText);
  // Only answers that are TAnswerChoice count. Three unmarked choices on a single-answer question
  // give one SyntaxNoCorrectAnswer.
  if (!Answers.empty() && NeedsCorrectMark(Type)) {
    bool marked = false;
    for (const auto& answer : Answers) {
      if (auto* choice = dynamic_cast<const TAnswerChoice*>(answer.get()); choice && choice->Correct) marked = true;
    }
    if (!marked) Report(quiz, category, number, Msg::SyntaxNoCorrectAnswer);
  }
  if (Type == kClickMap) {
    const TClickArea area = ClickArea.value_or(TClickArea{});
    if (!HasMedia()) {
      Report(quiz, category, number, Msg::SyntaxNoImage);
    } else if (area.Right <= area.Left || area.Bottom <= area.Top) {
      Report(quiz, category, number, Msg::SyntaxNoClickArea);
    }
  }
  // Each answer checks itself under its 1-based position, then every text it exposes is scanned
  // for refused links under that same number.
  for (std::size_t i = 0; i < Answers.size(); ++i) {
    Answers[i]->CheckSyntax(category, number, static_cast<int>(i) + 1);
    for (const TFormattedText* text : Answers[i]->Texts()) {
      ReportRefusedLink(quiz, category, number, static_cast<int>(i) + 1, *text);
    }
  }
}

}  // namespace zv
