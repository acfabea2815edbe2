/*
 * Works out, from the quiz's current outline edit and the category, question or answer it stands
 * in, which edit, format and add commands are open and which type changes a question allows, and
 * builds the text that asks before a type change. Each function only reads the quiz and returns a
 * plain state that the caller copies into its widgets.
 */
#include "workspace/outline_commands.h"

#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/formatted_text.h"
#include "document/model/quiz.h"
#include "document/outline/outline_editor.h"
#include "platform/strings.h"

namespace zv {

// Expand and collapse need at least one question, and spelling at least one category. Without a
// current edit only these three are set: Remove, Up and Down stay false.
EditButtonState GetEditButtonState(const TQuiz& quiz) {
  EditButtonState s;
  const int categories = static_cast<int>(quiz.Categories.size());
  s.ExpandAll = s.CollapseAll = quiz.GetQuestionCount() > 0;
  s.Spelling = categories > 0;
  const TQEdit* edit = Outline(quiz).CurrentEdit;
  if (!edit) return s;
  TCategory* category = edit->GetCategory();
  TQuestion* question = edit->GetQuestion();
  TAnswer* answer = edit->GetAnswer();
  // The two answers of a true/false question cannot be deleted.
  s.Remove = !(answer && answer->Question->Type == kTrueFalse);
  if (answer) {
    const int index = answer->GetIndex();
    s.Up = index > 0;
    s.Down = index < static_cast<int>(answer->Question->Answers.size()) - 1;
  } else if (question) {
    // A question moves across category borders, so Up is off only for the first question of the
    // first category, and Down only for the last question of the last category. For example, with
    // 3 categories, question 0 of category 1 still gets Up, because c is not 0.
    const int c = question->Category->GetIndex();
    const int q = question->GetIndex();
    s.Up = !(c == 0 && q == 0);
    s.Down = !(c == categories - 1 && q == static_cast<int>(question->Category->Questions.size()) - 1);
  } else if (category) {
    const int index = category->GetIndex();
    s.Up = index > 0;
    s.Down = index < categories - 1;
  }
  return s;
}

// Returns all false when nothing is being edited. The hyperlink button is only for a question's
// own text (a question but no answer). InLink needs the link style bit at the caret and also a
// hyperlink object found there.
FormatButtonState GetFormatButtonState(const TQuiz& quiz) {
  FormatButtonState s;
  TQEdit* edit = Outline(quiz).CurrentEdit;
  if (!edit) return s;
  s.Formatting = edit->Doc.AllowFormatting;
  s.Hyperlink = s.Formatting && edit->GetQuestion() && !edit->GetAnswer();
  s.Style = edit->GetStyleAtCaret();
  s.InLink = s.Hyperlink && (s.Style & kStyleLink) && edit->GetHyperlinkAtCaret() != nullptr;
  return s;
}

AddMenuState GetAddMenuState(const TQuiz& quiz) {
  AddMenuState s;
  // With no category, only Category (true by default) can be added.
  if (quiz.Categories.empty()) return s;
  s.Questions = true;
  const TQuestion* question = quiz.GetCurrentQuestion();
  s.Answer = question && question->CanAddAnswer();
  return s;
}

std::array<bool, kQuestionTypeCount> AllowedQuestionTypes(const TQuestion& question) {
  std::array<bool, kQuestionTypeCount> allowed{};
  // A question with no answers loses nothing by a change, so every type is allowed.
  if (question.Answers.empty()) {
    allowed.fill(true);
    return allowed;
  }
  switch (question.Type) {
    case kSingleAnswer:
    case kMultipleAnswers:
    case kFillInBlank:
    case kWordBank:
    case kOrder:
      // Their answers are plain texts, so they carry over between these types.
      for (int t : {kSingleAnswer, kMultipleAnswers, kFillInBlank, kWordBank, kOrder}) allowed[t] = true;
      break;
    default:
      // Any other type keeps only its own type, because its answers have a form of their own.
      allowed[question.Type] = true;
      break;
  }
  return allowed;
}

std::string ConvertQuestionPrompt(const TQuestion& question, int new_type) {
  // GetIndex counts from 0, so the first question of its category reads "Convert question 1 from
  // ...".
  return "Convert question " + std::to_string(question.GetIndex() + 1) + " from '" +
         QuestionTypeCaption(question.Type) + "' to '" + QuestionTypeCaption(new_type) + "' ?";
}

}  // namespace zv
