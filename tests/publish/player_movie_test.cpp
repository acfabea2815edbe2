// The player movies: "data.swf" with the quiz XML in pushes, the main movie's tag sequence over a
// small data tree whose template movies the test writes itself, pictures and the standalone settings.

#include "publish/player_movie.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <pugixml.hpp>
#include <set>

#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/outline/outline_editor.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/text_codec.h"
#include "publish/picture_io.h"
#include "publish_fixture.h"
#include "swf/swf_bitmaps.h"
#include "swf/swf_control.h"
#include "swf/swf_messages.h"
#include "swf/swf_shapes.h"
#include "swf_listing.h"
#include "tests/build_paths.h"

namespace zv::testing {
namespace {

// SWF tag type codes as the format numbers them, matched against the `code` of each tag that
// `ParseSwf` returns.
enum Tag {
  kShowFrame = 1,
  kDefineShape = 2,
  kDoAction = 12,
  kDefineBitsJpeg2 = 21,
  kPlaceObject2 = 26,
  kRemoveObject2 = 28,
  kDefineShape3 = 32,
  kDefineBitsLossless2 = 36,
  kDefineSprite = 39,
  kExportAssets = 56,
  kFileAttributes = 69,
  kDefineFont3 = 75,
};

// Creates the parent folders first, because the `Objects` tree under the depot exists only through
// this call. The `ASSERT_TRUE` inside this void helper returns from the helper alone, and the test
// goes on.
void WritePng(const std::filesystem::path& file, int w, int h, std::uint32_t argb) {
  std::filesystem::create_directories(file.parent_path());
  // Every pixel gets the same value. On a little-endian machine a 32-bit 0xAARRGGBB value lies in
  // memory as B, G, R, A, which is the byte order `PNG_FORMAT_BGRA` reads.
  std::vector<std::uint32_t> pixels(std::size_t(w) * h, argb);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_BGRA;
  ASSERT_TRUE(png_image_write_to_file(&image, file.c_str(), 0, pixels.data(), 0, nullptr));
}

// Writes one opaque colour through the program's own `EncodeJpeg`, so `quality` decides whether
// the movie build may carry the file unchanged. The default of 90 is finer than 80.
void WriteJpeg(const std::filesystem::path& file, int w, int h, int quality = 90) {
  Bitmap32 b;
  b.width = w;
  b.height = h;
  b.pixels.assign(std::size_t(w) * h, 0xFF336699u);
  const auto bytes = EncodeJpeg(b, quality);
  PublishTest::Write(file, std::string(bytes.begin(), bytes.end()));
}

// A click-map question with a 40 x 30 picture saved at `quality`.
TQuestion* AddClickMap(TCategory* category, int quality) {
  TQuestion* q = category->AddQuestion();
  q->Type = 8;
  q->MediaType = zv::TMediaType::Picture;
  // The picture goes to the path the question itself reports, and the click-map tests compare the
  // movie's bytes against that same file.
  WriteJpeg(q->GetMediaFileName(), 40, 30, quality);
  return q;
}

// The independent parser of the SWF tests (npm swf-parser) must read every tag of the movie.
void ExpectIndependentParse(const std::filesystem::path& movie) {
  std::string output;
  // The script lives beside the fixtures folder. A nonzero exit fails the test and prints whatever
  // the script wrote.
  const int status = RunProgram({"node", std::string(ZV_FIXTURES) + "../swf/check_swf.mjs", movie.string()}, output);
  EXPECT_EQ(status, 0) << output;
}

// Each code is followed by a space, the last one included. That is why the expected strings end in
// a space and why a prefix can be checked with `rfind(..., 0)`.
std::string TagCodes(const SwfFile& f) {
  std::string s;
  for (const auto& t : f.tags) s += std::to_string(t.code) + " ";
  return s;
}

// The names exported by the movie, in order.
std::vector<std::string> Exports(const SwfFile& f) {
  std::vector<std::string> names;
  for (const auto& t : f.tags) {
    // One name per ExportAssets tag, as `ExportName` reads the first entry of its body. Other tags
    // are skipped.
    if (t.code == kExportAssets) names.push_back(ExportName(t.body));
  }
  return names;
}

// A font source that never fails. Every character, whatever its code, gets the same single-contour
// outline and advance 1200, and there are no kerning pairs, so any face the build requests comes
// out complete.
class GlyphSquare : public GlyphSource {
 public:
  FontTextMetrics TextMetrics() override { return {18000, 4000, 2000}; }
  bool Glyph(char16_t, GlyphOutline& out) override {
    OutlineContour c;
    c.start = {0, 0};
    c.segments.push_back({OutlineSegment::Line, {{1000 << 16, 0}, {1000 << 16, -(1000 << 16)}, {0, 0}}});
    out.contours = {c};
    out.advance = 1200;
    return true;
  }
  std::vector<KerningPair> KerningPairs(const std::u16string&) override { return {}; }
};

// Writes a small depot before each test: three template movies under `Templates`, and checked and
// unchecked pictures for each radio and check box style. It then sets the quiz up so the main
// movie's tag sequence is predictable.
class PlayerMovieTest : public PublishTest {
 protected:
  void SetUp() override {
    PublishTest::SetUp();
    // The lambda captures `this`, so `TearDown` clears the sink before the fixture is destroyed.
    // Tests count `messages_` to see what the build reported rather than threw.
    SetSwfMessageSink([this](const std::string&, const std::string& text) { messages_.push_back(text); });
    const auto t = depot_ / "Templates";
    std::filesystem::create_directories(t);
    {  // preloader: a picture shape placed on its own timeline
      FObjCollection m;
      static const std::uint8_t pixel[4] = {255, 10, 20, 30};
      // One 1 x 1 lossless bitmap, shown through a shape at depth 1 over a single frame. In the
      // built movie these show up as the 36 32 … 26 run inside the preloader sprite.
      auto bitmap = std::make_unique<FDTDefineBitsLossless2>(5, 1, 1, 0, std::span<const std::uint8_t>(), pixel);
      const auto bid = bitmap->CharacterId();
      m.AddObject(std::move(bitmap));
      FObjCollection* mp = &m;
      const auto sid = AddBitmapShape3(*mp, 0, 0, 1, 1, bid, false);
      m.Add(std::make_unique<FCTPlaceObject2>(false, false, true, false, 1, sid, std::nullopt, nullptr, 0, "", 0));
      m.Add(std::make_unique<FCTShowFrame>());
      Write(t / "preloader.swf", m.BuildFile(200, 200, 30, true));
    }
    {  // info overlay: one clip placed as "zvinfo"
      FObjCollection m;
      auto clip = std::make_unique<FDTSprite>();
      clip->AddTag(std::make_unique<FCTShowFrame>());
      const auto id = clip->CharacterId();
      m.AddObject(std::move(clip));
      // Placed at depth 7 under a name. A preview build re-places this clip at 60002.
      m.Add(std::make_unique<FCTPlaceObject2>(false, false, true, false, 7, id, FMatrix::CreateIdentity(), nullptr, 0,
                                              "ZvInfo", 0));
      m.Add(std::make_unique<FCTShowFrame>());
      Write(t / "zvinfo.swf", m.BuildFile(200, 200, 30, true));
    }
    {  // player template: two frames of its own
      FObjCollection m;
      // A Stop action and two frames. In the built movie they become the closing "12 1 1" and
      // account for two of the four frames.
      auto a = std::make_unique<FCTDoAction>();
      a->AddAction(std::make_unique<FActionStop>());
      m.Add(std::move(a));
      m.Add(std::make_unique<FCTShowFrame>());
      m.Add(std::make_unique<FCTShowFrame>());
      Write(t / "classic.swf", m.BuildFile(200, 200, 30, false));
    }
    // Two styles in each folder, 3 x 2 pixels, black when checked and white when unchecked. Export
    // builds choose among them by the quiz design, and preview builds take all of them.
    for (const char* folder : {"Radio Buttons", "Check Boxes"}) {
      for (const char* style : {"classic", "square"}) {
        WritePng(depot_ / "Objects" / folder / (std::string(style) + "_checked.png"), 3, 2, 0xFF000000u);
        WritePng(depot_ / "Objects" / folder / (std::string(style) + "_unchecked.png"), 3, 2, 0xFFFFFFFFu);
      }
    }
    // No embedded font, no info overlay and solid fills without texture, so no extra definitions
    // enter the main movie unless a test turns them on.
    quiz_->Settings.PlayerStyle = "classic";
    quiz_->Design.RadioButtonStyle = "Classic";  // as stored; the files are lower case
    quiz_->Design.CheckBoxStyle = "square";
    quiz_->Design.EmbedFont = false;
    quiz_->Design.DisplayInfo = false;
    quiz_->Design.Player.FillType = TDesignFillType::Solid;
    quiz_->Design.Player.EnableTexture = false;
    quiz_->Design.Slide.FillType = TDesignFillType::Solid;
    quiz_->Design.Slide.EnableTexture = false;
    // Stage size in pixels. The movie header holds it in twips, 20 per pixel, so 250 x 400 becomes
    // 5000 x 8000.
    quiz_->Settings.Width = 250;
    quiz_->Settings.Height = 400;
  }
  void TearDown() override {
    // Cleared before the base class tears down, so the sink no longer points at this fixture.
    SetSwfMessageSink(nullptr);
    PublishTest::TearDown();
  }
  // Parses the file at `MainMovieFile`, so each call sees the most recent build.
  SwfFile Main() { return ParseSwf(Read(MainMovieFile(*quiz_))); }
  std::vector<std::string> messages_;
};

// ---- data.swf

TEST(QuizXmlChunksTest, ChunkCountsAtTheBorder) {
  // Chunks hold at most 32000 bytes. Traced through the cases: 0 bytes gives no chunk, 32000 gives
  // one, 32001 gives 32000 + 1, and 64001 gives three.
  struct Case {
    std::size_t size;
    std::size_t chunks;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{32000, 1}, Case{32001, 2}, Case{64001, 3}}) {
    const std::string xml(c.size, 'a');
    const auto chunks = SplitQuizXmlChunks(xml);
    EXPECT_EQ(chunks.size(), c.chunks) << c.size;
    if (c.size == 32001) {
      EXPECT_EQ(chunks[0].size(), 32000u);
      EXPECT_EQ(chunks[1].size(), 1u);
    }
  }
}

// The text is 31999 + 3 + 31997 + 4 + 3 = 64006 bytes, so at least three chunks are needed. The
// test requires exactly three, each under the limit and each starting on a whole UTF-8 character.
TEST(QuizXmlChunksTest, DataMovieCarriesTheXmlWholeAcrossAChunkBorder) {
  // A three-byte character (U+20AC) over byte 32000, then a four-byte one over byte 64000.
  std::string xml = std::string(31999, 'a') + "\xE2\x82\xAC" + std::string(31997, 'b') + "\xF0\x9F\x98\x80" + "end";
  // The data movie is compressed ("CWS"), version 6, 20 x 20 twips (one pixel) at 30 frames per
  // second. It holds a single action tag and one frame.
  const SwfFile f = ParseSwf(BuildQuizDataMovie(xml));
  EXPECT_EQ(f.signature, "CWS");
  EXPECT_EQ(f.version, 6);
  EXPECT_EQ(f.xmax, 20);
  EXPECT_EQ(f.ymax, 20);
  EXPECT_EQ(f.frame_rate, 30);
  ASSERT_EQ(f.tags.size(), 2u);
  EXPECT_EQ(f.tags[0].code, kDoAction);
  EXPECT_EQ(f.tags[1].code, kShowFrame);
  // First `varXML` is set to the empty string (0x1D is SetVariable). Each later group of six
  // pushes the name twice, reads it (0x1C GetVariable), pushes a chunk, adds the two (0x47) and
  // stores the sum, so the chunks are appended in order.
  const auto actions = ParseActions(f.tags[0].body);
  ASSERT_GE(actions.size(), 3u);
  EXPECT_EQ(actions[0].text, "varXML");
  EXPECT_TRUE(actions[1].is_string);
  EXPECT_EQ(actions[1].text, "");
  EXPECT_EQ(actions[2].code, 0x1D);
  std::string joined;
  int chunks = 0;
  // A group is read only when all six of its actions exist, so a trailing partial group is never
  // indexed.
  for (std::size_t i = 3; i + 5 < actions.size() + 0; i += 6) {
    EXPECT_EQ(actions[i].text, "varXML");
    EXPECT_EQ(actions[i + 1].text, "varXML");
    EXPECT_EQ(actions[i + 2].code, 0x1C);
    EXPECT_EQ(actions[i + 4].code, 0x47);
    EXPECT_EQ(actions[i + 5].code, 0x1D);
    const std::string& chunk = actions[i + 3].text;
    EXPECT_LE(chunk.size(), 32000u);
    // Every push starts at a character: never with a continuation byte.
    ASSERT_FALSE(chunk.empty());
    // A UTF-8 continuation byte has the form 10xxxxxx. A chunk starting with one would mean the
    // split fell inside a character.
    EXPECT_NE(static_cast<unsigned char>(chunk[0]) & 0xC0, 0x80);
    joined += chunk;
    ++chunks;
  }
  EXPECT_EQ(chunks, 3);
  EXPECT_EQ(joined, xml);
}

// The title holds é as two UTF-8 bytes, so the XML carries non-ASCII text. `WriteQuizXml` starts
// with the three-byte UTF-8 byte order mark, and the data movie must hold the rest exactly.
TEST_F(PlayerMovieTest, DataMovieHoldsThePlayerXmlWithoutItsByteOrderMark) {
  quiz_->Settings.Title = "Caf\xC3\xA9";
  BuildPlayerMovie(*quiz_, {}, false);
  std::string expected;
  quiz_->WriteQuizXml({.For = QuizXmlFor::Player}, &expected);
  ASSERT_EQ(expected.compare(0, 3, "\xEF\xBB\xBF"), 0);
  const SwfFile f = ParseSwf(Read(Build() / "data.swf"));
  std::string joined;
  const auto actions = ParseActions(f.tags.at(0).body);
  // The chunk of each six-action group sits at offset 3, and the first group starts at 3, so the
  // chunks are actions 6, 12, 18 and so on.
  for (std::size_t i = 6; i < actions.size(); i += 6) joined += actions[i].text;
  EXPECT_EQ(joined, expected.substr(3));
}

// ---- main movie

TEST_F(PlayerMovieTest, ExportMovieTagSequence) {
  // Scorm2004 is expected to arrive as `scoversion` 1, and the page colour as `pjcolor`.
  quiz_->Settings.ScoVersion = zv::TScoVersion::Scorm2004;
  quiz_->Design.PageColor = 0x102030;
  BuildPlayerMovie(*quiz_, {}, false);
  const SwfFile f = Main();
  EXPECT_EQ(f.signature, "CWS");
  EXPECT_EQ(f.version, 8);
  EXPECT_EQ(f.xmax, 250 * 20);
  EXPECT_EQ(f.ymax, 400 * 20);
  EXPECT_EQ(f.frame_count, 2 + 2);  // two preloader frames, two of the template
  // FileAttributes; preloader variables; the preloader's definitions, its sprite and placement;
  // its two frames; SCO version; rb and cb clips (bitmap, shape, sprite, export) x 4; template.
  EXPECT_EQ(TagCodes(f),
            "69 12 36 32 39 26 1 28 12 1 12 "
            "36 32 39 56 36 32 39 56 36 32 39 56 36 32 39 56 "
            "12 1 1 ");
  // Three variables, each as push name, push value, set. That is nine actions, and the tenth
  // (0x07) is Stop.
  const auto pre = ParseActions(f.tags[1].body);
  ASSERT_EQ(pre.size(), 10u);
  EXPECT_EQ(pre[0].text, "pjw");
  EXPECT_EQ(pre[1].value, 250);
  EXPECT_EQ(pre[3].text, "pjh");
  EXPECT_EQ(pre[4].value, 400);
  EXPECT_EQ(pre[6].text, "pjcolor");
  EXPECT_EQ(pre[7].value, 0x102030);
  EXPECT_EQ(pre[9].code, 0x07);
  // The preloader sprite is placed at 60001 under its new id with the neutral colour transform.
  const std::uint16_t sprite_id = Ui16(f.tags[4].body, 0);
  // The preloader's characters are renumbered in the merged movie, starting no lower than 10001.
  EXPECT_GE(sprite_id, 10001);
  // In a PlaceObject2 body the depth follows the flags byte, and the character id starts at byte
  // 3. RemoveObject2's body is just the depth.
  EXPECT_EQ(PlaceDepth(f.tags[5].body), 60001);
  EXPECT_EQ(Ui16(f.tags[5].body, 3), sprite_id);
  EXPECT_EQ(Ui16(f.tags[7].body, 0), 60001);
  // After the preloader is removed, a Play action (0x06) starts the next frame.
  EXPECT_EQ(ParseActions(f.tags[8].body).at(0).code, 0x06);
  const auto sco = ParseActions(f.tags[10].body);
  EXPECT_EQ(sco.at(0).text, "scoversion");
  EXPECT_EQ(sco.at(1).value, 1);
  // The radio button export keeps the stored style name "Classic" as it is, even though its
  // picture files are lower case. The check box export uses "square".
  EXPECT_EQ(Exports(f), (std::vector<std::string>{"Classic_rbchecked", "Classic_rbunchecked", "square_cbchecked",
                                                  "square_cbunchecked"}));
  EXPECT_TRUE(messages_.empty());
  ExpectIndependentParse(MainMovieFile(*quiz_));
  ExpectIndependentParse(Build() / "data.swf");
}

// A preview movie is left uncompressed and exports every style of both folders under the lower
// case file names. It also merges the info overlay even though `DisplayInfo` is off.
TEST_F(PlayerMovieTest, PreviewAddsEveryStyleAndTheOverlayUncompressed) {
  BuildContext preview;
  preview.PreviewBuild = true;
  BuildPlayerMovie(*quiz_, preview, false);
  const SwfFile f = Main();
  EXPECT_EQ(f.signature, "FWS");
  EXPECT_EQ(Exports(f), (std::vector<std::string>{"classic_rbchecked", "classic_rbunchecked", "square_rbchecked",
                                                  "square_rbunchecked", "classic_cbchecked", "classic_cbunchecked",
                                                  "square_cbchecked", "square_cbunchecked"}));
  // The overlay's clip and its placement, re-placed at 60002, follow the SCO version; its closing
  // frame is not merged.
  std::size_t sco = 0;
  while (f.tags[sco].code != kDoAction || ParseActions(f.tags[sco].body).at(0).text != "scoversion") ++sco;
  // The overlay's sprite comes directly after the SCO version action, its placement uses the
  // sprite's own new id, and the button pictures follow. The overlay's closing frame is not
  // merged, so the count stays at four.
  ASSERT_EQ(f.tags[sco + 1].code, kDefineSprite);
  ASSERT_EQ(f.tags[sco + 2].code, kPlaceObject2);
  EXPECT_EQ(PlaceDepth(f.tags[sco + 2].body), 60002);
  EXPECT_EQ(Ui16(f.tags[sco + 2].body, 3), Ui16(f.tags[sco + 1].body, 0));
  EXPECT_EQ(f.tags[sco + 3].code, kDefineBitsLossless2);
  EXPECT_EQ(f.frame_count, 4);
  ExpectIndependentParse(MainMovieFile(*quiz_));
}

TEST_F(PlayerMovieTest, OverlayAndCompressionFollowTheSettings) {
  struct Case {
    bool info;
    int format, os;
    bool overlay;
    const char* signature;
  };
  // Each case is info overlay, export format, platform, whether a placement at 60002 is expected,
  // and the expected signature. Only format 1 with platform 2 leaves the main movie uncompressed.
  for (const Case& c : {Case{false, 0, 0, false, "CWS"}, Case{true, 0, 0, true, "CWS"}, Case{false, 1, 2, false, "FWS"},
                        Case{false, 1, 1, false, "CWS"}}) {
    quiz_->Design.DisplayInfo = c.info;
    quiz_->Settings.ExportFormat = static_cast<zv::TExportFormat>(c.format);
    quiz_->Settings.StandalonePlatform = static_cast<zv::TStandalonePlatform>(c.os);
    BuildPlayerMovie(*quiz_, {}, false);
    const SwfFile f = Main();
    EXPECT_EQ(f.signature, c.signature) << c.info << c.format << c.os;
    bool at_60002 = false;
    for (const auto& t : f.tags) at_60002 |= t.code == kPlaceObject2 && PlaceDepth(t.body) == 60002;
    EXPECT_EQ(at_60002, c.overlay) << c.info;
    // The data movie is compressed whatever these settings are.
    EXPECT_EQ(ParseSwf(Read(Build() / "data.swf")).signature, "CWS");
  }
}

// In a full-screen standalone export the stage actions come directly after FileAttributes, ahead
// of the preloader variables.
TEST_F(PlayerMovieTest, FullScreenStandaloneStartsWithTheStageActions) {
  quiz_->Settings.ExportFormat = zv::TExportFormat::Standalone;
  quiz_->Settings.FullScreen = true;
  BuildPlayerMovie(*quiz_, {}, false);
  SwfFile f = Main();
  ASSERT_EQ(f.tags[1].code, kDoAction);
  const auto a = ParseActions(f.tags[1].body);
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a[0].code, 0x83);  // GetURL
  // GetURL carries a URL and a target, each ending in a zero byte. "FScommand:fullscreen" is 20
  // bytes, and with two zeros and "true" the total is 26.
  EXPECT_EQ(a[0].text, std::string("FScommand:fullscreen\0true\0", 26));
  EXPECT_EQ(a[1].text, "Stage");
  EXPECT_EQ(a[3].text, "scaleMode");
  EXPECT_EQ(a[4].text, "noScale");
  // 0x4F is SetMember, which stores "noScale" into the `scaleMode` member of `Stage`.
  EXPECT_EQ(a[5].code, 0x4F);
  // Not in a preview.
  BuildContext preview;
  preview.PreviewBuild = true;
  BuildPlayerMovie(*quiz_, preview, false);
  f = Main();
  // In a preview the stage actions are left out, so the preloader variables are back at index 1.
  EXPECT_EQ(ParseActions(f.tags[1].body).at(0).text, "pjw");
}

TEST_F(PlayerMovieTest, EmbeddedFontsAreExportedUnderTheirStyleNames) {
  quiz_->Design.EmbedFont = true;
  quiz_->Design.FontName = "Test Sans";
  BuildContext context;
  // The context's font source gets the same `GlyphSquare` for each of the four requests.
  context.Fonts = [](const std::string&, bool, bool, int) { return std::make_unique<GlyphSquare>(); };
  BuildPlayerMovie(*quiz_, context, false);
  const SwfFile f = Main();
  int fonts = 0;
  for (const auto& t : f.tags) fonts += t.code == kDefineFont3;
  EXPECT_EQ(fonts, 4);
  const auto names = Exports(f);
  // The four faces are exported first, before the button pictures.
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
            (std::vector<std::string>{"zvfont", "zvfontb", "zvfonti", "zvfontbi"}));
  ExpectIndependentParse(MainMovieFile(*quiz_));
}

// Each embedded face carries codes 32 to 255 of the system code page and, once each, every letter beyond them that
// the quiz's texts use: Greek, Cyrillic, Polish and Japanese alike. Under windows-1253 codes 32 to 255 are Greek
// (0xC1 is capital alpha, not A acute), and the question's Greek letters are among them.
TEST_F(PlayerMovieTest, EmbeddedFontsCarryTheQuizsOwnLetters) {
  // For each code page, the letters that must and must not appear among the face's character
  // codes. 0xC1 is Á in windows-1252, and 0x391 and 0x3C9 are Greek alpha and omega.
  struct Case {
    int code_page;
    std::vector<std::uint16_t> present, absent;
  } cases[] = {{1252, {0xC1, 0x20AC}, {0x391}}, {1253, {0x391, 0x3C9, 0x20AC}, {0xC1}}};
  quiz_->Design.EmbedFont = true;
  quiz_->Design.FontName = "Test Sans";
  quiz_->Settings.Title = "\xCE\xA9 quiz";           // U+03A9
  quiz_->Settings.PassMessage = "\xC4\x85\xC4\x85";  // U+0105 twice
  TQuestion* q = quiz_->AddCategory()->AddQuestion();
  q->SetType(1);
  dynamic_cast<TAnswerEx*>(q->AddAnswer())->AnswerText.SetText("One");
  q->FeedbackMode = zv::TFeedbackMode::ByQuestion;
  q->CorrectFeedback = "\xE6\x97\xA5\xE6\x9C\xAC";  // U+65E5 U+672C
  q->WrongFeedback = "\xD0\xB6";                    // U+0436
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code_page);
    // The code page is global, so it is set back to 1252 right after the build. The rest of the
    // loop and later tests then run under 1252.
    SetSystemCodePage(c.code_page);
    // Under 1253 these question bytes decode to Greek letters that already lie in codes 32 to 255,
    // so they add nothing to the expected set.
    q->SetQuestionText(c.code_page == 1253 ? "\xD0\xEF\xE9\xEF;" : "Which?");  // "Ποιο;" in windows-1253
    BuildContext context;
    context.Fonts = [](const std::string&, bool, bool, int) { return std::make_unique<GlyphSquare>(); };
    BuildPlayerMovie(*quiz_, context, false);
    SetSystemCodePage(1252);
    const SwfFile f = Main();
    int fonts = 0;
    for (const auto& t : f.tags) {
      if (t.code != kDefineFont3) continue;
      ++fonts;
      const auto codes = FontCodes(t.body);
      std::set<std::uint16_t> expected;
      // The expected set is sorted and free of duplicates. The codes must therefore come out in
      // ascending order with each code once, so U+0105, which the pass message uses twice, appears
      // only once.
      for (int b = 32; b <= 255; ++b) expected.insert(CodePageToUnicode(static_cast<unsigned char>(b), c.code_page));
      // These are the letters beyond the code page used by the title, the pass message and the two
      // feedback texts.
      for (std::uint16_t u : {0x3A9, 0x436, 0x105, 0x65E5, 0x672C}) expected.insert(u);
      EXPECT_EQ(codes, std::vector<std::uint16_t>(expected.begin(), expected.end()));
      // `binary_search` relies on the order that the comparison just above has checked.
      for (std::uint16_t u : c.present) EXPECT_TRUE(std::binary_search(codes.begin(), codes.end(), u)) << u;
      for (std::uint16_t u : c.absent) EXPECT_FALSE(std::binary_search(codes.begin(), codes.end(), u)) << u;
    }
    EXPECT_EQ(fonts, 4);
    ExpectIndependentParse(MainMovieFile(*quiz_));
  }
}

// The context carries no font source here, and the face in the built movie comes from this
// prepared file in the depot's `Fonts` folder.
TEST_F(PlayerMovieTest, PreparedFontMovieIsMergedWithNewIds) {
  {  // a prepared font movie: one definition exported as "zvfont", then its closing frame
    FObjCollection m;
    static const std::uint8_t pixel[4] = {255, 1, 2, 3};
    auto bitmap = std::make_unique<FDTDefineBitsLossless2>(5, 1, 1, 0, std::span<const std::uint8_t>(), pixel);
    const auto id = bitmap->CharacterId();
    m.AddObject(std::move(bitmap));
    m.Add(std::make_unique<FCTExportAssets>(id, "zvfont"));
    m.Add(std::make_unique<FCTShowFrame>());
    Write(depot_ / "Fonts" / "Test Sans.swf", m.BuildFile(20, 20, 30, true));
  }
  quiz_->Design.EmbedFont = true;
  quiz_->Design.FontName = "Test Sans";
  BuildPlayerMovie(*quiz_, {}, false);
  const SwfFile f = Main();
  // After the two preloader frames: the merged definition and its export, without the closing
  // frame, then the SCO version.
  std::size_t i = 0;
  // Leaves `i` one past the second ShowFrame, where the preloader's frames end.
  for (int frames = 0; frames < 2; ++i) frames += f.tags[i].code == kShowFrame;
  ASSERT_EQ(f.tags[i].code, kDefineBitsLossless2);
  ASSERT_EQ(f.tags[i + 1].code, kExportAssets);
  EXPECT_EQ(f.tags[i + 2].code, kDoAction);
  std::uint16_t exported = 0;
  EXPECT_EQ(ExportName(f.tags[i + 1].body, &exported), "zvfont");
  EXPECT_EQ(exported, Ui16(f.tags[i].body, 0));
  EXPECT_NE(exported, 10001);  // renumbered after the preloader's characters
  EXPECT_EQ(f.frame_count, 4);
}

// A removed template is reported through the message sink twice, once per file, rather than
// thrown, and the build still writes a movie.
TEST_F(PlayerMovieTest, MissingTemplatesAreReportedAndTheMovieIsStillWritten) {
  std::filesystem::remove(depot_ / "Templates" / "preloader.swf");
  std::filesystem::remove(depot_ / "Templates" / "classic.swf");
  BuildPlayerMovie(*quiz_, {}, false);
  const SwfFile f = Main();
  // Without the preloader only its variables, frames, removal and Play remain. Without the
  // template, the last tag is the final picture export.
  EXPECT_EQ(messages_.size(), 2u);
  // Without the preloader movie its frames stay; nothing of the template follows the pictures.
  EXPECT_EQ(TagCodes(f).rfind("69 12 1 28 12 1 12 ", 0), 0u) << TagCodes(f);
  EXPECT_EQ(f.tags.back().code, kExportAssets);
}

// A 300 x 200 wallpaper on a 250 x 400 stage is clipped to the smaller size on each side, giving
// 250 x 200.
TEST_F(PlayerMovieTest, BackgroundsAreClippedToTheStageAndClickMapsFollowTheCurrentQuestion) {
  WriteJpeg(quiz_->QuizFolder / "pattern.jpg", 300, 200);
  quiz_->Design.Player.PatternFile = "Custom";
  quiz_->Design.Player.FillType = TDesignFillType::Wallpaper;
  TCategory* category = quiz_->AddCategory();
  TQuestion* first = AddClickMap(category, 90);
  TQuestion* second = AddClickMap(category, 90);
  BuildPlayerMovie(*quiz_, {}, false);
  SwfFile f = Main();
  int clipped = 0;
  for (const auto& t : f.tags) {
    // DefineBitsLossless2 holds an id, a format byte, then width at byte 3 and height at byte 5.
    // Widths of 3 or less are the 1 x 1 and 3 x 2 pictures.
    if (t.code == kDefineBitsLossless2 && Ui16(t.body, 3) > 3) {  // not the glyph or preloader pictures
      EXPECT_EQ(Ui16(t.body, 3), 250);                            // 300 x 200 in a 250 x 400 quiz
      EXPECT_EQ(Ui16(t.body, 5), 200);
      ++clipped;
    }
  }
  EXPECT_EQ(clipped, 1);
  auto names = Exports(f);
  // The first four exports are the radio and check pictures. After them come the pattern and one
  // picture per click-map question, in question order.
  EXPECT_EQ(std::vector<std::string>(names.begin() + 4, names.end()),
            (std::vector<std::string>{"player_pattern", "img" + std::to_string(first->Id),
                                      "img" + std::to_string(second->Id)}));
  int jpegs = 0, shapes = 0;
  for (const auto& t : f.tags) {
    jpegs += t.code == kDefineBitsJpeg2;
    shapes += t.code == kDefineShape;
  }
  // Each click map gives one JPEG and one DefineShape. The wallpaper stays lossless.
  EXPECT_EQ(jpegs, 2);
  EXPECT_EQ(shapes, 2);
  ExpectIndependentParse(MainMovieFile(*quiz_));

  // With the second question's text as the current edit and the last argument true, the second
  // question's picture is exported and the first's is not.
  Outline(*quiz_).CurrentEdit = &zv::EditorOf(second->QuestionText);
  BuildPlayerMovie(*quiz_, {}, true);
  names = Exports(Main());
  EXPECT_EQ(names.back(), "img" + std::to_string(second->Id));
  EXPECT_EQ(std::count(names.begin(), names.end(), "img" + std::to_string(first->Id)), 0);
  // Reset so the outline no longer refers to the question's editor.
  Outline(*quiz_).CurrentEdit = nullptr;
}

// A click-map picture no finer than quality 80 travels as its own file; the program's own pictures,
// saved at quality 100, are re-encoded. The DefineBitsJPEG2 body is the id, FF D9 FF D8, the JPEG
// file, FF D9.
TEST_F(PlayerMovieTest, ClickMapJpegTravelsAsItsOwnFileUnlessFinerThanQuality80) {
  TCategory* category = quiz_->AddCategory();
  // Quality 75 is coarser than 80, so its file can travel as it is. Quality 100 is finer and must
  // be re-encoded.
  TQuestion* coarse = AddClickMap(category, 75);
  TQuestion* fine = AddClickMap(category, 100);
  BuildPlayerMovie(*quiz_, {}, false);
  std::vector<std::string> carried;
  for (const auto& t : Main().tags) {
    if (t.code == kDefineBitsJpeg2) {
      ASSERT_GE(t.body.size(), 8u);
      EXPECT_EQ(t.body.substr(2, 4), "\xFF\xD9\xFF\xD8");
      EXPECT_EQ(t.body.substr(t.body.size() - 2), "\xFF\xD9");
      // Keeps the bytes between the 6-byte head (id plus FF D9 FF D8) and the 2-byte tail, which
      // is the JPEG file itself.
      carried.push_back(t.body.substr(6, t.body.size() - 8));
    }
  }
  ASSERT_EQ(carried.size(), 2u);
  EXPECT_EQ(carried[0], ReadFileBytes(coarse->GetMediaFileName()));
  EXPECT_NE(carried[1], ReadFileBytes(fine->GetMediaFileName()));
  // Re-encoding at quality 80 makes the finer picture's bytes smaller.
  EXPECT_LT(carried[1].size(), ReadFileBytes(fine->GetMediaFileName()).size());
  ExpectIndependentParse(MainMovieFile(*quiz_));
}

// Unlike a removed template, a picture that cannot be read throws out of the build.
TEST_F(PlayerMovieTest, UnreadablePictureEndsTheBuild) {
  Write(depot_ / "Objects" / "Radio Buttons" / "classic_checked.png", "not a picture");
  EXPECT_THROW(BuildPlayerMovie(*quiz_, {}, false), Error);
}

TEST(PremultiplyTest, ComponentsScaledByAlphaOver256WithTiesToEven) {
  struct Case {
    std::uint32_t argb;
    std::uint8_t a, r, g, b;
  };
  // Traced: 255 × 255 / 256 = 254.004, giving 254. With alpha 128, 255 gives 127.5 and ties to
  // 128, 1 gives 0.5 and ties to 0, and 3 gives 1.5 and ties to 2. In the last case 5, 7 and 9
  // give 2.5, 3.5 and 4.5, which round to 2, 4 and 4.
  const Case cases[] = {{0xFFFFFFFFu, 0xFF, 254, 254, 254},
                        {0x00FFFFFFu, 0, 0, 0, 0},
                        {0x80FF0103u, 128, 128, 0, 2},
                        {0x80050709u, 128, 2, 4, 4}};
  for (const Case& c : cases) {
    Bitmap32 b;
    b.width = b.height = 1;
    b.pixels = {c.argb};
    EXPECT_EQ(PremultipliedPixels(b, 1, 1), (std::vector<std::uint8_t>{c.a, c.r, c.g, c.b})) << std::hex << c.argb;
  }
}

TEST(PremultiplyTest, ClippedPartTakesRowsAtTheFullPictureWidth) {
  Bitmap32 b;
  b.width = 3;
  b.height = 2;
  b.pixels = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u, 0xFF000005u, 0xFF000006u};
  // Two columns of a 3-wide picture. Each row is read at stride 3, so pixels 1, 2, 4 and 5 are
  // taken, with blue in the fourth byte of each ARGB group.
  const auto px = PremultipliedPixels(b, 2, 2);
  ASSERT_EQ(px.size(), 16u);
  EXPECT_EQ(px[3], 1);
  EXPECT_EQ(px[7], 2);
  EXPECT_EQ(px[11], 4);
  EXPECT_EQ(px[15], 5);
}

TEST_F(PublishTest, StandaloneSettingsFile) {
  quiz_->Settings.StandaloneTitle = "My caption";
  quiz_->Settings.Width = 640;
  quiz_->Settings.Height = 480;
  quiz_->Design.PageColor = 0xAB0CDE;
  quiz_->Settings.FullScreen = true;
  const auto file = scratch_ / "standalone.xml";
  WritePlayerConfig(*quiz_, file);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(file.c_str()));
  pugi::xml_node c = doc.child("config");
  EXPECT_STREQ(c.child_value("caption"), "My caption");
  EXPECT_STREQ(c.child_value("width"), "640");
  EXPECT_STREQ(c.child_value("height"), "480");
  // The colour 0xAB0CDE is written with its outer bytes swapped, as the decimal value of 0xDE0CAB.
  EXPECT_STREQ(c.child_value("color"), std::to_string(0xDE0CABu).c_str());
  EXPECT_STREQ(c.child_value("fullscreen"), "yes");
  EXPECT_STREQ(c.child_value("LocalWithNetworking"), "yes");
  std::vector<std::string> order;
  for (pugi::xml_node n : c.children()) order.push_back(n.name());
  EXPECT_EQ(order,
            (std::vector<std::string>{"caption", "width", "height", "color", "fullscreen", "LocalWithNetworking"}));
  // A target folder that does not exist makes the write throw.
  EXPECT_THROW(WritePlayerConfig(*quiz_, scratch_ / "no" / "such" / "standalone.xml"), Error);
}

}  // namespace
}  // namespace zv::testing
