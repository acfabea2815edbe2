// The rectangle rules of the click-map editor and the screenshot window.
#include "document/page_logic/click_map_geometry.h"

#include <gtest/gtest.h>

namespace {

using zv::TRect;
using Handle = zv::HotspotHandle;

// A drag up or left adds 1 to the smaller coordinate, so the rectangle starts one pixel inside the
// start point on that side.
TEST(ClickMapGeometry, DraggedRectangleKeepsThePixelUnderTheStart) {
  struct Case {
    int sx, sy, x, y;
    TRect expected;
  } const cases[] = {
      {10, 10, 30, 25, {10, 10, 30, 25}},  // down and right
      {30, 25, 10, 10, {11, 11, 30, 25}},  // up and left: each coordinate first gains 1
      {30, 10, 10, 25, {11, 10, 30, 25}},  // left only
      {10, 25, 30, 10, {10, 11, 30, 25}},  // up only
      {5, 5, 5, 5, {5, 5, 5, 5}},
  };
  for (const Case& c : cases) EXPECT_EQ(zv::SpanRect(c.sx, c.sy, c.x, c.y), c.expected) << c.sx << "," << c.sy;
}

// Both sides must be longer than 10; SpanRect(50, 50, 38, 38) gives 39..50, which is 11.
TEST(ClickMapGeometry, OnlyRectanglesLongerThanTenOnBothSidesAreKept) {
  EXPECT_FALSE(zv::RectLargeEnough({0, 0, 10, 40}));
  EXPECT_FALSE(zv::RectLargeEnough({0, 0, 40, 10}));
  EXPECT_TRUE(zv::RectLargeEnough({0, 0, 11, 11}));
  // Dragging 10 pixels up and left spans only 9.
  EXPECT_FALSE(zv::RectLargeEnough(zv::SpanRect(50, 50, 39, 39)));
  EXPECT_TRUE(zv::RectLargeEnough(zv::SpanRect(50, 50, 38, 38)));
}

// The hotspot is grown by 5 on each side. The 10 pixels along each grown edge form the handles,
// the corners take precedence, and everything nearer the middle is Inside, e.g. x 104 is Left and
// x 105 is Inside.
TEST(ClickMapGeometry, HitTestNamesCornersEdgesAndInside) {
  const TRect hotspot{100, 100, 200, 160};  // grown: 95..205 x 95..165
  struct Case {
    int x, y;
    Handle handle;
  } const cases[] = {
      {94, 130, Handle::None},     {206, 130, Handle::None},        {150, 94, Handle::None},
      {150, 166, Handle::None},    {95, 95, Handle::TopLeft},       {104, 104, Handle::TopLeft},
      {205, 95, Handle::TopRight}, {205, 165, Handle::BottomRight}, {95, 165, Handle::BottomLeft},
      {104, 130, Handle::Left},    {105, 130, Handle::Inside},      {196, 130, Handle::Right},
      {195, 130, Handle::Inside},  {150, 104, Handle::Top},         {150, 156, Handle::Bottom},
      {150, 155, Handle::Inside},
  };
  for (const Case& c : cases) EXPECT_EQ(zv::HotspotHitTest(hotspot, c.x, c.y), c.handle) << c.x << "," << c.y;
}

// Moves are clamped to the 100 × 80 picture with the size kept. An edge stops at the border or 10
// pixels from the opposite edge, e.g. Left +100 stops at 60 − 10 = 50.
TEST(ClickMapGeometry, DraggingStaysInsideThePictureAndKeepsTenPixels) {
  const TRect r{20, 20, 60, 50};
  const int w = 100, h = 80;
  struct Case {
    const char* name;
    Handle handle;
    int dx, dy;
    TRect expected;
  } const cases[] = {
      {"move", Handle::Inside, 5, -3, {25, 17, 65, 47}},
      {"move against the left and top border keeps the size", Handle::Inside, -50, -50, {0, 0, 40, 30}},
      {"move against the right and bottom border keeps the size", Handle::Inside, 90, 90, {60, 50, 100, 80}},
      {"left edge stops at the border", Handle::Left, -30, 0, {0, 20, 60, 50}},
      {"left edge keeps ten pixels", Handle::Left, 100, 0, {50, 20, 60, 50}},
      {"right edge stops at the border", Handle::Right, 80, 0, {20, 20, 100, 50}},
      {"right edge keeps ten pixels", Handle::Right, -100, 0, {20, 20, 30, 50}},
      {"top edge keeps ten pixels", Handle::Top, 0, 100, {20, 40, 60, 50}},
      {"bottom edge stops at the border", Handle::Bottom, 0, 100, {20, 20, 60, 80}},
      {"top-left corner", Handle::TopLeft, -100, 5, {0, 25, 60, 50}},
      {"top-right corner", Handle::TopRight, 5, -100, {20, 0, 65, 50}},
      {"bottom-right corner", Handle::BottomRight, -100, -100, {20, 20, 30, 30}},
      {"bottom-left corner", Handle::BottomLeft, 10, 10, {30, 20, 60, 60}},
      {"no handle", Handle::None, 10, 10, {20, 20, 60, 50}},
  };
  for (const Case& c : cases) EXPECT_EQ(zv::DragHotspot(r, c.handle, c.dx, c.dy, w, h), c.expected) << c.name;
}

}  // namespace
