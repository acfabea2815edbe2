/*
 * Draws a combo box's drop-down button as a light, flat panel over the standard painting. The
 * enter, leave, focus and popup handlers each set one of three flags and repaint. paintEvent lets
 * the base class draw first, then offers OnPaint a veto before painting the panel and arrow into
 * ButtonRect. The panel is white while all three flags are clear, filled with the button colour
 * otherwise, and shaded sunken while the list is open or raised while only the mouse is over it.
 */
#include "widgets/combo_box_light.h"

#include <qdrawutil.h>

#include <QPainter>
#include <QStyle>

namespace zv {

TComboBoxLight::TComboBoxLight(QWidget* parent) : QComboBox(parent) {}

// With a scroll bar extent of 16 in a 100x22 box, w is 19 and QRect(81,0,19,22) shrinks by 1 on
// every side to x 82..98, y 1..20; the second adjust widens it 2 to the left, giving x 80..98, 19
// wide.
QRect TComboBoxLight::ButtonRect() const {
  const int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 3;
  return QRect(width() - w, 0, w, height()).adjusted(1, 1, -1, -1).adjusted(-2, 0, 0, 0);
}

void TComboBoxLight::showPopup() {
  // Set before the base call so the button already paints pressed while the list is showing.
  dropped_ = true;
  update();
  QComboBox::showPopup();
}

void TComboBoxLight::hidePopup() {
  // Cleared only after the base call has closed the list, so the button stays pressed until then.
  QComboBox::hidePopup();
  dropped_ = false;
  update();
}

void TComboBoxLight::enterEvent(QEnterEvent* event) {
  hot_ = true;
  update();
  QComboBox::enterEvent(event);
}

void TComboBoxLight::leaveEvent(QEvent* event) {
  hot_ = false;
  update();
  QComboBox::leaveEvent(event);
}

void TComboBoxLight::focusInEvent(QFocusEvent* event) {
  focused_ = true;
  update();
  QComboBox::focusInEvent(event);
}

void TComboBoxLight::focusOutEvent(QFocusEvent* event) {
  focused_ = false;
  update();
  QComboBox::focusOutEvent(event);
}

void TComboBoxLight::paintEvent(QPaintEvent* event) {
  QComboBox::paintEvent(event);
  // Starts true, so without an OnPaint handler the light panel is always drawn.
  bool draw_light = true;
  if (OnPaint) OnPaint(this, draw_light);
  if (!draw_light) return;
  QPainter p(this);
  const QRect r = ButtonRect();
  const bool active = dropped_ || hot_ || focused_;
  p.fillRect(r, active ? palette().color(QPalette::Button) : QColor(Qt::white));
  if (dropped_) {
    qDrawShadePanel(&p, r, palette(), true, 1);
  } else if (hot_) {
    qDrawShadePanel(&p, r, palette(), false, 1);
  }
  // Four lines of half-widths 4, 3, 2 and 1: a small black arrow.
  const int cx = r.left() + r.width() / 2;
  // The arrow is 4 rows tall and centred vertically; while the list is open it moves 1 pixel down,
  // following the sunken panel.
  const int top = r.top() + (r.height() - 4) / 2 + (dropped_ ? 1 : 0);
  p.setPen(Qt::black);
  // Row i runs from cx-4+i to cx+3-i: 8 pixels wide at i=0 and 2 pixels at i=3.
  for (int i = 0; i < 4; ++i) p.drawLine(cx - 4 + i, top + i, cx + 3 - i, top + i);
}

}  // namespace zv
