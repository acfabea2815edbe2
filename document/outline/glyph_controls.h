#pragma once
// The small glyph controls on the outline: expand buttons of categories and questions, and the
// check and radio marks of choice answers. They react to presses; the rows draw them from their
// items' state.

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

// A choice answer's mark, a check box or a radio button by its pictures: a press reports the click, and
// the answer it stands for decides what the mark shows.
class TQMark : public TQControl {
 public:
  int CheckedImage = -1;
  int UncheckedImage = -1;
};

}  // namespace zv
