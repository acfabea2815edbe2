/*
 * Implements the shared byte-wise text routines: ASCII-only case folding, comparison and
 * replacement; trimming and file-name cleaning; removal of plain and escaped format tags; lenient
 * integer and time parsing; and colour conversion. CleanFileName, UrlToFileName and both tag
 * strippers build on ReplaceAllIgnoreCase and TrimText, and ParseTimeText builds on SafeStrToInt.
 * The colour routines share one piece of state, the installed system colour resolver. It starts as
 * the fixed default table and is used by ResolveColor, and so by ColorToHtml.
 */
#include "document/text/text_helpers.h"

#include <cstdio>
#include <limits>

namespace zv {

namespace {

// Only 'A'..'Z' fold, so code-page and UTF-8 bytes above 0x7F stay as they are.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsFileNameBreaker(char c) {
  switch (c) {
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '"':
    case '*':
    case '/':
    case ':':
    case '?':
    case '\\':
    case '|':
      return true;
    default:
      return false;
  }
}

// Usual light-theme values (0xRRGGBB) of the 31 system colour indexes, used until the window side
// installs a resolver that reads the real palette.
constexpr std::uint32_t kDefaultSystemColors[] = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000, 0xB4B4B4,
    0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x434E54, 0xFFFFFF, 0x696969,
    0xE3E3E3, 0x000000, 0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};

std::uint32_t DefaultSystemColor(int index) {
  constexpr int n = static_cast<int>(sizeof(kDefaultSystemColors) / sizeof(kDefaultSystemColors[0]));
  // The table holds 0xRRGGBB values while resolvers return window order, so each entry is swapped:
  // index 13, 0x3399FF, gives 0xFF9933. An index outside 0..30 gives black (0).
  return (index >= 0 && index < n) ? RgbToBgr(kDefaultSystemColors[index]) : 0;
}

// Never null, because SetSystemColorResolver puts the default back for a null resolver, so
// ResolveColor calls it without a check.
SystemColorResolver g_system_color_resolver = &DefaultSystemColor;

}  // namespace

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::string ReplaceAllIgnoreCase(std::string_view text, std::string_view from, std::string_view to) {
  // An empty pattern would match at every position without advancing, so the text is returned
  // unchanged instead.
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // A match moves past the whole pattern, so the replacement is never rescanned: "<B>x</b>" with
    // from "<b>" and an empty `to` gives "x</b>".
    if (i + from.size() <= text.size() && EqualsIgnoreCase(text.substr(i, from.size()), from)) {
      out.append(to);
      i += from.size();
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

std::string TrimText(std::string_view text) {
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return std::string(text.substr(b, e - b));
}

std::string CleanFileName(std::string_view text) {
  std::string marked(text);
  for (std::size_t i = 0; i < marked.size(); ++i) {
    if (!IsFileNameBreaker(marked[i])) continue;
    // The first breaker of a run becomes a blank, the rest are marked and dropped below.
    const bool run_continues = i > 0 && (marked[i - 1] == ' ' || marked[i - 1] == '*');
    // A breaker right after a blank (original or produced here) or after a marked one continues
    // the run and is marked for dropping: "a//b" becomes "a *b" and then "a b".
    marked[i] = run_continues ? '*' : ' ';
  }
  std::string out;
  out.reserve(marked.size());
  for (char c : marked) {
    if (c != '*') out.push_back(c);
  }
  // A run at either end still leaves one blank, which the trim removes.
  return TrimText(out);
}

std::string UrlToFileName(std::string_view url) {
  const std::size_t slash = url.rfind('/');
  // Without a slash the whole address is cleaned.
  return CleanFileName(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

std::string StripFormatTags(std::string_view text) {
  std::string out(text);
  for (std::string_view tag : {"<b>", "</b>", "<i>", "</i>", "<u>", "</u>"}) out = ReplaceAllIgnoreCase(out, tag, "");
  return out;
}

std::string StripEscapedTags(std::string_view text) {
  std::string out(text);
  for (std::string_view tag :
       {"&lt;b&gt;", "&lt;/b&gt;", "&lt;i&gt;", "&lt;/i&gt;", "&lt;u&gt;", "&lt;/u&gt;", "&lt;/a&gt;"}) {
    out = ReplaceAllIgnoreCase(out, tag, "");
  }
  // The closing "&gt;" is searched from the link itself, so a "&gt;" earlier in the text neither
  // cuts text before the link nor keeps the loop from ending.
  static constexpr std::string_view kLink = "&lt;a href=";
  static constexpr std::string_view kGt = "&gt;";
  for (;;) {
    const std::size_t start = out.find(kLink);
    if (start == std::string::npos) break;
    const std::size_t gt = out.find(kGt, start);
    if (gt == std::string::npos) break;
    out.erase(start, gt + kGt.size() - start);
  }
  return out;
}

int SafeStrToInt(std::string_view text, int def) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // An empty text, or one holding only blanks and a sign, gives `def`.
  if (i >= text.size()) return def;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return def;
    value = value * 10 + (c - '0');
    // Stopping once the magnitude passes INT_MAX + 1 keeps the 64-bit accumulator from overflowing
    // on long digit strings. The +1 lets "-2147483648" through, while "2147483648" is rejected by
    // the range check below.
    if (value > static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1) return def;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) return def;
  return static_cast<int>(value);
}

TimeParts ParseTimeText(std::string_view text) {
  std::string rest(text);
  // The appended ':' ends the last part: "12:30" reads "12", "30" and then an empty third part,
  // which gives 0 seconds.
  rest.push_back(':');
  std::uint8_t values[3] = {0, 0, 0};
  for (std::uint8_t& value : values) {
    const std::size_t colon = rest.find(':');
    std::string part = colon == std::string::npos ? std::string() : rest.substr(0, colon);
    if (part.size() == 2 && part[1] == ' ') part[1] = '0';
    // Parts are bytes: larger values wrap as they did in the record that holds them.
    value = static_cast<std::uint8_t>(SafeStrToInt(TrimText(part), 0));
    if (colon != std::string::npos) rest.erase(0, colon + 1);
  }
  return TimeParts{values[0], values[1], values[2]};
}

void SetSystemColorResolver(SystemColorResolver resolver) {
  g_system_color_resolver = resolver ? resolver : &DefaultSystemColor;
}

std::uint32_t ResolveColor(std::uint32_t color) {
  // Only a high byte of exactly 0xFF marks a system colour; kColorNone, whose high byte is 0x1F,
  // passes through unchanged.
  if ((color & 0xFF000000u) == kSystemColorFlag) return g_system_color_resolver(static_cast<int>(color & 0xFFu));
  return color;
}

std::string ColorToHtml(std::uint32_t color) {
  const std::uint32_t c = ResolveColor(color);
  char buf[8];
  // Window order keeps red in the low byte, so the bytes are printed from low to high: 0x00FF9933
  // gives "#3399ff". Eight bytes hold '#', six digits and the terminator.
  std::snprintf(buf, sizeof buf, "#%.2x%.2x%.2x", c & 0xFFu, (c >> 8) & 0xFFu, (c >> 16) & 0xFFu);
  return buf;
}

std::string HtmlEscape(std::string_view text, bool quotes) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        // With `quotes` off, quote characters are copied unchanged, which suits element content
        // but not attribute values.
        out += quotes ? "&quot;" : "\"";
        break;
      case '\'':
        out += quotes ? "&#39;" : "'";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace zv
