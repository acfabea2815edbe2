// The owner lookups of a formatted text, apart from the model so that it needs no item classes.
#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/formatted_text.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/model/quiz_editing.h"

namespace zv {

// Stores the text first, then tells the quiz's editing side about the replacement. A text whose
// owners lead to no quiz, or whose quiz has no editing side, only stores it.
void TFormattedText::SetText(const std::string& text) {
  Text = text;
  if (TQuiz* quiz = GetQuiz(); quiz && quiz->Editing()) quiz->Editing()->TextReplaced(*this);
}

// A category's own text answers directly. Any other text goes through GetQuestion, so an answer's
// text reaches the category of its answer's question.
TCategory* TFormattedText::GetCategory() const {
  if (owner_category_) return owner_category_;
  if (TQuestion* q = GetQuestion()) return q->Category;
  return nullptr;
}

// A question text returns its owner. An answer text returns its answer's question. A category text
// returns null.
TQuestion* TFormattedText::GetQuestion() const {
  if (owner_question_) return owner_question_;
  if (owner_answer_) return owner_answer_->Question;
  return nullptr;
}

TAnswer* TFormattedText::GetAnswer() const { return owner_answer_; }

// The quiz is reached only through a category, so a text with no owner set returns null.
TQuiz* TFormattedText::GetQuiz() const {
  TCategory* c = GetCategory();
  return c ? c->Quiz : nullptr;
}

// Does nothing when no quiz is reachable through the owners.
void TFormattedText::MarkModified() {
  if (TQuiz* quiz = GetQuiz()) quiz->SetModified(true);
}

}  // namespace zv
