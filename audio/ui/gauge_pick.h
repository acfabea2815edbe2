#pragma once
// TGaugePick: a value picked by dragging a pointer along a line, with the value written above it as
// "Prefix value Suffix".

#include <QWidget>
#include <functional>

namespace zv {

class TGaugePick : public QWidget {
  Q_OBJECT

 public:
  explicit TGaugePick(QWidget* parent = nullptr);

  QString Prefix, Suffix;
  // May change the new position before it is stored.
  std::function<void(int& position)> OnPositionChange;

  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetRange(int min, int max);
  int Position() const { return position_; }
  void SetPosition(int position);
  double Scale() const { return scale_; }
  void SetScale(double scale);
  // The value under a mouse x on a control of the given width.
  static int ValueAt(int x, int width, int min, int max);
  QSize sizeHint() const override { return QSize(154, fontMetrics().height() + 10); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  void MoveTo(int value);
  int min_ = 0, max_ = 100, position_ = 0;
  double scale_ = 1.0;
  bool dragging_ = false;
};

}  // namespace zv
