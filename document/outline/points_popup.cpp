/*
 * Filters the points edit box's keys and writes typed points to a question or an answer,
 * optionally to its siblings too, then marks the quiz modified.
 */
#include "document/outline/points_popup.h"

#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/text/text_helpers.h"

namespace zv {

// Selection start 0 is the beginning of the text, the only place a minus passes.
bool PointsKeyAllowed(char key, int selection_start) {
  if ((key >= '0' && key <= '9') || key == '\b') return true;
  return key == '-' && selection_start == 0;
}

// With to_all the loop also covers the question itself, which already holds the value.
void ApplyPoints(TQuestion& question, const std::string& text, bool to_all) {
  const int points = SafeStrToInt(text, 0);
  question.SetPoints(points);
  if (to_all) {
    for (auto& other : question.Category->Questions) other->SetPoints(points);
  }
  question.GetQuiz()->SetModified(true);
}

void ApplyPoints(TAnswer& answer, const std::string& text, bool to_all) {
  const int points = SafeStrToInt(text, 0);
  answer.Points = points;
  if (to_all) {
    for (auto& other : answer.Question->Answers) other->Points = points;
  }
  answer.GetQuiz()->SetModified(true);
}

}  // namespace zv
