#pragma once
// TTakeShotForm: the whole screen frozen in a borderless window on top of everything; the author
// drags a rectangle and its content becomes the picture. Escape leaves without one.

#include <QDialog>
#include <QImage>
#include <vector>

#include "document/outline/outline_painter.h"

namespace zv {

class TTakeShotForm : public QDialog {
  Q_OBJECT

 public:
  // `desktop` is the frozen screen, shown at the window's size.
  explicit TTakeShotForm(QImage desktop, QWidget* parent = nullptr);

  // Waits until the callers' hidden windows are gone, freezes the screen and lets the author take a
  // rectangle. True when one wider and higher than 10 pixels was taken; `shot` then holds its
  // content. Where the screen cannot be read (no X11 desktop), says so and returns false.
  static bool Execute(QImage& shot);
  // Hides the windows, takes a shot as above and shows them again (in reverse order).
  static bool ExecuteHiding(const std::vector<QWidget*>& windows, QImage& shot);
  // The whole primary screen; a null image where the session does not let a program read it.
  static QImage CaptureScreen();

  // 0 while open, 1 after the mouse was released, 2 after Escape.
  int Tag() const { return tag_; }
  // The dragged rectangle in screen-picture pixels.
  const TRect& Selection() const { return selection_; }
  // True when the shot is to be kept: released (not Escape) with a large enough rectangle; `shot`
  // then holds the rectangle's content, otherwise it is left as it was.
  bool Result(QImage& shot) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  QPoint ToPicture(const QPointF& pos) const;

  QImage desktop_;
  TRect selection_;
  QPoint start_{-1, -1};
  bool selecting_ = false;
  int tag_ = 0;
};

}  // namespace zv
