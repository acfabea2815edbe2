#pragma once
// The formatted text as an in-place editor on the outline: a quiz text (TFormattedText) wrapped into
// lines at the outline's character widths, with its caret and selection, colours, keys, mouse, the
// text commands and the editor's own undo states. A row of the outline editor owns one for each
// text of its item.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/model/formatted_text.h"
#include "document/model/text_undo_list.h"

namespace zv {

class OutlinePainter;

// The outline text editor's commands (TQEdit::ExecuteCommand).
enum class TTextCommand : std::uint8_t {
  ToggleBold = 0,
  ToggleItalic = 1,
  ToggleUnderline = 2,
  ToggleLink = 3,
  InsertChar = 4,  // the command's character before the caret
  Backspace = 5,
  Delete = 6,
  Left = 7,
  Right = 8,
  Up = 9,
  Down = 10,
  Home = 11,
  End = 12,
  Cut = 13,
  SelectAll = 14,
  ExtendSelection = 15,  // the selection follows the caret
  Copy = 16,
  Paste = 17,
  DeleteSelection = 18,
  Undo = 19,
  Redo = 20,
};

class TQEdit {
 public:
  explicit TQEdit(TFormattedText& text) : Doc(text) {}
  TQEdit(const TQEdit&) = delete;
  TQEdit& operator=(const TQEdit&) = delete;

  // The text edited.
  TFormattedText& Doc;
  TCategory* GetCategory() const { return Doc.GetCategory(); }
  TQuestion* GetQuestion() const { return Doc.GetQuestion(); }
  TAnswer* GetAnswer() const { return Doc.GetAnswer(); }
  TQuiz* GetQuiz() const { return Doc.GetQuiz(); }

  // Caret and selection: CaretPos is the 1-based position the caret stands before (0 while
  // inactive); SelAnchor -1 means no selection.
  std::int32_t CaretPos = 0;
  std::int32_t SelAnchor = -1;
  std::int32_t SelLength = 0;

  std::vector<std::string> Lines;  // their concatenation is Text; a paragraph's last line keeps its CR
  std::int32_t WrapWidth = 100;
  std::function<int()> OnGetLeft;  // surface coordinates, top already less the scroll offset
  std::function<int()> OnGetTop;
  bool ShiftDown = false;
  bool CtrlDown = false;
  bool AltDown = false;
  TQEditUndoList UndoList;
  std::int32_t CaretLine = 0;
  std::int32_t CaretColumn = 0;
  std::string FontName = "Tahoma";
  std::int32_t FontSize = 8;
  std::uint32_t FontColor = 0x000000;
  std::uint32_t BackColor = 0xFFFFFF;
  std::uint32_t ActiveTextColor = 0x1FFFFFFF;  // none: the font colour
  std::uint32_t ActiveBackColor = 0x1FFFFFFF;  // none: BackColor
  bool Active = false;
  // Match pair texts paint only their wrap width; the others reach the surface's right edge.
  bool PaintWrapWidthOnly = false;

  int Left() const { return OnGetLeft ? OnGetLeft() : 0; }
  int Top() const { return OnGetTop ? OnGetTop() : 0; }
  void WrapLines();
  void SetWrapWidth(int width);
  int GetHeight() const;
  void GetBounds(int& left, int& top, int& right, int& bottom) const;
  // The largest caret column of a line: before its CR when it ends a paragraph.
  int MaxColumn(int line) const;
  void PosToRowCol(int position, int& line, int& column) const;
  void RowColToPos(int line, int column, int& position) const;
  void CaretXY(int line, int column, int& x, int& y) const;
  void PosFromPoint(int x, int y, int& position, int& column, int& line) const;
  // The width of the character at a 1-based position in its style.
  int CharWidthAt(int position) const;

  void SetActive(bool value);
  void ActivateAt(int line, int column);
  void SetCaretPos(int position);
  void UpdateCaret();
  void ScrollIntoView();
  void Paint(OutlinePainter& painter);

  // key is set to 0 when consumed; shift holds ShiftBits.
  void KeyDown(int& key, int shift);
  void KeyPress(char& key);
  void MouseDown(int button, int shift, int x, int y);
  void MouseMove(int shift, int x, int y);
  void SelectWordAtCaret();

  void ExecuteCommand(TTextCommand command, char character = 0);
  void ToggleBold() { ExecuteCommand(TTextCommand::ToggleBold); }
  void ToggleItalic() { ExecuteCommand(TTextCommand::ToggleItalic); }
  void ToggleUnderline() { ExecuteCommand(TTextCommand::ToggleUnderline); }
  void ToggleHyperlink() { ExecuteCommand(TTextCommand::ToggleLink); }
  void CutSelection() { ExecuteCommand(TTextCommand::Cut); }
  void SelectAll() { ExecuteCommand(TTextCommand::SelectAll); }
  void CopySelection() { ExecuteCommand(TTextCommand::Copy); }
  void PasteText() { ExecuteCommand(TTextCommand::Paste); }
  void DeleteSelection() { ExecuteCommand(TTextCommand::DeleteSelection); }
  bool HasSelection() const { return SelAnchor >= 0 && SelLength != 0; }

  void SaveUndoState(int kind);
  void Undo();
  void Redo();
  // What a redo of the last undone change needs should the editor's own redo states be gone (the
  // text was taken away and re-created since): the state now, before the undo.
  TQEditUndoItem StateForRedo() { return CurrentState(0); }
  // Redoes the last undone change: from the editor's own redo states, else by going to `state`
  // after keeping the state now on the undo list, so that an undo takes the change back again.
  void RedoTo(const TQEditUndoItem& state);
  bool CanUndo() const { return UndoList.Cursor >= 0; }
  bool CanRedo() const { return !UndoList.RedoStates.empty(); }
  void ClearUndo() { UndoList.Clear(); }

  // The selection, else the word at the caret; false when there is none.
  bool GetSelectionOrWord(int& from, int& to) const;
  int GetStyleAtCaret() const;
  // Adds the styles the caret's character lacks over from..to and clears those it has.
  void ToggleFormat(int from, int to, int styles);
  THyperlinkData* GetHyperlinkAtCaret();

 private:
  // Editing steps without undo records.
  void DeleteSelectionRaw();
  void DeleteChars(int from, int to);
  void InsertText(const std::string& text);
  // Splits Text into Lines at the wrap width and the paragraph breaks.
  void BreakLines();
  // Line and column from CaretPos on the current lines, then the caret is shown.
  void PlaceCaret();
  void ExtendOrDrop();
  void FinishMove();
  // The commands ExecuteCommand runs, one each.
  void ToggleStyle(TTextCommand toggle);
  void TypeChar(char c);
  void DeleteBackward();
  void DeleteForward();
  void MoveCaretLeft();
  void MoveCaretRight();
  void MoveCaretUp();
  void MoveCaretDown();
  void MoveCaretHome();
  void MoveCaretEnd();
  void SelectAllText();
  void FollowCaretSelection();
  void CopyToClipboard();
  void PasteFromClipboard();
  void DeleteSelectedText();
  TQEditUndoItem CurrentState(int kind);
  void RestoreState(const TQEditUndoItem& item, const std::string& full_text);

};

}  // namespace zv
