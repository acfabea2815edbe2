// The quiz's side of the outline surface: sizes, scrolling, caret, cursor and the focus switch.
#include <algorithm>
#include <utility>

#include "document/category.h"
#include "document/char_metrics.h"
#include "document/outline_view.h"
#include "document/quiz.h"
#include "document/quiz_host.h"
#include "document/text_helpers.h"

namespace zv {

// Each surface query reads 0 when no View is attached; every view call in these methods is skipped
// without one, though SetInsertMode still records the mode.
int TQuiz::GetSurfaceWidth() const { return View ? View->SurfaceWidth() : 0; }
int TQuiz::GetSurfaceHeight() const { return View ? View->SurfaceHeight() : 0; }
int TQuiz::GetScrollPos() const { return View ? View->ScrollPos() : 0; }

void TQuiz::Redraw() {
  if (View) View->Redraw();
}

void TQuiz::SetSurfaceCursor(SurfaceCursor cursor) {
  if (View) View->SetCursor(cursor);
}

void TQuiz::FocusSurface() {
  if (View) View->FocusSurface();
}

// The caret is recreated in the new mode's shape before ShowEditCaret places it and shows it.
void TQuiz::SetInsertMode(bool value) {
  InsertMode = value;
  UpdateInsertModeCaret();
  ShowEditCaret();
}

void TQuiz::UpdateInsertModeCaret() {
  if (!View) return;
  View->ShowInsertMode(InsertMode);
  View->CreateCaret(LineHeight);
}

void TQuiz::ShowEditCaret() {
  if (!View) return;
  // With no categories or no focused text there is nothing to edit, so the caret is only hidden.
  if (Categories.empty() || !CurrentEdit) {
    View->HideCaret();
    return;
  }
  View->FocusSurface();
  CurrentEdit->UpdateCaret();
  View->ShowCaret();
}

void TQuiz::HideEditCaret() {
  if (View) View->HideCaret();
}

// Moves the file title inside ScorevaultUrl. The first case-blind match of the old title plus
// "/storage/pipe.php" is replaced by the new title plus that tail, and a URL without such a part
// is left as it is.
void TQuiz::SetFileTitle(const std::string& title) {
  if (title == FileTitle) return;
  const std::string tail = "/storage/pipe.php";
  const std::string old_part = AsciiLower(FileTitle + tail);
  const std::size_t at = AsciiLower(ScorevaultUrl).find(old_part);
  if (at != std::string::npos) ScorevaultUrl.replace(at, old_part.size(), title + tail);
  FileTitle = title;
}

void TQuiz::AddUndoRecord(TUndoRecord record) { UndoList.Push(std::move(record)); }

}  // namespace zv
