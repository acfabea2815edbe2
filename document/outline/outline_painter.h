#pragma once
// What the outline draws with. The outline lays itself out from CharMetrics and paints through this
// interface; the window side implements it over its painter, tests record the calls.

#include <cstdint>
#include <string>

#include "document/outline/outline_geometry.h"
#include "document/outline/char_metrics.h"

namespace zv {

// A font for captions, summaries and points: drawn in its own font, not at CharMetrics widths.
struct TLabelFont {
  std::string Name = "Tahoma";
  int Size = 8;
  bool Bold = false;
  bool Italic = false;
};

// The control images: radio off/on, check off/on, expanded, collapsed; 9 x 9 pixels each.
enum GlyphImage : int {
  kImageRadioOff = 0,
  kImageRadioOn = 1,
  kImageCheckOff = 2,
  kImageCheckOn = 3,
  kImageExpanded = 4,
  kImageCollapsed = 5,
};
inline constexpr int kGlyphImageSize = 9;

enum LabelAlign : int { kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2 };

// System colour indexes (resolved through ResolveColor with kSystemColorFlag).
inline constexpr int kSysHighlight = 13;
inline constexpr int kSysHighlightText = 14;
inline constexpr int kSysGrayText = 17;

class OutlinePainter {
 public:
  virtual ~OutlinePainter() = default;
  // Colours are 0x00BBGGRR, already resolved.
  virtual void FillRect(const TRect& rect, std::uint32_t color) = 0;
  virtual void FrameRect(const TRect& rect, std::uint32_t color) = 0;
  // From (x1, y1) up to but not including (x2, y2).
  virtual void Line(int x1, int y1, int x2, int y2, std::uint32_t color) = 0;
  // 8-bit characters in the outline font, each placed at the summed CharMetrics widths from x,
  // with y the top of the text line; no background.
  virtual void DrawChars(int x, int y, const std::string& text, CharStyle style, std::uint32_t color) = 0;
  // 8-bit label text without background; x is where it starts, ends or has its centre.
  virtual void DrawLabel(int x, int y, const std::string& text, const TLabelFont& font, std::uint32_t color,
                         LabelAlign align) = 0;
  // A control image with its top left at (x, y).
  virtual void DrawGlyph(int image, int x, int y) = 0;
  virtual void SetClip(const TRect& rect) = 0;
  virtual void ResetClip() = 0;
};

}  // namespace zv
