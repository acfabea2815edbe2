#pragma once
// The formatted text behind every category name, question text, scenario and answer on the
// outline: 8-bit text (the system code page, CR for a paragraph break) plus four sorted lists of inclusive,
// 1-based character ranges for bold, italic, underline and hyperlinks. This is the model side; the
// outline editor adds layout, painting and keys to the same object.

#include <cstdint>
#include <functional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "document/model/text_undo_list.h"

namespace zv {

class OutlinePainter;

class TQuiz;
class TCategory;
class TQuestion;
class TAnswer;

// Style bits reported for a character, and the set of styles a range operation works on.
enum StyleBits : int {
  kStyleBold = 1,
  kStyleItalic = 2,
  kStyleUnderline = 4,
  kStyleLink = 8,
  kAllStyles = kStyleBold | kStyleItalic | kStyleUnderline | kStyleLink,
};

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

// Result of TTextFormatData::Clip.
enum ClipResult : int { kClipKeep = 0, kClipRemove = 1, kClipSplit = 2 };

struct TTextFormatData {
  std::int32_t From = 0;
  std::int32_t To = 0;

  // Adjusts the range to the span a..b being deleted (deleted) or unformatted (not deleted).
  int Clip(int a, int b, bool deleted);
  // Adjusts the range to c characters inserted before position p.
  void Shift(int p, int c);
};

// The browser bars of a window a link opens; the values are the "brwctrls" numbers stored in the XML.
enum class TBrowserControls : std::uint8_t {
  All = 0,
  NoAddressBar = 1,
  None = 2,  // no bars, and the window cannot be resized
};

// The size of a window a link opens; the values are the "brwsize" numbers stored in the XML.
enum class TLinkWindowSize : std::uint8_t {
  BrowserDefault = 0,
  FullScreen = 1,
  Custom = 2,  // WindowWidth x WindowHeight
};

struct THyperlinkData : TTextFormatData {
  std::string Url = "http://";  // 8-bit
  std::uint8_t NewWindow = 1;
  TBrowserControls BrowserControls = TBrowserControls::All;
  TLinkWindowSize WindowSize = TLinkWindowSize::BrowserDefault;
  std::int32_t WindowWidth = 800;
  std::int32_t WindowHeight = 600;

  // The window features the player's OpenUrl function takes, joined with ",".
  std::string WindowFeatures() const;
};

// A link address the player may open: http, https, mailto, ftp, or a relative address (no scheme).
bool IsAllowedLinkUrl(const std::string& url);

class TQEdit {
 public:
  explicit TQEdit(TCategory* owner);
  explicit TQEdit(TQuestion* owner);
  explicit TQEdit(TAnswer* owner);
  TQEdit(const TQEdit&) = delete;
  TQEdit& operator=(const TQEdit&) = delete;
  TQEdit(TQEdit&&) = default;

  // Model fields.
  std::string Text;  // 8-bit; paragraph break = CR, never LF
  bool AllowFormatting = true;
  std::vector<TTextFormatData> BoldRanges;
  std::vector<TTextFormatData> ItalicRanges;
  std::vector<TTextFormatData> UnderlineRanges;
  std::vector<THyperlinkData> LinkRanges;

  // Caret and selection, as the outline editor keeps them: CaretPos is the 1-based position the
  // caret stands before (0 while inactive); SelAnchor -1 means no selection.
  std::int32_t CaretPos = 0;
  std::int32_t SelAnchor = -1;
  std::int32_t SelLength = 0;

  // Replaces the text; the ranges are left as they are.
  void SetText(const std::string& text);
  const std::string& GetText() const { return Text; }

  int GetStyleAt(int position) const;

  // Each returns the new range, or nullptr when to < from.
  TTextFormatData* AddBold(int from, int to);
  TTextFormatData* AddItalic(int from, int to);
  void AddUnderline(int from, int to);
  THyperlinkData* AddLink(int from, int to);

  // `styles` is a set of StyleBits.
  void ClipFormatRanges(int from, int to, bool deleted, int styles);
  void ShiftFormatRanges(int position, int count);
  void NormalizeRanges(int styles);
  bool HasFormatting();
  void ClearFormatting();

  bool GetSelectionOrWord(int& from, int& to) const;
  int GetStyleAtCaret() const;
  void ToggleFormat(int from, int to, int styles);
  THyperlinkData* GetHyperlinkAtCaret();

  void WriteFormatXml(pugi::xml_node element);
  // An empty node leaves the text unformatted.
  void ReadFormatXml(pugi::xml_node element);

  // The text as player HTML (8-bit): typed "<", ">" and "&" become entities, so only the formatting
  // becomes tags; a link whose address is refused keeps its text without the link.
  std::string GetFlashHtml() const;
  // The first link whose address may not be published (IsAllowedLinkUrl), or nullptr.
  const THyperlinkData* FirstRefusedLink() const;
  // The text as speech markup (8-bit): bold becomes emphasis, the rest is dropped. Characters pass
  // unchanged; the speech synthesis escapes what its parser would take for markup.
  std::string GetSpeechText() const;

  TCategory* GetCategory() const;
  TQuestion* GetQuestion() const;
  TAnswer* GetAnswer() const;
  TQuiz* GetQuiz() const;

  // ---- Outline editor: wrapped lines, caret, colours, keys, mouse, commands and undo.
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

 private:
  // Tells the owning quiz (if any) that the document changed.
  void MarkModified();
  template <class R>
  void ClipList(std::vector<R>& list, int from, int to, bool deleted);
  template <class R>
  void NormalizeList(std::vector<R>& list);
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

  TCategory* owner_category_ = nullptr;
  TQuestion* owner_question_ = nullptr;
  TAnswer* owner_answer_ = nullptr;
};

// Speech markup pieces, shared with the question's speech text.
inline constexpr const char* kSpeechEmphasisOpen = "<VOLUME LEVEL=\"100\"><EMPH>";
inline constexpr const char* kSpeechEmphasisClose = "</EMPH></VOLUME>";
// A pause of the given length in milliseconds.
std::string SpeechPause(int msec);

}  // namespace zv
