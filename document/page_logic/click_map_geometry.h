#pragma once
// The rectangle rules of the click-map editor and the screenshot window, in picture pixels:
// spanning a rectangle by dragging, the handles of a drawn rectangle and how dragging them moves
// or resizes it inside the picture.

#include "platform/rect.h"

namespace zv {

// Handles of a hotspot, as HotspotHitTest names them.
enum class HotspotHandle : int {
  None = 0,
  Inside = 1,
  Left = 2,
  Right = 3,
  Top = 4,
  Bottom = 5,
  TopLeft = 6,
  TopRight = 7,
  BottomRight = 8,
  BottomLeft = 9,
};

// A drawn side is at least this long, and a rectangle must be longer than this on both sides to
// be kept (a screenshot, a hotspot).
inline constexpr int kMinRectSide = 10;

// The rectangle dragged from `start` to (x, y): a coordinate left of (above) the start first gains
// 1, so the pixel under the start point is always inside; the corners are then ordered.
TRect SpanRect(int start_x, int start_y, int x, int y);

// Whether a dragged rectangle is kept: wider and higher than kMinRectSide.
bool RectLargeEnough(const TRect& rect);

// Which handle of `hotspot` the point grabs: the rectangle grown by 5 on each side; outside it None;
// within 9 pixels of its left (top) edge counts as left (top), beyond width - 10 (height - 10) as
// right (bottom); corners first, then edges, else Inside.
HotspotHandle HotspotHitTest(const TRect& hotspot, int x, int y);

// The hotspot after dragging `handle` by (dx, dy) from where it was at the press (`at_press`),
// kept inside a picture of `width` x `height`: moving keeps the size and stops at the border;
// resizing stops at the border and never leaves a side shorter than kMinRectSide.
TRect DragHotspot(const TRect& at_press, HotspotHandle handle, int dx, int dy, int width, int height);

}  // namespace zv
