#pragma once
// Small text routines shared by the document, publishing and reports: file names made from titles
// and addresses, removal of the player's format tags, lenient number and time parsing, colours.
// Texts are 8-bit strings (the system code page for document texts, UTF-8 for paths); every routine here
// works on bytes and treats only ASCII specially, so both kinds pass through unchanged.

#include <cstdint>
#include <string>
#include <string_view>

namespace zv {

// Every run of TAB, LF, CR, blank, '"', '*', '/', ':', '?', '\' and '|' becomes one blank; the
// result is trimmed. "  a//b: c?" gives "a b c".
std::string CleanFileName(std::string_view text);

// The part after the last '/', cleaned with CleanFileName: ".../storage/pipe.php" gives "pipe.php".
std::string UrlToFileName(std::string_view url);

// Removes "<b>", "</b>", "<i>", "</i>", "<u>", "</u>", ignoring case.
std::string StripFormatTags(std::string_view text);

// Removes the same tags in their escaped form ("&lt;b&gt;" ...) and "&lt;/a&gt;", ignoring case,
// then every escaped link opening from "&lt;a href=" through the first "&gt;" after it.
std::string StripEscapedTags(std::string_view text);

// The decimal value of the text (leading blanks and a sign allowed), or `def` when the text is not
// a number that fits 32 bits.
int SafeStrToInt(std::string_view text, int def);

struct TimeParts {
  std::uint8_t hours = 0;
  std::uint8_t minutes = 0;
  std::uint8_t seconds = 0;
};

// Reads "hh:mm:ss" as the masked time box gives it: a two-character part whose second character
// is a blank reads as if that blank were "0" ("5 " is 50); missing or unreadable parts are 0.
TimeParts ParseTimeText(std::string_view text);

// Colours in window order 0x00BBGGRR; a value with the high byte 0xFF is a system colour whose
// index is the low byte (resolved through the installed resolver).
inline constexpr std::uint32_t kSystemColorFlag = 0xFF000000u;
// The value that means "no colour" in schemes and designs.
inline constexpr std::uint32_t kColorNone = 0x1FFFFFFFu;

// The window side installs a resolver that reads the current palette; without one a fixed table of
// the usual light-theme colours is used. The resolver returns 0x00BBGGRR.
using SystemColorResolver = std::uint32_t (*)(int index);
void SetSystemColorResolver(SystemColorResolver resolver);
std::uint32_t ResolveColor(std::uint32_t color);

// "#rrggbb" in lower-case hex of a window-order colour.
std::string ColorToHtml(std::uint32_t color);

// Both swap the lowest and the third byte and clear the highest one.
constexpr std::uint32_t BgrToRgb(std::uint32_t v) { return ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu); }
constexpr std::uint32_t RgbToBgr(std::uint32_t v) { return BgrToRgb(v); }

// The text with '&', '<' and '>' written as character references, and with `quotes` also '"' and
// '\'', so it shows as text in HTML or XML content and in quoted attribute values.
std::string HtmlEscape(std::string_view text, bool quotes = true);

// ASCII-only case-insensitive helpers, used wherever names are compared "ignoring case".
std::string AsciiLower(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// Replaces every occurrence of `from` (ignoring case) by `to`, scanning left to right without
// rescanning the replaced text.
std::string ReplaceAllIgnoreCase(std::string_view text, std::string_view from, std::string_view to);
// Removes characters up to and including blank (and control characters) at both ends.
std::string TrimText(std::string_view text);

}  // namespace zv
