// The reader: headers, tag splitting, re-emitting, renumbering patchers, external sprites, damaged input.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "platform/error.h"
#include "swf/swf_bitmaps.h"
#include "swf/swf_control.h"
#include "swf/swf_messages.h"
#include "swf/swf_shapes.h"
#include "swf/zix_parser.h"
#include "swf_test_support.h"
#include "tests/build_paths.h"

using namespace zv;
using zvtest::Bytes;
using zvtest::Hex;

namespace {
struct RecordedMessages {
  std::vector<std::pair<std::string, std::string>> messages;
  RecordedMessages() {
    SetSwfMessageSink([this](const std::string& c, const std::string& t) { messages.emplace_back(c, t); });
  }
  ~RecordedMessages() { SetSwfMessageSink(nullptr); }
};

// A plain movie around hand-written tags: 18-bit RECT of 550 x 400 pixels, 12.5 fps, one frame.
std::string MovieAround(const Bytes& tags, int version = 6) {
  Bytes b = Hex("46 57 53");
  b.push_back(static_cast<std::uint8_t>(version));
  const std::uint32_t length = static_cast<std::uint32_t>(8 + 10 + 4 + tags.size());
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
  FSWFStream rect;
  rect.WriteBits(18, 5);
  for (int v : {0, 11000, 0, 8000}) rect.WriteBits(v, 18);
  rect.FlushBits();
  const Bytes r = zvtest::StreamBytes(rect);
  b.insert(b.end(), r.begin(), r.end());
  for (int v : {0x80, 12, 1, 0}) b.push_back(static_cast<std::uint8_t>(v));
  b.insert(b.end(), tags.begin(), tags.end());
  return std::string(b.begin(), b.end());
}

// A tag with a long header, whatever its length.
Bytes LongTag(int code, const Bytes& body) {
  Bytes b{static_cast<std::uint8_t>(((code << 6) | 63) & 0xFF), static_cast<std::uint8_t>((code << 6) >> 8)};
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(body.size() >> (8 * i)));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::unique_ptr<Zix_Tag> TagOf(int code, const Bytes& body) {
  auto tag = CreateZixTag(code);
  tag->SetData(code, body.data(), body.size());
  return tag;
}

std::string FileBytes(FObjCollection& movie) { return movie.BuildFile(550 * 20, 400 * 20, 30, false); }
}  // namespace

TEST(SwfReader, HeaderOfPlainAndCompressedMovies) {
  const std::string plain = MovieAround(Hex("40 00 00 00"));
  Zix_Parser p;
  p.LoadFromMemory(plain, "t.swf");
  EXPECT_EQ(p.FrameRate, 12);  // 12.5 fps keeps its integer part
  EXPECT_EQ(p.FrameCount, 1);
  EXPECT_EQ(p.GetMovieWidth(), 550);
  EXPECT_EQ(p.GetMovieHeight(), 400);
  EXPECT_EQ(p.ShowFrameCount, 1);
  EXPECT_EQ(p.UnknownTags, 1);  // the End tag
  ASSERT_EQ(p.Tags.size(), 1u);

  std::string packed = plain.substr(0, 8);
  packed[0] = 'C';
  uLongf size = compressBound(static_cast<uLong>(plain.size()));
  std::string z(size, '\0');
  compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(plain.data() + 8),
            plain.size() - 8, 9);
  packed += z.substr(0, size);
  Zix_Parser c;
  c.LoadFromMemory(packed, "c.swf");
  EXPECT_EQ(c.GetMovieWidth(), 550);
  EXPECT_EQ(c.ShowFrameCount, 1);
  // A cut zlib stream cannot be read: an error to the caller.
  Zix_Parser cut;
  EXPECT_THROW(cut.LoadFromMemory(packed.substr(0, packed.size() - 6), "cut.swf"), Error);
  EXPECT_THROW(cut.LoadFromMemory("FWS", "short.swf"), Error);
}

TEST(SwfReader, MissingFileIsReportedNotThrown) {
  RecordedMessages rec;
  Zix_Parser p;
  EXPECT_FALSE(p.LoadFromFile("/nonexistent/zv/template.swf"));
  ASSERT_EQ(rec.messages.size(), 1u);
  EXPECT_EQ(rec.messages[0].first, "Tracemill");
  EXPECT_EQ(rec.messages[0].second, "File does not exist.\r/nonexistent/zv/template.swf");
  EXPECT_TRUE(p.Tags.empty());
}

TEST(SwfReader, ReEmitsWhatItKeepsAndDropsTheRest) {
  // SetBackgroundColor (9) is dropped, at the top and inside a sprite; End tags are counted, not kept.
  const Bytes sprite = Cat({Hex("05 00 01 00"), Hex("43 02 FF 00 00"), Hex("40 00 00 00")});
  const std::string file =
      MovieAround(Cat({Hex("43 02 FF FF FF"), LongTag(39, sprite), Hex("02 03 07 00"), Hex("40 00 00 00")}));
  Zix_Parser p;
  p.LoadFromMemory(file, "t.swf");
  ASSERT_EQ(p.Tags.size(), 3u);
  EXPECT_EQ(p.UnknownTags, 4);  // two background colours, two End tags
  FObjCollection movie;
  auto parser = std::make_unique<Zix_Parser>(std::move(p));
  movie.Add(std::move(parser));
  EXPECT_EQ(movie.FrameCount, 0u);  // a parser added whole adds no frames to the header
  const std::string out = FileBytes(movie);
  // The sprite comes back without the dropped tag: id 5, one frame, ShowFrame, End (short header now).
  EXPECT_EQ(Bytes(out.begin() + 22, out.end()), Hex("C8 09 05 00 01 00 40 00 00 00  02 03 07 00  40 00  00 00"));
  ZV_EXPECT_INDEPENDENT_PARSE(out);
}

TEST(SwfReader, WrittenMovieReadsBackTagForTag) {
  FObjCollection source;
  auto* jpeg = source.Add(std::make_unique<FDTDefineBitsJPEG2>(zvtest::MakeJpeg(8, 8)));
  auto shape = std::make_unique<FDTDefineShape3>(FRect(0, 0, 160, 160));
  shape->AddFillStyle(std::make_unique<FFillStyleBitmap>(false, jpeg->CharacterId(), FMatrix::CreateIdentity()));
  shape->FinishStyles();
  shape->AddShapeRecord(std::make_unique<FShapeRecChange>(false, true, false, false, 0, 0, 0, 1, 0));
  shape->AddShapeRecord(std::make_unique<FShapeRecEdgeStraight>(160, 160));
  shape->AddShapeRecord(std::make_unique<FShapeRecEnd>());
  auto* s = source.Add(std::move(shape));
  source.Add(std::make_unique<FCTPlaceObject2>(false, false, true, false, 1, s->CharacterId(), std::nullopt, nullptr, 0,
                                               "pic", 0));
  source.Add(std::make_unique<FCTExportAssets>(s->CharacterId(), "shape"));
  const std::string original = FileBytes(source);
  Zix_Parser p;
  p.LoadFromMemory(original, "t.swf");
  ASSERT_EQ(p.Tags.size(), 4u);
  FObjCollection copy;
  copy.Add(std::make_unique<Zix_Parser>(std::move(p)));
  EXPECT_EQ(FileBytes(copy), original);
  ZV_EXPECT_INDEPENDENT_PARSE(original);
}

TEST(SwfReader, RemapPatchesExactlyTheReferences) {
  struct Case {
    const char* what;
    int code;
    Bytes before, after;
  } cases[] = {
      // Own id (first NextCharacterId is 10001 = 11 27), placed character 5 -> 20000 (20 4E).
      {"placement with a character", 26, Hex("06 01 00 05 00 00"), Hex("06 01 00 20 4E 00")},
      {"placement without HasCharacter", 26, Hex("04 01 00 05 00 00"), Hex("04 01 00 05 00 00")},
      {"too short placement", 26, Hex("02 01"), Hex("02 01")},
      // Edit text, RECT of 1-bit fields (2 bytes), HasFont; font 5 at p + 2.
      {"edit text font", 37, Hex("09 00 08 00 01 00 05 00 F0 00"), Hex("11 27 08 00 01 00 20 4E F0 00")},
      // RECT of 31-bit fields: 5 + 124 bits = 17 bytes.
      {"edit text, wide RECT", 37, Cat({Hex("09 00 F8"), Bytes(16, 0), Hex("01 00 05 00 F0 00")}),
       Cat({Hex("11 27 F8"), Bytes(16, 0), Hex("01 00 20 4E F0 00")})},
      {"edit text without a font", 37, Hex("09 00 08 00 00 00 05 00"), Hex("11 27 08 00 00 00 05 00")},
      // Shape 1: a gradient fill (count byte with mode bits), then a clipped bitmap fill of 5.
      {"shape, bitmap after a gradient", 2,
       Hex("09 00 00  02  10 00 42 00 FF 00 00 FF 00 FF 00  41 05 00 00  00  20 00"),
       Hex("11 27 00  02  10 00 42 00 FF 00 00 FF 00 FF 00  41 20 4E 00  00  20 00")},
      // Shape 3: an RGBA solid fill, a focal gradient (extra FIXED8), then the bitmap.
      {"shape 3, solid and focal gradient", 32,
       Hex("09 00 00  03  00 01 02 03 04  13 00 01 00 00 00 00 00 80 00  40 05 00 00  00  20 00"),
       Hex("11 27 00  03  00 01 02 03 04  13 00 01 00 00 00 00 00 80 00  40 20 4E 00  00  20 00")},
      {"shape, unknown fill type stops the walk", 2, Hex("09 00 00  02  20 05 00  41 05 00 00  00 20 00"),
       Hex("11 27 00  02  20 05 00  41 05 00 00  00 20 00")},
      // Shape 4: bounds, edge bounds, flags, one bitmap fill, one LINESTYLE2 whose fill is a bitmap too.
      {"shape 4 with a filled line style", 83, Hex("09 00 00 00 00  01 41 05 00 00  01 14 00 08 00 40 05 00 00  11 00"),
       Hex("11 27 00 00 00  01 41 20 4E 00  01 14 00 08 00 40 20 4E 00  11 00")},
      // Shape 2: a style change with new styles (0x10) holding a bitmap fill.
      {"shape, bitmap in new styles", 22, Hex("09 00 00  00  00  00  40  01 41 05 00 00  00  10 00"),
       Hex("11 27 00  00  00  00  40  01 41 20 4E 00  00  10 00")},
      {"shape cut inside its fill styles", 2, Hex("09 00 00 02 41 05"), Hex("11 27 00 02 41 05")},
      // Button: two records; the first with blend mode and a blur filter before the second.
      {"button records", 34,
       Hex("09 00 00 00 00  3F 05 00 01 00 00 00 01 01 00 00 00 00 00 00 00 00 03 02  01 05 00 02 00 00 00  00"),
       Hex("11 27 00 00 00  3F 20 4E 01 00 00 00 01 01 00 00 00 00 00 00 00 00 03 02  01 20 4E 02 00 00 00  00")},
      {"exports: every asset", 56, Hex("02 00 05 00 61 00 06 00 62 00"), Hex("02 00 20 4E 61 00 21 4E 62 00")},
      {"init action of sprite 5", 59, Hex("05 00 07 00"), Hex("20 4E 07 00")},
      {"text settings of text 6", 74, Hex("06 00 00 00 00 00 00 00 00 00 00 00"),
       Hex("21 4E 00 00 00 00 00 00 00 00 00 00")},
  };
  for (const auto& c : cases) {
    FObjCollection movie;
    TConversionArray pairs{{5, 20000}, {6, 20001}};
    auto tag = TagOf(c.code, c.before);
    tag->RemapIds(pairs);
    EXPECT_EQ(zvtest::ToHex(tag->Data), zvtest::ToHex(c.after)) << c.what;
  }
}

TEST(SwfReader, LastMatchForReferencesFirstMatchForExports) {
  FObjCollection movie;
  TConversionArray pairs{{5, 20000}, {5, 30000}};
  auto placed = TagOf(26, Hex("02 01 00 05 00"));
  placed->RemapIds(pairs);
  EXPECT_EQ(placed->Data, Hex("02 01 00 30 75"));
  auto exported = TagOf(56, Hex("01 00 05 00 61 00"));
  exported->RemapIds(pairs);
  EXPECT_EQ(exported->Data, Hex("01 00 20 4E 61 00"));
  EXPECT_FALSE(exported->IsControl);
}

TEST(SwfReader, PlacementNameAndMove) {
  struct Case {
    Bytes body;
    std::uint16_t id;
    const char* name;
  } cases[] = {
      {Hex("22 01 00 05 00 61 62 00"), 5, "ab"},                               // character and name
      {Hex("3E 01 00 05 00 0C A0 00 69 00 40 10 04 00 07 00 6E 00"), 5, "n"},  // matrix, colour, ratio
      {Hex("06 01 00 05 00 00"), 99, ""},                                      // no name: the id is left alone
      {Hex("20 01 00 61"), 99, ""},                                            // name cut short
  };
  for (const auto& c : cases) {
    auto tag = TagOf(26, c.body);
    std::uint16_t id = 99;
    std::string name = "old";
    static_cast<Zix_TagPlaceObject2*>(tag.get())->ReadInstanceName(id, name);
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(name, c.name);
  }
  auto tag = TagOf(26, Hex("06 01 00 05 00 00"));
  tag->SetPlacement(10001, 60002);
  EXPECT_EQ(tag->Data, Hex("06 62 EA 11 27 00"));
  auto moved = TagOf(26, Hex("01 01 00"));
  moved->SetPlacement(10001, 3);
  EXPECT_EQ(moved->Data, Hex("01 03 00"));
}

TEST(SwfReader, SetFontRestylesTextFields) {
  FObjCollection movie;
  // HasFont and HasTextColor: font, height, colour and AutoSize are set.
  auto coloured = TagOf(37, Hex("09 00 08 00 05 00 05 00 F0 00 00 00 00 FF"));
  coloured->SetFont(10005, 12, 0x102030);
  EXPECT_EQ(coloured->Data, Hex("09 00 08 00 05 40 15 27 F0 00 10 20 30 FF"));
  // Without a text colour the bytes after the height belong to other fields and stay.
  auto plain = TagOf(37, Hex("09 00 08 00 01 00 05 00 F0 00 AA BB"));
  plain->SetFont(10005, 12, 0x102030);
  EXPECT_EQ(plain->Data, Hex("09 00 08 00 01 40 15 27 F0 00 AA BB"));
  TConversionArray pairs{{5, 20000}};
  plain->RemapIds(pairs);  // restyled: the font id stays the one set
  EXPECT_EQ(Bytes(plain->Data.begin() + 6, plain->Data.begin() + 8), Hex("15 27"));
  auto font = TagOf(48, Hex("05 00 00 00"));
  font->SetFont(1, 1, 0);
  EXPECT_FALSE(font->Used);
}

TEST(SwfReader, ExternalSpriteHoistsDefinitionsAndRenumbers) {
  namespace fs = std::filesystem;
  const fs::path file = fs::temp_directory_path() / ("zv_preloader_" + std::to_string(::getpid()) + ".swf");
  {
    // A preloader-like movie: ids 1 (shape) and 2 (edit text with font 3 missing), placed and animated.
    const Bytes shape = Hex("01 00 00  00  00  00  00");
    const std::string bytes = MovieAround(Cat({LongTag(2, shape), Hex("85 06 02 01 00 01 00"), Hex("40 00"),
                                               Hex("83 06 01 01 00"), Hex("40 00"), Hex("00 00")}));
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  FObjCollection movie;
  movie.Version = 8;
  auto sprite = std::make_unique<Zix_TagDefineSprite>();
  ASSERT_TRUE(sprite->LoadFromFile(file.string()));
  TConversionArray pairs;
  sprite->RemapIds(pairs);
  EXPECT_EQ(sprite->NewId, 10001);
  ASSERT_EQ(pairs.size(), 1u);  // the shape only: no pair for the sprite's own old id
  EXPECT_EQ(pairs[0].OldId, 1);
  EXPECT_EQ(pairs[0].NewId, 10002);
  movie.Add(std::move(sprite));
  movie.Add(
      std::make_unique<FCTPlaceObject2>(false, false, true, false, 60001, 10001, std::nullopt, nullptr, 0, "", 0));
  movie.Add(std::make_unique<FCTShowFrame>());
  const std::string out = FileBytes(movie);
  // The shape (hoisted, new id), then the sprite: id, 2 frames, the patched placement, frames, move, End.
  EXPECT_EQ(zvtest::ToHex(Bytes(out.begin() + 22, out.begin() + 22 + 9 + 24)),
            zvtest::ToHex(Cat({Hex("87 00 12 27 00 00 00 00 00"),
                               Hex("D6 09 11 27 02 00 85 06 02 01 00 12 27 40 00 83 06 01 01 00 40 00 00 00")})));
  const std::string listing = ZV_EXPECT_INDEPENDENT_PARSE(out);
  EXPECT_NE(listing.find("DefineSprite id=10001 frames=2"), std::string::npos) << listing;
  fs::remove(file);
}

TEST(SwfReader, MergedTagsMovedIntoACollectionCountTheirFrames) {
  const std::string file = MovieAround(Cat({LongTag(2, Hex("01 00 00 00 00 00 00")), Hex("85 06 02 01 00 01 00"),
                                            Hex("40 00"), Hex("40 00"), Hex("00 00")}));
  FObjCollection movie;
  Zix_Parser p;
  p.LoadFromMemory(file, "t.swf");
  TConversionArray pairs;
  for (auto& tag : p.Tags) tag->RemapIds(pairs);
  for (auto& tag : p.Tags) movie.AddObject(std::move(tag));
  EXPECT_EQ(movie.FrameCount, 2u);
  const std::string listing = ZV_EXPECT_INDEPENDENT_PARSE(FileBytes(movie));
  EXPECT_NE(listing.find("PlaceObject depth=1 char=10001"), std::string::npos) << listing;
}

TEST(SwfReader, TopLevelTagsNeverEnterASpriteTimeline) {
  for (int code : {8, 56, 57, 59, 60, 73, 74, 75, 76, 82}) {
    auto tag = CreateZixTag(code);
    ASSERT_TRUE(tag) << code;
    EXPECT_FALSE(tag->IsControl) << code;
  }
  for (int code : {1, 5, 12, 26, 28, 43}) EXPECT_TRUE(CreateZixTag(code)->IsControl) << code;
  for (int code : {0, 4, 9, 11, 33, 88}) EXPECT_FALSE(CreateZixTag(code)) << code;
}

TEST(SwfReader, DamagedMoviesKeepWhatWasReadAndSaySo) {
  RecordedMessages rec;
  struct Case {
    const char* what;
    Bytes tags;
    std::size_t kept;
  } cases[] = {
      {"tag longer than the file", Cat({Hex("40 00"), Hex("3F 03 FF 00 00 00 07")}), 1},
      {"header cut", Cat({Hex("40 00"), Hex("3F")}), 1},
      {"long header cut", Cat({Hex("40 00"), Hex("3F 03 10 00")}), 1},
      {"definition without its id", Cat({Hex("40 00"), Hex("81 01 01")}), 1},
      {"sprite with a cut nested tag", Cat({Hex("40 00"), LongTag(39, Hex("05 00 01 00 3F 03 09"))}), 1},
  };
  for (const auto& c : cases) {
    rec.messages.clear();
    Zix_Parser p;
    p.LoadFromMemory(MovieAround(c.tags), "bad.swf");
    EXPECT_EQ(p.Tags.size(), c.kept) << c.what;
    ASSERT_EQ(rec.messages.size(), 1u) << c.what;
    EXPECT_NE(rec.messages[0].second.find("bad.swf"), std::string::npos);
  }
  // Sprites nested beyond reason are refused rather than followed down the stack.
  Bytes nested = Hex("40 00");
  for (int i = 0; i < 40; ++i) nested = LongTag(39, Cat({Hex("05 00 01 00"), nested}));
  Zix_Parser deep;
  deep.LoadFromMemory(MovieAround(nested), "deep.swf");
  EXPECT_TRUE(deep.Tags.empty());
}

TEST(SwfReader, FuzzSeedsReadCleanly) {
  // The fuzz corpus's seeds are well-formed movies of every kind of tag the reader patches.
  RecordedMessages rec;
  struct Case {
    const char* file;
    std::size_t tags;
  } cases[] = {{"empty.swf", 0},       {"frames.swf", 4},     {"sprite.swf", 1}, {"shapes.swf", 6},
               {"button_text.swf", 7}, {"compressed.swf", 3}, {"fonts.swf", 4}};
  for (const auto& c : cases) {
    Zix_Parser p;
    ASSERT_TRUE(p.LoadFromFile(std::string(ZV_FIXTURES) + "swf/fuzz_seeds/" + c.file));
    EXPECT_EQ(p.Tags.size(), c.tags) << c.file;
    FObjCollection movie;
    TConversionArray pairs;
    for (auto& tag : p.Tags) tag->RemapIds(pairs);
  }
  EXPECT_TRUE(rec.messages.empty()) << rec.messages[0].second;
}
