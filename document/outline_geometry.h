#pragma once
// The rectangles and row places the outline's items keep and hand out; the painter and the view
// work in them too.

namespace zv {

// A row's place on the outline (document pixels) as a layout snapshot keeps it.
struct TRowPlace {
  int Top = 0;
  int Height = 0;
};

// Left and top inclusive, right and bottom exclusive, as the outline's rectangles are.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  bool operator==(const TRect&) const = default;
};

}  // namespace zv
