/*
 * Shows the audio editor's waveform. RenderWave paints the lines and ruler ticks that the editor
 * computes into the cached image wave_. paintEvent copies that image and draws the selection band,
 * the cursor and the focus frame over it, so moving the cursor or the selection needs no
 * re-render. Resizes, mouse input and keys go straight to the editor or its handler.
 */
#include "audio/ui/wave_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "audio/audio_editor.h"

namespace zv {

TWaveView::TWaveView(AudioEditor& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(300, 120);
  setCursor(Qt::IBeamCursor);
}

void TWaveView::RenderWave() {
  // At least 1×1, so a zero-sized view still gets a usable image.
  wave_ = QImage(std::max(1, editor_.Width()), std::max(1, editor_.Height()), QImage::Format_RGB32);
  wave_.fill(Qt::white);
  QPainter p(&wave_);
  const int w = editor_.Width();
  p.setPen(QColor(51, 0, 153));
  for (const WaveLine& l : editor_.WaveLines()) p.drawLine(l.X1, l.Y1, l.X2, l.Y2);
  const QColor grey(0xAA, 0xAA, 0xAA);
  p.setPen(grey);
  p.drawLine(0, editor_.CenterY(), w, editor_.CenterY());
  // The top 17 pixels are the ruler strip; the selection band and the cursor start at y = 17, so
  // they never cover it.
  p.fillRect(QRect(0, 0, w, 17), QColor(239, 239, 239));
  QFont f = font();
  f.setPixelSize(9);  // small enough for fifteen labels across the ruler
  p.setFont(f);
  for (const RulerTick& t : editor_.RulerTicks()) {
    p.setPen(Qt::black);
    p.drawLine(t.X, 12, t.X, 14);
    p.setPen(grey);
    // Each tick also crosses the centre line, from 4 pixels above it to 3 below.
    p.drawLine(t.X, editor_.CenterY() + 3, t.X, editor_.CenterY() - 4);
    p.setPen(Qt::black);
    p.drawText(t.X + 2, 3 + QFontMetrics(f).ascent(), QString::fromStdString(t.Label));
  }
  update();
}

void TWaveView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.drawImage(0, 0, wave_);
  if (auto band = editor_.SelectionBand())
    p.fillRect(QRect(QPoint(band->first, 17), QPoint(band->second - 1, height())), QColor(0, 255, 0, 0x7F));
  if (auto x = editor_.CursorX()) {
    p.setPen(QColor(255, 0, 0));
    p.drawLine(*x, 17, *x, height());
  }
  if (hasFocus()) {
    p.setPen(QPen(QColor(120, 120, 120), 1, Qt::DotLine));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void TWaveView::resizeEvent(QResizeEvent*) {
  editor_.SetViewSize(width(), height());
  editor_.Redraw();
}

void TWaveView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint pt = e->position().toPoint();
  editor_.MouseDown(pt.x(), pt.y());
}

void TWaveView::mouseMoveEvent(QMouseEvent* e) { editor_.MouseMove(e->position().toPoint().x()); }

void TWaveView::mouseReleaseEvent(QMouseEvent*) { editor_.MouseUp(); }

void TWaveView::keyPressEvent(QKeyEvent* e) {
  // A handler returning true consumes the key; otherwise the default QWidget handling runs.
  if (OnKey && OnKey(e)) return;
  QWidget::keyPressEvent(e);
}

}  // namespace zv
