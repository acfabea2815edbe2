/*
 * Draws the outline through a QPainter that the caller owns, so the painter must outlive this
 * object. Colours arrive as BGR numbers with red in the low byte. Methods that change pen, brush,
 * font or render hints save the painter state and restore it at the end, so no call leaves its
 * settings to the next; clipping is the exception and stays until ResetClip.
 */
#include "workspace/qt_outline_painter.h"

#include <QFont>
#include <QFontMetrics>

#include "document/outline/appearance_scheme.h"
#include "widgets/qt_text.h"
#include "workspace/qt_platform_bridge.h"

namespace zv {

QColor ToQColor(std::uint32_t bgr) {
  // kColorNone has no colour of its own and is drawn black.
  if (bgr == kColorNone) return QColor(0, 0, 0);
  const std::uint32_t c = ResolveColor(bgr);
  // Red is the low byte, then green, then blue: 0x00FF8000 gives red 0, green 128, blue 255.
  return QColor(static_cast<int>(c & 0xFFu), static_cast<int>((c >> 8) & 0xFFu), static_cast<int>((c >> 16) & 0xFFu));
}

namespace {

QFont OutlineFont(CharStyle style) {
  return StyledFont(QtFromAnsi(AppearanceScheme.FontName), AppearanceScheme.FontSize, style);
}

}  // namespace

void QtOutlinePainter::FillRect(const TRect& r, std::uint32_t color) {
  if (r.Width() <= 0 || r.Height() <= 0) return;
  p_.fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), ToQColor(color));
}

void QtOutlinePainter::FrameRect(const TRect& r, std::uint32_t color) {
  if (r.Width() <= 0 || r.Height() <= 0) return;
  p_.save();
  p_.setPen(ToQColor(color));
  p_.setBrush(Qt::NoBrush);
  // A one-pixel pen on a QRect covers width+1 pixels, so the size is cut by one: a 10-wide rect is
  // stroked as 9 and covers exactly the 10 pixels that FillRect would fill.
  p_.drawRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
  p_.restore();
}

void QtOutlinePainter::Line(int x1, int y1, int x2, int y2, std::uint32_t color) {
  p_.save();
  p_.setPen(ToQColor(color));
  // The end point itself is not drawn.
  const int ex = x2 == x1 ? x2 : x2 - (x2 > x1 ? 1 : -1);
  // Each axis steps one pixel back toward the start, so (0,0)-(10,5) is drawn to (9,4), and a
  // vertical line keeps its x.
  const int ey = y2 == y1 ? y2 : y2 - (y2 > y1 ? 1 : -1);
  p_.drawLine(x1, y1, ex, ey);
  p_.restore();
}

void QtOutlinePainter::DrawChars(int x, int y, const std::string& text, CharStyle style, std::uint32_t color) {
  p_.save();
  const QFont font = OutlineFont(style);
  p_.setFont(font);
  p_.setPen(ToQColor(color));
  // y is the top of the line, while drawText wants the baseline, which lies one ascent lower.
  const int baseline = y + QFontMetrics(font).ascent();
  for (char ch : text) {
    const auto code = static_cast<unsigned char>(ch);
    // Control codes below 32 are not drawn but still advance x by their measured width, so later
    // characters keep the places the caret code computes.
    if (code >= 32) p_.drawText(QPoint(x, baseline), QtFromAnsi(std::string(1, ch)));
    x += CharMetric(code, style).width;
  }
  p_.restore();
}

void QtOutlinePainter::DrawLabel(int x, int y, const std::string& text, const TLabelFont& f, std::uint32_t color,
                                 LabelAlign align) {
  p_.save();
  QFont font(QtFromAnsi(f.Name), f.Size);
  font.setBold(f.Bold);
  font.setItalic(f.Italic);
  p_.setFont(font);
  p_.setPen(ToQColor(color));
  const QString s = QtFromAnsi(text);
  const QFontMetrics fm(font);
  const int width = fm.horizontalAdvance(s);
  // For right alignment x is the right edge, and for centre alignment it is the middle: a 40-pixel
  // label centred at 100 starts at 80.
  if (align == kAlignRight) x -= width;
  if (align == kAlignCenter) x -= width / 2;
  p_.drawText(QPoint(x, y + fm.ascent()), s);
  p_.restore();
}

// Our own 9 x 9 figures: radio circles, check boxes and the expand boxes with minus or plus.
void QtOutlinePainter::DrawGlyph(int image, int x, int y) {
  p_.save();
  const QColor frame(0x70, 0x70, 0x70);
  const QRect box(x, y, kGlyphImageSize - 1, kGlyphImageSize - 1);
  p_.setPen(frame);
  switch (image) {
    case kImageRadioOff:
    case kImageRadioOn:
      p_.setRenderHint(QPainter::Antialiasing, true);
      p_.setBrush(Qt::white);
      p_.drawEllipse(box);
      if (image == kImageRadioOn) {
        p_.setBrush(Qt::black);
        p_.setPen(Qt::NoPen);
        p_.drawEllipse(QRect(x + 2, y + 2, 5, 5));
      }
      break;
    case kImageCheckOff:
    case kImageCheckOn:
      p_.setBrush(Qt::white);
      p_.drawRect(box);
      if (image == kImageCheckOn) {
        p_.setPen(QPen(Qt::black, 1));
        p_.drawLine(x + 2, y + 4, x + 4, y + 6);
        p_.drawLine(x + 4, y + 6, x + 7, y + 2);
      }
      break;
    default:
      p_.setBrush(Qt::white);
      p_.drawRect(box);
      p_.setPen(Qt::black);
      p_.drawLine(x + 2, y + 4, x + 6, y + 4);
      // Any image number not handled above draws the expand box, which always has a minus; only
      // kImageCollapsed adds the vertical bar that makes it a plus.
      if (image == kImageCollapsed) p_.drawLine(x + 4, y + 2, x + 4, y + 6);
      break;
  }
  p_.restore();
}

void QtOutlinePainter::SetClip(const TRect& r) { p_.setClipRect(QRect(r.Left, r.Top, r.Width(), r.Height())); }

// This switches clipping off altogether rather than going back to any earlier clip.
void QtOutlinePainter::ResetClip() { p_.setClipping(false); }

}  // namespace zv
