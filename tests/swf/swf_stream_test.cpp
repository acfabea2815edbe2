// The bit writer, tag headers, chunks and the movie container.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/atomic_file.h"
#include "platform/error.h"
#include "swf/swf_actions.h"
#include "swf/swf_bitmaps.h"
#include "swf/swf_control.h"
#include "swf/swf_movie.h"
#include "swf/swf_shapes.h"
#include "swf_test_support.h"

using namespace zv;
using zvtest::Bytes;
using zvtest::Hex;

namespace {
struct Field {
  std::int64_t value;
  int bits;
};

Bytes Packed(std::initializer_list<Field> fields) {
  FSWFStream s;
  for (auto f : fields) s.WriteBits(f.value, f.bits);
  s.FlushBits();
  return zvtest::StreamBytes(s);
}
}  // namespace

TEST(SwfBitWriter, PacksFieldsMostSignificantBitFirst) {
  struct Case {
    std::initializer_list<Field> fields;
    const char* hex;
  } cases[] = {
      {{{-1, 4}}, "F0"},                    // -1 as 4-bit two's complement: 1111
      {{{15, 4}}, "F0"},                    // the unsigned reading of the same bits
      {{{5, 3}, {0x1FF, 9}}, "BF F0"},      // 101 111111111, spans a byte boundary
      {{{1, 1}, {0xFF, 8}}, "FF 80"},       // a whole byte after one pending bit
      {{{0x89ABCDEF, 32}}, "89 AB CD EF"},  // full 32-bit field
      {{{-2, 32}}, "FF FF FF FE"},
      {{{0, 0}, {1, 1}}, "80"},           // a zero-width field writes nothing
      {{{2, 2}, {-3, 3}, {0, 3}}, "A8"},  // 10 101 000
  };
  for (const auto& c : cases) EXPECT_EQ(zvtest::ToHex(Packed(c.fields)), zvtest::ToHex(Hex(c.hex)));
}

TEST(SwfBitWriter, RefusesValuesWiderThanTheirField) {
  FSWFStream s;
  EXPECT_THROW(s.WriteBits(16, 4), Error);
  EXPECT_THROW(s.WriteBits(-16, 4), Error);
  EXPECT_THROW(s.WriteBits(1, 0), Error);
  EXPECT_THROW(s.WriteBits(0, 33), Error);
  EXPECT_THROW(s.WriteUI16(65536), Error);  // a length that would be cut to 16 bits
  EXPECT_THROW(s.WriteUI16(-32769), Error);
  EXPECT_THROW(s.WriteUI32(std::int64_t{1} << 32), Error);
}

TEST(SwfBitWriter, IntegersAreLittleEndianAndDoNotAlign) {
  FSWFStream s;
  s.WriteUI8(0xAB);
  s.FlushBits();  // nothing pending: no byte added
  s.WriteUI16(0x1234);
  s.WriteUI16(-1);  // SI16 callers
  s.WriteUI32(0x01020304);
  s.WriteBits(1, 1);
  s.WriteUI8(0);  // continues inside the pending byte
  s.FlushBits();
  EXPECT_EQ(zvtest::StreamBytes(s), Hex("AB 34 12 FF FF 04 03 02 01 80 00"));
}

TEST(SwfBitWriter, BitsNeededAndMaxAbs) {
  struct Case {
    std::uint32_t value;
    int extra, bits;
  } cases[] = {{0, 5, 5}, {0, 0, 0}, {1, 0, 1},   {2, 0, 2},        {3, 0, 2},          {4, 0, 3},
               {7, 1, 4}, {8, 1, 5}, {200, 1, 9}, {1310720, 1, 22}, {0xFFFFFFFF, 0, 32}};
  for (auto c : cases) EXPECT_EQ(BitsNeeded(c.value, c.extra), c.bits) << c.value;
  EXPECT_THROW(BitsNeeded(0xFFFFFFFF, 1), Error);
  EXPECT_EQ(MaxAbs(3, -7, 5, 0), 7u);
  EXPECT_EQ(MaxAbs(INT32_MIN, 0, 0, 0), 2147483648u);
}

TEST(SwfTagHeader, ShortAndLongForms) {
  struct Case {
    int code;
    std::uint64_t length;
    bool chunk;
    const char* hex;
  } cases[] = {
      {12, 62, false, "3E 03"},              // 12*64+62
      {12, 63, false, "3F 03 3F 00 00 00"},  // 12*64+63, then UI32 63
      {21, 10, false, "7F 05 0A 00 00 00"},  // picture tags always take the long form
      {20, 0, false, "3F 05 00 00 00 00"},
      {35, 1, false, "FF 08 01 00 00 00"},
      {36, 62, false, "3F 09 3E 00 00 00"},
      {21, 10, true, "4A 05"},  // raw tags: short whenever the body fits
      {26, 63, true, "BF 06 3F 00 00 00"},
      {1, 0, false, "40 00"},  // ShowFrame
      {0, 0, false, "00 00"},  // End
  };
  for (const auto& c : cases) {
    FSWFStream s;
    if (c.chunk)
      s.WriteChunkTagHeader(c.code, c.length, nullptr);
    else
      s.WriteTagHeader(c.code, c.length, nullptr);
    EXPECT_EQ(zvtest::StreamBytes(s), Hex(c.hex)) << c.code << "/" << c.length;
  }
}

TEST(SwfChunks, AppendKeepsExternalPayloadsInPlace) {
  const std::uint8_t xy[] = {'X', 'Y'}, z[] = {'Z'};
  FSWFStream inner;
  inner.WriteUI8(1);
  inner.WriteUI8(2);
  inner.AddChunk(xy, 2);
  inner.WriteUI8(3);
  inner.AddChunk(z, 1);
  FSWFStream outer;
  outer.WriteUI8(0xAA);
  outer.AppendStream(inner);
  outer.WriteUI8(0xBB);
  EXPECT_EQ(outer.GetSize(), 8u);
  EXPECT_EQ(zvtest::StreamBytes(outer), Hex("AA 01 02 58 59 03 5A BB"));

  FSWFStream tagged;  // a body with a chunk behind a tag header
  FSWFStream body;
  body.WriteUI16(7);
  body.AddChunk(xy, 2);
  tagged.WriteTagHeader(12, body.GetSize(), &body);
  EXPECT_EQ(zvtest::StreamBytes(tagged), Hex("04 03 07 00 58 59"));
}

TEST(SwfMovie, EmptyMovieIs24Bytes) {
  FObjCollection movie;
  const std::string file = movie.BuildFile(20, 20, 30, false);
  // "FWS", version 6, length 24, RECT with 18-bit fields (0, 20, 0, 20), 30 fps, 0 frames, End.
  EXPECT_EQ(Bytes(file.begin(), file.end()),
            Hex("46 57 53 06 18 00 00 00 90 00 00 00 0A 00 00 00 00 A0 00 1E 00 00 00 00"));
  ZV_EXPECT_INDEPENDENT_PARSE(file);
}

TEST(SwfMovie, CompressedMovieInflatesToThePlainBody) {
  FObjCollection movie;
  movie.Version = 8;
  movie.Add(std::make_unique<FCTFileAttributes>(0));
  movie.Add(std::make_unique<FCTShowFrame>());
  const std::string plain = movie.BuildFile(550 * 20, 400 * 20, 30, false);
  const std::string packed = movie.BuildFile(550 * 20, 400 * 20, 30, true);
  EXPECT_EQ(packed.substr(0, 3), "CWS");
  EXPECT_EQ(packed.substr(3, 5), plain.substr(3, 5));  // version and the uncompressed length
  const Bytes body = zvtest::Inflate(reinterpret_cast<const std::uint8_t*>(packed.data()) + 8, packed.size() - 8);
  EXPECT_EQ(body, Bytes(plain.begin() + 8, plain.end()));
  const std::string listing = ZV_EXPECT_INDEPENDENT_PARSE(packed);
  EXPECT_NE(listing.find("FileAttributes"), std::string::npos);
}

// A movie larger than any buffer of the writer: a 700 KB JPEG payload, a push of a 40 KB text and a
// frame, against the body laid out by hand from the file format. The compressed file is zlib's
// one-call level-9 stream over that body, whether built in memory or saved to a file.
TEST(SwfMovie, LargeMovieIsTheFormatsBodyPlainOrDeflatedWhole) {
  std::mt19937 rng(7);
  Bytes jpeg(700'000);
  for (auto& b : jpeg) b = static_cast<std::uint8_t>(rng());
  std::string text(40'000, '\0');
  for (auto& c : text) c = static_cast<char>('a' + rng() % 26);

  FObjCollection movie;
  movie.Add(std::make_unique<FDTDefineBitsJPEG2>(jpeg));  // id 10001
  auto action = std::make_unique<FCTDoAction>();
  action->AddAction(FActionPush::CreateString(text));
  action->AddAction(std::make_unique<FActionStop>());
  movie.Add(std::move(action));
  movie.Add(std::make_unique<FCTShowFrame>());

  auto le = [](Bytes& out, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  // RECT (0, 20, 0, 20) in 18-bit fields, 30 frames per second, one frame.
  Bytes body = Hex("90 00 00 00 0A 00 00 00 00 A0 00 1E 01 00");
  le(body, 21 * 64 + 63, 2);  // DefineBitsJPEG2, long form
  le(body, 2 + 4 + jpeg.size() + 2, 4);
  le(body, 10001, 2);
  for (std::uint8_t b : Hex("FF D9 FF D8")) body.push_back(b);
  body.insert(body.end(), jpeg.begin(), jpeg.end());
  for (std::uint8_t b : Hex("FF D9")) body.push_back(b);
  le(body, 12 * 64 + 63, 2);  // DoAction: Push (0x96, length, type 0, text, 0), Stop, End
  le(body, 1 + 2 + 1 + text.size() + 1 + 1 + 1, 4);
  body.push_back(0x96);
  le(body, text.size() + 2, 2);
  body.push_back(0);
  body.insert(body.end(), text.begin(), text.end());
  for (std::uint8_t b : Hex("00 07 00 40 00 00 00")) body.push_back(b);  // string end, Stop, End; ShowFrame; End

  auto file_of = [&](bool compressed) {
    Bytes file = {static_cast<std::uint8_t>(compressed ? 'C' : 'F'), 'W', 'S', 6};
    le(file, 8 + body.size(), 4);
    if (!compressed) {
      file.insert(file.end(), body.begin(), body.end());
      return file;
    }
    uLongf size = compressBound(body.size());
    Bytes packed(size);
    EXPECT_EQ(compress2(packed.data(), &size, body.data(), body.size(), 9), Z_OK);
    file.insert(file.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(size));
    return file;
  };
  const std::filesystem::path saved =
      std::filesystem::temp_directory_path() / ("zv_swf_large_" + std::to_string(::getpid()) + ".swf");
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "plain");
    const Bytes expected = file_of(compressed);
    const std::string built = movie.BuildFile(20, 20, 30, compressed);
    EXPECT_TRUE(Bytes(built.begin(), built.end()) == expected) << "built in memory";
    movie.SaveToFile(saved, 20, 20, 30, compressed);
    const std::string written = zv::ReadFileBytes(saved);
    EXPECT_TRUE(Bytes(written.begin(), written.end()) == expected) << "saved to a file";
  }
  std::filesystem::remove(saved);
}

TEST(SwfMovie, FrameCountCountsTopLevelShowFramesOnly) {
  FObjCollection movie;
  movie.Add(std::make_unique<FCTShowFrame>());
  auto sprite = std::make_unique<FDTSprite>();
  sprite->AddTag(std::make_unique<FCTShowFrame>());
  sprite->AddTag(std::make_unique<FCTShowFrame>());
  EXPECT_EQ(sprite->FrameCount(), 2u);
  movie.Add(std::move(sprite));
  movie.Add(std::make_unique<FCTShowFrame>());
  EXPECT_EQ(movie.FrameCount, 2u);
  const std::string file = movie.BuildFile(200, 200, 12, false);
  EXPECT_EQ(static_cast<std::uint8_t>(file[20]), 2);  // UI16 frame count at offset 20
  EXPECT_EQ(static_cast<std::uint8_t>(file[19]), 12);
  ZV_EXPECT_INDEPENDENT_PARSE(file);
}

TEST(SwfMovie, OriginShiftsTheStageRectangle) {
  FObjCollection movie;
  movie.OriginX = 1;
  const std::string file = movie.BuildFile(20, 20, 30, false);
  // Xmin 20, Xmax 40, Ymin 0, Ymax 20 in 18-bit fields.
  EXPECT_EQ(Bytes(file.begin() + 8, file.begin() + 18), Hex("90 00 28 00 14 00 00 00 00 A0"));
  ZV_EXPECT_INDEPENDENT_PARSE(file);
  movie.OriginX = 6554;  // 131080 twips no longer fit the header's 18-bit fields
  EXPECT_THROW(movie.BuildFile(20, 20, 30, false), Error);
}

TEST(SwfMovie, CharacterIdsRestartWithEachCollection) {
  FObjCollection first;
  EXPECT_EQ(std::make_unique<FDTSprite>()->CharacterId(), 10001);
  EXPECT_EQ(std::make_unique<FDTSprite>()->CharacterId(), 10002);
  FObjCollection second;
  EXPECT_EQ(FObjCollection::NextCharacterId(), 10001);
  for (int id = 10002; id <= 65535; ++id) FObjCollection::NextCharacterId();
  EXPECT_THROW(FObjCollection::NextCharacterId(), Error);  // would wrap onto ids in use
}

TEST(SwfMovie, SaveToFileReportsFailuresAndKeepsTheOldFile) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zv_swf_save_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path target = dir / "movie.swf";
  {
    FObjCollection movie;
    movie.SaveToFile(target, 200, 200, 30, true);
  }
  const auto good_size = fs::file_size(target);
  ZV_EXPECT_INDEPENDENT_PARSE(zv::ReadFileBytes(target));
  {
    FObjCollection movie;
    movie.Add(std::make_unique<FDTDefineShape>(FRect(0, 0, 20, 20)));  // styles never closed
    EXPECT_THROW(movie.SaveToFile(target, 200, 200, 30, false), Error);
  }
  EXPECT_EQ(fs::file_size(target), good_size);
  FObjCollection movie;
  EXPECT_THROW(movie.SaveToFile(dir / "missing" / "movie.swf", 200, 200, 30, false), Error);
  fs::remove_all(dir);
}
