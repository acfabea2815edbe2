/*
 * Converts text between UTF-8 and the single-byte Windows code pages of kTables, each given by a
 * table of the characters for bytes 0x80 to 0xFF; runs of ASCII are copied unchanged in both
 * directions. The process's own page comes from ZV_CODE_PAGE or the locale variables and is read
 * on first use, unless SetSystemCodePage stored one before. AnsiToUtf8 and Utf8ToAnsi convert with
 * that page. Utf8ToAnsi reports each letter it cannot encode to the innermost LostLetterLog alive
 * on its thread. CodePagesHolding greedily picks pages that together hold every non-ASCII letter
 * of a text.
 */
#include "platform/text_codec.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>

namespace zv {

namespace {

#include "platform/code_page_tables.inc"

struct CodePageTable {
  int code_page;
  const char16_t* high;
};

// SingleByteCodePages() order: the Windows default first, then by how many languages use them.
constexpr CodePageTable kTables[] = {{1252, kHigh1252}, {1250, kHigh1250}, {1251, kHigh1251}, {1253, kHigh1253},
                                     {1254, kHigh1254}, {1257, kHigh1257}, {1255, kHigh1255}, {1256, kHigh1256},
                                     {1258, kHigh1258}, {874, kHigh874}};

// An unknown code page gets the 1252 table, so callers never read through a null table.
const char16_t* HighOf(int code_page) {
  for (const auto& t : kTables)
    if (t.code_page == code_page) return t.high;
  return kHigh1252;
}

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when it is malformed.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  std::size_t len;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (i + len > text.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms, surrogates and values past U+10FFFF. C0 80 decodes to 0 with length 2,
  // which is below kMin[2] = 0x80. Lead bytes F5 to F7 pass the 4-byte test but give 0x140000 or
  // more.
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// The length of the run of ASCII characters from text[i]: they stay as they are in both directions.
std::size_t AsciiRun(std::string_view text, std::size_t i) {
  std::size_t j = i;
  while (j < text.size() && static_cast<unsigned char>(text[j]) < 0x80) ++j;
  return j - i;
}

// Calls `f(cp)` for every well-formed character of a UTF-8 text beyond ASCII.
template <typename F>
void ForEachNonAscii(std::string_view text, F f) {
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t run = AsciiRun(text, i); run > 0) {
      i += run;
      continue;
    }
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8(text, i, cp);
    // A bad byte is skipped on its own, so a valid sequence right after it is still decoded.
    if (len == 0) {
      ++i;
      continue;
    }
    f(cp);
    i += len;
  }
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool OneOf(std::string_view language, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), language) != list.end();
}

constexpr int kUndecided = 0;
std::atomic<int> g_system_code_page{kUndecided};
// The innermost LostLetterLog of this thread, or null; Utf8ToAnsi reports to it.
thread_local LostLetterLog* t_lost_log = nullptr;

}  // namespace

const std::vector<int>& SingleByteCodePages() {
  static const std::vector<int> pages = [] {
    std::vector<int> v;
    for (const auto& t : kTables) v.push_back(t.code_page);
    return v;
  }();
  return pages;
}

int CodePageOfLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  const std::string name = Lower(locale);
  const std::size_t at = name.find('@');
  const std::string modifier = at == std::string::npos ? std::string() : name.substr(at + 1);
  // The language is the part before the first '_', '.', '@' or '-'. "sr_RS@latin" gives "sr" with
  // the modifier "latin", hence 1250; "pt-BR" gives "pt" and falls through to 1252.
  const std::string language = name.substr(0, name.find_first_of("_.@-"));
  const bool latin = modifier == "latin";
  const bool cyrillic = modifier == "cyrillic";
  // "bs@cyrillic" skips this line and reaches the Cyrillic list below.
  if (OneOf(language, {"cs", "hu", "pl", "ro", "hr", "sk", "sl", "sq", "bs", "tk"}) && !cyrillic) return 1250;
  if (language == "sr") return latin ? 1250 : 1251;
  if (OneOf(language, {"az", "uz"})) return cyrillic ? 1251 : 1254;
  if (OneOf(language, {"ru", "uk", "be", "bg", "mk", "kk", "ky", "tt", "mn", "ba", "sah", "tg", "cv", "os"}) ||
      (language == "bs" && cyrillic))
    return 1251;
  if (language == "el") return 1253;
  if (language == "tr") return 1254;
  if (OneOf(language, {"he", "iw", "yi"})) return 1255;
  if (OneOf(language, {"ar", "fa", "ur", "ps", "ckb", "ug", "sd"})) return 1256;
  if (OneOf(language, {"et", "lv", "lt"})) return 1257;
  if (language == "vi") return 1258;
  if (language == "th") return 874;
  return 1252;
}

int CodePageFromName(std::string_view name) {
  std::string s = Lower(name);
  for (const char* prefix : {"windows-", "cp"}) {
    if (s.rfind(prefix, 0) == 0) {
      s.erase(0, std::string_view(prefix).size());
      break;
    }
  }
  // "CP874", "windows-1251" and "1250" all pass. More than five digits is refused before atoi, so
  // it cannot overflow, and a number outside kTables, such as 65001, gives 0.
  if (s.empty() || s.size() > 5 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  const int number = std::atoi(s.c_str());
  const auto& pages = SingleByteCodePages();
  return std::find(pages.begin(), pages.end(), number) != pages.end() ? number : 0;
}

std::string CodePageName(int code_page) { return "windows-" + std::to_string(code_page); }

int CodePageFromEnvironment(std::string* refused) {
  // A valid ZV_CODE_PAGE wins. An invalid one is handed back through `refused`, and the locale
  // decides instead.
  if (const char* v = std::getenv("ZV_CODE_PAGE"); v != nullptr && *v != '\0') {
    if (const int cp = CodePageFromName(v)) return cp;
    if (refused) *refused = v;
  }
  // The first non-empty variable decides alone, even when its locale maps to the 1252 default.
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    if (const char* v = std::getenv(var); v != nullptr && *v != '\0') return CodePageOfLocale(v);
  }
  return 1252;
}

int SystemCodePage() {
  // kUndecided is 0, never a code page. call_once reads the environment once however many threads
  // ask, and the compare-exchange keeps any page SetSystemCodePage stored in the meantime.
  int cp = g_system_code_page.load(std::memory_order_acquire);
  if (cp == kUndecided) {
    static std::once_flag once;
    std::call_once(once, [] {
      int expected = kUndecided;
      g_system_code_page.compare_exchange_strong(expected, CodePageFromEnvironment());
    });
    cp = g_system_code_page.load(std::memory_order_acquire);
  }
  return cp;
}

void SetSystemCodePage(int code_page) {
  // The number is checked through CodePageFromName on its decimal text, so only pages of kTables
  // are stored; any other number is silently ignored.
  if (CodePageFromName(std::to_string(code_page)) != 0) g_system_code_page.store(code_page, std::memory_order_release);
}

char32_t CodePageToUnicode(unsigned char c, int code_page) { return c < 0x80 ? c : HighOf(code_page)[c - 0x80]; }

unsigned char UnicodeToCodePage(char32_t cp, int code_page) {
  if (cp < 0x80) return static_cast<unsigned char>(cp);
  const char16_t* high = HighOf(code_page);
  // A linear search of the 128 entries. A result of 0 means there is no byte, since 0 is ASCII and
  // never a high byte.
  for (int i = 0; i < 128; ++i) {
    if (high[i] == cp) return static_cast<unsigned char>(0x80 + i);
  }
  return 0;
}

std::string CodePageToUtf8(std::string_view text, int code_page) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t run = AsciiRun(text, i);
    out.append(text.data() + i, run);
    i += run;
    if (i < text.size()) AppendUtf8(out, CodePageToUnicode(static_cast<unsigned char>(text[i++]), code_page));
  }
  return out;
}

namespace {
std::string ToCodePage(std::string_view text, int code_page, char replacement, LostLetterLog* log) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t run = AsciiRun(text, i); run > 0) {
      out.append(text.data() + i, run);
      i += run;
      continue;
    }
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8(text, i, cp);
    // A malformed byte is copied unchanged, so text that is already in a code page passes through
    // as it is.
    if (len == 0) {
      out.push_back(text[i]);
      ++i;
      continue;
    }
    i += len;
    if (const unsigned char b = UnicodeToCodePage(cp, code_page); b != 0) {
      out.push_back(static_cast<char>(b));
      continue;
    }
    // An unencodable letter is logged, then replaced, or dropped entirely when replacement is 0.
    if (log) log->Add(cp);
    if (replacement != 0) out.push_back(replacement);
  }
  return out;
}
}  // namespace

std::string Utf8ToCodePage(std::string_view text, int code_page, char replacement) {
  return ToCodePage(text, code_page, replacement, nullptr);
}

std::string AnsiToUtf8(std::string_view text) { return CodePageToUtf8(text, SystemCodePage()); }

std::string Utf8ToAnsi(std::string_view text, char replacement) {
  return ToCodePage(text, SystemCodePage(), replacement, t_lost_log);
}

std::string LettersOutside(std::string_view utf8, int code_page) {
  LostLetterLog log;
  // Converts only to fill the log: replacement is 0 and the converted text is discarded.
  ToCodePage(utf8, code_page, 0, &log);
  return log.Letters();
}

std::vector<int> CodePagesHolding(std::string_view utf8) {
  std::u32string left;
  std::unordered_set<char32_t> seen;
  ForEachNonAscii(utf8, [&](char32_t cp) {
    // Each letter counts once, however often it occurs.
    if (seen.insert(cp).second) left.push_back(cp);
  });
  std::vector<int> chosen;
  while (!left.empty()) {
    // The code page that holds the most of the letters still left.
    int best = 0;
    std::size_t best_count = 0;
    for (const auto& t : kTables) {
      const std::size_t n = static_cast<std::size_t>(
          std::count_if(left.begin(), left.end(), [&](char32_t cp) { return UnicodeToCodePage(cp, t.code_page); }));
      // Only a strictly larger count replaces the best, so ties go to the page earlier in kTables:
      // if 1252 and 1250 each hold 3 of 5 letters, 1252 is chosen.
      if (n > best_count) {
        best = t.code_page;
        best_count = n;
      }
    }
    // A letter that no page holds makes the whole answer empty, the same result as a text with no
    // letters beyond ASCII.
    if (best == 0) return {};
    chosen.push_back(best);
    // The chosen page holds at least one letter still left, so each round shrinks the set and the
    // loop ends.
    std::erase_if(left, [&](char32_t cp) { return UnicodeToCodePage(cp, best) != 0; });
  }
  return chosen;
}

// Logs form a stack per thread: each new log hides the one before and restores it when destroyed,
// so logs must end in the reverse order of their creation.
LostLetterLog::LostLetterLog() : outer_(t_lost_log) { t_lost_log = this; }

LostLetterLog::~LostLetterLog() { t_lost_log = outer_; }

void LostLetterLog::Add(char32_t cp) {
  // Each letter is kept once, in the order it was first lost.
  if (!seen_.insert(cp).second) return;
  AppendUtf8(letters_, cp);
}

std::string Cp1252ToUtf8(std::string_view text) { return CodePageToUtf8(text, 1252); }
std::string Utf8ToCp1252(std::string_view text) { return Utf8ToCodePage(text, 1252); }
char32_t Cp1252ToUnicode(unsigned char c) { return CodePageToUnicode(c, 1252); }

// Does no checks, so cp must be a valid code point. U+00E9 gives C3 A9: 0xE9 >> 6 = 3 and 0xE9 &
// 0x3F = 0x29.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace zv
