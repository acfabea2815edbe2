/*
 * Rectangle math for click-map hotspots: building a rectangle from a drag, checking its size,
 * finding the handle a point grabs, and moving or resizing. DragHotspot works from the rectangle
 * at the press and the total offset, not step by step.
 */
#include "document/page_logic/click_map_geometry.h"

#include <algorithm>

namespace zv {

// Dragging from 10 to 14 gives Left 10 and Right 14; dragging from 10 to 4 turns x into 5, giving
// Left 5 and Right 10.
TRect SpanRect(int start_x, int start_y, int x, int y) {
  if (x < start_x) ++x;
  if (y < start_y) ++y;
  return {std::min(start_x, x), std::min(start_y, y), std::max(start_x, x), std::max(start_y, y)};
}

bool RectLargeEnough(const TRect& rect) { return rect.Width() > kMinRectSide && rect.Height() > kMinRectSide; }

// The test area is the hotspot grown by 5 on each side, inclusive at both ends; a 10-pixel band
// inside each edge is a handle, with corners checked first. For {100,100,200,150} the grown box
// runs 95..205 (width 110), so x 97 (px 2) is left and x 196 (px 101 > 100) is right.
HotspotHandle HotspotHitTest(const TRect& hotspot, int x, int y) {
  const TRect grown{hotspot.Left - 5, hotspot.Top - 5, hotspot.Right + 5, hotspot.Bottom + 5};
  if (x < grown.Left || x > grown.Right || y < grown.Top || y > grown.Bottom) return HotspotHandle::None;
  const int px = x - grown.Left;
  const int py = y - grown.Top;
  const bool left = px <= 9;
  const bool top = py <= 9;
  const bool right = px > grown.Width() - 10;
  const bool bottom = py > grown.Height() - 10;
  if (left && top) return HotspotHandle::TopLeft;
  if (right && top) return HotspotHandle::TopRight;
  if (right && bottom) return HotspotHandle::BottomRight;
  if (left && bottom) return HotspotHandle::BottomLeft;
  if (left) return HotspotHandle::Left;
  if (top) return HotspotHandle::Top;
  if (right) return HotspotHandle::Right;
  if (bottom) return HotspotHandle::Bottom;
  return HotspotHandle::Inside;
}

namespace {

// The kMinRectSide limit against the opposite edge is applied last, so it wins over the surface
// bound.
void DragLeft(TRect& r, int dx) { r.Left = std::min(std::max(0, r.Left + dx), r.Right - kMinRectSide); }
void DragRight(TRect& r, int dx, int width) {
  r.Right = std::max(std::min(width, r.Right + dx), r.Left + kMinRectSide);
}
void DragTop(TRect& r, int dy) { r.Top = std::min(std::max(0, r.Top + dy), r.Bottom - kMinRectSide); }
void DragBottom(TRect& r, int dy, int height) {
  r.Bottom = std::max(std::min(height, r.Bottom + dy), r.Top + kMinRectSide);
}

}  // namespace

TRect DragHotspot(const TRect& at_press, HotspotHandle handle, int dx, int dy, int width, int height) {
  TRect r = at_press;
  switch (handle) {
    // Moving keeps the size and clamps the rectangle onto the surface. Left 200 with dx 80, width
    // 50, on a 300-wide surface ends at Left 250, Right 300.
    case HotspotHandle::Inside: {
      const int w = r.Width(), h = r.Height();
      r.Left = std::max(0, std::min(r.Left + dx, width - w));
      r.Top = std::max(0, std::min(r.Top + dy, height - h));
      r.Right = r.Left + w;
      r.Bottom = r.Top + h;
      break;
    }
    case HotspotHandle::Left:
      DragLeft(r, dx);
      break;
    case HotspotHandle::Right:
      DragRight(r, dx, width);
      break;
    case HotspotHandle::Top:
      DragTop(r, dy);
      break;
    case HotspotHandle::Bottom:
      DragBottom(r, dy, height);
      break;
    case HotspotHandle::TopLeft:
      DragLeft(r, dx), DragTop(r, dy);
      break;
    case HotspotHandle::TopRight:
      DragRight(r, dx, width), DragTop(r, dy);
      break;
    case HotspotHandle::BottomRight:
      DragRight(r, dx, width), DragBottom(r, dy, height);
      break;
    case HotspotHandle::BottomLeft:
      DragLeft(r, dx), DragBottom(r, dy, height);
      break;
    case HotspotHandle::None:
      break;
  }
  return r;
}

}  // namespace zv
