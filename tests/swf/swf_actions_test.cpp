// Action records, control tags, sprites and buttons.
#include <gtest/gtest.h>

#include "platform/error.h"
#include "swf/swf_control.h"
#include "swf/swf_shapes.h"
#include "swf_test_support.h"

using namespace zv;
using zvtest::Bytes;
using zvtest::Hex;

namespace {
Bytes ActionBytes(const FActionRecord& a) {
  FSWFStream s;
  a.WriteToStream(s);
  return zvtest::StreamBytes(s);
}

std::unique_ptr<FCXFormWAlpha> Opaque() {
  return std::make_unique<FCXFormWAlpha>(false, true, 256, 256, 256, 256, 0, 0, 0, 0);
}
}  // namespace

TEST(SwfActions, RecordBytes) {
  // Each push is code 96, a two-byte length, a type byte and the value. A string is type 00 plus
  // its bytes and a terminator, so "abc" gives length 5. An integer is type 07 plus four
  // little-endian bytes, so -2 is FE FF FF FF in two's complement. A boolean is type 05 plus one
  // byte.
  EXPECT_EQ(ActionBytes(*FActionPush::CreateString("abc")), Hex("96 05 00 00 61 62 63 00"));
  EXPECT_EQ(ActionBytes(*FActionPush::CreateInteger(1)), Hex("96 05 00 07 01 00 00 00"));
  EXPECT_EQ(ActionBytes(*FActionPush::CreateInteger(-2)), Hex("96 05 00 07 FE FF FF FF"));
  EXPECT_EQ(ActionBytes(*FActionPush::CreateBoolean(0)), Hex("96 02 00 05 00"));
  EXPECT_EQ(ActionBytes(FActionGetURL("a", "")), Hex("83 03 00 61 00 00"));  // two terminators counted
  // The length counts both strings and both terminators: 20 + 1 + 4 + 1 = 26 = 0x1A.
  EXPECT_EQ(ActionBytes(FActionGetURL("FScommand:fullscreen", "true")),
            Hex("83 1A 00 46 53 63 6F 6D 6D 61 6E 64 3A 66 75 6C 6C 73 63 72 65 65 6E 00 74 72 75 65 00"));
  // The branch offset (02 00) equals the byte size of the body after it (1C, 07), so a true
  // condition jumps past the body.
  FActionIf branch;
  branch.AddAction(std::make_unique<FActionGetVariable>());
  branch.AddAction(std::make_unique<FActionStop>());
  EXPECT_EQ(ActionBytes(branch), Hex("9D 02 00 02 00 1C 07"));
  // An empty name still writes its terminator, then a zero parameter count and the body's code
  // size (01 00), giving length 5; "f" adds one byte and has code size 0.
  FActionDefineFunction anonymous("");
  anonymous.AddAction(std::make_unique<FActionAdd>());
  EXPECT_EQ(ActionBytes(anonymous), Hex("9B 05 00 00 00 00 01 00 0A"));
  FActionDefineFunction named("f");
  EXPECT_EQ(ActionBytes(named), Hex("9B 06 00 66 00 00 00 00 00"));
  // Codes below 0x80 carry no length field, so each of these records is its code byte alone.
  struct {
    std::unique_ptr<FActionRecord> a;
    std::uint8_t code;
  } one_byte[] = {{std::make_unique<FActionPlay>(), 0x06},        {std::make_unique<FActionStop>(), 0x07},
                  {std::make_unique<FActionAdd>(), 0x0A},         {std::make_unique<FActionLess>(), 0x0F},
                  {std::make_unique<FActionGetVariable>(), 0x1C}, {std::make_unique<FActionSetVariable>(), 0x1D},
                  {std::make_unique<FActionAdd2>(), 0x47},        {std::make_unique<FActionEquals2>(), 0x49},
                  {std::make_unique<FActionSetMember>(), 0x4F}};
  for (const auto& c : one_byte) EXPECT_EQ(ActionBytes(*c.a), Bytes{c.code});
}

TEST(SwfActions, LengthsThatOverflowTheirFieldsAreRefused) {
  // The push length is the type byte + 65533 characters + the terminator = 65535, the most the
  // 16-bit field holds; one character more needs 65536.
  EXPECT_NO_THROW(FActionPush::CreateString(std::string(65533, 'x')));
  EXPECT_THROW(FActionPush::CreateString(std::string(65534, 'x')), Error);  // length field would be 65536
  FActionIf branch;
  // 32768 one-byte Stop actions make a body one past 32767, the largest value of a signed 16-bit
  // offset.
  for (int i = 0; i < 32768; ++i) branch.AddAction(std::make_unique<FActionStop>());
  EXPECT_THROW(ActionBytes(branch), Error);  // the signed branch offset would turn negative
  // 65534 characters plus two terminators need a length of 65536.
  EXPECT_THROW(ActionBytes(FActionGetURL(std::string(65534, 'u'), "")), Error);
}

TEST(SwfActions, ButtonConditionFlags) {
  // Conditions 1 to 9 each set a single bit, running down from 0x100 to 0x01; the loop indexes the
  // table with n - 1.
  const std::uint16_t expected[] = {0x100, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
  for (int n = 1; n <= 9; ++n) {
    FActionCondition c;
    c.AddCondition(n);
    EXPECT_EQ(c.Flags(), expected[n - 1]) << n;
  }
  // Numbers outside 1 to 9 are ignored and set no flag.
  FActionCondition none;
  none.AddCondition(0);
  none.AddCondition(10);
  EXPECT_EQ(none.Flags(), 0);
  FActionCondition six;
  six.AddCondition(6);
  six.AddAction(std::make_unique<FActionPlay>());
  FSWFStream s;
  six.WriteWithSize(s);
  six.WriteLast(s);
  // With size: offset 6 (2 + flags 08 00, Play, 00); last: size 0, flags, Play, 00.
  EXPECT_EQ(zvtest::StreamBytes(s), Hex("06 00 08 00 06 00  00 00 08 00 06 00"));
}

TEST(SwfControlTags, Bytes) {
  FObjCollection movie;
  FCTExportAssets exported(10002, "A");
  EXPECT_EQ(zvtest::TagBytes(exported), Hex("06 0E 01 00 12 27 41 00"));  // 56*64+6
  FCTFileAttributes attributes(0);
  // Code 69 with length 4: 69 * 64 + 4 = 0x1144, then four zero flag bytes.
  EXPECT_EQ(zvtest::TagBytes(attributes), Hex("44 11 00 00 00 00"));
  FCTRemoveObject2 removed(60001);
  // Code 28 with length 2 (0x0702), then depth 60001 = 0xEA61 in little-endian order.
  EXPECT_EQ(zvtest::TagBytes(removed), Hex("02 07 61 EA"));
  FCTShowFrame frame;
  // ShowFrame is code 1 with an empty body: 1 * 64 = 0x40.
  EXPECT_EQ(zvtest::TagBytes(frame), Hex("40 00"));
  // The preloader placement: character 10001 at depth 60001, identity matrix, multiply-256 colour transform.
  FCTPlaceObject2 preloader(false, false, true, false, 60001, 10001, FMatrix::CreateIdentity(), Opaque(), 0, "", 0);
  // Code 26 with length 12 (0x068C). Flags 0E mark character, matrix and colour transform. The
  // identity matrix packs into the single byte 00, and the colour transform takes six bytes.
  EXPECT_EQ(zvtest::TagBytes(preloader), Hex("8C 06 0E 61 EA 11 27 00 69 00 40 10 04 00"));
  // Without character, move, matrix, colour transform or name: the flags byte 00 and the depth.
  FCTPlaceObject2 bare(false, false, false, false, 3, 10001, std::nullopt, nullptr, 0, "", 0);
  EXPECT_EQ(zvtest::TagBytes(bare), Hex("83 06 00 03 00"));
  // Every optional field in format order: ratio, name, clip depth.
  FCTPlaceObject2 full(true, true, true, true, 1, 2, std::nullopt, nullptr, 7, "n", 9);
  // Flags 0x73 are clip depth 0x40, name 0x20, ratio 0x10, character 0x02 and move 0x01; the
  // length of 11 covers flags, depth, character, ratio, name "n" with terminator and clip depth.
  EXPECT_EQ(zvtest::TagBytes(full), Hex("8B 06 73 01 00 02 00 07 00 6E 00 09 00"));
  FCTDoAction action;
  action.AddAction(std::make_unique<FActionStop>());
  // Code 12 with length 2 (0x0302): Stop, then the 00 that ends the action list.
  EXPECT_EQ(zvtest::TagBytes(action), Hex("02 03 07 00"));
}

TEST(SwfControlTags, DataMovieAction) {
  // The quiz data movie's action for the XML <q/>: varXML = ""; varXML = varXML + "<q/>".
  FCTDoAction action;
  action.AddAction(FActionPush::CreateString("varXML"));
  action.AddAction(FActionPush::CreateString(""));
  action.AddAction(std::make_unique<FActionSetVariable>());
  action.AddAction(FActionPush::CreateString("varXML"));
  action.AddAction(FActionPush::CreateString("varXML"));
  action.AddAction(std::make_unique<FActionGetVariable>());
  action.AddAction(FActionPush::CreateString("<q/>"));
  action.AddAction(std::make_unique<FActionAdd2>());
  action.AddAction(std::make_unique<FActionSetVariable>());
  // The body is 52 bytes (0x0334 = 12 * 64 + 52), which still fits the short header. The empty
  // string push is length 2: type and terminator. Comparing hex strings shows the differing bytes
  // on failure.
  EXPECT_EQ(zvtest::ToHex(zvtest::TagBytes(action)),
            zvtest::ToHex(Hex("34 03 96 08 00 00 76 61 72 58 4D 4C 00 96 02 00 00 00 1D 96 08 00 00 76 61 72 58 4D "
                              "4C 00 96 08 00 00 76 61 72 58 4D 4C 00 1C 96 06 00 00 3C 71 2F 3E 00 47 1D 00")));
}

// Character ids in a collection start at 10001, so taking two ids first leaves 10003 for the
// sprite.
TEST(SwfSprites, OneFrameSprite) {
  FObjCollection movie;
  FObjCollection::NextCharacterId();
  FObjCollection::NextCharacterId();
  FDTSprite sprite;
  EXPECT_EQ(sprite.CharacterId(), 10003);
  sprite.AddTag(
      std::make_unique<FCTPlaceObject2>(false, false, true, false, 1, 10002, std::nullopt, nullptr, 0, "", 0));
  sprite.AddTag(std::make_unique<FCTShowFrame>());
  EXPECT_EQ(sprite.FrameCount(), 1u);
  // id, frame count 1, the placement, ShowFrame, the nested End tag; the length covers them all.
  EXPECT_EQ(zvtest::TagBytes(sprite), Hex("CF 09 13 27 01 00 85 06 02 01 00 12 27 40 00 00 00"));
}

TEST(SwfButtons, ActionOffsetAndConditions) {
  FObjCollection movie;
  FDTDefineButton2 button(0);
  // Each record sets just one state flag, in turn; the record with only the last flag set writes
  // state byte 01.
  for (int state = 0; state < 4; ++state)
    button.AddRecord(std::make_unique<FButtonRecord2>(state == 3, state == 2, state == 1, state == 0, 10001, 1,
                                                      FMatrix::CreateIdentity(), *Opaque()));
  auto press = std::make_unique<FActionCondition>();
  // press.get()-> and press-> reach the same object.
  press.get()->AddCondition(7);
  press->AddAction(std::make_unique<FActionPlay>());
  button.AddCondition(std::move(press));
  // The 2-byte header shows a length below 63.
  const Bytes b = zvtest::TagBytes(button);
  // Each record: state byte, id, depth, identity matrix, 6-byte colour transform = 12 bytes.
  const Bytes record_up = Hex("01 11 27 01 00 00 69 00 40 10 04 00");
  // The byte count is 2 header + 5 (id, TrackAsMenu, action offset) + 4 records of 12 bytes + 1
  // end byte.
  ASSERT_GE(b.size(), 2u + 5 + 48 + 1);
  EXPECT_EQ(Bytes(b.begin() + 2, b.begin() + 7), Hex("11 27 00 33 00"));  // id, TrackAsMenu, offset 4*12+1+2
  EXPECT_EQ(Bytes(b.begin() + 7, b.begin() + 19), record_up);
  EXPECT_EQ(b[7 + 48], 0);                                              // end of records
  // Condition 7 sets flag 0x04 (from the table above), followed by Play and the 00 that ends its
  // actions.
  EXPECT_EQ(Bytes(b.begin() + 56, b.end()), Hex("00 00 04 00 06 00"));  // the last condition has size 0

  FDTDefineButton2 silent(1);
  silent.AddRecord(
      std::make_unique<FButtonRecord2>(true, false, false, true, 10001, 1, FMatrix::CreateIdentity(), *Opaque()));
  const Bytes s = zvtest::TagBytes(silent);
  EXPECT_EQ(Bytes(s.begin() + 4, s.begin() + 7), Hex("01 00 00"));  // TrackAsMenu 1, no actions: offset 0
}

// One tag of each kind goes through the independent parser, both uncompressed and compressed.
// Characters take ids in the order added: the shape 10001, the sprite 10002, the button 10003.
TEST(SwfControlTags, MovieWithEveryControlTagPassesTheIndependentParser) {
  FObjCollection movie;
  movie.Version = 8;
  movie.Add(std::make_unique<FCTFileAttributes>(0));
  auto shape = std::make_unique<FDTDefineShape3>(FRect(0, 0, 200, 200));
  shape->AddFillStyle(std::make_unique<FFillStyleBitmap>(true, 65535, FMatrix::CreateIdentity()));
  shape->FinishStyles();
  shape->AddShapeRecord(std::make_unique<FShapeRecChange>(false, true, false, true, 10, 10, 0, 1, 0));
  shape->AddShapeRecord(std::make_unique<FShapeRecEdgeStraight>(100, 0));
  shape->AddShapeRecord(std::make_unique<FShapeRecEdgeCurved>(50, 50, -50, 50));
  shape->AddShapeRecord(std::make_unique<FShapeRecEdgeStraight>(-100, -100));
  shape->AddShapeRecord(std::make_unique<FShapeRecEnd>());
  const auto shape_id = movie.Add(std::move(shape))->CharacterId();
  auto sprite = std::make_unique<FDTSprite>();
  sprite->AddTag(
      std::make_unique<FCTPlaceObject2>(false, false, true, false, 1, shape_id, std::nullopt, nullptr, 0, "", 0));
  auto stop = std::make_unique<FCTDoAction>();
  stop->AddAction(std::make_unique<FActionStop>());
  sprite->AddTag(std::move(stop));
  sprite->AddTag(std::make_unique<FCTShowFrame>());
  const auto sprite_id = movie.Add(std::move(sprite))->CharacterId();
  movie.Add(std::make_unique<FCTExportAssets>(sprite_id, "clip"));
  auto button = std::make_unique<FDTDefineButton2>(0);
  button->AddRecord(
      std::make_unique<FButtonRecord2>(true, true, true, true, shape_id, 1, FMatrix::CreateIdentity(), *Opaque()));
  // Conditions 9 and 8 set flags 0x01 and 0x02; only the last one added is written with size 0.
  for (int n : {9, 8}) {
    auto c = std::make_unique<FActionCondition>();
    c->AddCondition(n);
    c->AddAction(std::make_unique<FActionPlay>());
    button->AddCondition(std::move(c));
  }
  movie.Add(std::move(button));
  auto actions = std::make_unique<FCTDoAction>();
  actions->AddAction(FActionPush::CreateString("v"));
  actions->AddAction(FActionPush::CreateInteger(1));
  actions->AddAction(std::make_unique<FActionSetVariable>());
  auto branch = std::make_unique<FActionIf>();
  branch->AddAction(std::make_unique<FActionStop>());
  // The If action takes its condition from the stack, so the boolean is pushed just before it.
  actions->AddAction(FActionPush::CreateBoolean(1));
  actions->AddAction(std::move(branch));
  auto fn = std::make_unique<FActionDefineFunction>("f");
  fn->AddAction(std::make_unique<FActionPlay>());
  actions->AddAction(std::move(fn));
  actions->AddAction(std::make_unique<FActionGetURL>("FScommand:fullscreen", "true"));
  movie.Add(std::move(actions));
  auto placed = std::make_unique<FCTPlaceObject2>(false, false, true, false, 60001, sprite_id,
                                                  FMatrix::CreateIdentity(), Opaque(), 0, "preloader", 0);
  auto clip = std::make_unique<FClipActionRecord>();
  clip->AddEvent(0x00000001);  // load
  clip->AddAction(std::make_unique<FActionStop>());
  placed->AddClipAction(std::move(clip));
  movie.Add(std::move(placed));
  movie.Add(std::make_unique<FCTShowFrame>());
  // The preloader placed at depth 60001 is removed in the second frame; the two ShowFrame tags
  // make the header's frames=2.
  movie.Add(std::make_unique<FCTRemoveObject2>(60001));
  movie.Add(std::make_unique<FCTShowFrame>());
  for (bool compressed : {false, true}) {
    // The listing names each parsed tag with its fields, so each find checks that one tag was read
    // back as written.
    const std::string listing = ZV_EXPECT_INDEPENDENT_PARSE(movie.BuildFile(400, 400, 30, compressed));
    EXPECT_NE(listing.find("header version=8 frames=2"), std::string::npos) << listing;
    EXPECT_NE(listing.find("DefineSprite id=10002 frames=1"), std::string::npos) << listing;
    EXPECT_NE(listing.find("ExportAssets 10002:clip"), std::string::npos) << listing;
    EXPECT_NE(listing.find("PlaceObject depth=60001 char=10002 name=preloader"), std::string::npos) << listing;
    EXPECT_NE(listing.find("DefineButton id=10003"), std::string::npos) << listing;
  }
}
