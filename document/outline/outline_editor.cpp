// The outline surface as the editor drives it: sizes, scrolling, caret, cursor, layout and painting.
#include "document/outline/outline_editor.h"

#include <algorithm>
#include <utility>

#include "document/model/category.h"
#include "document/model/quiz.h"
#include "document/model/quiz_host.h"
#include "document/outline/char_metrics.h"
#include "document/outline/outline_painter.h"
#include "document/outline/outline_view.h"
#include "platform/strings.h"

namespace zv {

int TOutlineEditor::GetSurfaceWidth() const { return View ? View->SurfaceWidth() : 0; }
int TOutlineEditor::GetSurfaceHeight() const { return View ? View->SurfaceHeight() : 0; }
int TOutlineEditor::GetScrollPos() const { return View ? View->ScrollPos() : 0; }

void TOutlineEditor::Redraw() {
  if (View) View->Redraw();
}

void TOutlineEditor::SetSurfaceCursor(SurfaceCursor cursor) {
  if (View) View->SetCursor(cursor);
}

void TOutlineEditor::FocusSurface() {
  if (View) View->FocusSurface();
}

void TOutlineEditor::SetInsertMode(bool value) {
  InsertMode = value;
  UpdateInsertModeCaret();
  ShowEditCaret();
}

void TOutlineEditor::UpdateInsertModeCaret() {
  if (!View) return;
  View->ShowInsertMode(InsertMode);
  View->CreateCaret(LineHeight);
}

void TOutlineEditor::ShowEditCaret() {
  if (!View) return;
  if (quiz_.Categories.empty() || !CurrentEdit) {
    View->HideCaret();
    return;
  }
  View->FocusSurface();
  CurrentEdit->UpdateCaret();
  View->ShowCaret();
}

void TOutlineEditor::HideEditCaret() {
  if (View) View->HideCaret();
}

void TOutlineEditor::AddUndoRecord(TUndoRecord record) { quiz_.UndoList.Push(std::move(record)); }

bool TOutlineEditor::CanUndo() const { return quiz_.UndoList.CanUndo(); }
bool TOutlineEditor::CanRedo() const { return quiz_.UndoList.CanRedo(); }

// ---- Layout

void TOutlineEditor::OutlineEmptied() {
  HideEditCaret();
  CurrentEdit = nullptr;
  UpdateScrollRange();
  if (quiz_.Host) {
    quiz_.Host->UpdateEditButtons();
    quiz_.Host->ClearSyntaxLog();
    quiz_.Host->CheckSyntax();
  }
  SetSurfaceCursor(SurfaceCursor::Arrow);
}

void TOutlineEditor::UpdateScrollRange() {
  if (!View) return;
  int range = 0;
  for (const auto& c : quiz_.Categories) range += c->GetHeight() + 5;
  View->SetScrollRange(range + 20 * LineHeight, GetSurfaceHeight());
}

int TOutlineEditor::CategoryAtPoint(int x, int y) const {
  const int yd = y + GetScrollPos();
  for (std::size_t i = 0; i < quiz_.Categories.size(); ++i) {
    const TRect r = quiz_.Categories[i]->GetBounds();
    if (x >= r.Left && x <= r.Right && yd >= r.Top && yd < r.Bottom + 5) return static_cast<int>(i);
  }
  return -1;
}

void TOutlineEditor::ApplyAppearance() {
  // Fonts, widths and the points column can change every row's height.
  quiz_.InvalidateRowPlaces();
  for (auto& c : quiz_.Categories) c->ApplyAppearance();
  Redraw();
}

void TOutlineEditor::UpdateLayout() {
  ApplyAppearance();
  UpdateScrollRange();
  if (CurrentEdit) CurrentEdit->SetCaretPos(CurrentEdit->CaretPos);
}

void TOutlineEditor::PaintOutline(OutlinePainter& p) {
  const int sw = GetSurfaceWidth();
  const int sh = GetSurfaceHeight();
  if (quiz_.Categories.empty()) {
    p.FillRect({0, 0, sw, sh}, 0xFFFFFF);
    TLabelFont font;
    p.DrawLabel(sw / 2, 10, Text(Msg::OutlineNoCategories), font, 0x000000, kAlignCenter);
    p.DrawLabel(sw / 2, 10 + LineHeight, Text(Msg::OutlineAddCategoriesHint), font, 0x000000, kAlignCenter);
    return;
  }
  const TQuiz::LayoutSnapshot snapshot(quiz_);
  const int s = GetScrollPos();
  int bottom = 0;
  for (auto& c : quiz_.Categories) {
    const int top = c->GetTop() - s;
    if (top > sh) break;
    const int height = c->GetHeight();
    bottom = top + height + 5;
    if (top + height + 5 < 0) continue;
    c->Paint(p);
    p.FillRect({0, top + height, sw, top + height + 5}, 0xFFFFFF);
  }
  if (bottom < sh) p.FillRect({0, std::max(bottom, 0), sw, sh}, 0xFFFFFF);
}

}  // namespace zv
