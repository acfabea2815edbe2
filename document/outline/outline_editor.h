#pragma once
// The editing side of the open quiz: the outline surface (the view, scrolling, caret, cursor,
// focus and insert mode), the rows it keeps for the quiz's items with their editors and places,
// the focused text, the structural edit commands and undo and redo over the quiz's undo list.
// Outline(quiz) attaches one to the quiz the first time it is asked for; the quiz owns it and
// knows it only as its TQuizEditing.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <unordered_map>

#include "document/model/quiz_editing.h"
#include "document/model/undo_list.h"
#include "document/outline/outline_rows.h"

namespace zv {

class OutlinePainter;
class OutlineView;
class TQEdit;
class TQuiz;
class TFormattedText;
enum class SurfaceCursor;

// The outline's edit commands, run on the focused item through TOutlineEditor::ExecuteEditCommand.
enum class TEditCommand : std::uint8_t {
  AddCategory = 1,
  AddQuestion = 2,
  AddAnswer = 3,
  Delete = 4,
  PreviousItem = 5,  // the item above, keeping the caret column
  NextItem = 6,      // the item below, keeping the caret column
  Expand = 7,
  Collapse = 8,
  ExpandAll = 9,
  CollapseAll = 10,
  MoveUp = 11,
  MoveDown = 12,
  ClickAnswerMark = 13,  // the focused answer's mark, as if clicked
  PreviousQuestion = 14,
  NextQuestion = 15,
  ToggleScenario = 16,
  FirstQuestion = 17,
  LastQuestion = 18,
};

class TOutlineEditor final : public TQuizEditing {
 public:
  explicit TOutlineEditor(TQuiz& quiz);
  ~TOutlineEditor() override;
  TOutlineEditor(const TOutlineEditor&) = delete;
  TOutlineEditor& operator=(const TOutlineEditor&) = delete;

  TQuiz& Quiz() const { return quiz_; }

  OutlineView* View = nullptr;  // the surface showing the outline; null when there is none
  bool InsertMode = true;
  // The text with the focus; null when none has it.
  TQEdit* CurrentEdit = nullptr;

  // ---- Surface.
  int GetSurfaceWidth() const;
  int GetSurfaceHeight() const;
  int GetScrollPos() const;
  void UpdateScrollRange();
  // The first category whose rectangle, extended 5 pixels down, holds (x, y on screen); -1 when none.
  int CategoryAtPoint(int x, int y) const;
  void ApplyAppearance();
  void UpdateLayout();
  void Redraw();
  void SetSurfaceCursor(SurfaceCursor cursor);
  void FocusSurface();
  void SetInsertMode(bool value);
  void UpdateInsertModeCaret();
  void ShowEditCaret();
  void HideEditCaret();
  void PaintOutline(OutlinePainter& painter);
  // After the last category went: no caret, no focus, the scroll range, buttons and syntax check
  // brought up to date, the arrow cursor.
  void OutlineEmptied();

  // ---- Rows: made the first time one is asked for (placed and sized at once on a shown outline,
  // so a new item can be painted and focused before the next full layout), dropped when the item
  // leaves the quiz.
  TCategoryRow& Row(const TCategory& category) const;
  TQuestionRow& Row(const TQuestion& question) const;
  TAnswerRow& Row(const TAnswer& answer) const;
  // The editor of a text of the quiz's items; with `make`, its row is made when there is none yet,
  // else a text without a row has none (nullptr).
  TQEdit* EditorIn(const TFormattedText& text, bool make) const;
  // Opens or closes the item; closing moves a focus inside it to its main text.
  void SetExpanded(TCategory& category, bool value);
  void SetExpanded(TQuestion& question, bool value);

  // ---- Row places. Every row keeps its top and height (its Place), filled for all rows in one
  // pass and kept between changes, so finding a row's top does not walk every row above it. The
  // quiz's shape (ShapeChanged) and this editor's layout (a text gaining or losing lines, a new
  // appearance: InvalidateRowPlaces) decide when the next top or height asked for runs the pass
  // again.
  void InvalidateRowPlaces() const { ++layout_generation_; }
  // Runs the pass when something moved rows since the last one (or the line height changed).
  void UpdateRowPlaces() const;
  // The pass that filled the rows' places now in use; a row whose Place carries another was not
  // in the outline at the time and finds its place by walking.
  std::uint64_t RowPlacesGeneration() const { return places_pass_; }
  // When set, every kept place handed out is compared with the walk over the rows above it, and a
  // difference aborts with the row named: the safety net for a missed InvalidateRowPlaces or
  // ShapeChanged, on in the tests.
  static bool VerifyRowPlaces;
  // Brings the row places up to date for a pass that reads the layout many times and changes
  // nothing of it (painting). Nested ones share the outermost's pass.
  class LayoutSnapshot {
   public:
    explicit LayoutSnapshot(const TOutlineEditor& outline);
    ~LayoutSnapshot();
    LayoutSnapshot(const LayoutSnapshot&) = delete;
    LayoutSnapshot& operator=(const LayoutSnapshot&) = delete;

   private:
    const TOutlineEditor& outline_;
  };
  bool HasLayoutSnapshot() const { return layout_snapshots_ > 0; }

  // ---- What the quiz tells its editing side.
  const TFormattedText* FocusedText() const override;
  void TextReplaced(const TFormattedText& text) override;
  void AnswersReplacing(const TQuestion& question) override;
  void Releasing(const TCategory& category) override;
  void Releasing(const TQuestion& question) override;
  void Releasing(const TAnswer& answer) override;

  // ---- Focus and editing.
  // Leaves a focus record of the editor losing the focus.
  void SetCurrentEdit(TQEdit* edit);
  // Pushes the record on the undo list (nothing while an undo step runs).
  void AddUndoRecord(TUndoRecord record);
  void ExecuteEditCommand(TEditCommand command);
  void DuplicateItem();
  void UndoEdit();
  bool CanUndo() const;
  // Does again what the last undo step took back, entry by entry in the order they were made.
  bool CanRedo() const;
  void Redo();

 private:
  void FinishUndoStep();
  // After an item opened or closed: when it closed over the focus, the focus goes to its main text;
  // the scroll range and the caret follow.
  void FollowOpening(bool closed_on_focus, TQEdit& main_text);
  // Drops the focus when it is in one of these editors.
  void ForgetFocusIn(std::initializer_list<const TQEdit*> edits);
  TQuiz& quiz_;
  // The rows live in the maps' nodes, which never move.
  mutable std::unordered_map<const TCategory*, TCategoryRow> category_rows_;
  mutable std::unordered_map<const TQuestion*, TQuestionRow> question_rows_;
  mutable std::unordered_map<const TAnswer*, TAnswerRow> answer_rows_;
  mutable int layout_snapshots_ = 0;
  // Bumped by InvalidateRowPlaces. The places are current while the layout and the quiz's shape are
  // the ones of the last pass and the line height is the one they were taken with.
  mutable std::uint64_t layout_generation_ = 1;
  mutable std::uint64_t places_layout_ = 0;
  mutable std::uint64_t places_shape_ = 0;
  mutable int places_line_height_ = 0;
  mutable std::uint64_t places_pass_ = 0;
};

// The outline editor of the quiz, attached to it the first time it is asked for.
TOutlineEditor& Outline(TQuiz& quiz);
const TOutlineEditor& Outline(const TQuiz& quiz);

// The editor of a text of an item of a quiz (the text's row is made when there is none yet).
TQEdit& EditorOf(const TFormattedText& text);

// Where the editor sits, as a focus entry records it.
TUndoFocusRecord FocusRecordOf(const TQEdit& edit);

// Whether a row's kept place may be used: brings the outline's places up to date and tells whether
// the row was among the rows of that pass (a row not in the outline finds its place by walking).
bool KeptPlace(const TOutlineEditor& outline, const TRowPlace& place);

}  // namespace zv
