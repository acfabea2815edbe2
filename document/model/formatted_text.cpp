#include "document/model/formatted_text.h"

// In this file, in order: one format range clipped and shifted, a link's window features; the styles
// of a position; the format range lists (clip, shift, normalize); the format XML written and read;
// the player's HTML with its allowed links, and the speech text.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

#include "document/text/text_helpers.h"
#include "document/text/xml_nodes.h"

namespace zv {

namespace {

// Ranges read from a file may hold any 32-bit value; arithmetic on them saturates instead of
// overflowing.
std::int32_t Saturate(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

int TTextFormatData::Clip(int a, int b, bool deleted) {
  const std::int64_t n = std::int64_t{b} - a + 1;
  if (a <= From && b >= To) {
    return kClipRemove;
  } else if (a >= From && b <= To) {
    if (!deleted) return kClipSplit;
    To = Saturate(To - n);
  } else if (From > b) {
    if (deleted) {
      From = Saturate(From - n);
      To = Saturate(To - n);
    }
  } else if (a > To) {
    // the range lies before the span
  } else if (From <= b && b <= To) {
    From = Saturate(std::int64_t{b} + 1);
    if (deleted) {
      From = Saturate(From - n);
      To = Saturate(To - n);
    }
  } else {
    To = Saturate(std::int64_t{a} - 1);
  }
  return To < From ? kClipRemove : kClipKeep;
}

void TTextFormatData::Shift(int p, int c) {
  if (p <= From) {
    From = Saturate(std::int64_t{From} + c);
    To = Saturate(std::int64_t{To} + c);
  } else if (p <= To) {
    To = Saturate(std::int64_t{To} + c);
  }
}

std::string THyperlinkData::WindowFeatures() const {
  std::string f;
  auto add = [&f](const std::string& item) {
    if (!f.empty()) f += ',';
    f += item;
  };
  if (WindowSize == TLinkWindowSize::FullScreen) {
    add("fullscreen=yes");
  } else if (WindowSize == TLinkWindowSize::Custom) {
    add("width=" + std::to_string(WindowWidth));
    add("height=" + std::to_string(WindowHeight));
  }
  add("center=yes");
  const bool no_bars = BrowserControls == TBrowserControls::None;
  add(BrowserControls == TBrowserControls::NoAddressBar || no_bars ? "location=no" : "location=yes");
  const char* bars = no_bars ? "no" : "yes";
  for (const char* key : {"menubar=", "scrollbars=", "status=", "toolbar=", "resizable="}) add(std::string(key) + bars);
  return f;
}

namespace {

template <class R>
const R* FirstHolding(const std::vector<R>& list, int p) {
  for (const R& r : list) {
    if (r.From <= p && p <= r.To) return &r;
  }
  return nullptr;
}

template <class R>
void SortByFrom(std::vector<R>& list) {
  std::stable_sort(list.begin(), list.end(), [](const R& x, const R& y) { return x.From < y.From; });
}

template <class R>
R* AddSorted(std::vector<R>& list, R range) {
  // Readers add ranges in order: appending to a sorted list keeps it sorted without a sort.
  const bool in_order = list.empty() || (list.back().From <= range.From &&
                                         std::is_sorted(list.begin(), list.end(),
                                                        [](const R& x, const R& y) { return x.From < y.From; }));
  list.push_back(std::move(range));
  if (in_order) return &list.back();
  R* added = &list.back();
  const auto id = std::make_pair(added->From, list.size() - 1);
  SortByFrom(list);
  // Stable sorting keeps the new range last among equal starts.
  for (std::size_t i = list.size(); i-- > 0;) {
    if (list[i].From == id.first) return &list[i];
  }
  return nullptr;
}

// TrimText without the copy.
std::string_view TrimView(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

bool IsBlankChar(char c) { return c == ' ' || c == '\r' || c == '\n'; }

}  // namespace

int TFormattedText::GetStyleAt(int position) const {
  int s = 0;
  if (FirstHolding(BoldRanges, position)) s |= kStyleBold;
  if (FirstHolding(ItalicRanges, position)) s |= kStyleItalic;
  if (FirstHolding(UnderlineRanges, position)) s |= kStyleUnderline;
  if (FirstHolding(LinkRanges, position)) s |= kStyleLink;
  return s;
}

TTextFormatData* TFormattedText::AddBold(int from, int to) {
  if (to < from) return nullptr;
  return AddSorted(BoldRanges, TTextFormatData{from, to});
}

TTextFormatData* TFormattedText::AddItalic(int from, int to) {
  if (to < from) return nullptr;
  return AddSorted(ItalicRanges, TTextFormatData{from, to});
}

void TFormattedText::AddUnderline(int from, int to) {
  if (to < from) return;
  AddSorted(UnderlineRanges, TTextFormatData{from, to});
}

THyperlinkData* TFormattedText::AddLink(int from, int to) {
  if (to < from) return nullptr;
  THyperlinkData link;
  link.From = from;
  link.To = to;
  return AddSorted(LinkRanges, std::move(link));
}

namespace {

// Cuts the span from..to out of one range: the parts before and after it, each when not empty.
// Split links keep the address and settings of the link they came from, so cutting the middle out
// of a link does not lose where it pointed.
template <class R>
void AddSplitParts(std::vector<R>& out, const R& range, int from, int to) {
  if (range.From <= from - 1) {
    R head = range;
    head.To = from - 1;
    out.push_back(head);
  }
  if (to + 1 <= range.To) {
    R tail = range;
    tail.From = to + 1;
    out.push_back(tail);
  }
}

}  // namespace

// Every range of the list is clipped exactly once: the parts a split produces are collected apart
// and sorted in afterwards, so re-sorting cannot move an unvisited range past the walk.
template <class R>
void TFormattedText::ClipList(std::vector<R>& list, int from, int to, bool deleted) {
  std::vector<R> out;
  out.reserve(list.size() + 1);
  for (const R& original : list) {
    R range = original;
    const int result = range.Clip(from, to, deleted);
    if (result == kClipKeep) {
      out.push_back(range);
    } else if (result == kClipSplit) {
      AddSplitParts(out, original, from, to);
    }
  }
  SortByFrom(out);
  list = std::move(out);
}

void TFormattedText::ClipFormatRanges(int from, int to, bool deleted, int styles) {
  if (styles & kStyleLink) ClipList(LinkRanges, from, to, deleted);
  if (styles & kStyleUnderline) ClipList(UnderlineRanges, from, to, deleted);
  if (styles & kStyleItalic) ClipList(ItalicRanges, from, to, deleted);
  if (styles & kStyleBold) ClipList(BoldRanges, from, to, deleted);
}

void TFormattedText::ShiftFormatRanges(int position, int count) {
  for (auto& r : BoldRanges) r.Shift(position, count);
  for (auto& r : ItalicRanges) r.Shift(position, count);
  for (auto& r : UnderlineRanges) r.Shift(position, count);
  for (auto& r : LinkRanges) r.Shift(position, count);
}

template <class R>
void TFormattedText::NormalizeList(std::vector<R>& list) {
  for (int i = static_cast<int>(list.size()) - 2; i >= 0; --i) {
    if (std::int64_t{list[i].To} + 1 == list[i + 1].From) {
      list[i].To = list[i + 1].To;
      list.erase(list.begin() + i + 1);
    }
  }
  const int len = static_cast<int>(Text.size());
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
    // Ranges read from a file may lie partly or wholly outside the text.
    const int a = std::max(list[i].From, 1);
    const int b = std::min(list[i].To, len);
    bool printable = false;
    for (int p = a; p <= b && !printable; ++p) printable = !IsBlankChar(Text[p - 1]);
    if (!printable) list.erase(list.begin() + i);
  }
}

void TFormattedText::NormalizeRanges(int styles) {
  if (styles & kStyleBold) NormalizeList(BoldRanges);
  if (styles & kStyleItalic) NormalizeList(ItalicRanges);
  if (styles & kStyleLink) NormalizeList(LinkRanges);
  if (styles & kStyleUnderline) NormalizeList(UnderlineRanges);
}

bool TFormattedText::HasFormatting() {
  NormalizeRanges(kAllStyles);
  return !BoldRanges.empty() || !ItalicRanges.empty() || !UnderlineRanges.empty() || !LinkRanges.empty();
}

void TFormattedText::ClearFormatting() {
  BoldRanges.clear();
  ItalicRanges.clear();
  UnderlineRanges.clear();
  LinkRanges.clear();
}

void TFormattedText::WriteFormatXml(pugi::xml_node element) {
  NormalizeRanges(kAllStyles);
  auto write_plain = [&element](const std::vector<TTextFormatData>& list, const char* name, const char* item) {
    if (list.empty()) return;
    pugi::xml_node child = element.append_child(name);
    for (const TTextFormatData& r : list) {
      char text[32];  // "from,to" without building strings; an int32 takes at most 11 characters
      char* comma = std::to_chars(text, text + 15, r.From).ptr;
      *comma = ',';
      char* end = std::to_chars(comma + 1, text + sizeof text, r.To).ptr;
      SetNodeValue(child.append_child(item), std::string_view(text, static_cast<std::size_t>(end - text)));
    }
  };
  write_plain(BoldRanges, "bold", "b");
  write_plain(ItalicRanges, "italic", "i");
  write_plain(UnderlineRanges, "underline", "u");
  if (!LinkRanges.empty()) {
    pugi::xml_node child = element.append_child("hyperlink");
    for (const THyperlinkData& link : LinkRanges) {
      pugi::xml_node lnk = child.append_child("lnk");
      SetNodeValue(lnk, TextToXml(link.Url));
      AddAttr(lnk, "from", link.From);
      AddAttr(lnk, "to", link.To);
      AddAttr(lnk, "newbrw", link.NewWindow ? 1 : 0);
      AddAttr(lnk, "brwctrls", static_cast<std::int64_t>(link.BrowserControls));
      AddAttr(lnk, "brwsize", static_cast<std::int64_t>(link.WindowSize));
      AddAttr(lnk, "brwwidth", link.WindowWidth);
      AddAttr(lnk, "brwheight", link.WindowHeight);
    }
  }
}

void TFormattedText::ReadFormatXml(pugi::xml_node element) {
  ClearFormatting();
  if (!element) return;
  // The first list of each kind, depth first as a search by name would find it, in one pass.
  pugi::xml_node lists[4];
  static constexpr std::string_view kListNames[4] = {"bold", "italic", "underline", "hyperlink"};
  FindFirstDescendants(element, kListNames, lists);
  auto read_plain = [&lists](int kind, auto add) {
    pugi::xml_node list = lists[kind];
    for (pugi::xml_node item : list.children()) {
      if (item.type() != pugi::node_element) continue;
      const std::string_view text = item.child_value();
      const std::size_t comma = text.find(',');
      if (comma == std::string_view::npos) continue;
      const int a = SafeStrToInt(TrimView(text.substr(0, comma)), -1);
      const int b = SafeStrToInt(TrimView(text.substr(comma + 1)), -1);
      if (a >= 0 && b >= 0) add(a, b);
    }
  };
  read_plain(0, [this](int a, int b) { AddBold(a, b); });
  read_plain(1, [this](int a, int b) { AddItalic(a, b); });
  read_plain(2, [this](int a, int b) { AddUnderline(a, b); });
  pugi::xml_node links = lists[3];
  for (pugi::xml_node item : links.children()) {
    if (item.type() != pugi::node_element) continue;
    // Links as this program writes them carry exactly these attributes in this order: read them
    // in one pass; anything else goes through the lookups by name.
    static constexpr const char* kLinkAttrs[7] = {"from",    "to",       "newbrw",   "brwctrls",
                                                  "brwsize", "brwwidth", "brwheight"};
    pugi::xml_attribute attrs[7];
    int v[7];
    if (AttrsExactly(item, kLinkAttrs, attrs)) {
      for (int k = 0; k < 7; ++k) v[k] = SafeStrToInt(attrs[k].value(), 0);
    } else {
      for (int k = 0; k < 7; ++k) v[k] = IntAttr(item, kLinkAttrs[k], 0);
    }
    THyperlinkData link;
    link.From = v[0];
    link.To = v[1];
    if (link.To < link.From) continue;
    link.NewWindow = v[2] != 0 ? 1 : 0;
    link.BrowserControls = static_cast<TBrowserControls>(static_cast<std::uint8_t>(v[3]));
    link.WindowSize = static_cast<TLinkWindowSize>(static_cast<std::uint8_t>(v[4]));
    link.WindowWidth = v[5];
    link.WindowHeight = v[6];
    link.Url = TextFromXml(item.child_value());
    AddSorted(LinkRanges, std::move(link));
  }
}

namespace {

template <class R>
bool StartsAt(const std::vector<R>& list, int i) {
  return std::any_of(list.begin(), list.end(), [i](const R& r) { return r.From == i; });
}

template <class R>
bool EndsAt(const std::vector<R>& list, int i) {
  return std::any_of(list.begin(), list.end(), [i](const R& r) { return r.To == i; });
}

// A double quote would end the href early and an angle bracket would end the tag; the player reads the
// entity back as a quote, the browser the percent escapes as the characters.
std::string QuoteSafe(const std::string& url) {
  std::string out;
  for (char c : url) {
    if (c == '"') {
      out += "&quot;";
    } else if (c == '<') {
      out += "%3C";
    } else if (c == '>') {
      out += "%3E";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Typed characters stay text in the player: only the tags written here are markup.
void AppendEscaped(std::string& html, const std::string& text, std::size_t from, std::size_t count) {
  const std::size_t end = std::min(text.size(), from + count);
  for (std::size_t i = from; i < end; ++i) {
    switch (text[i]) {
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      case '&':
        html += "&amp;";
        break;
      default:
        html.push_back(text[i]);
    }
  }
}

}  // namespace

bool IsAllowedLinkUrl(const std::string& url) {
  // Browsers skip leading blanks and control characters and drop tabs and line breaks anywhere, so
  // "java\tscript:" is a scheme as well; any other control character is refused outright. Only the part
  // before the first of ":/?#" can name a scheme, so only that part is kept (in lower case).
  std::string scheme;
  bool started = false;
  char scheme_end = 0;
  for (char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\t' || c == '\n' || c == '\r') continue;
    if (c <= ' ' && !started) continue;
    if (c < ' ' || c == 0x7F) return false;
    started = true;
    if (scheme_end != 0) continue;
    if (c == ':' || c == '/' || c == '?' || c == '#') {
      scheme_end = static_cast<char>(c);
    } else {
      scheme.push_back(static_cast<char>(std::tolower(c)));
    }
  }
  if (scheme_end != ':') return true;  // relative
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "ftp";
}

const THyperlinkData* TFormattedText::FirstRefusedLink() const {
  for (const THyperlinkData& link : LinkRanges) {
    if (!IsAllowedLinkUrl(link.Url)) return &link;
  }
  return nullptr;
}

std::string TFormattedText::GetFlashHtml() const {
  // Only the positions where a range starts or ends take tags: copy the runs in between whole.
  std::vector<int> marks;
  marks.reserve(2 * (BoldRanges.size() + ItalicRanges.size() + UnderlineRanges.size() + LinkRanges.size()));
  // Room for the text, a few entities, the tags and the links' addresses, so the text is seldom moved.
  std::size_t room = Text.size() + 32 + 4 * marks.capacity();
  for (const THyperlinkData& link : LinkRanges) room += link.Url.size() + 64;
  std::string html;
  html.reserve(room);
  auto add_marks = [&marks](const auto& list) {
    for (const auto& r : list) {
      marks.push_back(r.From);
      marks.push_back(r.To);
    }
  };
  add_marks(BoldRanges);
  add_marks(ItalicRanges);
  add_marks(UnderlineRanges);
  add_marks(LinkRanges);
  std::sort(marks.begin(), marks.end());
  // Whether each link's address may become a link, decided once.
  std::vector<char> allowed(LinkRanges.size());
  for (std::size_t k = 0; k < LinkRanges.size(); ++k) allowed[k] = IsAllowedLinkUrl(LinkRanges[k].Url) ? 1 : 0;
  auto next_mark = marks.begin();
  const int len = static_cast<int>(Text.size());
  for (int i = 1; i <= len; ++i) {
    while (next_mark != marks.end() && *next_mark < i) ++next_mark;
    if (next_mark == marks.end() || *next_mark > i) {
      const int run_end = next_mark == marks.end() ? len + 1 : std::min(*next_mark, len + 1);
      AppendEscaped(html, Text, static_cast<std::size_t>(i - 1), static_cast<std::size_t>(run_end - i));
      i = run_end - 1;
      continue;
    }
    for (std::size_t k = 0; k < LinkRanges.size(); ++k) {
      const THyperlinkData& link = LinkRanges[k];
      if (link.From != i) continue;
      // A refused address (the syntax check names it) keeps its text but never becomes a link.
      if (!allowed[k]) break;
      const std::string target =
          link.NewWindow == 0 ? link.Url : "asfunction:OpenUrl," + link.Url + "," + link.WindowFeatures();
      html += "<a href=\"" + QuoteSafe(target) + "\">";
      break;
    }
    if (StartsAt(BoldRanges, i)) html += "<b>";
    if (StartsAt(ItalicRanges, i)) html += "<i>";
    if (StartsAt(UnderlineRanges, i)) html += "<u>";
    AppendEscaped(html, Text, static_cast<std::size_t>(i - 1), 1);
    if (EndsAt(UnderlineRanges, i)) html += "</u>";
    if (EndsAt(ItalicRanges, i)) html += "</i>";
    if (EndsAt(BoldRanges, i)) html += "</b>";
    for (std::size_t k = 0; k < LinkRanges.size(); ++k) {
      if (LinkRanges[k].To == i && allowed[k]) {
        html += "</a>";
        break;
      }
    }
  }
  return html;
}

std::string SpeechPause(int msec) { return "<silence msec=\"" + std::to_string(msec) + "\"/>"; }

std::string TFormattedText::GetSpeechText() const {
  std::string out;
  const int len = static_cast<int>(Text.size());
  for (int i = 1; i <= len; ++i) {
    if (StartsAt(BoldRanges, i)) out += kSpeechEmphasisOpen;
    out.push_back(Text[i - 1]);
    if (EndsAt(BoldRanges, i)) out += kSpeechEmphasisClose;
  }
  return out;
}

}  // namespace zv
