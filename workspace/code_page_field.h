#pragma once
// Editors of 8-bit fields (addresses, user ids, passwords, captions, grade texts, the spelling replacement): the
// field is stored in the system code page, so a letter it cannot hold would become "?". Such letters are taken out
// as they are typed or pasted, the caret stays after the same letters, and a note under the editor names them and
// the code page, so nothing is changed without a word.

#include <QString>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace zv {

// `text` without the letters listed in `lost` (UTF-8); `caret` (UTF-16 position) moves back over those before it.
QString WithoutLetters(const QString& text, const std::string& lost, int& caret);

// The distinct `letters` (UTF-8) as a message names them: the first few, then "and N more", so that a message
// of a text in another script (a Chinese quiz holds thousands) stays on the screen.
std::string NamedLetters(const std::string& letters);

// ""Ω" cannot be written in this field under windows-1252. Start Zentrova with ZV_CODE_PAGE=1253 ...": why typed
// `letters` (UTF-8) were not taken, and how to write them.
QString FieldLettersNotTypedText(const std::string& letters);

// Guards `edit` from now on. A line edit's textEdited and a text box's textChanged are sent again with the text the
// field keeps, so whatever stores the field sees the letters it can hold.
void GuardCodePageField(QLineEdit* edit);
void GuardCodePageField(QPlainTextEdit* edit);

// The note of `window` (its top-level widget) that a guarded field refused letters; null before any was refused.
QLabel* CodePageFieldNotice(QWidget* window);

}  // namespace zv
