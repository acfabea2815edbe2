/*
 * Draws each AudioIcon with an antialiased QPainter into a 16x16 transparent pixmap and returns it
 * as a QIcon, scaled when another size is asked for. Shapes used by several icons come from two
 * helpers: a magnifying glass for the zoom buttons and a curved arrow for undo and redo.
 * AudioToolButton wraps such an icon in a flat TToolBtn, with both an enabled and a disabled
 * 16-pixel glyph.
 */
#include "audio/ui/audio_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "widgets/tool_btn.h"

namespace zv {

namespace {

// Draws the lens ring and handle within the top-left 11 pixels. It leaves the pen at width 1.4 in
// the ink colour, so the caller's extra strokes (plus, minus, square, bars) land inside the lens
// around its centre near (6, 6).
void Magnifier(QPainter& p, const QColor& ink) {
  p.setPen(QPen(ink, 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
  p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
  p.setPen(QPen(ink, 1.4));
}

// The right arrow mirrors the left one about x = 8: 4 becomes 12, 6 becomes 10, 12 becomes 4 and
// 13 becomes 3. The head sits at the start of the curve, not at its end.
void Arrow(QPainter& p, bool left, const QColor& ink) {
  QPainterPath path;
  if (left) {
    path.moveTo(4, 7);
    path.cubicTo(6, 3, 12, 3, 13, 9);
  } else {
    path.moveTo(12, 7);
    path.cubicTo(10, 3, 4, 3, 3, 9);
  }
  p.setPen(QPen(ink, 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  const double x = left ? 4 : 12;
  // The head is a filled triangle hanging below the curve's start point and pointing down to y
  // 9.5. For the left arrow, x = 4 gives the points (1, 4), (7, 5) and (4, 9.5).
  p.drawPolygon(QPolygonF({QPointF(x - 3, 4), QPointF(x + 3, 5), QPointF(x, 9.5)}));
}

}  // namespace

QIcon MakeAudioIcon(AudioIcon which, int size) {
  // Drawing is always done at 16x16, whatever size is asked for; scaling happens only at the end.
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(40, 40, 40), blue(51, 0, 153), red(200, 30, 30), green(0, 128, 0);
  switch (which) {
    case AudioIcon::Cut:
      p.setPen(QPen(ink, 1.4));
      p.drawLine(QPointF(4, 1), QPointF(11, 11));
      p.drawLine(QPointF(12, 1), QPointF(5, 11));
      p.drawEllipse(QRectF(1.5, 10.5, 4, 4));
      p.drawEllipse(QRectF(10.5, 10.5, 4, 4));
      break;
    case AudioIcon::Copy:
      p.setPen(QPen(ink, 1.2));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(1.5, 1.5, 8, 10));
      p.drawRect(QRectF(6.5, 4.5, 8, 10));
      break;
    case AudioIcon::Paste:
      p.setPen(QPen(ink, 1.2));
      p.setBrush(QColor(210, 170, 100));
      p.drawRect(QRectF(2.5, 2.5, 11, 12));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(5.5, 1.5, 5, 3));
      p.drawRect(QRectF(7.5, 7.5, 7, 7));
      break;
    // Delete and Remove share the same red cross.
    case AudioIcon::Delete:
    case AudioIcon::Remove:
      p.setPen(QPen(red, 2.2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
      p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
      break;
    case AudioIcon::Undo:
      Arrow(p, true, blue);
      break;
    case AudioIcon::Redo:
      Arrow(p, false, blue);
      break;
    case AudioIcon::ZoomIn:
      Magnifier(p, ink);
      p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
      p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
      break;
    case AudioIcon::ZoomOut:
      Magnifier(p, ink);
      p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
      break;
    case AudioIcon::MaxZoom:
      Magnifier(p, ink);
      p.drawRect(QRectF(4, 4, 4, 4));
      break;
    case AudioIcon::ResetZoom:
      Magnifier(p, ink);
      p.drawLine(QPointF(3.5, 4.8), QPointF(8.5, 4.8));
      p.drawLine(QPointF(3.5, 7.2), QPointF(8.5, 7.2));
      break;
    case AudioIcon::FadeIn:
      p.setPen(Qt::NoPen);
      p.setBrush(blue);
      p.drawPolygon(QPolygonF({QPointF(1, 14), QPointF(15, 2), QPointF(15, 14)}));
      break;
    case AudioIcon::FadeOut:
      p.setPen(Qt::NoPen);
      p.setBrush(blue);
      p.drawPolygon(QPolygonF({QPointF(1, 2), QPointF(15, 14), QPointF(1, 14)}));
      break;
    case AudioIcon::Play:
      p.setPen(Qt::NoPen);
      p.setBrush(green);
      p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(14, 8), QPointF(4, 14)}));
      break;
    case AudioIcon::Stop:
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      p.drawRect(QRectF(3, 3, 10, 10));
      break;
    case AudioIcon::First:
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      p.drawRect(QRectF(2, 3, 2, 10));
      p.drawPolygon(QPolygonF({QPointF(14, 3), QPointF(5, 8), QPointF(14, 13)}));
      break;
    case AudioIcon::Last:
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      p.drawRect(QRectF(12, 3, 2, 10));
      p.drawPolygon(QPolygonF({QPointF(2, 3), QPointF(11, 8), QPointF(2, 13)}));
      break;
    case AudioIcon::Record:
      p.setPen(Qt::NoPen);
      p.setBrush(red);
      p.drawEllipse(QRectF(3, 3, 10, 10));
      break;
    case AudioIcon::Import:
      p.setPen(QPen(ink, 1.2));
      p.setBrush(QColor(240, 200, 90));
      p.drawRect(QRectF(1.5, 5.5, 13, 9));
      p.setPen(QPen(blue, 2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(8, 1), QPointF(8, 10));
      p.drawLine(QPointF(5, 7), QPointF(8, 10));
      p.drawLine(QPointF(11, 7), QPointF(8, 10));
      break;
    case AudioIcon::Speech:
      p.setPen(QPen(ink, 1.2));
      p.setBrush(Qt::white);
      p.drawRoundedRect(QRectF(1.5, 1.5, 13, 9), 3, 3);
      p.drawLine(QPointF(4, 10.5), QPointF(3, 14.5));
      p.drawLine(QPointF(3, 14.5), QPointF(8, 10.5));
      p.setPen(QPen(blue, 1.4));
      p.drawLine(QPointF(5, 4), QPointF(11, 4));
      p.drawLine(QPointF(8, 4), QPointF(8, 9));
      break;
    case AudioIcon::Edit:
      p.setPen(QPen(blue, 1.3));
      // Draws seven bars at x = 2, 4, …, 14 around the line y = 8. Their half-heights cycle
      // through 5, 2.5 and 4 (i = 0..6 gives 5, 2.5, 4, 5, 2.5, 4, 5), which looks like a
      // waveform.
      for (int x = 2, i = 0; x < 15; x += 2, ++i) {
        const double h = (i % 3 == 0) ? 5 : (i % 3 == 1 ? 2.5 : 4);
        p.drawLine(QPointF(x, 8 - h), QPointF(x, 8 + h));
      }
      break;
  }
  // The painter is ended here so the drawing is finished before the pixmap is copied into the
  // QIcon or scaled. The painter's destructor would only run after the return expression had been
  // evaluated.
  p.end();
  // Size 16 uses the pixmap as drawn; any other size is smoothly rescaled. Because the pixmap is
  // square, size 24 gives 24x24.
  return QIcon(size == 16 ? pm : pm.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Both glyphs are 16-pixel pixmaps taken from the icon. The disabled one is the greyed version
// QIcon makes for its Disabled mode. The caller fixes the button's size.
TToolBtn* AudioToolButton(QWidget* parent, AudioIcon icon, const QString& hint, int width, int height) {
  auto* b = new TToolBtn(parent);
  b->SetGrouped(false);
  const QIcon i = MakeAudioIcon(icon);
  b->SetGlyph(i.pixmap(16, 16));
  b->SetDisableGlyph(i.pixmap(16, 16, QIcon::Disabled));
  b->setToolTip(hint);
  b->setFixedSize(width, height);
  return b;
}

}  // namespace zv
