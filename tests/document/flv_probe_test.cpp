// The FLV probe over small hand-made files: the header, the "onMetaData" script tag with its AMF0
// values, and what damaged or foreign bytes give.
#include "document/media/flv_probe.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Writes v big-endian in the given number of bytes, for example U(9, 4) gives 00 00 00 09.
std::string U(std::uint32_t v, int bytes) {
  std::string s;
  for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
// An AMF0 short string: a two-byte length, then the text, so Str("me") is 00 02 'm' 'e'.
std::string Str(const std::string& text) { return U(static_cast<std::uint32_t>(text.size()), 2) + text; }
// An AMF0 number: marker 0, then the double's eight bytes, high half first.
std::string Num(double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  return std::string(1, '\x00') + U(static_cast<std::uint32_t>(bits >> 32), 4) + U(static_cast<std::uint32_t>(bits), 4);
}
std::string Prop(const std::string& name, const std::string& value) { return Str(name) + value; }
// An empty name followed by the end marker closes an AMF0 object or ECMA array.
const std::string kEnd = std::string("\x00\x00\x09", 3);

// "FLV", version 1, audio and video, header size 9, then the first "previous tag size" of 0.
std::string Header() { return std::string("FLV\x01\x05", 5) + U(9, 4) + U(0, 4); }
// An 11-byte tag header: the type, a three-byte data size, timestamp bytes and a stream id. Then
// the data and the size of the whole tag, so five bytes of data give 16.
std::string Tag(int type, const std::string& data) {
  return U(static_cast<std::uint32_t>(type), 1) + U(static_cast<std::uint32_t>(data.size()), 3) + U(0, 3) + U(0, 1) +
         U(0, 3) + data + U(static_cast<std::uint32_t>(11 + data.size()), 4);
}
// Only the ECMA-array kind carries a four-byte count before its properties; an object has none.
std::string MetaData(const std::string& properties, char kind = '\x08') {
  std::string data = std::string("\x02", 1) + Str("onMetaData") + std::string(1, kind);
  if (kind == '\x08') data += U(3, 4);
  return data + properties + kEnd;
}
std::string VideoTag() { return Tag(9, std::string("\x22\x00\x00\x84\x00", 5)); }

struct Case {
  const char* name;
  std::string bytes;
  bool found;
  int width, height, duration;
};

TEST(FlvProbe, ReadsSizeAndLengthFromMetadata) {
  const std::string full = Prop("duration", Num(205.4)) + Prop("width", Num(640)) + Prop("height", Num(360));
  // The width inside keyframes and the values of other kinds (string, boolean, strict array) must
  // be skipped; only top-level numbers count.
  const std::string nested =
      Prop("keyframes", std::string("\x03", 1) + Prop("times", std::string("\x0A", 1) + U(2, 4) + Num(0) + Num(2)) +
                            Prop("width", Num(1)) + kEnd) +
      Prop("author", std::string("\x02", 1) + Str("me")) + Prop("stereo", std::string("\x01\x01", 2)) +
      Prop("width", Num(320)) + Prop("height", Num(180));
  const Case cases[] = {
      {"full metadata", Header() + Tag(18, MetaData(full)) + VideoTag(), true, 640, 360, 205},
      {"metadata after a video tag", Header() + VideoTag() + Tag(18, MetaData(full)), true, 640, 360, 205},
      {"object instead of ECMA array", Header() + Tag(18, MetaData(full, '\x03')), true, 640, 360, 205},
      {"nested values do not count", Header() + Tag(18, MetaData(nested)), true, 320, 180, 0},
      {"half a second rounds to even",
       Header() + Tag(18, MetaData(Prop("duration", Num(2.5)) + Prop("width", Num(8)) + Prop("height", Num(6)))), true,
       8, 6, 2},
      {"no height", Header() + Tag(18, MetaData(Prop("width", Num(400)) + Prop("duration", Num(9)))), false, 400, 240,
       9},
      {"no metadata", Header() + VideoTag() + VideoTag(), false, 320, 240, 0},
      {"size that is not a size", Header() + Tag(18, MetaData(Prop("width", Num(-5)) + Prop("height", Num(1e300)))),
       false, 320, 240, 0},
      {"truncated metadata", (Header() + Tag(18, MetaData(full))).substr(0, 40), false, 320, 240, 0},
      {"header only", Header().substr(0, 7), false, 320, 240, 0},
      {"not an FLV file", std::string("GIF89a\x01\x00\x01\x00", 10), false, 320, 240, 0},
      {"empty", std::string(), false, 320, 240, 0},
  };
  // Any value not found stays at 320 by 240 with duration 0.
  for (const Case& c : cases) {
    zv::FlvVideoInfo info;
    EXPECT_EQ(zv::ProbeFlvBytes(c.bytes, info), c.found) << c.name;
    EXPECT_EQ(info.width, c.width) << c.name;
    EXPECT_EQ(info.height, c.height) << c.name;
    EXPECT_EQ(info.duration, c.duration) << c.name;
  }
}

TEST(FlvProbe, DamageInsideTheMetadataNeverReadsPastTheTag) {
  // Lengths that claim more than the tag holds, at every place a length can stand.
  const std::string bad_name = std::string("\x02", 1) + Str("onMetaData") + "\x08" + U(1, 4) + U(0xFFFF, 2) + "x";
  const std::string bad_string =
      std::string("\x02", 1) + Str("onMetaData") + "\x08" + U(1, 4) + Str("a") + "\x0C" + U(0xFFFFFFFF, 4);
  std::string deep = std::string("\x02", 1) + Str("onMetaData");
  for (int i = 0; i < 200; ++i) deep += "\x03" + Str("a");
  for (const std::string& data : {bad_name, bad_string, deep}) {
    zv::FlvVideoInfo info;
    EXPECT_FALSE(zv::ProbeFlvBytes(Header() + Tag(18, data), info));
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 240);
  }
}

TEST(FlvProbe, QueryVideoAlwaysSetsTheValues) {
  const auto file = std::filesystem::temp_directory_path() / ("zv_probe_" + std::to_string(::getpid()) + ".flv");
  {
    std::ofstream out(file, std::ios::binary);
    const std::string props = Prop("width", Num(176)) + Prop("height", Num(144)) + Prop("duration", Num(61));
    const std::string bytes = Header() + Tag(18, MetaData(props));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  int w = 0, h = 0, d = -1;
  EXPECT_TRUE(zv::QueryVideo(file.string(), w, h, d));
  EXPECT_EQ(w, 176);
  EXPECT_EQ(h, 144);
  EXPECT_EQ(d, 61);
  std::filesystem::remove(file);
  w = h = d = -1;
  // After the file is gone the call still overwrites all three outputs with 320, 240 and 0.
  EXPECT_FALSE(zv::QueryVideo(file.string(), w, h, d));
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  EXPECT_EQ(d, 0);
}

}  // namespace
