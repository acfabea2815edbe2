/*
 * Converts between 8-bit code-page text and UTF-16. Single-byte pages go through the program's
 * tables, page 42 maps byte b to U+F000 + b, and other pages go through iconv under the name "CP"
 * plus the number. A fixed table maps Windows charsets to code pages in both directions, and each
 * lookup takes the first matching row.
 */
#include "swf/code_pages.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/text_codec.h"

namespace zv {

namespace {
// Several charsets share 1252, so CharsetOfCodePage(1252) finds the ANSI row first and returns 0.
const TCharSetRec kCharSets[] = {
    {"ANSI_CHARSET", 0, 1252},         {"DEFAULT_CHARSET", 1, 1252},      {"SYMBOL_CHARSET", 2, 42},
    {"SHIFTJIS_CHARSET", 128, 932},    {"HANGEUL_CHARSET", 129, 949},     {"GB2312_CHARSET", 134, 936},
    {"CHINESEBIG5_CHARSET", 136, 950}, {"OEM_CHARSET", 255, 1252},        {"JOHAB_CHARSET", 130, 1252},
    {"HEBREW_CHARSET", 177, 1255},     {"ARABIC_CHARSET", 178, 1256},     {"GREEK_CHARSET", 161, 1253},
    {"TURKISH_CHARSET", 162, 1254},    {"VIETNAMESE_CHARSET", 163, 1258}, {"THAI_CHARSET", 222, 874},
    {"EASTEUROPE_CHARSET", 238, 1250}, {"RUSSIAN_CHARSET", 204, 1251},    {"MAC_CHARSET", 77, 1252},
    {"BALTIC_CHARSET", 186, 1257},
};

// Converts with iconv; bytes it cannot convert are dropped rather than guessed.
std::string Iconv(const char* to, const char* from, std::string_view in) {
  // An unknown code page name makes iconv_open fail, and the result is then empty.
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string out;
  char buf[1024];
  char* src = const_cast<char*>(in.data());
  std::size_t left = in.size();
  // Each iconv call fills at most the 1024-byte buffer. E2BIG only means the buffer is full, so it
  // is flushed and the loop goes on.
  while (left > 0) {
    char* dst = buf;
    std::size_t room = sizeof buf;
    const std::size_t rc = iconv(cd, &src, &left, &dst, &room);
    out.append(buf, static_cast<std::size_t>(dst - buf));
    // Any other failure, such as a bad or cut sequence, skips one input byte so that the loop
    // always advances.
    if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
      ++src;  // skip an unconvertible or cut byte
      --left;
    }
  }
  iconv_close(cd);
  return out;
}

// For example, 932 becomes "CP932".
std::string IconvName(int code_page) { return "CP" + std::to_string(code_page); }

bool SingleByte(int code_page) {
  const auto& pages = SingleByteCodePages();
  return std::find(pages.begin(), pages.end(), code_page) != pages.end();
}
}  // namespace

int CodePageOfCharset(int charset) {
  for (const auto& c : kCharSets)
    if (c.Charset == charset) return c.CodePage;
  // A charset missing from the table, such as 999, falls back to 1252.
  return 1252;
}

int CharsetOfCodePage(int code_page) {
  for (const auto& c : kCharSets)
    if (c.CodePage == code_page) return c.Charset;
  return 0;
}

std::u16string AnsiToWide(std::string_view text, int code_page) {
  std::u16string out;
  // Page 42 is tested apart from the single-byte list, and each byte becomes one UTF-16 unit.
  if (SingleByte(code_page) || code_page == 42) {
    for (unsigned char c : text)
      out.push_back(code_page == 42 ? static_cast<char16_t>(0xF000 + c)
                                    : static_cast<char16_t>(CodePageToUnicode(c, code_page)));
    return out;
  }
  const std::string raw = Iconv("UTF-16LE", IconvName(code_page).c_str(), text);
  // Bytes are paired low byte first, and an odd trailing byte is dropped.
  for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
    out.push_back(
        static_cast<char16_t>(static_cast<unsigned char>(raw[i]) | (static_cast<unsigned char>(raw[i + 1]) << 8)));
  return out;
}

std::string WideToAnsi(std::u16string_view text, int code_page) {
  std::string out;
  if (SingleByte(code_page) || code_page == 42) {
    for (char16_t c : text) {
      if (code_page == 42) {
        // A character outside U+F000..U+F0FF has no symbol byte and becomes '?'.
        out.push_back(c >= 0xF000 && c <= 0xF0FF ? static_cast<char>(c - 0xF000) : '?');
      } else {
        const unsigned char b = UnicodeToCodePage(c, code_page);
        // A zero from the table marks an unmappable character, except for U+0000, which stays
        // zero.
        out.push_back(b != 0 || c == 0 ? static_cast<char>(b) : '?');
      }
    }
    return out;
  }
  std::string raw;
  // Each unit is written low byte first to match the "UTF-16LE" source name.
  for (char16_t c : text) {
    raw.push_back(static_cast<char>(c & 0xFF));
    raw.push_back(static_cast<char>(c >> 8));
  }
  return Iconv(IconvName(code_page).c_str(), "UTF-16LE", raw);
}

std::uint16_t CharToAnsiCode(char16_t character, int code_page) {
  // The single-byte check comes first, so an unmappable character returns the table's 0 here.
  if (SingleByte(code_page)) return UnicodeToCodePage(character, code_page);
  if (code_page == 42) return character >= 0xF000 && character <= 0xF0FF ? character - 0xF000 : 0;
  const std::string bytes = WideToAnsi(std::u16string_view(&character, 1), code_page);
  if (bytes.size() == 1) return static_cast<unsigned char>(bytes[0]);
  // The lead byte comes first: bytes 0x82 0xA0 give 0x82 * 256 + 0xA0 = 0x82A0.
  if (bytes.size() == 2)
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]) * 256 +
                                      static_cast<unsigned char>(bytes[1]));
  // Empty output, or more than two bytes, gives 0.
  return 0;
}

}  // namespace zv
