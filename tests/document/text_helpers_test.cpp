// File names, tag stripping, lenient numbers and times, and colour conversion.
#include "document/text/text_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextCase {
  std::string in;
  std::string out;
};

TEST(TextHelpers, CleanFileNameCollapsesEveryRunToOneBlank) {
  const TextCase cases[] = {
      {"  a//b: c?", "a b c"},  // the Part's own example
      {"a*b", "a b"},
      {"a *b", "a b"},
      {"x\t\r\ny", "x y"},
      {"q\"w|e\\r", "q w e r"},
      {"Plain name.pzv", "Plain name.pzv"},
      {"<tag>", "<tag>"},  // angle brackets are not in the set
      {" * ", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(zv::CleanFileName(c.in), c.out) << c.in;
}

TEST(TextHelpers, UrlToFileNameTakesTheLastPart) {
  const TextCase cases[] = {
      {"http://www.example.com/storage/pipe.php", "pipe.php"},
      {"pipe.php", "pipe.php"},
      {"http://host/dir/", ""},
      {"ftp://host/a: b.php", "a b.php"},
  };
  for (const auto& c : cases) EXPECT_EQ(zv::UrlToFileName(c.in), c.out) << c.in;
}

TEST(TextHelpers, StripFormatTagsIgnoresCase) {
  const TextCase cases[] = {
      {"<B>bold</b> <i>it</I> <u>un</U>", "bold it un"},
      {"a < b > c", "a < b > c"},
      {"<a href=\"x\">l</a>", "<a href=\"x\">l</a>"},  // links are not format tags
  };
  for (const auto& c : cases) EXPECT_EQ(zv::StripFormatTags(c.in), c.out) << c.in;
}

TEST(TextHelpers, StripEscapedTags) {
  const TextCase cases[] = {
      {"&lt;B&gt;x&lt;/b&gt; &lt;i&gt;y&lt;/I&gt;&lt;u&gt;z&lt;/u&gt;", "x yz"},
      // A "&gt;" before the link must neither be used as the link's end nor stop the loop.
      {"a &gt; b &lt;a href=\"u\"&gt;link&lt;/a&gt; c", "a &gt; b link c"},
      {"&lt;a href=\"1\"&gt;one&lt;/A&gt;&lt;a href=\"2\"&gt;two", "onetwo"},
      {"&lt;a href=\"open", "&lt;a href=\"open"},          // no end: left alone
      {"&LT;A HREF=\"x\"&gt;k", "&LT;A HREF=\"x\"&gt;k"},  // the link opening is matched with its case
  };
  for (const auto& c : cases) EXPECT_EQ(zv::StripEscapedTags(c.in), c.out) << c.in;
}

TEST(TextHelpers, SafeStrToInt) {
  const struct {
    const char* in;
    int out;
  } cases[] = {
      {"42", 42},
      {"-7", -7},
      {"+5", 5},
      {" 12", 12},
      {"12 ", -1},
      {"", -1},
      {"abc", -1},
      {"1.5", -1},
      {"-", -1},
      {"2147483647", 2147483647},
      {"007", 7},
      {"2147483648", -1},
      {"-2147483648", -2147483647 - 1},
      {"99999999999999999999", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(zv::SafeStrToInt(c.in, -1), c.out) << c.in;
}

TEST(TextHelpers, ParseTimeText) {
  const struct {
    const char* in;
    int h, m, s;
  } cases[] = {
      {" 0: 5:30", 0, 5, 30},                        // "%2d:%2d:%2d" of 0, 5, 30
      {"12:34:56", 12, 34, 56}, {"5 :3", 50, 3, 0},  // a trailing blank in a two-character part reads as 0
      {"1:2", 1, 2, 0},         {"ab:c:?", 0, 0, 0}, {"", 0, 0, 0}, {"  :  :  ", 0, 0, 0},
  };
  for (const auto& c : cases) {
    const zv::TimeParts t = zv::ParseTimeText(c.in);
    EXPECT_EQ(t.hours, c.h) << c.in;
    EXPECT_EQ(t.minutes, c.m) << c.in;
    EXPECT_EQ(t.seconds, c.s) << c.in;
  }
}

TEST(TextHelpers, HtmlEscapeCoversTextAndAttributes) {
  EXPECT_EQ(zv::HtmlEscape("<script>a&b</script>"), "&lt;script&gt;a&amp;b&lt;/script&gt;");
  EXPECT_EQ(zv::HtmlEscape("x\" onclick='y'"), "x&quot; onclick=&#39;y&#39;");
  EXPECT_EQ(zv::HtmlEscape("Zoë"), "Zoë");
  // Element content only: quotes stay as they are.
  EXPECT_EQ(zv::HtmlEscape("a<b & \"c\" 'd'>", false), "a&lt;b &amp; \"c\" 'd'&gt;");
}

TEST(TextHelpers, ColoursInWindowOrder) {
  EXPECT_EQ(zv::ColorToHtml(0x00332211), "#112233");
  EXPECT_EQ(zv::ColorToHtml(0x00EFCDAB), "#abcdef");  // lower-case digits
  EXPECT_EQ(zv::ColorToHtml(0xFF000005), "#ffffff");  // system colour "window" without a resolver
  zv::SetSystemColorResolver([](int index) -> std::uint32_t { return index == 5 ? 0x00102030 : 0; });
  EXPECT_EQ(zv::ColorToHtml(0xFF000005), "#302010");
  zv::SetSystemColorResolver(nullptr);

  EXPECT_EQ(zv::BgrToRgb(0xFF123456u), 0x00563412u);
  EXPECT_EQ(zv::RgbToBgr(0x00563412u), 0x00123456u);
  EXPECT_EQ(zv::RgbToBgr(zv::BgrToRgb(0x00ABCDEFu)), 0x00ABCDEFu);
}

}  // namespace
