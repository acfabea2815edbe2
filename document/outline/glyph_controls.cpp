/*
 * A press fires OnClick only when the control is enabled, and a button also shows as pressed until
 * it is released.
 */
#include "document/outline/glyph_controls.h"

namespace zv {

void TQControl::Click() {
  if (Enabled && OnClick) OnClick(this);
}

void TQControl::MouseDown() { Click(); }

void TQButton::MouseDown() {
  Click();
  if (Enabled) Pressed = true;
}

void TQButton::MouseUp() {
  if (Enabled) Pressed = false;
}

}  // namespace zv
