#pragma once
// The rectangle rules of the click-map editor and the screenshot window, in picture pixels:
// spanning a rectangle by dragging, the handles of a drawn rectangle and how dragging them moves
// or resizes it inside the picture.

#include "document/outline_geometry.h"

namespace zv {

// Handles of a hotspot, as HotspotHitTest names them.
enum HotspotHandle : int {
  kHandleNone = 0,
  kHandleInside = 1,
  kHandleLeft = 2,
  kHandleRight = 3,
  kHandleTop = 4,
  kHandleBottom = 5,
  kHandleTopLeft = 6,
  kHandleTopRight = 7,
  kHandleBottomRight = 8,
  kHandleBottomLeft = 9,
};

// A drawn side is at least this long, and a rectangle must be longer than this on both sides to
// be kept (a screenshot, a hotspot).
inline constexpr int kMinRectSide = 10;

// The rectangle dragged from `start` to (x, y): a coordinate left of (above) the start first gains
// 1, so the pixel under the start point is always inside; the corners are then ordered.
TRect SpanRect(int start_x, int start_y, int x, int y);

// Whether a dragged rectangle is kept: wider and higher than kMinRectSide.
bool RectLargeEnough(const TRect& rect);

// Which handle of `hotspot` the point grabs: the rectangle grown by 5 on each side; outside it 0;
// within 9 pixels of its left (top) edge counts as left (top), beyond width - 10 (height - 10) as
// right (bottom); corners first, then edges, else 1.
int HotspotHitTest(const TRect& hotspot, int x, int y);

// The hotspot after dragging `handle` by (dx, dy) from where it was at the press (`at_press`),
// kept inside a picture of `width` x `height`: moving keeps the size and stops at the border;
// resizing stops at the border and never leaves a side shorter than kMinRectSide.
TRect DragHotspot(const TRect& at_press, int handle, int dx, int dy, int width, int height);

}  // namespace zv
