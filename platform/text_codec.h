#pragma once
// Windows-1252 (the 8-bit texts of documents and interface strings) to UTF-8 and back.
// The five code points that Windows-1252 leaves undefined map to the C1 controls of the same value.

#include <string>
#include <string_view>

namespace zv {

std::string Cp1252ToUtf8(std::string_view text);
// Characters without a Windows-1252 form become '?'; a malformed UTF-8 byte is taken as Windows-1252.
std::string Utf8ToCp1252(std::string_view text);

// The Unicode code point of one Windows-1252 byte.
char32_t Cp1252ToUnicode(unsigned char c);
// The Windows-1252 byte of a code point, or 0 when there is none.
unsigned char UnicodeToCp1252(char32_t cp);

}  // namespace zv
