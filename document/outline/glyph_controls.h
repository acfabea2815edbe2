#pragma once
// The small glyph controls on the outline: expand buttons of categories and questions, and the
// check and radio glyphs of choice answers. They hold state and react to presses; the outline
// editor draws them from their state.

#include <functional>

namespace zv {

class TQControl {
 public:
  virtual ~TQControl() = default;

  std::function<int()> OnGetLeft;
  std::function<int()> OnGetTop;
  std::function<void(TQControl*)> OnClick;
  int Width = 10;
  int Height = 10;
  bool Enabled = true;

  int Left() const { return OnGetLeft ? OnGetLeft() : 0; }
  int Top() const { return OnGetTop ? OnGetTop() : 0; }

  virtual void MouseDown();
  virtual void MouseUp() {}

 protected:
  void Click();
};

class TQButton : public TQControl {
 public:
  bool Pressed = false;
  int ImageIndex = -1;

  void MouseDown() override;
  void MouseUp() override;
};

// The check glyph flips before it reports the click; the radio glyph reports first and is set after.
class TQCheckbox : public TQControl {
 public:
  bool Checked = false;
  int CheckedImage = -1;
  int UncheckedImage = -1;

  void MouseDown() override;
};

class TQRadioButton : public TQControl {
 public:
  bool Checked = false;
  int CheckedImage = -1;
  int UncheckedImage = -1;

  void MouseDown() override;
};

}  // namespace zv
