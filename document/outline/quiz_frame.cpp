/*
 * Turns surface input into outline actions. Keys become edit commands, focus moves or keystrokes
 * for the focused TQEdit, and mouse presses go to the category row under them in document
 * coordinates. All state lives in the quiz's outline, reached through Outline(quiz_); the frame
 * keeps only Tag across a drag. Commands end in a full Redraw, while keys handled inside a text
 * repaint through RepaintText, which compares a TextPlace taken before the key with the state
 * after it.
 */
#include "document/outline/quiz_frame.h"

#include <optional>

#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/model/quiz_host.h"
#include "document/outline/char_metrics.h"
#include "document/outline/edit_keys.h"
#include "document/outline/outline_editor.h"
#include "document/outline/outline_view.h"

namespace zv {

namespace {

// Right and bottom are exclusive, as in TRect; the point is the raw surface point the mouse
// handler received.
bool InEdit(const TQEdit& e, int x, int y) {
  int left = 0, top = 0, right = 0, bottom = 0;
  e.GetBounds(left, top, right, bottom);
  return x >= left && x < right && y >= top && y < bottom;
}

}  // namespace

// Only posts a status note, and KeyDown still runs AddAnswer afterwards. Nothing is shown without
// a host or when the question can take an answer.
void TQuizFrame::TellWhyNoAnswer(const TQEdit& e) {
  if (!quiz_.Host) return;
  const TQuestion* question = e.GetQuestion();
  if (!question) {
    quiz_.Host->ShowStatusNote(
        "Ctrl+A adds an answer to the question the cursor is in; a category takes questions (Ctrl+Q).");
  } else if (!question->CanAddAnswer()) {
    quiz_.Host->ShowStatusNote(question->Type == kClickMap ? "A click map's answer is its marked area: it takes no "
                                                             "further answers."
                                                           : "A true or false question has its two answers.");
  }
}

// A command is chosen only with Ctrl held, whatever Alt and Shift do, so Ctrl+Shift+Up also moves
// up; Alt matters only for Ctrl+Alt+-. Tab, Return, Page Up/Down and Insert act only with no
// modifier, and everything else goes to the edit.
void TQuizFrame::KeyDown(int& key, int shift) {
  TQEdit* e = Outline(quiz_).CurrentEdit;
  if (!e) return;
  const bool ctrl = (shift & kCtrl) != 0;
  const bool alt = (shift & kAlt) != 0;
  const bool plain = (shift & (kCtrl | kAlt | kShift)) == 0;
  std::optional<TEditCommand> command;
  if (ctrl) {
    switch (key) {
      case kKeySpace:
        command = TEditCommand::ClickAnswerMark;
        break;
      case kKeyEnd:
        command = TEditCommand::LastQuestion;
        break;
      case kKeyHome:
        command = TEditCommand::FirstQuestion;
        break;
      case kKeyLeft:
        command = TEditCommand::Collapse;
        break;
      case kKeyRight:
        command = TEditCommand::Expand;
        break;
      case kKeyUp:
        command = TEditCommand::MoveUp;
        break;
      case kKeyDown:
        command = TEditCommand::MoveDown;
        break;
      case kKeyDelete:
        command = TEditCommand::Delete;
        break;
      case 'A':
        command = TEditCommand::AddAnswer;
        break;
      case 'D':
        command = TEditCommand::ToggleScenario;
        break;
      case 'G':
        command = TEditCommand::AddCategory;
        break;
      case 'Q':
        command = TEditCommand::AddQuestion;
        break;
      case kKeyEquals:
        command = TEditCommand::ExpandAll;
        break;
      case kKeyMinus:
        command = TEditCommand::CollapseAll;
        break;
      default:
        break;
    }
  }
  if (command == TEditCommand::CollapseAll && alt) {
    CollapseOtherQuestions();
    key = 0;
  } else if (command) {
    if (*command == TEditCommand::AddAnswer) TellWhyNoAnswer(*e);
    Outline(quiz_).ExecuteEditCommand(*command);
    key = 0;
  } else if (plain && key == kKeyTab) {
    // Tab swaps between a pair answer's two texts; on any other item it is still consumed and does
    // nothing.
    if (auto* pair = dynamic_cast<TAnswerPair*>(e->GetAnswer())) {
      const TAnswerRow& row = Outline(quiz_).Row(*pair);
      TQEdit* other = e == row.TextEdit.get() ? row.MatchEdit.get() : row.TextEdit.get();
      Outline(quiz_).SetCurrentEdit(other);
      other->ActivateAt(-1, -1);
    }
    key = 0;
  } else if (plain && key == kKeyReturn) {
    // Return adds an answer under a question's text, or a question when the edit belongs to no
    // question.
    Outline(quiz_).ExecuteEditCommand(e->GetQuestion() ? TEditCommand::AddAnswer : TEditCommand::AddQuestion);
    key = 0;
  } else if (plain && (key == kKeyPageUp || key == kKeyPageDown)) {
    Outline(quiz_).ExecuteEditCommand(key == kKeyPageUp ? TEditCommand::PreviousQuestion : TEditCommand::NextQuestion);
    key = 0;
  } else if (plain && key == kKeyInsert) {
    Outline(quiz_).SetInsertMode(!Outline(quiz_).InsertMode);
    key = 0;
  } else {
    // Keys inside the text: caret moves, deleting, clipboard, formatting, the text's own undo.
    const TextPlace before = PlaceOf(e);
    // Lone modifier presses skip the edit but still pass through RepaintText, which finds the
    // place unchanged and repaints only the text's band.
    if (key != kKeyShift && key != kKeyControl && key != kKeyAlt) {
      e->KeyDown(key, shift);
      if (quiz_.Host) quiz_.Host->UpdateFormatButtons();
    }
    RepaintText(before);
    return;
  }
  Outline(quiz_).Redraw();
}

// Characters typed with Ctrl never reach the edit; the surface is only redrawn.
void TQuizFrame::KeyPress(char key, int shift) {
  TQEdit* e = Outline(quiz_).CurrentEdit;
  if (!e || (shift & kCtrl)) {
    Outline(quiz_).Redraw();
    return;
  }
  // A backspace in an empty text deletes its item: rows go away, so all of them repaint.
  const bool deletes_item = static_cast<unsigned char>(key) == kKeyBack && e->Doc.Text.empty();
  // deletes_item is decided before KeyPress, which changes or removes the text.
  const TextPlace before = PlaceOf(e);
  e->KeyPress(key);
  if (deletes_item) {
    Outline(quiz_).Redraw();
  } else {
    RepaintText(before);
  }
}

// A null edit yields an empty place, which RepaintText answers with a full Redraw.
TQuizFrame::TextPlace TQuizFrame::PlaceOf(const TQEdit* edit) const {
  if (!edit) return {};
  return {edit, Outline(quiz_).GetScrollPos(), edit->GetHeight()};
}

// A key that stayed inside the focused text changed only that text's lines. While the same text
// keeps the focus and the outline did not scroll, nothing above it moved (only its own height can
// have changed; the keys that add, delete or leave items focus another text or repaint all), so
// the band across the surface that its lines fill is repainted: the band, not only the wrap width,
// as trailing spaces run past it and the caret sits a pixel left of the text. When its height
// changed, everything from its top down is, since the rows below it moved.
void TQuizFrame::RepaintText(const TextPlace& before) {
  const TQEdit* e = Outline(quiz_).CurrentEdit;
  // Each of these makes a band repaint wrong: there is no view to repaint in, there was no text
  // before the key, the focus moved to another text, or a scroll moved every row.
  if (!Outline(quiz_).View || !before.edit || e != before.edit || Outline(quiz_).GetScrollPos() != before.scroll) {
    Outline(quiz_).Redraw();
    return;
  }
  const int top = e->Top();
  const int height = e->GetHeight();
  // A text that gained or lost lines makes the whole outline taller or shorter: the scroll bar
  // follows at once, not only at the next outline command.
  if (height != before.height) Outline(quiz_).UpdateScrollRange();
  // For example, a text at top 120 and 40 high repaints {0, 120, width, 160}; if it grew to 56
  // high, the rect runs from 120 to the surface height.
  const int bottom = height == before.height ? top + height : Outline(quiz_).GetSurfaceHeight();
  Outline(quiz_).View->RedrawRect({0, top, Outline(quiz_).GetSurfaceWidth(), bottom});
}

// A right press opens the edit menu over the focused text, or the question menu only over the
// current question's label. A left press goes to the category row under it with y plus scroll,
// then the outline redraws, takes focus and refreshes the format buttons. Other buttons are
// ignored.
void TQuizFrame::MouseDown(int button, int shift, int x, int y) {
  if (button == static_cast<int>(MouseButton::Right)) {
    TQEdit* e = Outline(quiz_).CurrentEdit;
    if (!e || !Outline(quiz_).View) return;
    if (InEdit(*e, x, y)) {
      Outline(quiz_).View->ShowEditMenu(x, y);
      return;
    }
    if (TQuestion* q = quiz_.GetCurrentQuestion()) {
      const TQuestionRow& row = Outline(quiz_).Row(*q);
      const TRect label = row.GetQuestionLabelRect();
      // The label rect is relative to the row top in document pixels. A row at 400 with scroll 150
      // puts the label's top at 250 plus its offset.
      const int top = row.GetTop() - Outline(quiz_).GetScrollPos();
      if (x >= label.Left && x < label.Right && y >= top + label.Top && y < top + label.Bottom) {
        Outline(quiz_).View->ShowQuestionMenu(x, y);
      }
    }
    return;
  }
  if (button != static_cast<int>(MouseButton::Left)) return;
  Tag = 0;
  const int c = Outline(quiz_).CategoryAtPoint(x, y);
  if (c >= 0) Outline(quiz_).Row(*quiz_.Categories[c]).MouseDown(button, shift, x, y + Outline(quiz_).GetScrollPos());
  Outline(quiz_).Redraw();
  Outline(quiz_).FocusSurface();
  if (quiz_.Host) quiz_.Host->UpdateFormatButtons();
  // This is tested after the row handled the press, so it checks the edit that press just focused.
  // Only then does MouseMove extend a selection.
  if (Outline(quiz_).CurrentEdit && InEdit(*Outline(quiz_).CurrentEdit, x, y)) Tag = 1;
}

// While the left button is held after a press inside the edit, moves extend the edit's selection
// under an I-beam cursor. Otherwise the category row under the pointer picks the cursor, and
// outside every row it is an arrow.
void TQuizFrame::MouseMove(int shift, int x, int y) {
  if ((shift & kLeftButton) && Tag == 1 && Outline(quiz_).CurrentEdit) {
    Outline(quiz_).SetSurfaceCursor(SurfaceCursor::IBeam);
    Outline(quiz_).CurrentEdit->MouseMove(shift, x, y);
    Outline(quiz_).Redraw();
    if (quiz_.Host) quiz_.Host->UpdateFormatButtons();
    return;
  }
  const int c = Outline(quiz_).CategoryAtPoint(x, y);
  if (c >= 0) {
    Outline(quiz_).Row(*quiz_.Categories[c]).MouseMove(shift, x, y + Outline(quiz_).GetScrollPos());
  } else {
    Outline(quiz_).SetSurfaceCursor(SurfaceCursor::Arrow);
  }
}

// Ends any drag and forwards the release, with document y, to the row under it, whatever the
// button.
void TQuizFrame::MouseUp(int button, int shift, int x, int y) {
  Tag = 0;
  const int c = Outline(quiz_).CategoryAtPoint(x, y);
  if (c >= 0) Outline(quiz_).Row(*quiz_.Categories[c]).MouseUp(button, shift, x, y + Outline(quiz_).GetScrollPos());
  Outline(quiz_).Redraw();
}

void TQuizFrame::Wheel(int notches) {
  if (!Outline(quiz_).View || notches == 0) return;
  // Each notch scrolls three lines, and positive notches move up: two notches with a 16-pixel line
  // height lower the position by 96.
  Outline(quiz_).View->SetScrollPos(Outline(quiz_).GetScrollPos() - notches * 3 * LineHeight);
  Outline(quiz_).Redraw();
  if (Outline(quiz_).CurrentEdit) Outline(quiz_).CurrentEdit->UpdateCaret();
}

void TQuizFrame::Paint(OutlinePainter& painter) const { Outline(quiz_).PaintOutline(painter); }

void TQuizFrame::Activate() {
  Outline(quiz_).UpdateInsertModeCaret();
  Outline(quiz_).ShowEditCaret();
}

void TQuizFrame::Deactivate() { Outline(quiz_).HideEditCaret(); }

// With no focused edit every item stays disabled. Paste needs a clipboard that exists and holds
// text; Cut, Copy and Delete share the selection test.
TEditMenuState TQuizFrame::EditMenuState() const {
  TEditMenuState s;
  const TQEdit* e = Outline(quiz_).CurrentEdit;
  if (!e) return s;
  s.Undo = e->CanUndo();
  s.Redo = e->CanRedo();
  s.Cut = s.Copy = s.Delete = e->HasSelection();
  s.Paste = GetOutlineClipboard() && GetOutlineClipboard()->HasText();
  s.SelectAll = !e->Doc.Text.empty();
  return s;
}

TQuestionMenuState TQuizFrame::QuestionMenuState() const {
  TQuestionMenuState s;
  const TQuestion* q = quiz_.GetCurrentQuestion();
  if (!q) return s;
  // Expand and Collapse are offered only for a question with answers, each only when it matches
  // the question's state. Collapse others needs more than one question in the quiz.
  s.Collapse = !q->Answers.empty() && q->Expanded;
  s.Expand = !q->Answers.empty() && !q->Expanded;
  s.CollapseOthers = quiz_.GetQuestionCount() > 1;
  s.ScenarioChecked = q->ScenarioIncluded;
  return s;
}

void TQuizFrame::RunEditMenu(EditMenuItem item) {
  TQEdit* e = Outline(quiz_).CurrentEdit;
  if (!e) return;
  switch (item) {
    case EditMenuItem::Undo:
      e->Undo();
      break;
    case EditMenuItem::Redo:
      e->Redo();
      break;
    case EditMenuItem::Cut:
      e->CutSelection();
      break;
    case EditMenuItem::Copy:
      e->CopySelection();
      break;
    case EditMenuItem::Paste:
      e->PasteText();
      break;
    case EditMenuItem::Delete:
      e->DeleteSelection();
      break;
    case EditMenuItem::SelectAll:
      e->SelectAll();
      break;
  }
  Outline(quiz_).Redraw();
}

void TQuizFrame::RunQuestionMenu(QuestionMenuItem item) {
  switch (item) {
    case QuestionMenuItem::Expand:
      Outline(quiz_).ExecuteEditCommand(TEditCommand::Expand);
      break;
    case QuestionMenuItem::Collapse:
      Outline(quiz_).ExecuteEditCommand(TEditCommand::Collapse);
      break;
    case QuestionMenuItem::Scenario:
      Outline(quiz_).ExecuteEditCommand(TEditCommand::ToggleScenario);
      break;
    case QuestionMenuItem::CollapseOthers:
      CollapseOtherQuestions();
      break;
  }
  Outline(quiz_).Redraw();
}

// The menu and Ctrl+Alt+- both collapse everything and then expand the current question again,
// so the question being edited stays open.
void TQuizFrame::CollapseOtherQuestions() {
  Outline(quiz_).ExecuteEditCommand(TEditCommand::CollapseAll);
  Outline(quiz_).ExecuteEditCommand(TEditCommand::Expand);
}

}  // namespace zv
