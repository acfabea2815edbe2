/*
 * Tests the range model behind formatted text: the bold, italic, underline and link lists, held as
 * inclusive 1-based (From, To) pairs, and how they are added, shifted, clipped and merged as the
 * text changes. TQEdit is built over a bare text to test word spans and the on/off toggle without
 * any layout. The same ranges are then written to XML and read back, and rendered as escaped Flash
 * HTML and as speech markup. Each test builds its own text, so no state carries from one test to
 * the next.
 */
#include "document/model/formatted_text.h"
#include "document/outline/formatted_text_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace zv {
namespace {

using Ranges = std::vector<std::pair<int, int>>;

// Flattens a range list to (From, To) pairs, so EXPECT_EQ can compare whole lists and print them
// on failure; the overload below does the same for links, whose element type differs.
Ranges Of(const std::vector<TTextFormatData>& list) {
  Ranges out;
  for (const auto& r : list) out.emplace_back(r.From, r.To);
  return out;
}

Ranges Of(const std::vector<THyperlinkData>& list) {
  Ranges out;
  for (const auto& r : list) out.emplace_back(r.From, r.To);
  return out;
}

// A text of no item, holding `text`.
struct Plain : TFormattedText {
  // Assigns Text directly rather than through SetText, so only the raw string and the empty range
  // lists are set up.
  explicit Plain(const std::string& text) : TFormattedText(static_cast<TCategory*>(nullptr)) { Text = text; }
};

// a..b is an inclusive 1-based span; deleted chooses between removing those characters, which
// shifts later ranges left, and only removing the style from them.
struct EditCase {
  const char* what;
  int a, b;
  bool deleted;
  Ranges expected;
};

// Bold covers 3..7. Deleting 5..5 removes one character, so the range shrinks to 3..6. Deleting
// 1..2 moves it two places left to 1..5. Unformatting 5..5 leaves the characters in place and
// splits the range into 3..4 and 6..7.
TEST(FormattedTextRanges, ClipBoldThreeToSeven) {
  const EditCase cases[] = {
      {"delete inside", 5, 5, true, {{3, 6}}},
      {"delete before", 1, 2, true, {{1, 5}}},
      {"delete over the head", 2, 4, true, {{2, 4}}},
      {"delete over the tail", 6, 9, true, {{3, 5}}},
      {"delete exactly", 3, 7, true, {}},
      {"delete around", 1, 9, true, {}},
      {"delete after", 8, 9, true, {{3, 7}}},
      {"unformat the middle splits", 5, 5, false, {{3, 4}, {6, 7}}},
      {"unformat the head", 1, 4, false, {{5, 7}}},
      {"unformat the tail", 6, 9, false, {{3, 5}}},
      {"unformat the first character", 3, 3, false, {{4, 7}}},
  };
  for (const auto& c : cases) {
    Plain e("abcdefghij");
    e.AddBold(3, 7);
    e.ClipFormatRanges(c.a, c.b, c.deleted, kStyleBold);
    EXPECT_EQ(Of(e.BoldRanges), c.expected) << c.what;
  }
}

// Inserting two characters before p: at p=3, the range's first character, the whole range moves to
// 5..9. At p=5 or p=7 only its end grows. At p=8, just past the end, it is untouched, so text
// typed after a run does not join it.
TEST(FormattedTextRanges, ShiftOnInsertion) {
  const struct {
    int p;
    Ranges expected;
  } cases[] = {{3, {{5, 9}}}, {5, {{3, 9}}}, {7, {{3, 9}}}, {8, {{3, 7}}}, {1, {{5, 9}}}};
  for (const auto& c : cases) {
    Plain e("abcdefghij");
    e.AddBold(3, 7);
    e.ShiftFormatRanges(c.p, 2);
    EXPECT_EQ(Of(e.BoldRanges), c.expected) << "insert before " << c.p;
  }
}

// A reversed span gives null. 6..8 is added before 1..2, yet the list comes out sorted by start.
// GetStyleAt ORs the flags of every kind that covers the position.
TEST(FormattedTextRanges, AddersRefuseReversedSpansAndKeepOrder) {
  Plain e("abcdefghij");
  EXPECT_EQ(e.AddBold(5, 4), nullptr);
  EXPECT_NE(e.AddBold(6, 8), nullptr);
  e.AddBold(1, 2);
  THyperlinkData* link = e.AddLink(2, 3);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->Url, "http://");
  EXPECT_EQ(link->NewWindow, 1);
  EXPECT_EQ(link->WindowWidth, 800);
  EXPECT_EQ(link->WindowHeight, 600);
  EXPECT_EQ(Of(e.BoldRanges), (Ranges{{1, 2}, {6, 8}}));
  EXPECT_EQ(e.GetStyleAt(2), kStyleBold | kStyleLink);
  EXPECT_EQ(e.GetStyleAt(4), 0);
}

TEST(FormattedTextRanges, ClipVisitsEveryRangeOnceWithEqualStarts) {
  // Two ranges with the same start, as a file may hold them: both must be cut around the span.
  Plain e("abcdefghij");
  e.AddBold(2, 8);
  e.AddBold(2, 6);
  // Cutting 4..4 turns 2..8 into 2..3 and 5..8, and turns 2..6 into 2..3 and 5..6. Sorting first
  // makes the order in which the pieces are stored irrelevant.
  e.ClipFormatRanges(4, 4, false, kStyleBold);
  Ranges got = Of(e.BoldRanges);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (Ranges{{2, 3}, {2, 3}, {5, 6}, {5, 8}}));
}

// Each piece of a split link copies the address and window settings of the whole link.
TEST(FormattedTextRanges, SplitLinkKeepsItsAddress) {
  Plain e("abcdefghij");
  THyperlinkData* link = e.AddLink(2, 8);
  link->Url = "http://a.example/";
  link->NewWindow = 0;
  e.ClipFormatRanges(5, 5, false, kStyleLink);
  ASSERT_EQ(Of(e.LinkRanges), (Ranges{{2, 4}, {6, 8}}));
  for (const auto& part : e.LinkRanges) {
    EXPECT_EQ(part.Url, "http://a.example/");
    EXPECT_EQ(part.NewWindow, 0);
  }
}

// Bold 1..3 and 4..6 touch and become one run, 1..6, while the overlapping italic runs stay as
// two. Links 1..2 and 3..5 merge and keep the first link's address. Runs covering only blanks,
// only a CR, or nothing in the text are removed.
TEST(FormattedTextRanges, Normalize) {
  Plain e("ab  cdef\rgh");
  e.AddBold(1, 3);
  e.AddBold(4, 6);
  e.AddItalic(1, 3);
  e.AddItalic(3, 6);
  e.AddUnderline(3, 4);    // two blanks: dropped
  e.AddUnderline(9, 9);    // a CR alone: dropped
  e.AddUnderline(20, 30);  // outside the text: dropped, not a crash
  THyperlinkData* first = e.AddLink(1, 2);
  first->Url = "first";
  e.AddLink(3, 5)->Url = "second";
  e.NormalizeRanges(kAllStyles);
  EXPECT_EQ(Of(e.BoldRanges), (Ranges{{1, 6}}));
  EXPECT_EQ(Of(e.ItalicRanges), (Ranges{{1, 3}, {3, 6}}));
  EXPECT_TRUE(e.UnderlineRanges.empty());
  ASSERT_EQ(Of(e.LinkRanges), (Ranges{{1, 5}}));
  EXPECT_EQ(e.LinkRanges[0].Url, "first");
}

// Each <b> holds "from,to". Values at the int limits go through a shift and a clip, and the output
// stays the plain text.
TEST(FormattedTextRanges, ExtremeRangesFromAFileStayHarmless) {
  pugi::xml_document doc;
  ASSERT_TRUE(
      doc.load_string("<f><bold><b>2147483647,2147483647</b><b>2,2147483647</b></bold>"
                      "<hyperlink><lnk from='-2147483648' to='-2147483647'>x</lnk></hyperlink></f>"));
  Plain e("abc");
  e.ReadFormatXml(doc.document_element());
  e.ShiftFormatRanges(1, 5);
  e.ClipFormatRanges(1, 3, true, kAllStyles);
  EXPECT_EQ(e.GetFlashHtml(), "abc");
  EXPECT_FALSE(e.HasFormatting());  // nothing of them lies on the text
}

// With no selection, a caret on a blank takes the word before it: caret 4 gives 2..3. The CR at 10
// does not end the word, so caret 6 gives 5..13.
TEST(FormattedTextToggle, WordSpanAndOnOffDecision) {
  const struct {
    const char* what;
    int caret;
    bool has_span;
    int from, to;
  } cases[] = {
      {"inside a word; a line break does not end it", 6, true, 5, 13},
      {"on a blank between words", 4, true, 2, 3},
      {"at the end of the text", 14, true, 5, 13},
      {"on a blank at position 1", 1, false, 0, 0},
      {"before a line break", 10, false, 0, 0},
  };
  // Positions: " ab cdefg\rxyz" -> 1 blank, 2-3 ab, 4 blank, 5-9 cdefg, 10 CR, 11-13 xyz.
  for (const auto& c : cases) {
    Plain text(" ab cdefg\rxyz");
    TQEdit e(text);
    e.CaretPos = c.caret;
    int from = 0, to = 0;
    ASSERT_EQ(e.GetSelectionOrWord(from, to), c.has_span) << c.what;
    if (c.has_span) {
      EXPECT_EQ(from, c.from) << c.what;
      EXPECT_EQ(to, c.to) << c.what;
    }
  }
}

// A negative length selects backwards from the anchor: anchor 8 with length -3 covers 5..7.
TEST(FormattedTextToggle, SelectionBackwardsAndToggleOnThenOff) {
  Plain text("one two three");
  TQEdit e(text);
  e.CaretPos = 5;
  e.SelAnchor = 8;
  e.SelLength = -3;  // selected backwards: characters 5..7
  int from = 0, to = 0;
  ASSERT_TRUE(e.GetSelectionOrWord(from, to));
  EXPECT_EQ(from, 5);
  EXPECT_EQ(to, 7);
  e.ToggleFormat(from, to, kStyleBold);
  EXPECT_EQ(Of(text.BoldRanges), (Ranges{{5, 7}}));
  // The character at the caret is bold now, so the same toggle over a wider span removes bold.
  e.SelAnchor = -1;
  e.SelLength = 0;
  e.ToggleFormat(1, 13, kStyleBold);
  EXPECT_TRUE(text.BoldRanges.empty());
}

TEST(FormattedTextToggle, NothingWhenFormattingIsOff) {
  Plain text("word");
  TQEdit e(text);
  text.AllowFormatting = false;
  e.CaretPos = 2;
  // With AllowFormatting off, ToggleFormat adds nothing.
  e.ToggleFormat(1, 4, kStyleBold);
  EXPECT_TRUE(text.BoldRanges.empty());
}

// The link covers 2..3. Caret 4 finds it through character 3, which is before the caret; carets 0
// and 5 find nothing.
TEST(FormattedTextToggle, HyperlinkAtCaretFallsBackToThePreviousCharacter) {
  Plain text("abcdef");
  TQEdit e(text);
  text.AddLink(2, 3);
  e.CaretPos = 0;
  EXPECT_EQ(e.GetHyperlinkAtCaret(), nullptr);
  e.CaretPos = 4;  // after the link's last character
  EXPECT_NE(e.GetHyperlinkAtCaret(), nullptr);
  e.CaretPos = 5;
  EXPECT_EQ(e.GetHyperlinkAtCaret(), nullptr);
}

// format_raw prints without indentation or newlines, so the expected XML fits on one string.
std::string ToText(pugi::xml_node node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw);
  return out.str();
}

// Groups are written bold, italic, underline, hyperlink whatever order the ranges were added in,
// and pugixml escapes the '&' in the address. Reading the XML back restores every range and both
// enum settings of the link.
TEST(FormattedTextXml, WritesRunsInOrder) {
  Plain e("abcdefghij");
  e.AddUnderline(2, 2);
  e.AddBold(3, 7);
  e.AddItalic(1, 1);
  THyperlinkData* link = e.AddLink(8, 9);
  link->Url = "http://x.example/?a=1&b=2";
  link->BrowserControls = zv::TBrowserControls::None;
  link->WindowSize = zv::TLinkWindowSize::FullScreen;
  pugi::xml_document doc;
  pugi::xml_node fmt = doc.append_child("question_fmt");
  e.WriteFormatXml(fmt);
  EXPECT_EQ(ToText(fmt),
            "<question_fmt><bold><b>3,7</b></bold><italic><i>1,1</i></italic><underline><u>2,2</u></underline>"
            "<hyperlink><lnk from=\"8\" to=\"9\" newbrw=\"1\" brwctrls=\"2\" brwsize=\"1\" brwwidth=\"800\" "
            "brwheight=\"600\">http://x.example/?a=1&amp;b=2</lnk></hyperlink></question_fmt>");

  Plain back(e.Text);
  back.ReadFormatXml(fmt);
  EXPECT_EQ(Of(back.BoldRanges), (Ranges{{3, 7}}));
  EXPECT_EQ(Of(back.ItalicRanges), (Ranges{{1, 1}}));
  EXPECT_EQ(Of(back.UnderlineRanges), (Ranges{{2, 2}}));
  ASSERT_EQ(Of(back.LinkRanges), (Ranges{{8, 9}}));
  EXPECT_EQ(back.LinkRanges[0].Url, link->Url);
  EXPECT_EQ(back.LinkRanges[0].BrowserControls, zv::TBrowserControls::None);
  EXPECT_EQ(back.LinkRanges[0].WindowSize, zv::TLinkWindowSize::FullScreen);
}

// The bold group is found even when it is nested inside <x>. " 2 , 4 " is read after trimming. The
// reversed pair, the negative start, the non-numeric pair and the single number are skipped, while
// <zz> is read like <b>. Ranges already held are replaced, not merged.
TEST(FormattedTextXml, ReadsTolerantly) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(
      "<fmt><x><bold><b> 2 , 4 </b><b>5,3</b><b>-1,2</b><b>a,b</b><b>7</b><zz>6,6</zz></bold></x>"
      "<hyperlink><lnk from=\"1\" to=\"2\">http://same</lnk><lnk from=\"4\" to=\"3\">skip</lnk></hyperlink></fmt>"));
  Plain e("abcdefgh");
  e.AddItalic(1, 8);  // reading replaces every range
  e.ReadFormatXml(doc.document_element());
  EXPECT_EQ(Of(e.BoldRanges), (Ranges{{2, 4}, {6, 6}}));
  EXPECT_TRUE(e.ItalicRanges.empty());
  ASSERT_EQ(e.LinkRanges.size(), 1u);
  EXPECT_EQ(e.LinkRanges[0].NewWindow, 0);  // a missing "newbrw" means the same window
  EXPECT_EQ(e.LinkRanges[0].WindowWidth, 0);

  // A null node clears every list.
  e.ReadFormatXml(pugi::xml_node());
  EXPECT_TRUE(e.LinkRanges.empty());
}

// Tags open and close at each position without re-nesting, so they can cross, as in </b></a>.
TEST(FormattedTextHtml, TagsPerPositionWithoutRenesting) {
  Plain e("xy");
  e.AddBold(1, 2);
  THyperlinkData* link = e.AddLink(2, 2);
  link->Url = "http://u";
  link->NewWindow = 0;
  EXPECT_EQ(e.GetFlashHtml(), "<b>x<a href=\"http://u\">y</b></a>");

  Plain f("xy");
  f.AddItalic(1, 1);
  f.AddUnderline(1, 2);
  EXPECT_EQ(f.GetFlashHtml(), "<i><u>x</i>y</u>");

  EXPECT_EQ(Plain("").GetFlashHtml(), "");
}

// What the author types is text in the player: only the editor's formatting becomes tags.
TEST(FormattedTextHtml, TypedMarkupIsText) {
  // '<' and '&' typed by the author are escaped, and the CR passes through unchanged.
  EXPECT_EQ(Plain("a<b\rc").GetFlashHtml(), "a&lt;b\rc");
  EXPECT_EQ(Plain("<a href=\"javascript:x\">&amp;</a>").GetFlashHtml(),
            "&lt;a href=\"javascript:x\"&gt;&amp;amp;&lt;/a&gt;");

  Plain e("<b>&");
  e.AddBold(1, 4);
  EXPECT_EQ(e.GetFlashHtml(), "<b>&lt;b&gt;&amp;</b>");
}

// Accepted: the http and https schemes in any case, mailto, ftp, and relative addresses whose
// colon comes after '?' or '#'. An empty address is accepted too. A blank before the scheme or a
// tab inside it does not hide javascript. A refused link is output as its plain characters, and
// FirstRefusedLink reports it.
TEST(FormattedTextHtml, OnlyWebAndRelativeLinkAddressesAreLinks) {
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"http://u", true},           {"HTTPS://u", true},        {"mailto:a@b", true},
      {"ftp://u/f", true},          {"page.html?a=b:c", true},  {"../x#y:z", true},
      {"", true},                   {"javascript:alert(1)", false}, {" JavaScript:x", false},
      {"java\tscript:x", false},    {"asfunction:OpenUrl,x", false}, {"data:text/html,x", false},
      {"vbscript:x", false},        {"file:///etc/passwd", false}, {"http\x01://u", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(IsAllowedLinkUrl(c.url), c.allowed);
    Plain e("z");
    THyperlinkData* link = e.AddLink(1, 1);
    link->Url = c.url;
    link->NewWindow = 0;
    EXPECT_EQ(e.GetFlashHtml(), c.allowed ? "<a href=\"" + std::string(c.url) + "\">z</a>" : std::string("z"));
    EXPECT_EQ(e.FirstRefusedLink() == nullptr, c.allowed);
  }
}

// AddLink defaults to a new window, so these links go through asfunction:OpenUrl with a feature
// list: the first case gives fullscreen with every control off, the second an explicit 640 by 480
// size.
TEST(FormattedTextHtml, NewWindowLinksCarryTheirFeatures) {
  const struct {
    int controls, size, w, h;
    const char* features;
  } cases[] = {
      {2, 1, 800, 600,
       "fullscreen=yes,center=yes,location=no,menubar=no,scrollbars=no,status=no,toolbar=no,resizable=no"},
      {1, 2, 640, 480,
       "width=640,height=480,center=yes,location=no,menubar=yes,scrollbars=yes,status=yes,toolbar=yes,resizable=yes"},
      {0, 0, 800, 600, "center=yes,location=yes,menubar=yes,scrollbars=yes,status=yes,toolbar=yes,resizable=yes"},
  };
  for (const auto& c : cases) {
    Plain e("z");
    THyperlinkData* link = e.AddLink(1, 1);
    link->Url = "http://u";
    link->BrowserControls = static_cast<zv::TBrowserControls>(c.controls);
    link->WindowSize = static_cast<zv::TLinkWindowSize>(c.size);
    link->WindowWidth = c.w;
    link->WindowHeight = c.h;
    EXPECT_EQ(e.GetFlashHtml(), std::string("<a href=\"asfunction:OpenUrl,http://u,") + c.features + "\">z</a>");
  }
}

TEST(FormattedTextHtml, QuoteInAddressCannotEndTheAttribute) {
  Plain e("z");
  THyperlinkData* link = e.AddLink(1, 1);
  link->Url = "http://u/\"x<y>";
  link->NewWindow = 0;
  // The quote becomes &quot; and the angle brackets are percent-encoded inside the attribute.
  EXPECT_EQ(e.GetFlashHtml(), "<a href=\"http://u/&quot;x%3Cy%3E\">z</a>");
}

// Only bold is kept, as emphasis wrapped in VOLUME. Italic disappears, '<' and '&' stay unescaped,
// and the non-ASCII byte passes through.
TEST(FormattedTextSpeech, BoldIsEmphasisAndTheRestIsDropped) {
  Plain e("a<b & \xE9!");
  e.AddBold(1, 1);
  e.AddItalic(2, 3);
  EXPECT_EQ(e.GetSpeechText(), "<VOLUME LEVEL=\"100\"><EMPH>a</EMPH></VOLUME><b & \xE9!");
  EXPECT_EQ(Plain("").GetSpeechText(), "");
}

}  // namespace
}  // namespace zv
