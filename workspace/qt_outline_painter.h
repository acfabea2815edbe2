#pragma once
// The outline painter over QPainter: outline text is placed character by character at the summed
// CharMetrics widths (kerning off), so what is drawn matches the caret and hit tests; the control
// glyphs are drawn here as simple figures.

#include <QColor>
#include <QPainter>

#include "document/outline/outline_painter.h"

namespace zv {

QColor ToQColor(std::uint32_t bgr);

class QtOutlinePainter : public OutlinePainter {
 public:
  explicit QtOutlinePainter(QPainter& painter) : p_(painter) {}

  void FillRect(const TRect& rect, std::uint32_t color) override;
  void FrameRect(const TRect& rect, std::uint32_t color) override;
  void Line(int x1, int y1, int x2, int y2, std::uint32_t color) override;
  void DrawChars(int x, int y, const std::string& text, CharStyle style, std::uint32_t color) override;
  void DrawLabel(int x, int y, const std::string& text, const TLabelFont& font, std::uint32_t color,
                 LabelAlign align) override;
  void DrawGlyph(int image, int x, int y) override;
  void SetClip(const TRect& rect) override;
  void ResetClip() override;

 private:
  QPainter& p_;
};

}  // namespace zv
