// Embedded fonts: the font-tag writer from hand-made glyphs, the outline conversion rules, the fonts list,
// code pages, and one font embedded from the system's DejaVu Sans.
#include "swf/swf_font.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "platform/error.h"
#include "swf/code_pages.h"
#include "swf/swf_control.h"
#include "swf/swf_messages.h"
#include "swf/zix_fonts_list.h"
#include "swf_test_support.h"

using namespace zv;
using zvtest::Bytes;
using zvtest::Hex;

namespace {
Bytes ShapeBytes(const FShape& shape) {
  FSWFStream s;
  shape.WriteToStream(s);
  return zvtest::StreamBytes(s);
}

FixedPoint P(double x, double y) {
  return {static_cast<std::int32_t>(x * 65536), static_cast<std::int32_t>(y * 65536)};
}

OutlineSegment Line(std::initializer_list<FixedPoint> pts) { return {OutlineSegment::Line, pts}; }
OutlineSegment QSpline(std::initializer_list<FixedPoint> pts) { return {OutlineSegment::QSpline, pts}; }

std::unique_ptr<FShapeRec> Move(int x, int y) {
  return std::make_unique<FShapeRecChange>(false, true, false, true, x, y, 0, 1, 0);
}
std::unique_ptr<FShapeRec> Edge(int dx, int dy) { return std::make_unique<FShapeRecEdgeStraight>(dx, dy); }
std::unique_ptr<FShapeRec> Curve(int cx, int cy, int ax, int ay) {
  return std::make_unique<FShapeRecEdgeCurved>(cx, cy, ax, ay);
}

// Glyphs made by hand: a square for 'a', nothing for the space, a failure for 'x', a zigzag of `zigzag`
// points for everything else.
class FakeGlyphSource : public GlyphSource {
 public:
  int zigzag = 8;
  FontTextMetrics TextMetrics() override { return {19010, 4830, 3360}; }
  bool Glyph(char16_t code, GlyphOutline& out) override {
    out = GlyphOutline();
    out.advance = 1000 + code;
    if (code == 'x') return false;
    if (code == ' ') return true;
    OutlineContour c;
    if (code == 'a') {
      c.start = P(0, 0);
      c.segments.push_back(Line({P(100, 0), P(100, -100), P(0, -100)}));
    } else {
      c.start = P(0, 0);
      OutlineSegment s{OutlineSegment::Line, {}};
      for (int i = 1; i < zigzag; ++i) s.points.push_back(P(i * 50, (i % 2) * -3000));
      c.segments.push_back(s);
    }
    out.contours.push_back(c);
    return true;
  }
  std::vector<KerningPair> KerningPairs(const std::u16string& chars) override {
    std::vector<KerningPair> pairs;
    if (chars.find(u'a') != std::u16string::npos && chars.find(u'b') != std::u16string::npos)
      pairs.push_back({u'a', u'b', -100});
    return pairs;
  }
};

struct RecordedTexts {
  std::vector<std::string> texts;
  RecordedTexts() {
    SetSwfMessageSink([this](const std::string&, const std::string& text) { texts.push_back(text); });
  }
  ~RecordedTexts() { SetSwfMessageSink(nullptr); }
};
}  // namespace

TEST(SwfFontWriter, OneSpaceGlyph) {
  FObjCollection movie;
  FDTDefineFont3 font("DejaVu Sans", 3, false, false, 19010, 4830, 3360);
  auto shape = std::make_unique<FShape>();
  shape->SetFillBits(1);
  shape->AddRecord(std::make_unique<FShapeRecEnd>());
  font.AddGlyph(std::move(shape), u' ', 6510, FRect());
  // Code 75; flags HasLayout + WideCodes, language 1, the name without terminator, 1 glyph, offset 4,
  // code-table offset 6, the shape 10 00, code 0x20, ascent, descent, leading, advance, an empty RECT, no kerning.
  EXPECT_EQ(zvtest::ToHex(zvtest::TagBytes(font)),
            zvtest::ToHex(Hex("E6 12 11 27 84 01 0B 44 65 6A 61 56 75 20 53 61 6E 73 01 00 04 00 06 00 10 00 20 00 "
                              "42 4A DE 12 20 0D 6E 19 08 00 00 00")));
  FDTDefineFont2 empty("X", 3, true, true, 0, 0, 0);
  // DefineFont2 without glyphs: no layout, code-table offset 2; italic and bold bits.
  EXPECT_EQ(zvtest::TagBytes(empty), Hex("0A 0C 12 27 07 01 01 58 00 00 02 00"));
}

TEST(SwfFontWriter, GlyphsSortedWithOffsetsCodesAndKerning) {
  FObjCollection movie;
  auto font = std::make_unique<FDTDefineFont3>("F", 3, false, true, 0, 0, 0);
  font->SetGlyphSource(std::make_unique<FakeGlyphSource>());
  font->ReadTextMetrics();
  font->AddCharacters(u"b a\r\nab");
  EXPECT_EQ(font->Characters(), u"b a");
  font->BuildGlyphs();
  EXPECT_EQ(font->GlyphCount(), 3u);
  EXPECT_EQ(font->KerningCount(), 1u);
  const Bytes b = zvtest::TagBytes(*font);
  // Long header (6 bytes), id, flags (HasLayout, WideCodes, Bold) 0x85, language, name "F", 3 glyphs.
  EXPECT_EQ(Bytes(b.begin() + 6, b.begin() + 14), Hex("11 27 85 01 01 46 03 00"));
  const int table = 14;
  auto u16 = [&](std::size_t at) { return b[at] | (b[at + 1] << 8); };
  // Sorted: space (shape 10 00), 'a', 'b'; offsets from the table start, the first one 3 * 2 + 2.
  EXPECT_EQ(u16(table), 8);
  EXPECT_EQ(u16(table + 2), 10);
  const int code_table = u16(table + 6);
  EXPECT_EQ(Bytes(b.begin() + table + code_table, b.begin() + table + code_table + 6), Hex("20 00 61 00 62 00"));
  // Layout: metrics, advances 1000 + code, then (after the RECTs) one kerning record with wide codes.
  const std::size_t layout = table + code_table + 6;
  EXPECT_EQ(Bytes(b.begin() + layout, b.begin() + layout + 12), Hex("42 4A DE 12 20 0D 08 04 49 04 4A 04"));
  EXPECT_EQ(Bytes(b.end() - 8, b.end()), Hex("01 00 61 00 62 00 9C FF"));
  movie.Add(std::move(font));
  const std::string listing = ZV_EXPECT_INDEPENDENT_PARSE(movie.BuildFile(200, 200, 30, false));
  EXPECT_NE(listing.find("DefineFont id=10001 name=F glyphs=3 codes=3 ascent=19010 kernings=1"), std::string::npos)
      << listing;
}

TEST(SwfFontWriter, LargeFontsUseWideOffsets) {
  FObjCollection movie;
  auto font = std::make_unique<FDTDefineFont3>("Big", 3, false, false, 0, 0, 0);
  auto source = std::make_unique<FakeGlyphSource>();
  source->zigzag = 200;  // about 800 shape bytes per glyph
  font->SetGlyphSource(std::move(source));
  std::u16string chars;
  for (char16_t c = 0x100; c < 0x100 + 100; ++c) chars.push_back(c);
  font->AddCharacters(chars);
  font->BuildGlyphs();
  const Bytes b = zvtest::TagBytes(*font);
  EXPECT_EQ(b[8] & 0x08, 0x08);  // WideOffsets
  // After header, id, flags, language, the name "Big" and the glyph count: the first UI32 offset.
  EXPECT_EQ(Bytes(b.begin() + 16, b.begin() + 20), Hex("94 01 00 00"));  // 100 * 4 + 4
  movie.Add(std::move(font));
  const std::string listing = ZV_EXPECT_INDEPENDENT_PARSE(movie.BuildFile(200, 200, 30, true));
  EXPECT_NE(listing.find("glyphs=100 codes=100"), std::string::npos) << listing;
}

TEST(SwfFontWriter, UnobtainableGlyphIsSkippedAndReportedOnce) {
  RecordedTexts messages;
  FObjCollection movie;
  FDTDefineFont3 font("F", 3, false, false, 0, 0, 0);
  font.SetGlyphSource(std::make_unique<FakeGlyphSource>());
  font.AddCharacters(u"axbx");
  font.BuildGlyphs();
  EXPECT_EQ(font.GlyphCount(), 2u);  // 'a' and 'b' still embedded after the failing 'x'
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_NE(messages.texts[0].find("F"), std::string::npos);
}

TEST(SwfGlyphOutline, ConversionRules) {
  struct Row {
    const char* what;
    OutlineContour contour;
    std::vector<std::function<std::unique_ptr<FShapeRec>()>> records;
  };
  std::vector<Row> rows = {
      {"square of lines, closing edge added",
       {P(0, 0), {Line({P(100, 0), P(100, 100), P(0, 100)})}},
       {[] { return Move(0, 0); }, [] { return Edge(100, 0); }, [] { return Edge(0, 100); },
        [] { return Edge(-100, 0); }, [] { return Edge(0, -100); }}},
      {"repeated point gives no edge, no closing edge when back at the start",
       {P(0, 0), {Line({P(10, 0), P(10, 0), P(0, 0)})}},
       {[] { return Move(0, 0); }, [] { return Edge(10, 0); }, [] { return Edge(-10, 0); }}},
      {"spline of three points: midpoint anchor, then the last point",
       {P(0, 0), {QSpline({P(10, 0), P(20, 10), P(20, 20)})}},
       {[] { return Move(0, 0); }, [] { return Curve(10, 0, 5, 5); }, [] { return Curve(5, 5, 0, 10); },
        [] { return Edge(-20, -20); }}},
      {"negative midpoints truncate toward zero",
       {P(0, 0), {QSpline({P(-3, 4), P(0, 9), P(5, 5)})}},
       {[] { return Move(0, 0); }, [] { return Curve(-3, 4, 2, 2); }, [] { return Curve(1, 3, 5, -4); },
        [] { return Edge(-5, -5); }}},
      {"K = C: a line to A",
       {P(0, 0), {QSpline({P(0, 0), P(10, 10)})}},
       {[] { return Move(0, 0); }, [] { return Edge(10, 10); }, [] { return Edge(-10, -10); }}},
      {"C = A: a line",
       {P(0, 0), {QSpline({P(5, 5), P(5, 5)})}},
       {[] { return Move(0, 0); }, [] { return Edge(5, 5); }, [] { return Edge(-5, -5); }}},
      {"K = A: nothing", {P(0, 0), {QSpline({P(5, 5), P(0, 0)})}}, {[] { return Move(0, 0); }}},
      {"16.16 values round half up",
       {P(-2.5, 2.5), {Line({P(10, 2.5)})}},
       {[] { return Move(-2, 3); }, [] { return Edge(12, 0); }, [] { return Edge(-12, 0); }}},
  };
  for (auto& row : rows) {
    GlyphOutline outline;
    outline.contours.push_back(row.contour);
    FShape got, want;
    got.SetFillBits(1);
    want.SetFillBits(1);
    FRect bounds;
    EXPECT_TRUE(GlyphShapeFromOutline(outline, got, bounds));
    for (auto& r : row.records) want.AddRecord(r());
    want.AddRecord(std::make_unique<FShapeRecEnd>());
    EXPECT_EQ(zvtest::ToHex(ShapeBytes(got)), zvtest::ToHex(ShapeBytes(want))) << row.what;
  }
}

TEST(SwfGlyphOutline, BoundsAndUnknownSegments) {
  GlyphOutline outline;
  outline.contours.push_back({P(0, 0), {QSpline({P(50, -100), P(100, 0)}), {OutlineSegment::Other, {P(1, 1)}}}});
  FShape shape;
  FRect bounds;
  EXPECT_FALSE(GlyphShapeFromOutline(outline, shape, bounds));  // the unknown segment is skipped
  // The curve from (0,0) over control (50,-100) to (100,0) peaks at y = -50.
  EXPECT_EQ(bounds.Xmin, 0);
  EXPECT_EQ(bounds.Xmax, 100);
  EXPECT_EQ(bounds.Ymin, -50);
  EXPECT_EQ(bounds.Ymax, 0);
}

TEST(SwfCodePages, CharsetsAndConversions) {
  struct Case {
    int charset, codePage;
  } cases[] = {{0, 1252}, {1, 1252}, {2, 42}, {128, 932}, {204, 1251}, {238, 1250}, {999, 1252}};
  for (auto c : cases) EXPECT_EQ(CodePageOfCharset(c.charset), c.codePage) << c.charset;
  // Every single-byte code page has its character set, and that set's letters are the code page's own: the
  // Vietnamese set (163) is code page 1258, or a font built for 1258 would take its codes 32-255 from 1252.
  const std::pair<int, int> sets[] = {{1252, 0},   {1250, 238}, {1251, 204}, {1253, 161}, {1254, 162},
                                      {1255, 177}, {1256, 178}, {1257, 186}, {1258, 163}, {874, 222}};
  for (const auto& [code_page, charset] : sets) {
    EXPECT_EQ(CharsetOfCodePage(code_page), charset) << code_page;
    EXPECT_EQ(CodePageOfCharset(charset), code_page) << charset;
  }
  EXPECT_EQ(AnsiToWide("\xC1\xF9", 1253), u"\u0391\u03C9");  // Greek capital alpha, small omega
  EXPECT_EQ(WideToAnsi(u"\u0142\u017C", 1250), "\xB3\xBF");  // Polish l with stroke, z with dot above
  EXPECT_EQ(AnsiToWide("A\x80\x81\xE9", 1252), u"A\u20AC\u0081\u00E9");
  EXPECT_EQ(WideToAnsi(u"A\u20AC\u0081", 1252), "A\x80\x81");
  EXPECT_EQ(AnsiToWide("\xC0", 1251), u"\u0410");  // Cyrillic A
  EXPECT_EQ(AnsiToWide("\x41", 42), u"\uF041");
  EXPECT_EQ(CharToAnsiCode(u'\u20AC', 1252), 0x80);
  EXPECT_EQ(CharToAnsiCode(u'\u3042', 932), 0x82A0);  // hiragana a: two bytes
  EXPECT_EQ(CharToAnsiCode(u'\u3042', 1252), 0);
}

TEST(SwfFontsList, OneTagPerEntry) {
  int opened = 0;
  Zix_FontsList list([&](const std::string&, bool, bool, int emSize) -> std::unique_ptr<GlyphSource> {
    EXPECT_EQ(emSize, 20480);
    ++opened;
    return std::make_unique<FakeGlyphSource>();
  });
  FObjCollection movie;
  list.AddFontUse("", false, false, 0);
  EXPECT_TRUE(list.Fonts().empty());
  list.AddFontUse("Face", true, false, 0);
  list.AddFontUse("Face", true, false, 0);
  list.AddFontUse("face", true, false, 0);  // names match case-sensitively
  ASSERT_EQ(list.Fonts().size(), 2u);
  EXPECT_EQ(list.Fonts()[0].UseCount, 2);
  list.AddChars("Face", true, false, 0, "ab");
  list.AddChars("Face", true, false, 0, "ba\r");
  list.AddChars("Face", false, false, 0, "zz");  // no entry: ignored
  EXPECT_EQ(list.Fonts()[0].Characters, "abba\r");
  const auto id = list.GetFontId(movie, "Face", true, false, 0);
  EXPECT_EQ(id, 10001);
  EXPECT_EQ(list.GetFontId(movie, "Face", true, false, 0), id);
  EXPECT_EQ(list.GetFontId(movie, "Face", false, true, 0), 0);
  EXPECT_EQ(opened, 1);
  ASSERT_EQ(movie.Objects().size(), 1u);
  auto* font = dynamic_cast<FDTDefineFont3*>(movie.Objects()[0].get());
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Characters(), u"ab");
  EXPECT_EQ(font->Ascent(), 19010);
}

TEST(SwfSystemFont, DejaVuSansInFourStyles) {
  RecordedTexts messages;
  FObjCollection movie;
  movie.Version = 8;
  Zix_FontsList list;
  std::string chars;
  for (int c = 32; c <= 255; ++c) chars.push_back(static_cast<char>(c));
  const char* names[] = {"zvfont", "zvfontb", "zvfonti", "zvfontbi"};
  for (int style = 0; style < 4; ++style) {
    const bool bold = style & 1, italic = style & 2;
    list.AddFontUse("DejaVu Sans", bold, italic, 0);
    list.AddChars("DejaVu Sans", bold, italic, 0, chars);
    const auto id = list.GetFontId(movie, "DejaVu Sans", bold, italic, 0);
    ASSERT_NE(id, 0);
    movie.Add(std::make_unique<FCTExportAssets>(id, names[style]));
  }
  movie.Add(std::make_unique<FCTShowFrame>());
  EXPECT_TRUE(messages.texts.empty()) << messages.texts[0];
  auto* regular = dynamic_cast<FDTDefineFont3*>(movie.Objects()[0].get());
  ASSERT_NE(regular, nullptr);
  EXPECT_EQ(regular->GlyphCount(), 224u);
  // OS/2 Windows metrics of DejaVu Sans (2048 units per em: 1901 up, 483 down) at 20480 per em.
  EXPECT_EQ(regular->Ascent(), 19010);
  EXPECT_EQ(regular->Descent(), 4830);
  EXPECT_EQ(regular->Leading(), 3360);
  EXPECT_GT(regular->KerningCount(), 0u);
  const std::string listing = ZV_EXPECT_INDEPENDENT_PARSE(movie.BuildFile(550 * 20, 400 * 20, 30, true));
  EXPECT_NE(listing.find("DefineFont id=10001 name=DejaVu Sans glyphs=224 codes=224 ascent=19010"), std::string::npos)
      << listing;
  EXPECT_NE(listing.find("ExportAssets 10004:zvfontbi"), std::string::npos) << listing;
}

// DejaVu Sans has no CJK letters: the system's glyph source draws them from the face fontconfig picks for
// them (the program's package set installs one), at the same em; the metrics stay DejaVu Sans's, and a
// character no face has keeps DejaVu Sans's missing-glyph shape.
TEST(SwfSystemFont, LettersTheFaceLacksComeFromAFaceThatHasThem) {
  auto dejavu_face = FontconfigResolver().Resolve("DejaVu Sans", false, false);
  ASSERT_TRUE(dejavu_face);
  auto dejavu = OpenFreeTypeGlyphSource(*dejavu_face, 20480);
  auto system = SystemGlyphSourceFactory()("DejaVu Sans", false, false, 20480);
  EXPECT_EQ(system->TextMetrics().ascent, 19010);
  // Two outlines alike: the same advance and contours starting at the same points.
  const auto alike = [](const GlyphOutline& a, const GlyphOutline& b) {
    if (a.advance != b.advance || a.contours.size() != b.contours.size()) return false;
    for (std::size_t i = 0; i < a.contours.size(); ++i) {
      if (a.contours[i].start != b.contours[i].start) return false;
    }
    return true;
  };
  GlyphOutline missing;
  ASSERT_TRUE(dejavu->Glyph(u'\uFFFF', missing));
  for (const char16_t c : {u'\u65E5', u'\u672C', u'\u3042'}) {  // Japanese day, book, the kana a
    SCOPED_TRACE(static_cast<int>(c));
    EXPECT_FALSE(dejavu->Covers(c));
    const auto cjk_face = FallbackFaceFor("DejaVu Sans", false, false, c);
    ASSERT_TRUE(cjk_face) << "no face for CJK letters: install the package set of scripts/install-deps.sh";
    GlyphOutline expected, got, boxed;
    ASSERT_TRUE(OpenFreeTypeGlyphSource(*cjk_face, 20480)->Glyph(c, expected));
    ASSERT_TRUE(system->Glyph(c, got));
    EXPECT_TRUE(alike(got, expected));
    ASSERT_TRUE(dejavu->Glyph(c, boxed));
    EXPECT_FALSE(alike(got, boxed));
  }
  GlyphOutline none;
  ASSERT_TRUE(system->Glyph(u'\uFFFF', none));
  EXPECT_TRUE(alike(none, missing));
}

namespace {
// A face that has only the given characters. Its glyphs' advances name it: 100 times its number for the
// characters it has, 1 for its missing-glyph shape.
class LendingFace : public GlyphSource {
 public:
  LendingFace(int number, std::u16string has) : number_(number), has_(std::move(has)) {}
  FontTextMetrics TextMetrics() override { return {number_, 0, 0}; }
  bool Covers(char16_t code) override { return has_.find(code) != std::u16string::npos; }
  bool Glyph(char16_t code, GlyphOutline& out) override {
    out = GlyphOutline();
    out.advance = Covers(code) ? 100 * number_ : 1;
    return true;
  }
  std::vector<KerningPair> KerningPairs(const std::u16string&) override { return {{u'A', u'B', number_}}; }

 private:
  int number_;
  std::u16string has_;
};
}  // namespace

// Each character the face lacks is drawn from the face the lookup names for it, each such face opened once;
// a code that draws nothing (C0, DEL, C1) is never looked up, and no character is looked up twice however often
// it is asked for. A character no face has, or one the named face lacks after all, keeps the face's own
// missing-glyph shape.
TEST(SwfFallbackFaces, EachCharacterLookedUpOnceEachFaceOpenedOnce) {
  std::u16string looked_up;
  std::vector<std::string> opened;
  auto source = WithFallbackFaces(
      std::make_unique<LendingFace>(1, u"AB"),
      [&](char16_t code) -> std::optional<FontFaceMatch> {
        looked_up += code;
        if (code >= 0x3000 && code <= 0x9FFF) return FontFaceMatch{"cjk.ttf"};
        if (code >= 0x0370 && code <= 0x03FF) return FontFaceMatch{"greek.ttf"};
        return std::nullopt;
      },
      [&](const FontFaceMatch& face) -> std::unique_ptr<GlyphSource> {
        opened.push_back(face.file);
        if (face.file == "cjk.ttf") return std::make_unique<LendingFace>(2, u"\u65E5\u672C");
        return std::make_unique<LendingFace>(3, u"\u03B1\u03B2");
      });
  const struct {
    char16_t code;
    std::int32_t advance;  // whose glyph is drawn
  } cases[] = {
      {u'\x01', 1},     {u'\x1F', 1},     {u'\x7F', 1},     {u'\x81', 1},     {u'\x9F', 1},   {u'A', 100},
      {u'\u65E5', 200}, {u'\u672C', 200}, {u'\u03B1', 300}, {u'\u03B2', 300}, {u'\uFFFF', 1}, {u'\u30A2', 1},
  };
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : cases) {
      SCOPED_TRACE(static_cast<int>(c.code));
      EXPECT_EQ(source->Covers(c.code), c.advance != 1);
      GlyphPoints points;
      ASSERT_TRUE(source->Points(c.code, points));
      EXPECT_EQ(points.advance, c.advance);
    }
  }
  EXPECT_EQ(looked_up, u"\u65E5\u672C\u03B1\u03B2\uFFFF\u30A2");
  EXPECT_EQ(opened, (std::vector<std::string>{"cjk.ttf", "greek.ttf"}));
  // Metrics and kerning stay the face's own.
  EXPECT_EQ(source->TextMetrics().ascent, 1);
  ASSERT_EQ(source->KerningPairs(u"AB").size(), 1u);
  EXPECT_EQ(source->KerningPairs(u"AB")[0].amount, 1);
}

// The kept answers are fontconfig's own: for letters of several alphabets, in each style, the face a sort for
// the one letter picks (also none, for characters no face has).
TEST(SwfSystemFont, KeptFallbackAnswersAreFontconfigsOwn) {
  const std::u16string letters = u"\u65E5\u3042\uD55C\u03B1\u0416\u05D0\u0628\u0915\u0E01\u2603\uE000\uFFFF";
  for (int style = 0; style < 4; ++style) {
    const bool bold = style & 1, italic = style & 2;
    for (const char16_t c : letters) {
      SCOPED_TRACE(std::to_string(style) + " " + std::to_string(static_cast<int>(c)));
      EXPECT_EQ(FallbackFaceFor("DejaVu Sans", bold, italic, c),
                FontconfigResolver().ResolveFor("DejaVu Sans", bold, italic, c));
    }
  }
  EXPECT_FALSE(FallbackFaceFor("DejaVu Sans", false, false, u'\x7F'));  // draws nothing: no face looked for
}

// fontconfig's configuration changed while the program runs, as its own reload does (another configuration made
// the current one) or as an application adds fonts to it: the kept answers go with the configuration they came
// from, and each change gives fontconfig's answer under the new one.
TEST(SwfSystemFont, KeptFallbackAnswersGoWhenFontconfigsConfigurationChanges) {
  const char16_t letter = u'\u65E5';
  const auto cjk = FallbackFaceFor("DejaVu Sans", false, false, letter);
  ASSERT_TRUE(cjk) << "no face for CJK letters: install the package set of scripts/install-deps.sh";
  FcConfig* installed = FcConfigReference(FcConfigGetCurrent());

  // A configuration of no fonts in place of the installed one: no face has the letter.
  FcConfig* empty = FcConfigCreate();
  ASSERT_TRUE(FcConfigSetCurrent(empty));
  FcConfigDestroy(empty);  // the current configuration keeps its own reference
  EXPECT_FALSE(FallbackFaceFor("DejaVu Sans", false, false, letter));
  EXPECT_FALSE(FontconfigResolver().ResolveFor("DejaVu Sans", false, false, letter));

  // The CJK face added to that configuration in place: it lends the letter again.
  ASSERT_TRUE(FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(cjk->file.c_str())));
  const auto added = FallbackFaceFor("DejaVu Sans", false, false, letter);
  EXPECT_EQ(added, FontconfigResolver().ResolveFor("DejaVu Sans", false, false, letter));
  EXPECT_EQ(added ? added->file : std::string(), cjk->file);

  ASSERT_TRUE(FcConfigSetCurrent(installed));
  FcConfigDestroy(installed);
  EXPECT_EQ(FallbackFaceFor("DejaVu Sans", false, false, letter), cjk);
}

// Embedding fonts asks fontconfig once per name and style, however many letters other faces lend (here 300
// CJK letters and the codes 32 to 255, which hold controls DejaVu Sans lacks), and embedding the same letters
// again asks it nothing more; the letters come out drawn by the face that has them.
TEST(SwfSystemFont, FallbackAnswersAreKeptForTheProcess) {
  std::string codes;
  for (int c = 32; c <= 255; ++c) codes += static_cast<char>(c);
  std::u16string letters;
  for (char16_t c = 0x4E00; c < 0x4E00 + 300; ++c) letters += c;
  auto embed = [&] {
    FObjCollection movie;
    Zix_FontsList list;
    for (int style = 0; style < 4; ++style) {
      const bool bold = style & 1, italic = style & 2;
      list.AddFontUse("DejaVu Sans", bold, italic, 0);
      list.AddChars("DejaVu Sans", bold, italic, 0, codes);
      list.AddWideChars("DejaVu Sans", bold, italic, 0, letters);
      list.GetFontId(movie, "DejaVu Sans", bold, italic, 0);
    }
    return movie.BuildFile(550 * 20, 400 * 20, 30, false);
  };
  const std::uint64_t before = FontconfigQueries();
  const std::string first = embed();
  const std::uint64_t after_first = FontconfigQueries();
  EXPECT_LE(after_first - before, 8u);  // a match and a sort per style at most (none when kept already)
  EXPECT_EQ(embed(), first);
  EXPECT_EQ(FontconfigQueries(), after_first);

  // The letters' glyphs are those of the face fontconfig names for them.
  const auto cjk = FallbackFaceFor("DejaVu Sans", false, false, letters[0]);
  ASSERT_TRUE(cjk) << "no face for CJK letters: install the package set of scripts/install-deps.sh";
  auto system = SystemGlyphSourceFactory()("DejaVu Sans", false, false, 20480);
  auto lender = OpenFreeTypeGlyphSource(*cjk, 20480);
  for (const char16_t c : {letters[0], letters[150], letters[299]}) {
    GlyphPoints got, expected;
    ASSERT_TRUE(system->Points(c, got));
    ASSERT_TRUE(lender->Points(c, expected));
    EXPECT_EQ(got.advance, expected.advance);
    EXPECT_TRUE(got.points == expected.points);
  }
}

// Faces stay open between exports, yet a font file replaced in the meantime is read afresh, and two sources of
// one face alive together each draw it.
TEST(SwfSystemFont, AReplacedFontFileIsReadAfresh) {
  namespace fs = std::filesystem;
  const auto regular = FontconfigResolver().Resolve("DejaVu Sans", false, false);
  const auto bold = FontconfigResolver().Resolve("DejaVu Sans", true, false);
  ASSERT_TRUE(regular && bold);
  ASSERT_NE(regular->file, bold->file);
  const fs::path file = fs::temp_directory_path() / ("zv_face_" + std::to_string(::getpid()) + ".ttf");
  fs::copy_file(regular->file, file, fs::copy_options::overwrite_existing);
  const auto advance_of_m = [](const std::string& font, int em) {
    GlyphPoints m;
    EXPECT_TRUE(OpenFreeTypeGlyphSource(FontFaceMatch{font}, em)->Points(u'm', m));
    return m.advance;
  };
  const std::int32_t regular_m = advance_of_m(regular->file, 2048), bold_m = advance_of_m(bold->file, 2048);
  ASSERT_NE(regular_m, bold_m);
  EXPECT_EQ(advance_of_m(file.string(), 2048), regular_m);
  {
    auto a = OpenFreeTypeGlyphSource(FontFaceMatch{file.string()}, 2048);
    auto b = OpenFreeTypeGlyphSource(FontFaceMatch{file.string()}, 2048);
    GlyphPoints ma, mb;
    ASSERT_TRUE(a->Points(u'm', ma));
    ASSERT_TRUE(b->Points(u'i', mb));
    ASSERT_TRUE(a->Points(u'm', ma));
    EXPECT_EQ(ma.advance, regular_m);
    EXPECT_NE(mb.advance, regular_m);
  }
  const fs::path next = file.string() + ".new";
  fs::copy_file(bold->file, next, fs::copy_options::overwrite_existing);
  fs::rename(next, file);
  EXPECT_EQ(advance_of_m(file.string(), 2048), bold_m);
  fs::remove(file);
}

TEST(SwfSystemFont, BuiltGlyphsEqualTheShapeRecordsOfTheSameOutlines) {
  // BuildGlyphs takes FreeType's points straight into packed bytes; they must be what the shape records write
  // for the same outlines: curves, holes, a space and a Latin-1 letter, at both em sizes (1024 units per em
  // rounds halves, 20480 does not) and with synthetic bold and slant.
  FontconfigResolver resolver;
  auto match = resolver.Resolve("DejaVu Sans", false, false);
  ASSERT_TRUE(match);
  FontFaceMatch styled = *match;
  styled.embolden = true;
  styled.HasMatrix = true;
  styled.xy = 0.2;
  for (const bool font3 : {true, false}) {
    for (const FontFaceMatch& face : {*match, styled}) {
      SCOPED_TRACE(std::string(font3 ? "DefineFont3" : "DefineFont2") + (face.embolden ? ", styled" : ""));
      auto make = [&]() -> std::unique_ptr<FDTDefineFont2> {
        if (font3) return std::make_unique<FDTDefineFont3>("DejaVu Sans", 3, false, false, 19010, 4830, 3360);
        return std::make_unique<FDTDefineFont2>("DejaVu Sans", 3, false, false, 19010, 4830, 3360);
      };
      FObjCollection movie;
      auto built = make();
      built->SetGlyphSource(OpenFreeTypeGlyphSource(face, built->EmSize()));
      built->AddCharacters(u"AVaBgQ@&%0 \u00e9To");
      built->BuildGlyphs();

      auto by_records = make();
      auto source = OpenFreeTypeGlyphSource(face, by_records->EmSize());
      for (char16_t c : built->Characters()) {
        GlyphOutline outline;
        ASSERT_TRUE(source->Glyph(c, outline));
        auto shape = std::make_unique<FShape>();
        shape->SetFillBits(1);
        FRect bounds;
        ASSERT_TRUE(GlyphShapeFromOutline(outline, *shape, bounds));
        by_records->AddGlyph(std::move(shape), c, outline.advance, bounds);
      }
      const auto pairs = source->KerningPairs(built->Characters());
      EXPECT_FALSE(pairs.empty());
      for (const KerningPair& k : pairs) {
        by_records->AddKerning(std::make_unique<FKerningRec>(k.first, k.second, static_cast<std::int16_t>(k.amount)));
      }
      // The two tags differ only in their character id (the 2 bytes after the 6-byte long header).
      const Bytes a = zvtest::TagBytes(*built), b = zvtest::TagBytes(*by_records);
      ASSERT_EQ(a.size(), b.size());
      EXPECT_EQ(zvtest::ToHex(Bytes(a.begin() + 8, a.end())), zvtest::ToHex(Bytes(b.begin() + 8, b.end())));
    }
  }
}

TEST(SwfSystemFont, FreeTypeGlyphsAndSyntheticStyles) {
  FontconfigResolver resolver;
  auto match = resolver.Resolve("DejaVu Sans", false, false);
  ASSERT_TRUE(match);
  auto plain = OpenFreeTypeGlyphSource(*match, 20480);
  GlyphOutline space, o, l;
  ASSERT_TRUE(plain->Glyph(u' ', space));
  EXPECT_TRUE(space.contours.empty());
  EXPECT_EQ(space.advance, 6510);  // 651 units
  ASSERT_TRUE(plain->Glyph(u'o', o));
  EXPECT_EQ(o.contours.size(), 2u);  // outer and inner ring
  ASSERT_TRUE(plain->Glyph(u'l', l));
  ASSERT_EQ(l.contours.size(), 1u);
  // Glyphs stand on the baseline with y growing downward: every point of 'l' lies at y <= 0.
  for (const auto& seg : l.contours[0].segments)
    for (FixedPoint p : seg.points) EXPECT_LE(p.y, 0);

  FontFaceMatch bolder = *match;
  bolder.embolden = true;
  GlyphOutline lb;
  ASSERT_TRUE(OpenFreeTypeGlyphSource(bolder, 20480)->Glyph(u'l', lb));
  EXPECT_NEAR(lb.advance - l.advance, 20480 / 24, 10);  // widened by the emboldening strength
  FontFaceMatch slanted = *match;
  slanted.HasMatrix = true;
  slanted.xy = 0.2;
  GlyphOutline ls;
  ASSERT_TRUE(OpenFreeTypeGlyphSource(slanted, 20480)->Glyph(u'l', ls));
  EXPECT_GT(ls.contours[0].start.x, l.contours[0].start.x - 1);  // the top of the stem leans right
  std::int32_t top_plain = 0, top_slanted = 0;
  for (const auto& seg : l.contours[0].segments)
    for (FixedPoint p : seg.points)
      if (p.y < -65536 * 10000) top_plain = std::max(top_plain, p.x);
  for (const auto& seg : ls.contours[0].segments)
    for (FixedPoint p : seg.points)
      if (p.y < -65536 * 10000) top_slanted = std::max(top_slanted, p.x);
  EXPECT_GT(top_slanted, top_plain + 65536 * 1000);

  FontFaceMatch missing;
  missing.file = "/nonexistent/font.ttf";
  EXPECT_THROW(OpenFreeTypeGlyphSource(missing, 20480), Error);
}

TEST(SwfGlyphOutline, CubicsBecomeCloseQuadratics) {
  auto cubic = [](CurvePoint p0, CurvePoint c1, CurvePoint c2, CurvePoint p3, double t) {
    const double u = 1 - t;
    return CurvePoint{u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p3.x,
                      u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p3.y};
  };
  struct Case {
    CurvePoint p0, c1, c2, p3;
    double tolerance;
  } cases[] = {
      {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, 10},  // an arch
      {{0, 0}, {1000, 1000}, {0, 1000}, {1000, 0}, 1},   // an S with a loop-like bend
      {{0, 0}, {100, 0}, {200, 0}, {300, 0}, 0.5},       // a straight cubic
  };
  for (const auto& c : cases) {
    const auto pieces = CubicToQuadratics(c.p0, c.c1, c.c2, c.p3, c.tolerance);
    ASSERT_FALSE(pieces.empty());
    EXPECT_DOUBLE_EQ(pieces.back().second.x, c.p3.x);
    EXPECT_DOUBLE_EQ(pieces.back().second.y, c.p3.y);
    // Each piece covers an equal share of the cubic's parameter; compare point by point.
    CurvePoint start = c.p0;
    const std::size_t n = pieces.size();
    for (std::size_t i = 0; i < n; ++i) {
      const auto [control, end] = pieces[i];
      for (double s = 0; s <= 1.0; s += 0.125) {
        const double u = 1 - s;
        const CurvePoint q{u * u * start.x + 2 * u * s * control.x + s * s * end.x,
                           u * u * start.y + 2 * u * s * control.y + s * s * end.y};
        const CurvePoint p = cubic(c.p0, c.c1, c.c2, c.p3, (static_cast<double>(i) + s) / static_cast<double>(n));
        EXPECT_LE(std::hypot(q.x - p.x, q.y - p.y), c.tolerance) << i << " " << s;
      }
      start = end;
    }
  }
  EXPECT_EQ(CubicToQuadratics({0, 0}, {100, 0}, {200, 0}, {300, 0}, 0.5).size(), 1u);
}
