#pragma once
// The host's handling of mouse input over the movie: which host events fire and whether the input
// reaches the movie. Kept apart from the widget so the rules are checked without a display.

namespace zv {

enum class FlashMouseInput { Move, LeftPress, LeftRelease, RightPress, RightRelease, Leave };

struct FlashMouseSettings {
  bool process_mouse = true;
  bool menu = true;
  bool lock_click = false;
  bool has_popup = false;
};

struct FlashMouseOutcome {
  bool mouse_move = false;
  bool mouse_down = false;
  bool mouse_up = false;
  bool click = false;
  bool popup = false;
  bool to_movie = true;
};

class FlashMouseFilter {
 public:
  FlashMouseOutcome Handle(FlashMouseInput input, const FlashMouseSettings& settings);
  bool Pressed() const { return pressed_; }

 private:
  bool pressed_ = false;
};

}  // namespace zv
