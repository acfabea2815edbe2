#pragma once
// Windows character sets and code pages for the 8-bit texts fonts are built from. UTF-16 is what SWF font
// tags use for their codes.

#include <cstdint>
#include <string>
#include <string_view>

namespace zv {

struct TCharSetRec {
  const char* Name;
  int Charset;
  int CodePage;
};

// The code page of a Windows character set (the font charset numbers); a set not in the table maps to 1252.
int CodePageOfCharset(int charset);
// The character set of a code page: the first row of the table that has it; 0 (ANSI) for one it lacks.
int CharsetOfCodePage(int code_page);

// 8-bit text in a code page to UTF-16 and back. The single-byte code pages (1250-1258, 874) use the program's own
// tables, which keep a byte they leave undefined as the code point of the same value; 42 (symbol) maps byte b to
// U+F000 + b; the double-byte ones go through the system's converter.
std::u16string AnsiToWide(std::string_view text, int code_page);
std::string WideToAnsi(std::u16string_view text, int code_page);
// One character in the code page: its byte, first byte * 256 + second byte for two bytes, or 0.
std::uint16_t CharToAnsiCode(char16_t character, int code_page);

}  // namespace zv
