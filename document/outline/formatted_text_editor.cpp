// The formatted text as an in-place editor on the outline: wrapping into lines at CharMetrics
// widths, caret and selection geometry, keys, mouse, the edit commands and the editor's undo list.
//
// In this file, in order (each part under its "----" line): the selection and styles at the caret,
// layout and geometry, focus and caret, keys and mouse, the edit commands, undo.
#include <algorithm>

#include "document/environment/settings_data.h"
#include "document/model/answers.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/model/quiz_host.h"
#include "document/outline/char_metrics.h"
#include "document/outline/edit_keys.h"
#include "document/outline/formatted_text_editor.h"
#include "document/outline/outline_editor.h"
#include "document/outline/outline_view.h"
#include "document/text/text_helpers.h"
#include "platform/text_codec.h"

namespace zv {

namespace {

// Null until SetOutlineClipboard installs one; while null, copy and paste do nothing.
OutlineClipboard* g_clipboard = nullptr;

CharStyle StyleOfBits(int bits) {
  return CharStyleOf((bits & kStyleBold) != 0, (bits & kStyleItalic) != 0, (bits & kStyleUnderline) != 0);
}

// Wrapping breaks after these characters, so a space or hyphen stays at the end of the upper line.
bool IsBreakChar(char c) { return c == ' ' || c == '-'; }

// The style a toggle command switches.
int StyleOf(TTextCommand toggle) {
  // Any other command gets the link style; ToggleStyle passes only the four toggle commands.
  switch (toggle) {
    case TTextCommand::ToggleBold:
      return kStyleBold;
    case TTextCommand::ToggleItalic:
      return kStyleItalic;
    case TTextCommand::ToggleUnderline:
      return kStyleUnderline;
    default:
      return kStyleLink;
  }
}

}  // namespace

void SetOutlineClipboard(OutlineClipboard* clipboard) { g_clipboard = clipboard; }
OutlineClipboard* GetOutlineClipboard() { return g_clipboard; }

// ---- Selection and styles at the caret

bool TQEdit::GetSelectionOrWord(int& from, int& to) const {
  // Positions are 1-based and the returned range is inclusive. A selection whose SelLength is
  // negative runs backwards from its anchor: anchor 5 and length -3 give 2..4.
  const int len = static_cast<int>(Doc.Text.size());
  if (len == 0) return false;
  if (SelAnchor >= 0 && SelLength != 0) {
    from = std::min(SelAnchor, SelAnchor + SelLength);
    to = from + std::abs(SelLength) - 1;
    return true;
  }
  // Without a selection the word around the caret is used. In "ab cd" a caret at 3, on the space,
  // steps back to "b" and gives 1..2; a caret at 6, past the end, gives "cd" as 4..5.
  int p = std::clamp(CaretPos, 1, len + 1);
  auto at = [this, len](int i) { return i >= 1 && i <= len ? Doc.Text[i - 1] : '\0'; };
  if (at(p) == ' ' && p > 1) --p;
  const char c = at(p);
  if (c == ' ' || c == '\r' || c == '\n') return false;
  int start = p;
  while (start > 1 && at(start - 1) != ' ') --start;
  int end = std::min(p, len);
  while (end < len && at(end + 1) != ' ') ++end;
  if (end < start) return false;
  from = start;
  to = end;
  return true;
}

int TQEdit::GetStyleAtCaret() const {
  const int len = static_cast<int>(Doc.Text.size());
  if (len == 0) return 0;
  int p = CaretPos;
  // In a forward selection that starts before the caret, the style is read from the last selected
  // character rather than from the character under the caret.
  if (SelAnchor >= 0 && SelLength > 0 && SelAnchor < p) p = SelAnchor + SelLength - 1;
  p = std::clamp(p, 1, len);
  if (Doc.Text[p - 1] == ' ' && p > 1) --p;
  return Doc.GetStyleAt(p);
}

void TQEdit::ToggleFormat(int from, int to, int styles) {
  // When formatting is not allowed the text keeps its styles and is not marked modified.
  if (!Doc.AllowFormatting) return;
  // The styles the caret's character lacks are added over the span; those it has are cleared.
  const int adding = styles & ~GetStyleAtCaret();
  Doc.ClipFormatRanges(from, to, false, styles);
  if (adding & kStyleBold) Doc.AddBold(from, to);
  if (adding & kStyleItalic) Doc.AddItalic(from, to);
  if (adding & kStyleUnderline) Doc.AddUnderline(from, to);
  if (adding & kStyleLink) Doc.AddLink(from, to);
  Doc.NormalizeRanges(styles);
  Doc.MarkModified();
}

THyperlinkData* TQEdit::GetHyperlinkAtCaret() {
  // CaretPos is 0 only while the editor is inactive (SetActive(false)), and then no link is
  // reported.
  if (CaretPos == 0) return nullptr;
  auto holding = [this](int p) -> THyperlinkData* {
    for (THyperlinkData& link : Doc.LinkRanges) {
      if (link.From <= p && p <= link.To) return &link;
    }
    return nullptr;
  };
  if (THyperlinkData* link = holding(CaretPos)) return link;
  // Looking at the character before the caret as well finds the link when the caret sits just
  // after its last character.
  return CaretPos > 1 ? holding(CaretPos - 1) : nullptr;
}

// ---- Layout and geometry

int TQEdit::CharWidthAt(int position) const {
  // Outside the text the width is 0, so callers can sum widths without checking bounds first.
  if (position < 1 || position > static_cast<int>(Doc.Text.size())) return 0;
  return CharMetric(static_cast<unsigned char>(Doc.Text[position - 1]), StyleOfBits(Doc.GetStyleAt(position))).width;
}

void TQEdit::WrapLines() {
  // An empty text still takes one row (GetHeight), so a change from no lines to one line does not
  // count as a change in height.
  const std::size_t rows_before = std::max<std::size_t>(Lines.size(), 1);
  BreakLines();
  // A text that gained or lost lines moved every row below it.
  if (std::max<std::size_t>(Lines.size(), 1) != rows_before) {
    if (TQuiz* quiz = GetQuiz()) Outline(*quiz).InvalidateRowPlaces();
  }
}

void TQEdit::BreakLines() {
  // Lines keep every character, including each CR at the end of its line, so their lengths add up
  // to the text length; the position arithmetic in PosToRowCol, RowColToPos, CaretXY and
  // PosFromPoint relies on this.
  Lines.clear();
  const int n = static_cast<int>(Doc.Text.size());
  if (n == 0) return;
  int start = 0;
  while (true) {
    // The text is split at each CR first, and each piece includes its CR; each piece is then
    // wrapped on its own.
    const std::size_t cr = Doc.Text.find('\r', static_cast<std::size_t>(start));
    const int piece_end = cr == std::string::npos ? n : static_cast<int>(cr) + 1;
    int s = start;
    while (true) {
      int width = 0;
      int fit = 0;
      // fit ends up as the number of characters from s that still fit within WrapWidth, while
      // width becomes the width of the whole remaining piece.
      for (int i = s; i < piece_end; ++i) {
        width += CharWidthAt(i + 1);
        if (width <= WrapWidth) fit = i - s + 1;
      }
      // A width narrower than any character (an outline not laid out yet) gives one character per
      // line; the piece's end always ends the splitting.
      if (width <= WrapWidth || s >= piece_end) break;
      fit = std::max(fit, 1);
      int length = 0;
      // The line is broken after the last space or hyphen inside the part that fits.
      for (int k = s + fit - 1; k >= s; --k) {
        if (IsBreakChar(Doc.Text[k])) {
          length = k - s + 1;
          break;
        }
      }
      // Without a break character the line takes one character fewer than fit, and always at least
      // one. With a WrapWidth of 30 and characters 10 wide, "abcdef" becomes "ab", "cd" and "ef".
      if (length == 0) length = std::max(fit - 1, 1);
      Lines.push_back(Doc.Text.substr(s, length));
      s += length;
    }
    // The remainder is added when it is not empty, or when the piece was never split. At a
    // trailing CR this adds an empty last line, which is where the caret after that CR goes.
    if (s < piece_end || s == start) Lines.push_back(Doc.Text.substr(s, piece_end - s));
    if (cr == std::string::npos) break;
    start = piece_end;
  }
}

void TQEdit::SetWrapWidth(int width) {
  if (width == WrapWidth) return;
  WrapWidth = width;
  WrapLines();
}

// An empty text keeps the height of one line.
int TQEdit::GetHeight() const { return Lines.empty() ? LineHeight : static_cast<int>(Lines.size()) * LineHeight; }

void TQEdit::GetBounds(int& left, int& top, int& right, int& bottom) const {
  left = Left();
  top = Top();
  right = left + WrapWidth;
  bottom = top + GetHeight();
}

// A caret after a paragraph's CR belongs to the next line, so a line ending in CR never puts the
// caret behind it: what is typed then appears where the caret shows.
int TQEdit::MaxColumn(int line) const {
  if (line < 0 || line >= static_cast<int>(Lines.size())) return 0;
  const std::string& l = Lines[line];
  return static_cast<int>(l.size()) - (!l.empty() && l.back() == '\r' ? 1 : 0);
}

void TQEdit::PosToRowCol(int position, int& line, int& column) const {
  line = 0;
  column = 0;
  if (Lines.empty()) return;
  int before = 0;
  for (int i = 0; i < static_cast<int>(Lines.size()); ++i) {
    // At a wrap without a CR, the position just after the upper line also passes this test, so the
    // caret shows at the end of the upper line rather than at the start of the next one.
    if (position <= before + MaxColumn(i) + 1) {
      line = i;
      column = std::max(position - before - 1, 0);
      return;
    }
    before += static_cast<int>(Lines[i].size());
  }
  // A position past the end is placed at the end of the last line.
  line = static_cast<int>(Lines.size()) - 1;
  column = MaxColumn(line);
}

// The line is clamped but the column is not; callers keep the column within MaxColumn themselves.
void TQEdit::RowColToPos(int line, int column, int& position) const {
  const int last = static_cast<int>(Lines.size()) - 1;
  line = std::clamp(line, 0, std::max(last, 0));
  int before = 0;
  for (int i = 0; i < line && i <= last; ++i) before += static_cast<int>(Lines[i].size());
  position = before + column + 1;
}

// x adds up the widths of the characters before the column; a line outside the text leaves x at
// the left edge.
void TQEdit::CaretXY(int line, int column, int& x, int& y) const {
  x = Left();
  y = Top() + line * LineHeight;
  if (line < 0 || line >= static_cast<int>(Lines.size())) return;
  int before = 0;
  for (int i = 0; i < line; ++i) before += static_cast<int>(Lines[i].size());
  const int n = std::min(column, static_cast<int>(Lines[line].size()));
  for (int c = 0; c < n; ++c) x += CharWidthAt(before + c + 1);
}

void TQEdit::PosFromPoint(int x, int y, int& position, int& column, int& line) const {
  line = 0;
  column = 0;
  if (Lines.empty() || LineHeight <= 0) {
    position = 1;
    return;
  }
  const int dy = y - Top();
  // Points above the text map to the first line and points below it to the last line.
  line = dy < 0 ? 0 : std::min(dy / LineHeight, static_cast<int>(Lines.size()) - 1);
  int before = 0;
  for (int i = 0; i < line; ++i) before += static_cast<int>(Lines[i].size());
  const int max_column = MaxColumn(line);
  const int dx = x - Left();
  int width = 0;
  column = max_column;
  // The column is the first character whose right edge passes x. With characters 10 wide, x =
  // Left() + 15 passes at the second character and gives column 1; points past the line's end give
  // MaxColumn.
  for (int c = 0; c < max_column; ++c) {
    width += CharWidthAt(before + c + 1);
    if (width > dx) {
      column = c;
      break;
    }
  }
  RowColToPos(line, column, position);
}

// ---- Focus and caret

void TQEdit::SetActive(bool value) {
  // Deactivating clears the selection and sets CaretPos to 0, which marks the inactive state.
  Active = value;
  if (!value) {
    SelAnchor = -1;
    SelLength = 0;
    CaretLine = 0;
    CaretColumn = 0;
    CaretPos = 0;
    return;
  }
  // Activation also asks the host to show its property panel.
  if (TQuiz* quiz = GetQuiz(); quiz && quiz->Host) quiz->Host->ShowPropertyPanel();
}

void TQEdit::ActivateAt(int line, int column) {
  SetActive(true);
  if (Lines.empty()) {
    line = 0;
    column = 0;
  } else {
    const int last = static_cast<int>(Lines.size()) - 1;
    // A negative line means the last line, and a negative column means the end of the line.
    line = line < 0 ? last : std::min(line, last);
    column = column < 0 ? MaxColumn(line) : std::min(column, MaxColumn(line));
  }
  CaretLine = line;
  CaretColumn = column;
  RowColToPos(line, column, CaretPos);
  if (TQuiz* quiz = GetQuiz()) Outline(*quiz).ShowEditCaret();
}

void TQEdit::SetCaretPos(int position) {
  CaretPos = std::clamp(position, 1, static_cast<int>(Doc.Text.size()) + 1);
  PosToRowCol(CaretPos, CaretLine, CaretColumn);
  if (TQuiz* quiz = GetQuiz()) Outline(*quiz).ShowEditCaret();
}

void TQEdit::UpdateCaret() {
  TQuiz* quiz = GetQuiz();
  if (!quiz || !Outline(*quiz).View) return;
  int x = 0;
  int y = 0;
  CaretXY(CaretLine, CaretColumn, x, y);
  // The caret is drawn one pixel to the left of the character boundary.
  Outline(*quiz).View->MoveCaret(x - 1, y);
}

void TQEdit::ScrollIntoView() {
  TQuiz* quiz = GetQuiz();
  if (!quiz || !Outline(*quiz).View) return;
  const int top = Top();
  const int bottom = top + GetHeight();
  // The text is kept 6 pixels above the surface's bottom. With a surface 500 high and the text's
  // bottom at 510, the view scrolls down by 16; a text whose top is above 0 scrolls the view back
  // up by that much.
  const int limit = Outline(*quiz).GetSurfaceHeight() - 6;
  if (bottom > limit) {
    Outline(*quiz).View->SetScrollPos(Outline(*quiz).GetScrollPos() + bottom - limit);
  } else if (top < 0) {
    Outline(*quiz).View->SetScrollPos(Outline(*quiz).GetScrollPos() + top);
  }
}

// Same as SetCaretPos, applied to the CaretPos already stored; called after every edit.
void TQEdit::PlaceCaret() {
  CaretPos = std::clamp(CaretPos, 1, static_cast<int>(Doc.Text.size()) + 1);
  PosToRowCol(CaretPos, CaretLine, CaretColumn);
  if (TQuiz* quiz = GetQuiz()) Outline(*quiz).ShowEditCaret();
}

// ---- Keys and mouse

void TQEdit::KeyDown(int& key, int shift) {
  // The shift states are stored because ExtendOrDrop and MoveCaretUp/Down read them later, during
  // the command.
  ShiftDown = (shift & kShift) != 0;
  CtrlDown = (shift & kCtrl) != 0;
  AltDown = (shift & kAlt) != 0;
  const int k = key;
  // Shortcuts zero the key so the caller sees it as handled; navigation keys run their command but
  // keep the key, so the caller still receives it.
  bool consumed = true;
  if (k == kKeyInsert && ShiftDown && !CtrlDown) {
    ExecuteCommand(TTextCommand::Paste);
  } else if (CtrlDown && k == kKeyReturn) {
    // Ctrl+Return is the only way to insert a paragraph break, since KeyPress drops CR.
    ExecuteCommand(TTextCommand::InsertChar, '\r');
  } else if (CtrlDown && (k == kKeyInsert || k == 'C')) {
    ExecuteCommand(TTextCommand::Copy);
  } else if (CtrlDown && (k == 'B' || k == 'I' || k == 'U')) {
    ExecuteCommand(k == 'B'   ? TTextCommand::ToggleBold
                   : k == 'I' ? TTextCommand::ToggleItalic
                              : TTextCommand::ToggleUnderline);
  } else if (CtrlDown && k == 'K') {
    ExecuteCommand(TTextCommand::ToggleLink);
  } else if (CtrlDown && k == 'V') {
    ExecuteCommand(TTextCommand::Paste);
  } else if (CtrlDown && k == 'X') {
    // Cut as two commands: Copy records nothing in undo, so only the deletion leaves an undo
    // entry.
    ExecuteCommand(TTextCommand::Copy);
    ExecuteCommand(TTextCommand::DeleteSelection);
  } else if (CtrlDown && k == 'Z') {
    ExecuteCommand(ShiftDown ? TTextCommand::Redo : TTextCommand::Undo);
  } else {
    consumed = false;
    switch (k) {
      case kKeyEnd:
        ExecuteCommand(TTextCommand::End);
        break;
      case kKeyHome:
        ExecuteCommand(TTextCommand::Home);
        break;
      case kKeyLeft:
        ExecuteCommand(TTextCommand::Left);
        break;
      case kKeyRight:
        ExecuteCommand(TTextCommand::Right);
        break;
      case kKeyUp:
        ExecuteCommand(TTextCommand::Up);
        break;
      case kKeyDown:
        ExecuteCommand(TTextCommand::Down);
        break;
      case kKeyDelete:
        ExecuteCommand(TTextCommand::Delete);
        break;
      default:
        break;
    }
  }
  // Every key is followed by scrolling the edited text into view.
  if (consumed) key = 0;
  ScrollIntoView();
}

// Control characters never reach the text: they have no place in it and are not valid in XML.
void TQEdit::KeyPress(char& key) {
  const auto c = static_cast<unsigned char>(key);
  // Enter reaches this function as CR and is dropped by the control-character test below.
  if (c == kKeyBack) {
    ExecuteCommand(TTextCommand::Backspace);
  } else if (const char32_t cp = CodePageToUnicode(c, SystemCodePage()); cp < 32 || (cp >= 127 && cp < 0xA0)) {
    // CR, Tab, Escape, the other control characters and the code page's unassigned bytes (which stand for C1
    // controls)
  } else {
    ExecuteCommand(TTextCommand::InsertChar, key);
  }
}

void TQEdit::MouseDown(int button, int shift, int x, int y) {
  if (button != static_cast<int>(MouseButton::Left)) return;
  // The click position is written straight into the caret fields; PlaceCaret then derives the line
  // and column again from CaretPos.
  PosFromPoint(x, y, CaretPos, CaretColumn, CaretLine);
  PlaceCaret();
  // A click anchors a selection of length 0 at the caret, which a drag then extends through
  // MouseMove.
  SelAnchor = CaretPos;
  SelLength = 0;
  if (shift & kDoubleClick) SelectWordAtCaret();
}

void TQEdit::MouseMove(int shift, int x, int y) {
  // Moves without the left button held are ignored; while it is held, the caret follows the
  // pointer and the selection runs from the anchor to the caret.
  if (!(shift & kLeftButton)) return;
  PosFromPoint(x, y, CaretPos, CaretColumn, CaretLine);
  ExecuteCommand(TTextCommand::ExtendSelection);
}

void TQEdit::SelectWordAtCaret() {
  const int n = static_cast<int>(Doc.Text.size());
  const int p = CaretPos;
  // A caret on a space or outside the text selects nothing. In "ab cd" a caret at 1 selects "ab "
  // (1..3) and leaves the caret at 4.
  if (p < 1 || p > n || Doc.Text[p - 1] == ' ') return;
  int start = p;
  while (start > 1 && Doc.Text[start - 2] != ' ') --start;
  int end = p;  // first position after the word
  while (end <= n && Doc.Text[end - 1] != ' ') ++end;
  // One trailing space is added to the selection, but not when it is the text's last character.
  if (end < n && Doc.Text[end - 1] == ' ') ++end;
  SelAnchor = start;
  SelLength = end - start;
  CaretPos = end;
  PlaceCaret();
}

// ---- Edit commands

void TQEdit::ExtendOrDrop() {
  // Without Shift any selection is dropped; with Shift a selection starts at the caret's position
  // before the move.
  if (!ShiftDown) {
    SelAnchor = -1;
    SelLength = 0;
  } else if (SelAnchor < 0) {
    SelAnchor = CaretPos;
  }
}

void TQEdit::FinishMove() {
  // The move commands change only the line and column; CaretPos and the signed selection length
  // are derived from them here.
  RowColToPos(CaretLine, CaretColumn, CaretPos);
  if (SelAnchor >= 0) SelLength = CaretPos - SelAnchor;
  if (TQuiz* quiz = GetQuiz()) Outline(*quiz).ShowEditCaret();
}

void TQEdit::DeleteChars(int from, int to) {
  const int n = static_cast<int>(Doc.Text.size());
  // from and to are 1-based and inclusive and are clamped to the text; an empty range changes
  // nothing.
  from = std::max(from, 1);
  to = std::min(to, n);
  if (to < from) return;
  Doc.Text.erase(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
  Doc.ClipFormatRanges(from, to, true, kAllStyles);
}

void TQEdit::DeleteSelectionRaw() {
  // Records no undo entry and does not mark the text modified; the callers do both.
  if (!HasSelection()) return;
  const int from = std::min(SelAnchor, SelAnchor + SelLength);
  const int to = from + std::abs(SelLength) - 1;
  DeleteChars(from, to);
  WrapLines();
  // After the deletion the caret stands where the selection began.
  CaretPos = from;
  SelAnchor = -1;
  SelLength = 0;
  PlaceCaret();
}

void TQEdit::InsertText(const std::string& text) {
  CaretPos = std::clamp(CaretPos, 1, static_cast<int>(Doc.Text.size()) + 1);
  Doc.Text.insert(static_cast<std::size_t>(CaretPos - 1), text);
  // The format ranges are shifted before wrapping, because the wrap measures each character in the
  // style it has at that moment.
  Doc.ShiftFormatRanges(CaretPos, static_cast<int>(text.size()));
  WrapLines();
  CaretPos += static_cast<int>(text.size());
  PlaceCaret();
}

// One author action leaves one undo entry, and none when nothing changes.
void TQEdit::ExecuteCommand(TTextCommand command, char c) {
  switch (command) {
    case TTextCommand::ToggleBold:
    case TTextCommand::ToggleItalic:
    case TTextCommand::ToggleUnderline:
    case TTextCommand::ToggleLink:
      ToggleStyle(command);
      break;
    case TTextCommand::InsertChar:
      TypeChar(c);
      break;
    case TTextCommand::Backspace:
      DeleteBackward();
      break;
    case TTextCommand::Delete:
      DeleteForward();
      break;
    case TTextCommand::Left:
      MoveCaretLeft();
      break;
    case TTextCommand::Right:
      MoveCaretRight();
      break;
    case TTextCommand::Up:
      MoveCaretUp();
      break;
    case TTextCommand::Down:
      MoveCaretDown();
      break;
    case TTextCommand::Home:
      MoveCaretHome();
      break;
    case TTextCommand::End:
      MoveCaretEnd();
      break;
    // Copy records nothing, so Cut leaves one undo entry, the one from DeleteSelectedText.
    case TTextCommand::Cut:
      CopyToClipboard();
      DeleteSelectedText();
      break;
    case TTextCommand::SelectAll:
      SelectAllText();
      break;
    case TTextCommand::ExtendSelection:
      FollowCaretSelection();
      break;
    case TTextCommand::Copy:
      CopyToClipboard();
      break;
    case TTextCommand::Paste:
      PasteFromClipboard();
      break;
    case TTextCommand::DeleteSelection:
      DeleteSelectedText();
      break;
    case TTextCommand::Undo:
      Undo();
      break;
    case TTextCommand::Redo:
      Redo();
      break;
    default:
      break;
  }
}

void TQEdit::ToggleStyle(TTextCommand toggle) {
  int from = 0;
  int to = 0;
  // The undo entry is recorded only after a span was found, so a toggle with nothing to apply
  // records none.
  if (!Doc.AllowFormatting || !GetSelectionOrWord(from, to)) return;
  SaveUndoState(kTextFormat);
  ToggleFormat(from, to, StyleOf(toggle));
  // The lines are wrapped again because styled characters can change width, for example in bold.
  WrapLines();
  PlaceCaret();
  if (TQuiz* quiz = GetQuiz()) Outline(*quiz).Redraw();
}

void TQEdit::TypeChar(char c) {
  TQuiz* quiz = GetQuiz();
  // The state is saved before the selection is deleted, so one undo brings back both the selection
  // and its text.
  SaveUndoState(kTextTyping);
  DeleteSelectionRaw();
  TQuestion* question = GetQuestion();
  // The first letter typed into an empty text is capitalised when the setting is on, except in the
  // answer of a fill-in-blank question.
  const bool blank_answer = GetAnswer() && question && question->Type == kFillInBlank;
  if (SettingsData.CapitalizeFirstLetter && Doc.Text.empty() && !blank_answer && c >= 'a' && c <= 'z') {
    c = static_cast<char>(c - 'a' + 'A');
  }
  CaretPos = std::clamp(CaretPos, 1, static_cast<int>(Doc.Text.size()) + 1);
  // Overwriting never swallows a paragraph break.
  if (quiz && !Outline(*quiz).InsertMode && CaretPos <= static_cast<int>(Doc.Text.size()) && Doc.Text[CaretPos - 1] != '\r') {
    DeleteChars(CaretPos, CaretPos);
  }
  InsertText(std::string(1, c));
  Doc.MarkModified();
}

// Backspace in an empty text deletes its item.
void TQEdit::DeleteBackward() {
  if (Doc.Text.empty()) {
    if (TQuiz* quiz = GetQuiz()) Outline(*quiz).ExecuteEditCommand(TEditCommand::Delete);
    return;
  }
  // At the start of the text there is nothing to delete and no undo entry is recorded.
  if (CaretPos <= 1) return;
  SaveUndoState(kTextDelete);
  SelAnchor = -1;
  SelLength = 0;
  // Deletes the character just before the caret; the caret moves back onto its position.
  const int at = std::min(CaretPos - 1, static_cast<int>(Doc.Text.size()));
  DeleteChars(at, at);
  WrapLines();
  CaretPos = at;
  PlaceCaret();
  Doc.MarkModified();
}

void TQEdit::DeleteForward() {
  if (HasSelection()) {
    SaveUndoState(kTextDelete);
    DeleteSelectionRaw();
    Doc.MarkModified();
  } else if (CaretPos >= 1 && CaretPos <= static_cast<int>(Doc.Text.size())) {
    SaveUndoState(kTextDelete);
    SelAnchor = -1;
    SelLength = 0;
    DeleteChars(CaretPos, CaretPos);
    WrapLines();
    PlaceCaret();
    Doc.MarkModified();
  }
}

void TQEdit::MoveCaretLeft() {
  ExtendOrDrop();
  // From column 0 the caret moves to the end of the previous line; on the first line it stays at
  // column 0.
  if (--CaretColumn < 0) {
    if (CaretLine > 0) {
      --CaretLine;
      CaretColumn = MaxColumn(CaretLine);
    } else {
      CaretColumn = 0;
    }
  }
  FinishMove();
}

void TQEdit::MoveCaretRight() {
  ExtendOrDrop();
  // Past the line's end the caret moves to column 0 of the next line. At a wrap without a CR both
  // are the same position, so only the row changes.
  if (++CaretColumn > MaxColumn(CaretLine)) {
    if (CaretLine < static_cast<int>(Lines.size()) - 1) {
      ++CaretLine;
      CaretColumn = 0;
    } else {
      CaretColumn = MaxColumn(CaretLine);
    }
  }
  FinishMove();
}

// Up from the first line (without Shift) goes to the item above.
void TQEdit::MoveCaretUp() {
  if (CaretLine > 0) {
    ExtendOrDrop();
    --CaretLine;
    // The column is clamped to the new line's length; the original column is not remembered for
    // later moves.
    CaretColumn = std::min(CaretColumn, MaxColumn(CaretLine));
    FinishMove();
  } else if (TQuiz* quiz = GetQuiz(); !ShiftDown && quiz) {
    Outline(*quiz).ExecuteEditCommand(TEditCommand::PreviousItem);
  }
}

// Down from the last line (without Shift) goes to the item below.
void TQEdit::MoveCaretDown() {
  if (CaretLine < static_cast<int>(Lines.size()) - 1) {
    ExtendOrDrop();
    ++CaretLine;
    CaretColumn = std::min(CaretColumn, MaxColumn(CaretLine));
    FinishMove();
  } else if (TQuiz* quiz = GetQuiz(); !ShiftDown && quiz) {
    Outline(*quiz).ExecuteEditCommand(TEditCommand::NextItem);
  }
}

void TQEdit::MoveCaretHome() {
  ExtendOrDrop();
  // The first Home goes to the line's start; a second one goes to the first line.
  if (CaretColumn > 0) {
    CaretColumn = 0;
  } else {
    CaretLine = 0;
  }
  FinishMove();
}

void TQEdit::MoveCaretEnd() {
  ExtendOrDrop();
  // The first End goes to the line's end; a second one goes to the end of the last line.
  if (CaretColumn < MaxColumn(CaretLine)) {
    CaretColumn = MaxColumn(CaretLine);
  } else {
    CaretLine = std::max(static_cast<int>(Lines.size()) - 1, 0);
    CaretColumn = MaxColumn(CaretLine);
  }
  FinishMove();
}

void TQEdit::SelectAllText() {
  const int n = static_cast<int>(Doc.Text.size());
  if (n == 0) return;
  // Selects positions 1..n and puts the caret after the last character; an empty text is left
  // unselected.
  SelAnchor = 1;
  SelLength = n;
  CaretPos = n + 1;
  PlaceCaret();
}

void TQEdit::FollowCaretSelection() {
  // Keeps the anchor and sets the signed length to the caret.
  if (SelAnchor >= 0) SelLength = CaretPos - SelAnchor;
  PlaceCaret();
}

void TQEdit::CopyToClipboard() {
  if (!HasSelection() || !g_clipboard) return;
  const int from = std::min(SelAnchor, SelAnchor + SelLength);
  // Only the plain characters are copied; the formatting is not.
  g_clipboard->SetText(Doc.Text.substr(static_cast<std::size_t>(from - 1), std::abs(SelLength)));
}

// The clipboard's text goes in as one line: breaks become spaces, tabs and line feeds go.
void TQEdit::PasteFromClipboard() {
  if (!g_clipboard) return;
  std::string clean;
  for (char ch : g_clipboard->Text()) {
    if (ch == '\r') {
      clean += ' ';
    } else if (ch != '\n' && ch != '\t') {
      clean += ch;
    }
  }
  // A paste that is empty after trimming records no undo entry and changes nothing.
  clean = TrimText(clean);
  if (clean.empty()) return;
  SaveUndoState(kTextPaste);
  DeleteSelectionRaw();
  InsertText(clean);
  Doc.MarkModified();
}

void TQEdit::DeleteSelectedText() {
  if (!HasSelection()) return;
  // Without a selection no undo entry is recorded.
  SaveUndoState(kTextDelete);
  DeleteSelectionRaw();
  Doc.MarkModified();
}

// ---- Undo

TQEditUndoItem TQEdit::CurrentState(int kind) {
  // A snapshot of text, caret and selection; Kind tells the kind of edit that follows it.
  TQEditUndoItem item;
  item.Kind = kind;
  item.Text = Doc.Text;
  item.CaretPos = CaretPos;
  item.SelAnchor = SelAnchor;
  item.SelLength = SelLength;
  // The formatting is stored as XML under an "fmt" element, which RestoreState reads back through
  // Doc.ReadFormatXml.
  item.FormatRuns = std::make_unique<pugi::xml_document>();
  Doc.WriteFormatXml(item.FormatRuns->append_child("fmt"));
  return item;
}

void TQEdit::RestoreState(const TQEditUndoItem& item, const std::string& full_text) {
  // The text comes in separately because Undo takes it from UndoList.GetFullText instead of the
  // item's own Text.
  Doc.Text = full_text;
  WrapLines();
  Doc.ReadFormatXml(item.FormatRuns ? item.FormatRuns->document_element() : pugi::xml_node());
  CaretPos = item.CaretPos;
  SelAnchor = item.SelAnchor;
  SelLength = item.SelLength;
  Doc.MarkModified();
  PlaceCaret();
}

void TQEdit::SaveUndoState(int kind) {
  TQEditUndoItem item = CurrentState(kind);
  // When the editor belongs to a quiz, an entry is also pushed onto the quiz's own undo list.
  if (TQuiz* quiz = GetQuiz()) quiz->UndoList.Push(TUndoTextEditRecord{});
  UndoList.Push(std::move(item));
}

void TQEdit::Undo() {
  // Cursor is the index of the newest undoable entry; below 0 there is nothing to undo.
  if (UndoList.Cursor < 0) return;
  TQEditUndoItem now = CurrentState(0);
  const int index = UndoList.Cursor;
  const std::string text = UndoList.GetFullText(index);
  --UndoList.Cursor;
  // The current state is kept on RedoStates before restoring, so Redo can return to it.
  UndoList.RedoStates.push_back(std::move(now));
  RestoreState(UndoList.Items[index], text);
}

void TQEdit::Redo() {
  if (UndoList.RedoStates.empty()) return;
  TQEditUndoItem state = std::move(UndoList.RedoStates.back());
  UndoList.RedoStates.pop_back();
  // Redo moves the cursor forward again and restores the state that Undo set aside.
  ++UndoList.Cursor;
  RestoreState(state, state.Text);
}

void TQEdit::RedoTo(const TQEditUndoItem& state) {
  // When a redo state exists, that state is applied and `state` is not used; otherwise `state` is
  // applied as a new edit with its own undo entry.
  if (CanRedo()) {
    Redo();
    return;
  }
  SaveUndoState(state.Kind);
  RestoreState(state, state.Text);
}

}  // namespace zv
