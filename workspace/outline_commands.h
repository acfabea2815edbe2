#pragma once
// The rules behind the Text page's buttons and menus, apart from the widgets: which outline
// commands are possible for the focused item, which types a question may change to, what the
// style buttons show. The widgets only mirror these rules; the outline refuses what they forbid.

#include <array>
#include <string>

#include "document/model/question.h"

namespace zv {

class TQuiz;

struct EditButtonState {
  bool Remove = false, Up = false, Down = false, ExpandAll = false, CollapseAll = false, Spelling = false;
  bool operator==(const EditButtonState&) const = default;
};
EditButtonState GetEditButtonState(const TQuiz& quiz);

struct FormatButtonState {
  bool Formatting = false;  // bold, italic and underline shown
  bool Hyperlink = false;   // the hyperlink button shown (question texts only)
  int Style = 0;            // style bits at the caret
  bool InLink = false;      // the hyperlink button pressed with the caret in a link: the address box shows
};
FormatButtonState GetFormatButtonState(const TQuiz& quiz);

struct AddMenuState {
  bool Category = true, Questions = false, Answer = false;
};
AddMenuState GetAddMenuState(const TQuiz& quiz);

// Which types a question may be converted to, by type number.
std::array<bool, kQuestionTypeCount> AllowedQuestionTypes(const TQuestion& question);

// "Convert question %d from '%s' to '%s' ?" (8-bit) with the question's place in its category.
std::string ConvertQuestionPrompt(const TQuestion& question, int new_type);

// The Add menu in its order: caption (UTF-8; two end in a blank) and question type, -1 for
// "Category" and "Answer"; a separator follows an entry with `separator_after`.
struct AddMenuEntry {
  const char* caption;
  int type;
  bool separator_after;
};
inline constexpr std::array<AddMenuEntry, 11> kAddMenu = {{
    {"Category", -1, true},
    {"Q : Multiple Choice - True/False ", kTrueFalse, false},
    {"Q : Multiple Choice - Single Answer ", kSingleAnswer, false},
    {"Q : Multiple Choice - Multiple Answers", kMultipleAnswers, false},
    {"Q : Multiple Choice - Word Bank", kWordBank, true},
    {"Q : Drag and Drop - Match", kMatch, false},
    {"Q : Drag and Drop - Order", kOrder, true},
    {"Q : Short Answer - Fill in the Blank", kFillInBlank, false},
    {"Q : Short Answer - Numerical", kNumerical, true},
    {"Q : Click Map", kClickMap, true},
    {"Answer", -1, false},
}};

// The question type menu in its order (a separator after the entries marked).
inline constexpr std::array<AddMenuEntry, 9> kTypeMenu = {{
    {"Multiple Choice - True/False ", kTrueFalse, false},
    {"Multiple Choice - Single Answer ", kSingleAnswer, false},
    {"Multiple Choice - Multiple Answers", kMultipleAnswers, false},
    {"Multiple Choice - Word Bank", kWordBank, true},
    {"Drag and Drop - Match", kMatch, false},
    {"Drag and Drop - Order", kOrder, true},
    {"Short Answer - Fill in the Blank", kFillInBlank, false},
    {"Short Answer - Numerical", kNumerical, true},
    {"Click Map", kClickMap, false},
}};

}  // namespace zv
