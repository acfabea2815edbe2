#pragma once
// What the points popup of a question or an answer does, apart from its window: which keys its
// edit box takes, and how the typed points are applied.

#include <string>

namespace zv {

class TQuestion;
class TAnswer;

// Digits and backspace always; a minus sign only at the start of the text.
bool PointsKeyAllowed(char key, int selection_start);

// Sets the points (0 when the text is not a number), with `to_all` also on the other questions of
// the category or the other answers of the question, and marks the quiz modified.
void ApplyPoints(TQuestion& question, const std::string& text, bool to_all);
void ApplyPoints(TAnswer& answer, const std::string& text, bool to_all);

}  // namespace zv
