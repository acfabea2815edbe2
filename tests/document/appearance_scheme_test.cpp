/*
 * Tests the appearance scheme's 316-byte record: the default bytes, each field at its offset,
 * refusal of other sizes, the registry round trip and the rebuild of character metrics. The
 * expected default is built by hand so that a change in field order or width in the encoder shows
 * up as a byte difference.
 */
#include "document/outline/appearance_scheme.h"

#include <gtest/gtest.h>

#include <string>

#include "folders_sandbox.h"
#include "platform/registry.h"

namespace {

using zv::TAppearanceScheme;

// The default record written out by hand from the field table.
std::string DefaultRecord() {
  // The first 256 bytes hold the font name as a length byte followed by its characters; unused
  // bytes stay zero.
  std::string r(316, '\0');
  const std::string name = "Tahoma";
  r[0] = static_cast<char>(name.size());
  r.replace(1, name.size(), name);
  // Writes v as four bytes, least significant first, e.g. 8 gives 08 00 00 00.
  auto put = [&r](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) r[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(256, 8);
  put(260, 0xD56A00);
  put(268, 0x000080);
  put(276, 0x000000);
  put(284, 0x000000);
  put(288, 0x00FF00);
  put(292, 0xD9FFFF);
  put(296, 0xD4D4D4);
  put(300, 0xFCFCFC);
  put(304, 0xFFFFFF);
  put(308, 0x808080);
  put(312, 0xF9F9F9);
  return r;
}

TEST(AppearanceRecord, DefaultsHaveTheDocumentedBytes) {
  EXPECT_EQ(zv::EncodeAppearanceScheme(TAppearanceScheme{}), DefaultRecord());
}

TEST(AppearanceRecord, EveryFieldSurvivesARoundTripAtItsOffset) {
  TAppearanceScheme s;
  s.FontName = "DejaVu Sans";
  s.FontSize = 11;
  s.QuestionColor = 0x010203;
  s.QuestionStyle = 1;
  s.ScenarioColor = 0x040506;
  s.ScenarioStyle = 2;
  s.AnswerColor = 0x070809;
  s.AnswerStyle = 3;
  s.ActiveTextColor = 0x0A0B0C;
  s.ActiveBackColor = zv::kColorNone;
  s.CurrentQuestionColor = 0x101112;
  s.DelimiterColor = zv::kColorNone;
  s.OddQuestionColor = 0x131415;
  s.EvenQuestionColor = 0x161718;
  s.PointsTextColor = 0x191A1B;
  s.PointsBackColor = 0x1C1D1E;
  const std::string bytes = zv::EncodeAppearanceScheme(s);
  ASSERT_EQ(bytes.size(), 316u);
  EXPECT_EQ(bytes[0], 11);
  EXPECT_EQ(bytes.substr(1, 11), "DejaVu Sans");
  EXPECT_EQ(static_cast<unsigned char>(bytes[264]), 1);
  EXPECT_EQ(static_cast<unsigned char>(bytes[280]), 3);
  // A kColorNone field is stored as these four bytes, which decode back to kColorNone.
  EXPECT_EQ(bytes.substr(288, 4), std::string("\xFF\xFF\xFF\x1F", 4));
  TAppearanceScheme back;
  ASSERT_TRUE(zv::DecodeAppearanceScheme(bytes, back));
  EXPECT_EQ(back, s);
}

// Any size other than 316 is refused, and the target keeps its earlier values, here FontSize 12.
TEST(AppearanceRecord, WrongSizesAreRefused) {
  TAppearanceScheme s;
  s.FontSize = 12;
  for (std::size_t size : {0u, 315u, 317u}) {
    std::string bytes = DefaultRecord();
    bytes.resize(size, '\0');
    EXPECT_FALSE(zv::DecodeAppearanceScheme(bytes, s)) << size;
    EXPECT_EQ(s.FontSize, 12) << size;
  }
}

// The registry lives under the sandbox folder, so each test starts without the key.
class AppearanceStore : public ::testing::Test {
 protected:
  zv_test::FoldersSandbox box_;
  zv::Registry reg_{box_.str() + "config/Zentrova/"};
};

// A missing key, another value name and a 317-byte value all return false and leave the scheme at
// its defaults.
TEST_F(AppearanceStore, MissingKeyOrBadValueKeepsTheDefaults) {
  TAppearanceScheme s;
  EXPECT_FALSE(zv::LoadAppearanceScheme(reg_, s));
  reg_.WriteValue(zv::kAppearanceKey, "Other", "x");
  EXPECT_FALSE(zv::LoadAppearanceScheme(reg_, s));
  reg_.WriteValue(zv::kAppearanceKey, zv::kAppearanceValue, std::string(317, 'x'));
  EXPECT_FALSE(zv::LoadAppearanceScheme(reg_, s));
  EXPECT_EQ(s, TAppearanceScheme{});
  // Nothing rewrote the bad value.
  EXPECT_EQ(reg_.ReadValue(zv::kAppearanceKey, zv::kAppearanceValue)->size(), 317u);
}

TEST_F(AppearanceStore, SavedSchemeLoadsBack) {
  TAppearanceScheme s;
  s.FontSize = 14;
  s.ActiveBackColor = zv::kColorNone;
  zv::SaveAppearanceScheme(reg_, s);
  EXPECT_EQ(reg_.ReadValue(zv::kAppearanceKey, zv::kAppearanceValue)->size(), 316u);
  TAppearanceScheme back;
  ASSERT_TRUE(zv::LoadAppearanceScheme(reg_, back));
  EXPECT_EQ(back, s);
}

// The factory is called with "Tahoma 8" although s asks for size 12, so the default scheme's font
// is measured. LineHeight 14 is the height 8 + 5 plus one.
TEST(AppearanceMetrics, DefaultsRebuildTheMetricsFromTheSchemeFont) {
  std::string seen;
  zv::SetFontMeasureFactory([&seen](const std::string& name, int size) {
    seen = name + " " + std::to_string(size);
    return [size](unsigned char, zv::CharStyle) { return zv::CharSize{size, size + 5}; };
  });
  TAppearanceScheme s;
  s.FontSize = 12;
  zv::SetDefaultAppearanceScheme(s);
  EXPECT_EQ(seen, "Tahoma 8");
  EXPECT_EQ(zv::LineHeight, 14);
  EXPECT_EQ(zv::CharMetric('a', zv::CharStyle::kPlain).width, 8);
  // Removes the lambda, which refers to the local seen, so no later test measures through it.
  zv::SetFontMeasureFactory(nullptr);
}

}  // namespace
