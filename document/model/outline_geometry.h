#pragma once
// The rectangles and row places the outline's items keep and hand out; the painter and the view
// work in them too.

#include <cstdint>

namespace zv {

// A row's place on the outline (document pixels) as the quiz keeps it, with the pass that set it.
struct TRowPlace {
  int Top = 0;
  int Height = 0;
  std::uint64_t Generation = 0;
};

class TQuiz;

// Whether a row's kept place may be used: brings the quiz's places up to date and tells whether
// the row was among the rows of that pass (a row not in the outline finds its place by walking).
bool KeptPlace(const TQuiz& quiz, const TRowPlace& place);
// Compares a kept value with the walked one and aborts, naming the row, when they differ. The
// indices are -1 where they do not apply.
void CheckPlace(const char* row, int category, int question, int answer, const char* what, int kept, int walked);

// Left and top inclusive, right and bottom exclusive, as the outline's rectangles are.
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
