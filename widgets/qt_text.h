#pragma once
// The one place the window side turns the core's texts into QString and back. The core holds two kinds of text:
// UTF-8 (titles, messages, paths, everything read from XML) and 8-bit texts in the system code page (formatted
// texts, captions, grade texts; platform/text_codec converts them). A window converts at this boundary only.
//
// Line ends: a paragraph break in a multi-line text is one CR in the core, whichever box it was typed in. That is
// what the outline's formatted texts hold, what the project reader makes of CR LF and LF, and what the player takes
// as a paragraph break in the quiz XML. Qt's multi-line edit boxes hold LF, so the *Edit functions turn CR LF and
// CR into LF on the way in and LF into CR on the way out. Single-line texts pass unchanged.

#include <QString>
#include <string>
#include <string_view>

namespace zv {

// A UTF-8 text of one line (or whose line ends are not the author's paragraphs: paths, names, log lines).
QString QtFromUtf8(std::string_view utf8);
std::string Utf8FromQt(const QString& text);

// An 8-bit text in the system code page; letters the code page cannot hold become "?" (see Utf8ToAnsi).
QString QtFromAnsi(std::string_view ansi);
std::string AnsiFromQt(const QString& text);

// The text of a multi-line edit box: paragraph breaks CR in the core, LF in the box.
QString EditFromUtf8(std::string_view utf8);
std::string Utf8FromEdit(const QString& text);
QString EditFromAnsi(std::string_view ansi);
std::string AnsiFromEdit(const QString& text);

}  // namespace zv
