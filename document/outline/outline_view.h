#pragma once
// What the outline asks of the window that shows it: the surface size, the scroll bar, the caret,
// the cursor, repaints and popups; and the clipboard. The workspace implements it; tests use a fake.

#include <string>

#include "document/outline/outline_geometry.h"

namespace zv {

class TQuestion;
class TAnswer;

enum class SurfaceCursor { Arrow, IBeam, Hand };

class OutlineView {
 public:
  virtual ~OutlineView() = default;

  virtual int SurfaceWidth() const = 0;
  virtual int SurfaceHeight() const = 0;
  virtual int ScrollPos() const = 0;
  virtual void SetScrollPos(int pos) = 0;
  // The scroll bar's range (whole outline height) and window (visible height).
  virtual void SetScrollRange(int range, int window) = 0;

  // The whole surface, or only the part in `rect` (surface coordinates).
  virtual void Redraw() = 0;
  virtual void RedrawRect(const TRect& rect) = 0;
  virtual void SetCursor(SurfaceCursor cursor) = 0;
  // Focuses the surface unless it has the focus or cannot take it; true when it has the focus.
  virtual bool FocusSurface() = 0;

  // The caret: one pixel wide and `height` high, at surface coordinates.
  virtual void CreateCaret(int height) = 0;
  virtual void MoveCaret(int x, int y) = 0;
  virtual void ShowCaret() = 0;
  virtual void HideCaret() = 0;
  // "Insert" or "Overwrite" in the status bar.
  virtual void ShowInsertMode(bool insert) = 0;

  // Popups at surface coordinates.
  virtual void ShowPointsPopup(int x, int y, TQuestion* question, TAnswer* answer) = 0;
  virtual void ShowQuestionTypeMenu(int x, int y, int question_id) = 0;
  virtual void ShowEditMenu(int x, int y) = 0;
  virtual void ShowQuestionMenu(int x, int y) = 0;
};

// The clipboard as the editors use it, with 8-bit texts (the system code page). One for the whole program.
class OutlineClipboard {
 public:
  virtual ~OutlineClipboard() = default;
  virtual std::string Text() const = 0;  // empty when it holds no text
  virtual bool HasText() const = 0;
  virtual void SetText(const std::string& text) = 0;
};

// May be null (no clipboard: copy does nothing, paste finds nothing).
void SetOutlineClipboard(OutlineClipboard* clipboard);
OutlineClipboard* GetOutlineClipboard();

}  // namespace zv
