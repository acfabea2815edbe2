#pragma once
// The row places the outline's rows keep, and the rectangles (platform/rect.h) they hand out; the
// painter and the view work in them too.

#include <cstdint>

#include "platform/rect.h"

namespace zv {

// A row's place on the outline (document pixels) as the outline editor keeps it, with the pass that
// set it.
struct TRowPlace {
  int Top = 0;
  int Height = 0;
  std::uint64_t Generation = 0;
};

// Compares a kept value with the walked one and aborts, naming the row, when they differ. The
// indices are -1 where they do not apply.
void CheckPlace(const char* row, int category, int question, int answer, const char* what, int kept, int walked);

}  // namespace zv
