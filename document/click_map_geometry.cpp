/*
 * Rectangle arithmetic in picture pixels. SpanRect and RectLargeEnough build and check a newly
 * dragged rectangle, HotspotHitTest picks the handle under the pointer at a press, and DragHotspot
 * applies that handle to the rectangle saved at the press.
 */
#include "document/click_map_geometry.h"

#include <algorithm>

namespace zv {

TRect SpanRect(int start_x, int start_y, int x, int y) {
  // Example: dragging from (20, 30) to (12, 40) turns x into 13, and the rectangle is {13, 30, 20,
  // 40}.
  if (x < start_x) ++x;
  if (y < start_y) ++y;
  return {std::min(start_x, x), std::min(start_y, y), std::max(start_x, x), std::max(start_y, y)};
}

bool RectLargeEnough(const TRect& rect) { return rect.Width() > kMinRectSide && rect.Height() > kMinRectSide; }

int HotspotHitTest(const TRect& hotspot, int x, int y) {
  const TRect grown{hotspot.Left - 5, hotspot.Top - 5, hotspot.Right + 5, hotspot.Bottom + 5};
  if (x < grown.Left || x > grown.Right || y < grown.Top || y > grown.Bottom) return kHandleNone;
  const int px = x - grown.Left;
  const int py = y - grown.Top;
  const bool left = px <= 9;
  const bool top = py <= 9;
  const bool right = px > grown.Width() - 10;
  const bool bottom = py > grown.Height() - 10;
  // Corners are tested before edges, and left and top before right and bottom, so the earlier test
  // wins where two hold. (97, 97) on a hotspot at (100, 100) is the top-left corner.
  if (left && top) return kHandleTopLeft;
  if (right && top) return kHandleTopRight;
  if (right && bottom) return kHandleBottomRight;
  if (left && bottom) return kHandleBottomLeft;
  if (left) return kHandleLeft;
  if (top) return kHandleTop;
  if (right) return kHandleRight;
  if (bottom) return kHandleBottom;
  return kHandleInside;
}

namespace {

// std::min is applied last, so keeping kMinRectSide from the right edge wins over the border at 0.
void DragLeft(TRect& r, int dx) { r.Left = std::min(std::max(0, r.Left + dx), r.Right - kMinRectSide); }
void DragRight(TRect& r, int dx, int width) {
  r.Right = std::max(std::min(width, r.Right + dx), r.Left + kMinRectSide);
}
void DragTop(TRect& r, int dy) { r.Top = std::min(std::max(0, r.Top + dy), r.Bottom - kMinRectSide); }
void DragBottom(TRect& r, int dy, int height) {
  r.Bottom = std::max(std::min(height, r.Bottom + dy), r.Top + kMinRectSide);
}

}  // namespace

TRect DragHotspot(const TRect& at_press, int handle, int dx, int dy, int width, int height) {
  // Each call starts from the rectangle at the press, so dx and dy are the whole offset since the
  // press.
  TRect r = at_press;
  switch (handle) {
    case kHandleInside: {
      const int w = r.Width(), h = r.Height();
      // A 100-wide hotspot at Left 500, dragged by 80 in a 640-wide picture, stops at Left 540,
      // Right 640. A hotspot wider than the picture stays at 0 because std::max comes last.
      r.Left = std::max(0, std::min(r.Left + dx, width - w));
      r.Top = std::max(0, std::min(r.Top + dy, height - h));
      r.Right = r.Left + w;
      r.Bottom = r.Top + h;
      break;
    }
    case kHandleLeft:
      DragLeft(r, dx);
      break;
    case kHandleRight:
      DragRight(r, dx, width);
      break;
    case kHandleTop:
      DragTop(r, dy);
      break;
    case kHandleBottom:
      DragBottom(r, dy, height);
      break;
    case kHandleTopLeft:
      DragLeft(r, dx), DragTop(r, dy);
      break;
    case kHandleTopRight:
      DragRight(r, dx, width), DragTop(r, dy);
      break;
    case kHandleBottomRight:
      DragRight(r, dx, width), DragBottom(r, dy, height);
      break;
    case kHandleBottomLeft:
      DragLeft(r, dx), DragBottom(r, dy, height);
      break;
    // kHandleNone and any unknown handle return the rectangle unchanged.
    default:
      break;
  }
  return r;
}

}  // namespace zv
