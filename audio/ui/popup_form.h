#pragma once
// TPopupForm: a flat button that drops down a small window holding a frame (the editor's volume and
// silence settings). A second click on the button, a click elsewhere or Escape closes the drop-down;
// the owner builds the frame when it opens and reads it when it closes.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>

namespace zv {

class TPopupForm : public QWidget {
  Q_OBJECT

 public:
  explicit TPopupForm(const QString& caption = QString(), QWidget* parent = nullptr);
  ~TPopupForm() override;

  QString Caption() const { return caption_; }
  // The first character is upper-cased.
  void SetCaption(const QString& caption);
  bool UltraFlat = false;
  bool Down() const { return down_; }
  // The window the frame is built in.
  QWidget* DropDown() const { return drop_down_; }
  void SetOwnEnabled(bool on);

  std::function<void(QWidget* drop_down)> OnFormPopupActivate;
  std::function<void(QWidget* drop_down)> OnFormPopupDeactivate;

  // Opens the drop-down as a mouse press on the button would; closes it when it is open.
  void Toggle();
  // Closes the drop-down (Apply and Cancel of a frame).
  void CloseDropDown();

  // Where the drop-down goes: centred under the button; on one screen kept inside its right and left edges;
  // above the button when it would reach the last 40 pixels of the screen.
  static QPoint Placement(const QRect& button_on_screen, const QSize& drop_down, const QRect& screen, bool one_screen);

  QSize sizeHint() const override { return QSize(85, 24); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void DropDownClosed();

  QString caption_;
  QWidget* drop_down_;
  bool enabled_ = true;
  bool down_ = false;
  bool hot_ = false;
  bool building_ = false;
};

}  // namespace zv
