// The character table is filled in style order and gives the widest character and the line height.
#include "document/outline/char_metrics.h"

#include <gtest/gtest.h>

namespace {

// The callback runs once per code and style, 255 × 8 = 2040 times. The widest width is 9 (largest
// code % 10) + 7 (style index), and only code 200 in bold italic reaches height 17.
TEST(CharMetrics, BuildFillsEveryCodeAndStyle) {
  int calls = 0;
  zv::BuildCharMetrics([&](unsigned char code, zv::CharStyle style) {
    ++calls;
    const int s = static_cast<int>(style);
    return zv::CharSize{code % 10 + s, code == 200 && style == zv::CharStyle::kBoldItalic ? 17 : 13};
  });
  EXPECT_EQ(calls, 255 * 8);
  EXPECT_EQ(zv::CharMetric('A', zv::CharStyle::kPlain).width, 'A' % 10);
  EXPECT_EQ(zv::CharMetric('A', zv::CharStyle::kItalicUnderline).width, 'A' % 10 + 7);
  EXPECT_EQ(zv::MaxCharWidth, 9 + 7);
  EXPECT_EQ(zv::LineHeight, 18);  // largest height plus one
  EXPECT_EQ(zv::CharMetrics[0][0].width, 0);
}

// The style index follows the table order: plain, bold, italic, underline, then the combinations 4
// to 7.
TEST(CharMetrics, StyleSlotsFollowTheTableOrder) {
  EXPECT_EQ(zv::CharStyleOf(false, false, false), zv::CharStyle::kPlain);
  EXPECT_EQ(zv::CharStyleOf(true, false, false), zv::CharStyle::kBold);
  EXPECT_EQ(zv::CharStyleOf(false, true, false), zv::CharStyle::kItalic);
  EXPECT_EQ(zv::CharStyleOf(false, false, true), zv::CharStyle::kUnderline);
  EXPECT_EQ(static_cast<int>(zv::CharStyleOf(true, true, false)), 4);
  EXPECT_EQ(static_cast<int>(zv::CharStyleOf(true, false, true)), 5);
  EXPECT_EQ(static_cast<int>(zv::CharStyleOf(true, true, true)), 6);
  EXPECT_EQ(static_cast<int>(zv::CharStyleOf(false, true, true)), 7);
}

}  // namespace
