#pragma once
// A rectangle in whole pixels: left and top inclusive, right and bottom exclusive. The outline's
// rows and the click-map editor's areas are measured in it.

namespace zv {

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

}  // namespace zv
