#pragma once
// Key codes and shift states the outline takes; the window side translates its key events to them.
// Letters are their upper-case ASCII codes.

namespace zv {

enum EditKey : int {
  kKeyBack = 8,
  kKeyTab = 9,
  kKeyReturn = 13,
  kKeyShift = 16,
  kKeyControl = 17,
  kKeyAlt = 18,
  kKeyEscape = 27,
  kKeySpace = 32,
  kKeyPageUp = 33,
  kKeyPageDown = 34,
  kKeyEnd = 35,
  kKeyHome = 36,
  kKeyLeft = 37,
  kKeyUp = 38,
  kKeyRight = 39,
  kKeyDown = 40,
  kKeyInsert = 45,
  kKeyDelete = 46,
  kKeyEquals = 187,  // the equals / plus key
  kKeyMinus = 189,
};

// Shift-state bits of keys and mouse events.
enum ShiftBits : int { kShift = 1, kAlt = 2, kCtrl = 4, kLeftButton = 8, kRightButton = 16, kDoubleClick = 64 };

enum class MouseButton { Left, Right, Middle };

}  // namespace zv
