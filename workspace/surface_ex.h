#pragma once
// TSurfaceEx: a plain painting surface that takes every key, Tab included, and sums wheel deltas
// until a whole notch (120) is reached before it reports a step.

#include <QWidget>
#include <functional>

class QPainter;

namespace zv {

class TSurfaceEx : public QWidget {
  Q_OBJECT

 public:
  explicit TSurfaceEx(QWidget* parent = nullptr);

  std::function<void(QPainter&)> OnPaint;
  std::function<void(QKeyEvent*)> OnKeyDown;
  std::function<void(QMouseEvent*, bool double_click)> OnMouseDown;
  std::function<void(QMouseEvent*)> OnMouseMove;
  std::function<void(QMouseEvent*)> OnMouseUp;
  // Whole notches, positive up.
  std::function<void(int)> OnWheel;
  std::function<void(bool)> OnFocusChange;

 protected:
  bool event(QEvent* e) override;
  bool focusNextPrevChild(bool) override { return false; }
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  int wheel_delta_ = 0;
};

}  // namespace zv
