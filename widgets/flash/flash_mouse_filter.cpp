/*
 * Maps one mouse input and the control's settings to the host events to fire and to whether the
 * input reaches the movie. Between calls only pressed_ persists: either button's press sets it,
 * and a left release, a Leave, or a right release that opens a popup clears it.
 */
#include "widgets/flash/flash_mouse_filter.h"

namespace zv {

FlashMouseOutcome FlashMouseFilter::Handle(FlashMouseInput input, const FlashMouseSettings& s) {
  FlashMouseOutcome out;
  using In = FlashMouseInput;
  if (!s.process_mouse) {
    // Picking mode: the host sees moves and left presses, the movie nothing.
    out.mouse_move = input == In::Move;
    out.mouse_down = input == In::LeftPress;
    out.to_movie = input == In::Leave;
    return out;
  }
  switch (input) {
    case In::Move:
      out.mouse_move = true;
      break;
    case In::LeftPress:
      out.mouse_down = true;
      pressed_ = true;
      break;
    case In::RightPress:
      pressed_ = true;
      out.to_movie = s.menu;
      break;
    case In::LeftRelease:
      out.mouse_up = true;
      // A release with no earlier press, such as after a Leave, gives mouse_up but no click.
      out.click = pressed_;
      pressed_ = false;
      out.to_movie = !s.lock_click;
      break;
    case In::RightRelease:
      if (s.has_popup && pressed_) {
        pressed_ = false;
        out.popup = true;
      }
      out.to_movie = !s.lock_click;
      break;
    case In::Leave:
      pressed_ = false;
      break;
  }
  return out;
}

}  // namespace zv
