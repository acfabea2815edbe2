#include "workspace/surface_ex.h"

#include <QKeyEvent>
#include <QPainter>

namespace zv {

TSurfaceEx::TSurfaceEx(QWidget* parent) : QWidget(parent) {
  // In the Tab order, so that a keyboard user who left the outline with Ctrl+Tab can come back.
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_InputMethodEnabled, false);
}

// Tab and Backtab go to the outline, which would otherwise lose the focus to the next widget; with
// Ctrl held they leave it, forwards or (with Shift) backwards, as in every text field that takes Tab.
bool TSurfaceEx::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      if (key->modifiers() & Qt::ControlModifier) {
        QWidget::focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
      } else {
        keyPressEvent(key);
      }
      return true;
    }
  }
  return QWidget::event(e);
}

void TSurfaceEx::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (OnPaint) OnPaint(painter);
}

void TSurfaceEx::keyPressEvent(QKeyEvent* e) {
  if (OnKeyDown) OnKeyDown(e);
}

void TSurfaceEx::mousePressEvent(QMouseEvent* e) {
  if (OnMouseDown) OnMouseDown(e, false);
}

void TSurfaceEx::mouseDoubleClickEvent(QMouseEvent* e) {
  if (OnMouseDown) OnMouseDown(e, true);
}

void TSurfaceEx::mouseMoveEvent(QMouseEvent* e) {
  if (OnMouseMove) OnMouseMove(e);
}

void TSurfaceEx::mouseReleaseEvent(QMouseEvent* e) {
  if (OnMouseUp) OnMouseUp(e);
}

void TSurfaceEx::wheelEvent(QWheelEvent* e) {
  wheel_delta_ += e->angleDelta().y();
  const int notches = wheel_delta_ / 120;
  if (notches != 0) {
    wheel_delta_ -= notches * 120;
    if (OnWheel) OnWheel(notches);
  }
  e->accept();
}

void TSurfaceEx::focusInEvent(QFocusEvent*) {
  if (OnFocusChange) OnFocusChange(true);
}

void TSurfaceEx::focusOutEvent(QFocusEvent*) {
  if (OnFocusChange) OnFocusChange(false);
}

}  // namespace zv
