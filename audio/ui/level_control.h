#pragma once
// KLevelControl: a segmented level meter. Five-pixel segments every six pixels, green up to two thirds of
// the width, yellow to five sixths, red above, each colour starting one segment after its threshold.

#include <QColor>
#include <QWidget>
#include <vector>

namespace zv {

class KLevelControl : public QWidget {
  Q_OBJECT

 public:
  explicit KLevelControl(QWidget* parent = nullptr);

  bool Active() const { return active_; }
  void SetActive(bool on);
  void SetMaxLevel(int level);
  int Level() const { return level_; }
  void SetLevel(int level);

  struct Segment {
    int X;
    QColor Color;
  };
  // The segments drawn for the current level inside the inner rectangle [left, right).
  static std::vector<Segment> Segments(int left, int right, int level, int max_level);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool active_ = false;
  int max_level_ = 128;
  int level_ = 0;
};

}  // namespace zv
