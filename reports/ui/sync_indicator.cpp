/*
 * Draws a spinning three-quarter arc while active. A running 80 ms timer turns the angle 30
 * degrees and repaints. SetActive starts or stops that timer, and Active reports whether it is
 * running.
 */
#include "reports/ui/sync_indicator.h"

#include <QPainter>

namespace zv {

SyncIndicator::SyncIndicator(QWidget* parent) : QWidget(parent) {
  setFixedSize(22, 22);
  timer_.setInterval(80);
  connect(&timer_, &QTimer::timeout, this, [this] {
    angle_ = (angle_ + 30) % 360;
    update();
  });
}

void SyncIndicator::SetActive(bool active) {
  if (active == Active()) return;
  if (active) {
    timer_.start();
  } else {
    timer_.stop();
  }
  update();
}

void SyncIndicator::paintEvent(QPaintEvent*) {
  // Once stopped, the repaint that SetActive asks for draws nothing, which leaves the spot empty.
  if (!Active()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2.5, Qt::SolidLine, Qt::RoundCap));
  const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
  painter.drawArc(box, -angle_ * 16, 270 * 16);
}

}  // namespace zv
