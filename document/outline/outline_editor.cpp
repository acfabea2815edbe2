// The outline surface as the editor drives it: sizes, scrolling, caret, cursor, layout and painting;
// the rows kept for the quiz's items and what the quiz tells its editing side.
//
// In this file, in order (each part under its "----" line): the editor attached to a quiz, its rows
// and the quiz's notices; the surface; layout and painting.
#include "document/outline/outline_editor.h"

#include <algorithm>
#include <utility>
#include <type_traits>

#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/model/quiz_host.h"
#include "document/outline/char_metrics.h"
#include "document/outline/outline_painter.h"
#include "document/outline/outline_view.h"
#include "platform/strings.h"

namespace zv {

// ---- The editor of a quiz, its rows and what the quiz tells it

TOutlineEditor& Outline(TQuiz& quiz) {
  // The quiz's editing side is only ever this editor.
  if (!quiz.Editing()) quiz.AttachEditing(std::make_unique<TOutlineEditor>(quiz));
  // The downcast holds only while every editing side a quiz carries was attached here as a
  // TOutlineEditor.
  return static_cast<TOutlineEditor&>(*quiz.Editing());
}

// Asking for a const quiz's editor can still attach one on first use, so constness is cast away
// and the non-const overload does the work.
const TOutlineEditor& Outline(const TQuiz& quiz) { return Outline(const_cast<TQuiz&>(quiz)); }

TOutlineEditor::TOutlineEditor(TQuiz& quiz) : quiz_(quiz) {}

TOutlineEditor::~TOutlineEditor() = default;

namespace {

// The row kept for an item, made (and on a shown outline placed and sized) the first time.
template <class Row, class Item>
Row& RowFor(std::unordered_map<const Item*, Row>& rows, TOutlineEditor& outline, const Item& item) {
  // try_emplace builds a row from (outline, item) only when the item's address is new, so repeated
  // calls return the same row untouched. Keys are addresses, so a released item's row has to be
  // erased (see Releasing) before another item could reuse the address.
  auto [at, added] = rows.try_emplace(&item, outline, const_cast<Item&>(item));
  Row& row = at->second;
  // Only a freshly made row on a shown outline is set up here; without a view it waits for the
  // next full ApplyAppearance.
  if (added && outline.View) {
    if constexpr (std::is_same_v<Row, TAnswerRow>) {
      row.ApplyAppearance();
    } else {
      row.ApplyAppearance(false);
    }
  }
  return row;
}

}  // namespace

// The maps are mutable, so a const caller can still get a row made on first request.
TCategoryRow& TOutlineEditor::Row(const TCategory& category) const {
  return RowFor(category_rows_, const_cast<TOutlineEditor&>(*this), category);
}

TQuestionRow& TOutlineEditor::Row(const TQuestion& question) const {
  return RowFor(question_rows_, const_cast<TOutlineEditor&>(*this), question);
}

TAnswerRow& TOutlineEditor::Row(const TAnswer& answer) const {
  return RowFor(answer_rows_, const_cast<TOutlineEditor&>(*this), answer);
}

TQEdit& EditorOf(const TFormattedText& text) { return *Outline(*text.GetQuiz()).EditorIn(text, true); }

// Gathers the editors of the row that owns the text's item, then returns the one whose Doc is this
// very text. Answer is tested before question before category, so the narrowest owner decides.
// Without make, the contains checks keep a lookup from creating a row. A text that none of the
// row's editors shows gives nullptr.
TQEdit* TOutlineEditor::EditorIn(const TFormattedText& text, bool make) const {
  std::vector<TQEdit*> edits;
  if (const TAnswer* answer = text.GetAnswer()) {
    if (make || answer_rows_.contains(answer)) edits = Row(*answer).Edits();
  } else if (const TQuestion* question = text.GetQuestion()) {
    if (make || question_rows_.contains(question)) {
      TQuestionRow& row = Row(*question);
      edits = {&row.QuestionEdit, &row.ScenarioEdit};
    }
  } else if (const TCategory* category = text.GetCategory()) {
    if (make || category_rows_.contains(category)) edits = {&Row(*category).NameEdit};
  }
  for (TQEdit* e : edits) {
    if (&e->Doc == &text) return e;
  }
  return nullptr;
}

const TFormattedText* TOutlineEditor::FocusedText() const { return CurrentEdit ? &CurrentEdit->Doc : nullptr; }

// A text without a row yet is laid out when its row is made.
void TOutlineEditor::TextReplaced(const TFormattedText& text) {
  // Only an existing editor is rewrapped.
  if (TQEdit* e = EditorIn(text, false)) e->WrapLines();
}

// When the quiz's current answer belongs to this question, the focus moves to the question's text
// before the answers are replaced.
void TOutlineEditor::AnswersReplacing(const TQuestion& question) {
  const TAnswer* current = quiz_.GetCurrentAnswer();
  if (!current || current->Question != &question) return;
  TQEdit& text = Row(question).QuestionEdit;
  SetCurrentEdit(&text);
  text.ActivateAt(-1, -1);
}

void TOutlineEditor::ForgetFocusIn(std::initializer_list<const TQEdit*> edits) {
  // Compared by pointer. A null entry, such as an answer without a match editor, can only match a
  // null CurrentEdit, which leaves it null anyway.
  if (std::find(edits.begin(), edits.end(), CurrentEdit) != edits.end()) CurrentEdit = nullptr;
}

void TOutlineEditor::Releasing(const TCategory& category) {
  // The focus is dropped before the erase, since erasing destroys the row's editors and
  // CurrentEdit would be left pointing into them.
  if (auto it = category_rows_.find(&category); it != category_rows_.end()) {
    ForgetFocusIn({&it->second.NameEdit});
    category_rows_.erase(it);
  }
}

void TOutlineEditor::Releasing(const TQuestion& question) {
  if (auto it = question_rows_.find(&question); it != question_rows_.end()) {
    ForgetFocusIn({&it->second.QuestionEdit, &it->second.ScenarioEdit});
    question_rows_.erase(it);
  }
}

void TOutlineEditor::Releasing(const TAnswer& answer) {
  if (auto it = answer_rows_.find(&answer); it != answer_rows_.end()) {
    ForgetFocusIn({it->second.TextEdit.get(), it->second.MatchEdit.get()});
    answer_rows_.erase(it);
  }
}

// ---- Surface

int TOutlineEditor::GetSurfaceWidth() const { return View ? View->SurfaceWidth() : 0; }
// Without a view, the surface reports zero size and scroll, which the layout code then works with.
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
  // The mode is stored even without a view; the caret calls that follow return early in that case.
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
  // An empty outline shows only its message, so no caret is shown there even if an editor still
  // holds the focus.
  if (quiz_.Categories.empty() || !CurrentEdit) {
    View->HideCaret();
    return;
  }
  // The surface takes the focus before the caret is placed and shown.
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

// ---- Layout and painting

void TOutlineEditor::OutlineEmptied() {
  // The caret is hidden while CurrentEdit is still set, and only then is the focus dropped.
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
  // Each category counts its height plus the 5-pixel gap that PaintOutline fills and
  // CategoryAtPoint counts, then 20 line heights of slack are added. For example, heights 100 and
  // 60 with LineHeight 16 give 105 + 65 + 320 = 490.
  for (const auto& c : quiz_.Categories) range += Row(*c).GetHeight() + 5;
  View->SetScrollRange(range + 20 * LineHeight, GetSurfaceHeight());
}

int TOutlineEditor::CategoryAtPoint(int x, int y) const {
  // Screen y becomes outline y by adding the scroll. For example, with scroll 200 a click at y 30
  // tests 230, which still hits a row spanning 210–228 because its 5-pixel gap belongs to it.
  const int yd = y + GetScrollPos();
  for (std::size_t i = 0; i < quiz_.Categories.size(); ++i) {
    const TRect r = Row(*quiz_.Categories[i]).GetBounds();
    if (x >= r.Left && x <= r.Right && yd >= r.Top && yd < r.Bottom + 5) return static_cast<int>(i);
  }
  return -1;
}

void TOutlineEditor::ApplyAppearance() {
  // Fonts, widths and the points column can change every row's height.
  InvalidateRowPlaces();
  // Row() makes a row for any category that does not have one yet.
  for (auto& c : quiz_.Categories) Row(*c).ApplyAppearance();
  Redraw();
}

void TOutlineEditor::UpdateLayout() {
  ApplyAppearance();
  UpdateScrollRange();
  // Setting the caret to its own position places it again after the rows moved.
  if (CurrentEdit) CurrentEdit->SetCaretPos(CurrentEdit->CaretPos);
}

void TOutlineEditor::PaintOutline(OutlinePainter& p) {
  const int sw = GetSurfaceWidth();
  const int sh = GetSurfaceHeight();
  // With no categories, no rows are made; the surface is filled white and carries two centred
  // message lines.
  if (quiz_.Categories.empty()) {
    p.FillRect({0, 0, sw, sh}, 0xFFFFFF);
    TLabelFont font;
    p.DrawLabel(sw / 2, 10, Text(Msg::OutlineNoCategories), font, 0x000000, kAlignCenter);
    p.DrawLabel(sw / 2, 10 + LineHeight, Text(Msg::OutlineAddCategoriesHint), font, 0x000000, kAlignCenter);
    return;
  }
  // For the whole loop, each GetTop reads a kept place instead of walking the rows above it.
  const LayoutSnapshot snapshot(*this);
  const int s = GetScrollPos();
  int bottom = 0;
  for (auto& c : quiz_.Categories) {
    TCategoryRow& row = Row(*c);
    const int top = row.GetTop() - s;
    // Rows lie in order down the outline, so once one starts below the surface, none after it can
    // show.
    if (top > sh) break;
    const int height = row.GetHeight();
    bottom = top + height + 5;
    // A row whose gap ends above the surface is skipped but still sets bottom. For example, with
    // scroll 300, a top of 100 and a height of 150, the row sits at -200 and ends at -45.
    if (top + height + 5 < 0) continue;
    row.Paint(p);
    p.FillRect({0, top + height, sw, top + height + 5}, 0xFFFFFF);
  }
  // Whitens whatever lies below the last row reached, clamped so that it never starts above the
  // surface.
  if (bottom < sh) p.FillRect({0, std::max(bottom, 0), sw, sh}, 0xFFFFFF);
}

}  // namespace zv
