/*
 * A pointer control for picking an integer in a range. The value times the scale is written above
 * a line with 15-pixel margins, and a triangle below the line marks it. Mouse presses and drags
 * map x through ValueAt, and arrow keys step by one; both go through MoveTo, which lets
 * OnPositionChange alter the value. SetRange and SetPosition change the value without calling
 * back.
 */
#include "audio/ui/gauge_pick.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>

namespace zv {

TGaugePick::TGaugePick(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::TabFocus);
  setMinimumHeight(sizeHint().height());
}

void TGaugePick::SetRange(int min, int max) {
  min_ = min;
  // max is kept at least min + 1, so SetRange(5, 5) becomes 5..6.
  max_ = std::max(min + 1, max);
  position_ = std::clamp(position_, min_, max_);
  update();
}

void TGaugePick::SetPosition(int position) {
  position = std::clamp(position, min_, max_);
  if (position == position_) return;
  position_ = position;
  update();
}

void TGaugePick::SetScale(double scale) {
  if (scale == scale_) return;
  scale_ = scale;
  update();
}

int TGaugePick::ValueAt(int x, int width, int min, int max) {
  if (width <= 30) return min;
  // Example: width 154, range 0..100 and x 79 give (64*100)/124 = 51; any x left of 15 goes to
  // min.
  return std::clamp(min + (x - 15) * (max - min) / (width - 30), min, max);
}

void TGaugePick::MoveTo(int v) {
  v = std::clamp(v, min_, max_);
  if (v == position_) return;
  position_ = v;
  if (OnPositionChange) {
    OnPositionChange(v);
    // The callback sees Position() already holding v and may rewrite v; the result is clamped
    // again.
    position_ = std::clamp(v, min_, max_);
  }
  update();
}

void TGaugePick::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor ink = isEnabled() ? QColor(Qt::black) : QColor(192, 192, 192);
  p.setPen(ink);
  const int h = fontMetrics().height();
  const QString text = Prefix + " " + QString::number(position_ * scale_) + Suffix;
  p.drawText(15, fontMetrics().ascent(), text);
  p.drawLine(15, h + 2, width() - 15, h + 2);
  const int x = (width() - 30) * (position_ - min_) / std::max(1, max_ - min_);
  p.drawPolygon(QPolygon({QPoint(x + 15, h + 3), QPoint(x + 10, h + 8), QPoint(x + 20, h + 8)}));
  if (hasFocus()) p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TGaugePick::mousePressEvent(QMouseEvent* e) {
  if (!isEnabled()) return;
  dragging_ = true;
  MoveTo(ValueAt(e->position().toPoint().x(), width(), min_, max_));
}

void TGaugePick::mouseMoveEvent(QMouseEvent* e) {
  if (dragging_) MoveTo(ValueAt(e->position().toPoint().x(), width(), min_, max_));
}

void TGaugePick::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

void TGaugePick::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Down)
    MoveTo(position_ - 1);
  else if (e->key() == Qt::Key_Right || e->key() == Qt::Key_Up)
    MoveTo(position_ + 1);
  else
    QWidget::keyPressEvent(e);
}

}  // namespace zv
