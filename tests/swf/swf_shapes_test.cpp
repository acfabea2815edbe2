// Records, shapes and bitmap tags.
#include "swf/swf_shapes.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "swf/swf_bitmaps.h"
#include "swf/swf_control.h"
#include "swf_test_support.h"

using namespace zv;
using zvtest::Bytes;
using zvtest::Hex;

namespace {
template <class Record>
Bytes Written(const Record& r) {
  FSWFStream s;
  r.WriteToStream(s);
  s.FlushBits();
  return zvtest::StreamBytes(s);
}

// The picture rectangle the player movie draws: bounds (x, y, w, h) in pixels, one clipped bitmap fill scaled
// 20 times, four edges around it.
std::unique_ptr<FDTDefineShape> BitmapShape(int w, int h, std::uint16_t bitmapId, bool shape3) {
  FRect bounds(0, 0, w * 20, h * 20);
  auto shape = shape3 ? std::make_unique<FDTDefineShape3>(bounds) : std::make_unique<FDTDefineShape>(bounds);
  shape->AddFillStyle(
      std::make_unique<FFillStyleBitmap>(false, bitmapId, FMatrix(true, 1310720, 1310720, false, 0, 0, 0, 0)));
  shape->FinishStyles();
  shape->AddShapeRecord(std::make_unique<FShapeRecChange>(false, true, false, false, 0, 0, 0, 1, 0));
  shape->AddShapeRecord(std::make_unique<FShapeRecEdgeStraight>(w * 20, 0));
  shape->AddShapeRecord(std::make_unique<FShapeRecEdgeStraight>(0, h * 20));
  shape->AddShapeRecord(std::make_unique<FShapeRecEdgeStraight>(-w * 20, 0));
  shape->AddShapeRecord(std::make_unique<FShapeRecEdgeStraight>(0, -h * 20));
  shape->AddShapeRecord(std::make_unique<FShapeRecEnd>());
  return shape;
}
}  // namespace

TEST(SwfRecords, MatrixRectAndColourTransform) {
  EXPECT_EQ(Written(FMatrix::CreateIdentity()), Hex("00"));
  // No scale, no rotation, TranslateBits 6, 20 and 0: 0 0 00110 010100 000000.
  EXPECT_EQ(Written(FMatrix(false, 0, 0, false, 0, 0, 20, 0)), Hex("0C A0 00"));
  // Scale 20.0 (1310720) in 22-bit fields, no rotation, TranslateBits 1 with two zero bits.
  EXPECT_EQ(Written(FMatrix(true, 1310720, 1310720, false, 0, 0, 0, 0)), Hex("D9 40 00 05 00 00 01 00"));
  // FRect takes (xMin, yMin, xMax, yMax) and writes Xmin, Xmax, Ymin, Ymax with 9-bit fields.
  EXPECT_EQ(Written(FRect(0, 0, 200, 100)), Hex("48 01 90 00 32 00"));
  // Multiply terms 256 (10-bit fields), no add terms: 0 1 1010 then four 0100000000.
  EXPECT_EQ(Written(FCXFormWAlpha(false, true, 256, 256, 256, 256, 0, 0, 0, 0)), Hex("69 00 40 10 04 00"));
  // The width covers all eight terms, present or not: Bits 10 for an absent add term of 300.
  EXPECT_EQ(Written(FCXFormWAlpha(false, false, 1, 1, 1, 1, 300, 0, 0, 0)), Hex("28"));
  EXPECT_THROW(Written(FCXFormWAlpha(true, false, 0, 0, 0, 0, 40000, 0, 0, 0)), Error);  // width 17 > 15
}

TEST(SwfRecords, EdgeKindsFollowTheirDeltas) {
  struct Case {
    std::int32_t dx, dy;
    const char* hex;
  } cases[] = {
      {0, -40, "D5 B0"},      // 1 1 0100 0 1 (vertical) -40 in 7 bits
      {40, 0, "D4 50"},       // horizontal
      {40, -40, "D6 A2 C0"},  // general line, both deltas
  };
  for (auto c : cases) EXPECT_EQ(Written(FShapeRecEdgeStraight(c.dx, c.dy)), Hex(c.hex)) << c.dx << "," << c.dy;
  // Curved: 1 0 0001 (Bits 3), then 1, 2, -1, 3 in 3-bit fields.
  EXPECT_EQ(Written(FShapeRecEdgeCurved(1, 2, -1, 3)), Hex("84 AE C0"));
  EXPECT_EQ(Written(FShapeRecEnd()), Hex("00"));
  EXPECT_THROW(FShapeRecEdgeStraight(0, 0), Error);
  EXPECT_THROW(FShapeRecEdgeCurved(0, 0, 0, 0), Error);
  EXPECT_NO_THROW(FShapeRecEdgeStraight(65535, 0));      // 17 bits: the widest edge field
  EXPECT_THROW(FShapeRecEdgeStraight(65536, 0), Error);  // would need Bits - 2 = 16 in 4 bits
  EXPECT_THROW(FShapeRecEdgeCurved(1, 1, -70000, 0), Error);
}

TEST(SwfShapes, BitmapRectangleShape) {
  FObjCollection movie;
  FObjCollection::NextCharacterId();  // the bitmap, 10001
  auto shape = BitmapShape(10, 5, 10001, false);
  EXPECT_EQ(shape->CharacterId(), 10002);
  // Code 2, 32 bytes: id, RECT, one clipped bitmap fill with its matrix, no line styles, FillBits 1 LineBits 0,
  // a style change to fill 1, four straight edges, the end record.
  EXPECT_EQ(zvtest::ToHex(zvtest::TagBytes(*shape)),
            zvtest::ToHex(Hex("A0 00 12 27 48 01 90 00 32 00 01 41 11 27 D9 40 00 05 00 00 01 00 00 10 13 B8 C8 "
                              "D9 64 DC 9C 6C CE 00")));
  auto shape3 = BitmapShape(10, 5, 10001, true);
  const Bytes b3 = zvtest::TagBytes(*shape3);
  EXPECT_EQ(b3[0], 0x20);  // code 32, length 32: 32*64+32 = 0x0820
  EXPECT_EQ(b3[1], 0x08);
}

TEST(SwfShapes, StylesThenRecordsInThatOrder) {
  FObjCollection movie;
  FDTDefineShape shape(FRect(0, 0, 20, 20));
  EXPECT_THROW(shape.AddShapeRecord(std::make_unique<FShapeRecEnd>()), Error);
  EXPECT_THROW(shape.AddFillStyle(nullptr), Error);
  EXPECT_EQ(shape.AddFillStyle(std::make_unique<FFillStyleBitmap>(true, 1, FMatrix::CreateIdentity())), 1);
  EXPECT_EQ(shape.AddFillStyle(std::make_unique<FFillStyleBitmap>(true, 2, FMatrix::CreateIdentity())), 2);
  shape.FinishStyles();
  EXPECT_THROW(shape.AddFillStyle(std::make_unique<FFillStyleBitmap>(true, 3, FMatrix::CreateIdentity())), Error);
  shape.AddShapeRecord(std::make_unique<FShapeRecEnd>());
  // After header, id and a 4-byte RECT: two repeating fills, no line styles, FillBits 2 from their count.
  const Bytes b = zvtest::TagBytes(shape);
  EXPECT_EQ(Bytes(b.begin() + 8, b.end()), Hex("02 40 01 00 00 40 02 00 00 00 20 00"));
}

TEST(SwfBitmaps, Jpeg2Framing) {
  FObjCollection movie;
  const Bytes jpeg = Hex("FF D8 01 02 03 FF D9");
  FDTDefineBitsJPEG2 tag(jpeg);
  // Always the long header; body = id, FF D9 FF D8, the JPEG file, FF D9 (2 + 4 + 7 + 2 = 15 bytes).
  EXPECT_EQ(zvtest::TagBytes(tag), Hex("7F 05 0F 00 00 00 11 27 FF D9 FF D8 FF D8 01 02 03 FF D9 FF D9"));
}

TEST(SwfBitmaps, LosslessHeadersAndPayload) {
  FObjCollection movie;
  const Bytes table = Hex("FF 00 00  00 FF 00");       // two RGB entries
  const Bytes rows = Hex("00 01 00 00  01 00 01 00");  // 3 x 2 pixels, rows padded to 4 bytes
  FDTDefineBitsLosslessBase mapped(3, 3, 2, 2, table, rows, false);
  Bytes b = zvtest::TagBytes(mapped);
  // Code 20 with the long header; id 10001, format 3, width 3, height 2, table size - 1; then table + pixels.
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 2), Hex("3F 05"));
  EXPECT_EQ(b[2] | (b[3] << 8), static_cast<int>(b.size() - 6));
  EXPECT_EQ(Bytes(b.begin() + 6, b.begin() + 14), Hex("11 27 03 03 00 02 00 01"));
  Bytes plain = table;
  plain.insert(plain.end(), rows.begin(), rows.end());
  EXPECT_EQ(zvtest::Inflate(b.data() + 14, b.size() - 14), plain);

  Bytes argb(24);
  for (std::size_t i = 0; i < argb.size(); ++i) argb[i] = static_cast<std::uint8_t>(i);
  FDTDefineBitsLossless2 direct(5, 3, 2, 0, {}, argb);
  b = zvtest::TagBytes(direct);
  // Code 36, no table byte for format 5, 24 pixel bytes.
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 2), Hex("3F 09"));
  EXPECT_EQ(Bytes(b.begin() + 6, b.begin() + 13), Hex("12 27 05 03 00 02 00"));
  EXPECT_EQ(zvtest::Inflate(b.data() + 13, b.size() - 13), argb);
}

TEST(SwfBitmaps, RowPaddingAndBadInput) {
  struct Case {
    int format, w, h;
    std::size_t bytes;
  } cases[] = {{3, 3, 2, 8}, {3, 4, 1, 4}, {3, 5, 1, 8}, {4, 3, 2, 16}, {4, 2, 1, 4}, {5, 3, 2, 24}};
  for (auto c : cases) EXPECT_EQ(FDTDefineBitsLosslessBase::PixelBytes(c.format, c.w, c.h), c.bytes);
  FObjCollection movie;
  const Bytes short_rows(7), table(3);
  EXPECT_THROW(FDTDefineBitsLosslessBase(3, 3, 2, 1, table, short_rows, false), Error);
  EXPECT_THROW(FDTDefineBitsLosslessBase(3, 3, 2, 0, table, Bytes(8), false), Error);  // empty table
}

TEST(SwfShapes, MovieOfPicturesPassesTheIndependentParser) {
  for (int version : {6, 8}) {
    FObjCollection movie;
    movie.Version = static_cast<std::uint8_t>(version);
    auto* jpeg = movie.Add(std::make_unique<FDTDefineBitsJPEG2>(zvtest::MakeJpeg(10, 5)));
    auto* s1 = movie.Add(BitmapShape(10, 5, jpeg->CharacterId(), false));
    Bytes argb(4 * 4 * 4, 0x80);
    auto* lossless = movie.Add(std::make_unique<FDTDefineBitsLossless2>(5, 4, 4, 0, Bytes{}, argb));
    auto* s3 = movie.Add(BitmapShape(4, 4, lossless->CharacterId(), true));
    const Bytes table = Hex("FF 00 00 00 FF 00");
    movie.Add(std::make_unique<FDTDefineBitsLosslessBase>(3, 3, 2, 2, table, Bytes(8, 1), false));
    movie.Add(std::make_unique<FCTPlaceObject2>(false, false, true, false, 1, s1->CharacterId(), std::nullopt, nullptr,
                                                0, "", 0));
    movie.Add(std::make_unique<FCTPlaceObject2>(false, false, true, false, 2, s3->CharacterId(),
                                                FMatrix(false, 0, 0, false, 0, 0, 200, -100), nullptr, 0, "", 0));
    movie.Add(std::make_unique<FCTShowFrame>());
    for (bool compressed : {false, true}) {
      const std::string listing = ZV_EXPECT_INDEPENDENT_PARSE(movie.BuildFile(400, 400, 30, compressed));
      EXPECT_NE(listing.find("DefineBitmap id=10001"), std::string::npos) << listing;
      EXPECT_NE(listing.find("4x4"), std::string::npos) << listing;
      EXPECT_NE(listing.find("DefineShape id=10004"), std::string::npos) << listing;
    }
  }
}
