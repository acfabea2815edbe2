#pragma once
// The program's 8-bit texts (formatted texts of documents, interface strings) are in the system code page: one of
// the single-byte Windows code pages 1250-1258 or 874, chosen once from the locale the program runs under (or the
// ZV_CODE_PAGE environment variable). Every conversion of an 8-bit text to UTF-8 and back goes through here.
// A byte a code page leaves undefined maps to the code point of the same value and back, so every byte survives a
// round trip.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zv {

// ---- The system code page

// The single-byte code pages the program can use, in the order a search for one that holds a letter tries them.
const std::vector<int>& SingleByteCodePages();

// The code page a desktop gives a locale name such as "pl_PL.UTF-8" or "sr_RS@latin": Central European languages
// 1250, Cyrillic 1251, Greek 1253, Turkish and Latin Azeri or Uzbek 1254, Hebrew 1255, Arabic script 1256, Baltic
// 1257, Vietnamese 1258, Thai 874, everything else 1252.
int CodePageOfLocale(std::string_view locale);
// A code page named "1251", "windows-1251" or "cp1251" (any case); 0 when it names none of SingleByteCodePages().
int CodePageFromName(std::string_view name);
// "windows-1251".
std::string CodePageName(int code_page);

// The code page the environment asks for: ZV_CODE_PAGE when it names one, else the locale of the first of LC_ALL,
// LC_CTYPE and LANG that is set. `refused` (optional) receives a ZV_CODE_PAGE value that names no code page.
int CodePageFromEnvironment(std::string* refused = nullptr);

// The code page of every 8-bit text; decided from the environment on first use.
int SystemCodePage();
// Sets it for the rest of the run (start-up, tests); a value outside SingleByteCodePages() is ignored.
void SetSystemCodePage(int code_page);

// ---- Conversions in a given code page

char32_t CodePageToUnicode(unsigned char c, int code_page);
// The byte of a code point in the code page, or 0 when it has none.
unsigned char UnicodeToCodePage(char32_t cp, int code_page);

std::string CodePageToUtf8(std::string_view text, int code_page);
// Characters without a form in the code page become `replacement` ('?'), or are left out when it is 0; a malformed
// UTF-8 byte is kept as it is (taken as a byte of the code page).
std::string Utf8ToCodePage(std::string_view text, int code_page, char replacement = '?');

// ---- Conversions in the system code page (the program's 8-bit texts)

std::string AnsiToUtf8(std::string_view text);
// As Utf8ToCodePage in the system code page; every character it cannot hold is also noted in the innermost
// LostLetterLog alive on this thread.
std::string Utf8ToAnsi(std::string_view text, char replacement = '?');

// The distinct characters of a UTF-8 text that the code page cannot hold, in order of first appearance, as UTF-8.
std::string LettersOutside(std::string_view utf8, int code_page);
// The fewest code pages of SingleByteCodePages() that together hold every letter of a UTF-8 text; empty when some
// letter is in none of them (Chinese, Japanese, Korean...).
std::vector<int> CodePagesHolding(std::string_view utf8);

// While one lives, the letters Utf8ToAnsi on this thread cannot hold are collected (distinct, in order), so a
// reader deep inside a document load can report what the conversion lost. Scopes nest; the innermost collects.
class LostLetterLog {
 public:
  LostLetterLog();
  ~LostLetterLog();
  LostLetterLog(const LostLetterLog&) = delete;
  LostLetterLog& operator=(const LostLetterLog&) = delete;

  // The letters as UTF-8; empty when nothing was lost.
  const std::string& Letters() const { return letters_; }
  void Add(char32_t cp);

 private:
  LostLetterLog* outer_;
  std::unordered_set<char32_t> seen_;
  std::string letters_;
};

// ---- Windows-1252, for the few places that use it whatever the system code page is (RTF fallbacks)

std::string Cp1252ToUtf8(std::string_view text);
std::string Utf8ToCp1252(std::string_view text);
char32_t Cp1252ToUnicode(unsigned char c);

// UTF-8 of one code point appended to `out`.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace zv
