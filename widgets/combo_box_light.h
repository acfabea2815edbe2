#pragma once
// TComboBoxLight: a combo box whose drop-down button is drawn flat and light: white until the
// mouse is over the box, it has the focus or its list is open, then in the button colour with a
// thin edge. OnPaint may ask for the standard look instead.

#include <QComboBox>
#include <functional>

namespace zv {

class TComboBoxLight : public QComboBox {
  Q_OBJECT

 public:
  explicit TComboBoxLight(QWidget* parent = nullptr);

  // Called before the light frame is drawn; clearing `draw_light` keeps the standard look.
  std::function<void(TComboBoxLight* sender, bool& draw_light)> OnPaint;

  bool Hot() const { return hot_; }
  // The drop-down button's area: the right part of the box, a scroll bar's width + 3 wide.
  QRect ButtonRect() const;

  void showPopup() override;
  void hidePopup() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool hot_ = false;
  bool focused_ = false;
  bool dropped_ = false;
};

}  // namespace zv
