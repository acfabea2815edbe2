/*
 * Paints its own circle and caption. It checks itself on mouse press or Space and emits Clicked.
 * Exclusivity comes only from SetChecked, which clears checked sibling TDRadioButtons that are
 * direct children of the same parent.
 */
#include "audio/ui/d_radio_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace zv {

namespace {
// The side of the circle in pixels; the caption starts 4 pixels to its right.
constexpr int kImage = 11;
}

TDRadioButton::TDRadioButton(const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption) {
  setFocusPolicy(Qt::TabFocus);
  resize(120, 18);
}

void TDRadioButton::SetCaption(const QString& caption) {
  caption_ = caption;
  updateGeometry();
  update();
}

void TDRadioButton::SetChecked(bool on) {
  // Calling with the current state returns at once, so re-checking a checked button leaves its
  // siblings alone. A button without a parent clears nothing.
  if (on == checked_) return;
  if (parentWidget()) {
    for (TDRadioButton* other : parentWidget()->findChildren<TDRadioButton*>(QString(), Qt::FindDirectChildrenOnly))
      if (other != this && other->checked_) {
        other->checked_ = false;
        other->update();
      }
  }
  checked_ = on;
  update();
}

QSize TDRadioButton::sizeHint() const {
  // Width is circle + gap + text + 2; for example, 11 + 4 + 60 + 2 = 77 for a 60-pixel caption.
  return QSize(kImage + 4 + fontMetrics().horizontalAdvance(caption_) + 2, std::max(18, fontMetrics().height()));
}

void TDRadioButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink = isEnabled() ? palette().color(QPalette::WindowText) : QColor(192, 192, 192);
  // Centres the circle on the first text line: with a font height of 15, top = 2.
  const int top = std::abs(fontMetrics().height() - kImage) / 2;
  const QRectF circle(0.5, top + 0.5, kImage - 1, kImage - 1);
  p.setPen(QPen(ink, 1));
  p.setBrush(Qt::white);
  p.drawEllipse(circle);
  if (checked_) {
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(circle.adjusted(3, 3, -3, -3));
  }
  p.setPen(ink);
  p.drawText(QRect(kImage + 4, 0, width() - kImage - 4, height()), Qt::AlignLeft | Qt::AlignTop, caption_);
  if (hasFocus()) p.drawRect(QRect(kImage + 3, 0, width() - kImage - 4, height() - 1));
}

// Acts on press rather than release. Disabled buttons neither change nor emit.
void TDRadioButton::mousePressEvent(QMouseEvent* e) {
  QWidget::mousePressEvent(e);
  if (!isEnabled()) return;
  SetChecked(true);
  emit Clicked();
}

void TDRadioButton::keyPressEvent(QKeyEvent* e) {
  // Space acts like a click. Other keys go to the base class, which passes them on to the parent.
  if (e->key() == Qt::Key_Space) {
    SetChecked(true);
    emit Clicked();
    return;
  }
  QWidget::keyPressEvent(e);
}

}  // namespace zv
