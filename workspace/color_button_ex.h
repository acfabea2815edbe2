#pragma once
// TColorButtonEx: a colour button whose drop-down offers a palette, "Transparent" (the no-colour
// value 0x1FFFFFFF, only when AllowTransparent), a picker that takes a colour from anywhere on the
// screen, and the system colour dialog. Colours are window order 0x00BBGGRR.

#include <QImage>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <cstdint>
#include <functional>

class QLabel;

namespace zv {

class TColorButtonEx;

enum TColorButtonExStyle { csFill, csPen, csText, csNone };

// The drop-down's contents: the palette, the preview and the three extra choices.
class TColorButtonExFrame : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPaletteWidth = 253;
  static constexpr int kPaletteHeight = 145;
  static constexpr int kCell = 12;

  explicit TColorButtonExFrame(TColorButtonEx* owner);

  QLabel* Image = nullptr;   // the palette
  QWidget* Shape = nullptr;  // the preview
  QToolButton* btNone = nullptr;
  QToolButton* btPick = nullptr;
  QToolButton* btCustom = nullptr;

  std::uint32_t PreviewColor() const { return preview_; }
  void SetPreviewColor(std::uint32_t color);
  // The cell under a point of the palette: its 13-pixel frame on the 12-pixel grid.
  static QRect CellRect(QPoint pos);
  // The colour of the palette cell under a point of the palette.
  std::uint32_t PaletteColorAt(QPoint pos) const;
  QRect HighlightedCell() const { return highlighted_; }

  // The palette picture as drawn: 21 x 12 cells of 12 pixels.
  static QImage PalettePicture();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Highlight(const QRect& cell);

  TColorButtonEx* owner_;
  QImage palette_;
  QRect highlighted_;
  std::uint32_t preview_ = 0;
};

// A borderless window over the whole screen showing what was on it; moving previews the colour
// under the mouse, a press picks it, Escape leaves.
class TScreenPicker : public QWidget {
  Q_OBJECT

 public:
  TScreenPicker(const QImage& screen, QRect geometry, TColorButtonExFrame* frame);
  std::function<void(std::uint32_t)> OnPick;
  std::function<void()> OnCancel;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::uint32_t ColorAt(QPoint pos) const;
  QImage screen_;
  TColorButtonExFrame* frame_;
};

class TColorButtonEx : public QWidget {
  Q_OBJECT

 public:
  explicit TColorButtonEx(QWidget* parent = nullptr);
  ~TColorButtonEx() override;

  std::uint32_t SelectedColor() const { return selected_; }
  void SetSelectedColor(std::uint32_t color);
  TColorButtonExStyle Style() const { return style_; }
  void SetStyle(TColorButtonExStyle style);
  bool AllowTransparent() const { return allow_transparent_; }
  void SetAllowTransparent(bool allow);
  bool Down() const { return down_; }
  bool Hot() const { return hot_; }

  // Once per closing of the drop-down, after a choice or without one.
  std::function<void()> OnColorSelected;

  // Where the drop-down of `size` opens for a button at `button` (screen coordinates) on a screen
  // of `screen`: below the button, its left edge at the button's; moved left to end at the
  // button's right edge when it would leave the screen, and above the button when its bottom
  // would come within 40 pixels of the screen's bottom.
  static QPoint DropDownPosition(const QRect& button, const QSize& size, const QRect& screen);

  // Opens the drop-down as a press on the button does (or puts a down button up).
  void Press();
  TColorButtonExFrame* DropDown() const { return frame_; }
  TScreenPicker* Picker() const { return picker_.data(); }

  // What the drop-down's choices do.
  void SelectPreviewColor();
  void StartPicker(bool on);
  void ChooseCustom();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  friend class TColorButtonExFrame;
  void DropDownShown();
  void DropDownClosed();
  void CloseDropDown();
  void ClosePicker();
  void SetParentTag(int tag);

  std::uint32_t selected_ = 0;
  TColorButtonExStyle style_ = csFill;
  bool allow_transparent_ = false;
  bool down_ = false;
  bool hot_ = false;
  TColorButtonExFrame* frame_ = nullptr;  // lives while the button does
  QPointer<TScreenPicker> picker_;
  bool custom_dialog_ = false;
  bool destroying_ = false;
};

// The window-order value of a Qt colour (ToQColor goes the other way).
std::uint32_t BgrFromColor(const QColor& color);

}  // namespace zv
