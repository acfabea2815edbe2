#pragma once
// The 22 x 22 spot at the left of the History page's status bar: a turning arc while the page
// talks to the results store, empty otherwise.

#include <QTimer>
#include <QWidget>

namespace zv {

class SyncIndicator : public QWidget {
 public:
  explicit SyncIndicator(QWidget* parent = nullptr);
  void SetActive(bool active);
  bool Active() const { return timer_.isActive(); }
  QSize sizeHint() const override { return {22, 22}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer timer_;
  int angle_ = 0;
};

}  // namespace zv
