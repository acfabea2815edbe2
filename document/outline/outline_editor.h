#pragma once
// The editing side of the open quiz: the outline surface (the view, scrolling, caret, cursor,
// focus and insert mode), the focused text, the structural edit commands and undo and redo over
// the quiz's undo list. The quiz owns one and its items reach it through TQuiz::Outline(); the
// quiz itself holds only the document.

#include <cstdint>

#include "document/model/undo_list.h"

namespace zv {

class OutlinePainter;
class OutlineView;
class TQEdit;
class TQuiz;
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

class TOutlineEditor {
 public:
  explicit TOutlineEditor(TQuiz& quiz) : quiz_(quiz) {}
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
  TQuiz& quiz_;
};

// Where the editor sits, as a focus entry records it.
TUndoFocusRecord FocusRecordOf(const TQEdit& edit);

}  // namespace zv
