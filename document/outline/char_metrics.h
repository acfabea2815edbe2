#pragma once
// Width and height of every 8-bit character of the outline font in its eight style combinations.
// All outline layout, caret placement and hit testing add up these widths, so text is placed the
// same way when it is painted and when it is edited.

#include <array>
#include <cstdint>
#include <functional>

namespace zv {

// The style combinations in table order.
enum class CharStyle : int {
  kPlain = 0,
  kBold = 1,
  kItalic = 2,
  kUnderline = 3,
  kBoldItalic = 4,
  kBoldUnderline = 5,
  kBoldItalicUnderline = 6,
  kItalicUnderline = 7,
};
inline constexpr int kCharStyleCount = 8;

// The table slot of a bold / italic / underline combination.
constexpr CharStyle CharStyleOf(bool bold, bool italic, bool underline) {
  if (bold && italic && underline) return CharStyle::kBoldItalicUnderline;
  if (bold && italic) return CharStyle::kBoldItalic;
  if (bold && underline) return CharStyle::kBoldUnderline;
  if (italic && underline) return CharStyle::kItalicUnderline;
  if (bold) return CharStyle::kBold;
  if (italic) return CharStyle::kItalic;
  if (underline) return CharStyle::kUnderline;
  return CharStyle::kPlain;
}

struct CharSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Indexed by character code (0 is unused) and style.
using CharMetricsTable = std::array<std::array<CharSize, kCharStyleCount>, 256>;

extern CharMetricsTable CharMetrics;
extern int MaxCharWidth;
// Largest character height plus 1: the height of one text line on the outline.
extern int LineHeight;

inline const CharSize& CharMetric(unsigned char code, CharStyle style) {
  return CharMetrics[code][static_cast<int>(style)];
}

// Measures one 8-bit character (system code page) (1..255) in a style of the current outline font.
using CharMeasureFn = std::function<CharSize(unsigned char code, CharStyle style)>;

// Fills CharMetrics, MaxCharWidth and LineHeight. The window side passes a function that measures
// with the scheme's font; tests pass fixed sizes.
void BuildCharMetrics(const CharMeasureFn& measure);

}  // namespace zv
