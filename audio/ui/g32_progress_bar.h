#pragma once
// TG32_ProgressBar: a shaded progress bar drawn into an off-screen image: a sunken background and a bar
// whose rows are lighter above the middle and darker below.

#include <QColor>
#include <QWidget>

namespace zv {

class TG32_ProgressBar : public QWidget {
  Q_OBJECT

 public:
  explicit TG32_ProgressBar(QWidget* parent = nullptr);

  QColor BackColor;
  QColor Color{0, 128, 192};
  int Contrast = 64;
  bool Framed = true;

  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  void SetRange(int min, int max);
  // Repaints at once, and only when the value changes.
  void SetPosition(int position);
  // The bar's right edge inside [left, right).
  static int BarRight(int left, int right, int min, int max, int position);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int min_ = 0, max_ = 100, position_ = 0;
};

// A colour with n added to red, green and blue, each kept within 0..255.
QColor Lighten(const QColor& c, int n);

}  // namespace zv
