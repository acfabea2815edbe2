/*
 * Fills the shared character-size table by calling a measuring function for each character code 1
 * to 255 in each style, and derives the widest character and the line height from the same pass.
 */
#include "document/outline/char_metrics.h"

#include <algorithm>

namespace zv {

CharMetricsTable CharMetrics{};
int MaxCharWidth = 0;
int LineHeight = 0;

void BuildCharMetrics(const CharMeasureFn& measure) {
  int max_width = 0;
  int max_height = 0;
  // Code 0 gets zero sizes and is never measured.
  CharMetrics[0].fill(CharSize{});
  for (int code = 1; code < 256; ++code) {
    for (int s = 0; s < kCharStyleCount; ++s) {
      const CharSize size = measure(static_cast<unsigned char>(code), static_cast<CharStyle>(s));
      CharMetrics[code][s] = size;
      max_width = std::max(max_width, static_cast<int>(size.width));
      max_height = std::max(max_height, static_cast<int>(size.height));
    }
  }
  MaxCharWidth = max_width;
  // A font whose tallest character is 13 pixels gives a line height of 14.
  LineHeight = max_height + 1;
}

}  // namespace zv
