/*
 * Hosts the quiz outline: frame_ receives the translated keys, mouse and wheel events and paints
 * onto the surface, and a vertical scroll bar sits beside it. The constructor registers the widget
 * as the outline's View and the destructor withdraws it, and the scroll, redraw, caret, cursor and
 * menu methods give the outline a window to act on. The caret is not a system caret but a
 * one-pixel black bar drawn at the end of each paint. Text from the clipboard and the keyboard is
 * taken only in the system code page, and letters outside it are refused with a message rather
 * than dropped silently.
 */
#include "workspace/quiz_frame_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>

#include "document/model/quiz.h"
#include "document/outline/char_metrics.h"
#include "document/outline/edit_keys.h"
#include "document/outline/outline_editor.h"
#include "platform/strings.h"
#include "platform/text_codec.h"
#include "widgets/msg_form.h"
#include "widgets/qt_text.h"
#include "workspace/code_page_field.h"
#include "workspace/points_form.h"
#include "workspace/qt_outline_painter.h"
#include "workspace/surface_ex.h"

namespace zv {

// ---- Clipboard

QString LettersRefusedText(const std::string& letters) {
  // Only the first code page found to hold the letters is named; when none holds them, the message
  // says so instead.
  const std::vector<int> pages = CodePagesHolding(letters);
  const std::string how = pages.empty() ? Text(Msg::CodePageLettersInNoCodePage)
                                        : TextF(Msg::CodePageLettersHeldBy, {std::to_string(pages.front())});
  return QtFromUtf8(TextF(Msg::CodePageLettersRefused, {CodePageName(SystemCodePage()), NamedLetters(letters)}) + " " +
                    how);
}

// Short enough for the status line of the window at its default size.
QString LettersNotTypedText(const std::string& letters) {
  const std::vector<int> pages = CodePagesHolding(letters);
  return QtFromUtf8(pages.empty()
                        ? TextF(Msg::CodePageLetterInNoCodePage, {NamedLetters(letters)})
                        : TextF(Msg::CodePageLetterNotTyped, {NamedLetters(letters), CodePageName(SystemCodePage()),
                                                              std::to_string(pages.front())}));
}

std::string QtOutlineClipboard::Text() const {
  // The clipboard text is checked as UTF-8 first, because converting straight to the code page
  // would lose the letters without saying so.
  const std::string utf8 = QApplication::clipboard()->text().toStdString();
  if (const std::string lost = LettersOutside(utf8, SystemCodePage()); !lost.empty()) {
    const QString question = QtFromUtf8(zv::Text(Msg::CodePagePasteWithout));
    // Any answer other than 1 cancels, and the empty string means nothing is pasted.
    if (TMsgForm::ShowMsg(TMsgForm::kQuestion, LettersRefusedText(lost), question) != 1) return {};
  }
  return Utf8ToAnsi(utf8, 0);
}

bool QtOutlineClipboard::HasText() const { return !QApplication::clipboard()->text().isEmpty(); }

void QtOutlineClipboard::SetText(const std::string& text) { QApplication::clipboard()->setText(QtFromAnsi(text)); }

// ---- Keys

int EditKeyFromQt(int k) {
  // Keys not listed below return 0, which KeyDown takes as no edit key. Key_Plus and Key_Equal
  // both give kKeyEquals, so the key works with or without Shift.
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return k;  // the same codes as upper-case ASCII
  switch (k) {
    case Qt::Key_Backspace:
      return kKeyBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return kKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return kKeyReturn;
    case Qt::Key_Shift:
      return kKeyShift;
    case Qt::Key_Control:
      return kKeyControl;
    case Qt::Key_Alt:
      return kKeyAlt;
    case Qt::Key_Escape:
      return kKeyEscape;
    case Qt::Key_Space:
      return kKeySpace;
    case Qt::Key_PageUp:
      return kKeyPageUp;
    case Qt::Key_PageDown:
      return kKeyPageDown;
    case Qt::Key_End:
      return kKeyEnd;
    case Qt::Key_Home:
      return kKeyHome;
    case Qt::Key_Left:
      return kKeyLeft;
    case Qt::Key_Up:
      return kKeyUp;
    case Qt::Key_Right:
      return kKeyRight;
    case Qt::Key_Down:
      return kKeyDown;
    case Qt::Key_Insert:
      return kKeyInsert;
    case Qt::Key_Delete:
      return kKeyDelete;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
      return kKeyEquals;
    case Qt::Key_Minus:
      return kKeyMinus;
    default:
      return 0;
  }
}

int ShiftBitsFromQt(Qt::KeyboardModifiers m, Qt::MouseButtons buttons) {
  int bits = 0;
  if (m & Qt::ShiftModifier) bits |= kShift;
  if (m & Qt::ControlModifier) bits |= kCtrl;
  if (m & Qt::AltModifier) bits |= kAlt;
  if (buttons & Qt::LeftButton) bits |= kLeftButton;
  if (buttons & Qt::RightButton) bits |= kRightButton;
  return bits;
}

namespace {

// Any button other than right or middle, including none, counts as the left button.
int ButtonOf(Qt::MouseButton b) {
  if (b == Qt::RightButton) return static_cast<int>(MouseButton::Right);
  if (b == Qt::MiddleButton) return static_cast<int>(MouseButton::Middle);
  return static_cast<int>(MouseButton::Left);
}

// The system code page's byte of a typed letter; 0 when it has none (those are not typed) or nothing was typed.
char TypedChar(const QString& text) {
  const std::string utf8 = text.toStdString();
  const std::string cp = Utf8ToCodePage(utf8, SystemCodePage(), 0);
  // The byte must convert back to exactly the typed text, so a letter changed in conversion gives
  // 0, and so does empty text or text of more than one byte.
  if (cp.size() != 1 || AnsiToUtf8(cp) != utf8) return 0;
  return cp[0];
}

}  // namespace

// ---- Widget

TQuizFrameWidget::TQuizFrameWidget(TQuiz& quiz, QWidget* parent)
    : QWidget(parent), quiz_(quiz), frame_(quiz), surface_(new TSurfaceEx(this)), scroll_(new QScrollBar(this)) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(surface_, 1);
  layout->addWidget(scroll_);
  scroll_->setOrientation(Qt::Vertical);
  scroll_->setFixedWidth(18);
  surface_->setCursor(Qt::ArrowCursor);

  // The surface's paint, keys, mouse, wheel and focus are all forwarded to frame_ through these
  // callbacks.
  surface_->OnPaint = [this](QPainter& p) {
    // A white ground first, so no part of the surface is left unpainted while the layout changes.
    p.fillRect(surface_->rect(), Qt::white);
    QtOutlinePainter painter(p);
    frame_.Paint(painter);
    // The caret shows only while it is switched on and the surface has focus.
    if (caret_shown_ && surface_->hasFocus()) p.fillRect(QRect(caret_x_, caret_y_, 1, caret_height_), Qt::black);
  };
  surface_->OnKeyDown = [this](QKeyEvent* e) { KeyDown(e); };
  surface_->OnMouseDown = [this](QMouseEvent* e, bool twice) {
    int shift = ShiftBitsFromQt(e->modifiers(), e->buttons());
    if (twice) shift |= kDoubleClick;
    const QPoint pt = e->position().toPoint();
    frame_.MouseDown(ButtonOf(e->button()), shift, pt.x(), pt.y());
  };
  surface_->OnMouseMove = [this](QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    frame_.MouseMove(ShiftBitsFromQt(e->modifiers(), e->buttons()), pt.x(), pt.y());
  };
  surface_->OnMouseUp = [this](QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    frame_.MouseUp(ButtonOf(e->button()), ShiftBitsFromQt(e->modifiers(), e->buttons()), pt.x(), pt.y());
  };
  surface_->OnWheel = [this](int notches) { frame_.Wheel(notches); };
  // Activating or deactivating the frame changes what is drawn, such as the caret, so the whole
  // surface is repainted.
  surface_->OnFocusChange = [this](bool in) {
    if (in) {
      frame_.Activate();
    } else {
      frame_.Deactivate();
    }
    surface_->update();
  };
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int) {
    surface_->update();
    // The caret's place on screen depends on the scroll position, so the edit in progress
    // recomputes it.
    if (Outline(quiz_).CurrentEdit) Outline(quiz_).CurrentEdit->UpdateCaret();
  });
  Outline(quiz_).View = this;
}

TQuizFrameWidget::~TQuizFrameWidget() {
  // The pointer is cleared only if it is still this widget, so a View registered later is kept.
  if (Outline(quiz_).View == this) Outline(quiz_).View = nullptr;
}

void TQuizFrameWidget::KeyDown(QKeyEvent* e) {
  // in_key_ is true for the whole handling and is restored on return, which lets RepaintCaret
  // repaint only the caret's own rectangle.
  const QScopedValueRollback<bool> in_key(in_key_, true);
  const int shift = ShiftBitsFromQt(e->modifiers());
  int key = EditKeyFromQt(e->key());
  // One event can reach the frame twice: Key_A gives KeyDown('A') and then KeyPress with the typed
  // byte, and Backspace gives KeyDown(kKeyBack) and then KeyPress(8).
  if (key != 0) frame_.KeyDown(key, shift);
  char c = 0;
  if (e->key() == Qt::Key_Backspace) {
    c = 8;
  } else if (!(shift & (kCtrl | kAlt))) {
    c = TypedChar(e->text());
    // A letter without a byte in the code page is refused in words, not dropped without one.
    const std::string lost = c == 0 ? LettersOutside(e->text().toStdString(), SystemCodePage()) : std::string();
    if (!lost.empty()) {
      emit TypingNotice(LettersNotTypedText(lost));
    } else if (c != 0) {
      emit TypingNotice(QString());
    }
  }
  if (c != 0) frame_.KeyPress(c, shift);
}

void TQuizFrameWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The outline's layout is recomputed on every resize of the widget.
  Outline(quiz_).UpdateLayout();
}

int TQuizFrameWidget::SurfaceWidth() const { return surface_->width(); }
int TQuizFrameWidget::SurfaceHeight() const { return surface_->height(); }
int TQuizFrameWidget::ScrollPos() const { return scroll_->value(); }

void TQuizFrameWidget::SetScrollPos(int pos) { scroll_->setValue(pos); }

void TQuizFrameWidget::SetScrollRange(int range, int window) {
  // The maximum is the range less one window: range 1000 and window 300 give maximum 700 and page
  // step 300. A range smaller than the window gives 0, and the page step is never below 1.
  scroll_->setPageStep(std::max(window, 1));
  scroll_->setMaximum(std::max(range - window, 0));
}

void TQuizFrameWidget::Redraw() { surface_->update(); }

void TQuizFrameWidget::RedrawRect(const TRect& rect) {
  surface_->update(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()));
}

// While a key is handled the frame repaints what the key changed, so a caret change needs only its
// old and new place. Elsewhere it repaints the whole surface as before: callers that change the
// outline and then place the caret count on that.
void TQuizFrameWidget::RepaintCaret() {
  if (in_key_) {
    // The height is at least 1, so the rectangle is not empty even before CreateCaret has set a
    // height.
    surface_->update(QRect(caret_x_, caret_y_, 1, std::max(caret_height_, 1)));
  } else {
    surface_->update();
  }
}

void TQuizFrameWidget::SetCursor(SurfaceCursor cursor) {
  surface_->setCursor(cursor == SurfaceCursor::IBeam  ? Qt::IBeamCursor
                      : cursor == SurfaceCursor::Hand ? Qt::PointingHandCursor
                                                      : Qt::ArrowCursor);
}

bool TQuizFrameWidget::FocusSurface() {
  // Only a visible, enabled surface is given focus; the return value tells whether it really has
  // focus, which can still be false.
  if (!surface_->hasFocus() && surface_->isVisible() && surface_->isEnabled()) surface_->setFocus();
  return surface_->hasFocus();
}

void TQuizFrameWidget::CreateCaret(int height) { caret_height_ = height; }

void TQuizFrameWidget::MoveCaret(int x, int y) {
  // An unchanged place repaints nothing; otherwise the old place is repainted before the move and
  // the new place after it.
  if (x == caret_x_ && y == caret_y_) return;
  RepaintCaret();
  caret_x_ = x;
  caret_y_ = y;
  RepaintCaret();
}

void TQuizFrameWidget::ShowCaret() {
  // A height of 0 means no height was set, so the line height is used.
  if (caret_height_ == 0) caret_height_ = LineHeight;
  caret_shown_ = true;
  RepaintCaret();
}

void TQuizFrameWidget::HideCaret() {
  caret_shown_ = false;
  RepaintCaret();
}

void TQuizFrameWidget::ShowInsertMode(bool insert) { emit InsertModeChanged(insert); }

void TQuizFrameWidget::ShowPointsPopup(int x, int y, TQuestion* question, TAnswer* answer) {
  // The outline gives points relative to the surface, and the popup needs them in screen
  // coordinates.
  TPointsForm::Show(quiz_, surface_->mapToGlobal(QPoint(x, y)), question, answer, this);
}

void TQuizFrameWidget::ShowQuestionTypeMenu(int x, int y, int question_id) {
  emit QuestionTypeMenuRequested(surface_->mapToGlobal(QPoint(x, y)), question_id);
}

void TQuizFrameWidget::ShowEditMenu(int x, int y) {
  // The enabled states are read once, before the menu opens.
  const TEditMenuState s = frame_.EditMenuState();
  QMenu menu(this);
  auto add = [&](const char* text, bool enabled, EditMenuItem item) {
    QAction* a = menu.addAction(tr(text));
    a->setEnabled(enabled);
    connect(a, &QAction::triggered, this, [this, item] { frame_.RunEditMenu(item); });
  };
  add("Undo", s.Undo, EditMenuItem::Undo);
  add("Redo", s.Redo, EditMenuItem::Redo);
  menu.addSeparator();
  add("Cut", s.Cut, EditMenuItem::Cut);
  add("Copy", s.Copy, EditMenuItem::Copy);
  add("Paste", s.Paste, EditMenuItem::Paste);
  add("Delete", s.Delete, EditMenuItem::Delete);
  menu.addSeparator();
  add("Select All", s.SelectAll, EditMenuItem::SelectAll);
  menu.addSeparator();
  QAction* duplicate = menu.addAction(tr("Duplicate"));
  // Duplicate is always enabled and runs on the outline itself, not through frame_.
  connect(duplicate, &QAction::triggered, this, [this] { Outline(quiz_).DuplicateItem(); });
  // exec blocks until the menu closes; a chosen action runs frame_ during that time, before the
  // menu on the stack is destroyed.
  menu.exec(surface_->mapToGlobal(QPoint(x, y)));
}

void TQuizFrameWidget::ShowQuestionMenu(int x, int y) {
  const TQuestionMenuState s = frame_.QuestionMenuState();
  QMenu menu(this);
  auto add = [&](const char* text, bool enabled, QuestionMenuItem item) {
    QAction* a = menu.addAction(tr(text));
    a->setEnabled(enabled);
    connect(a, &QAction::triggered, this, [this, item] { frame_.RunQuestionMenu(item); });
    return a;
  };
  add("Expand", s.Expand, QuestionMenuItem::Expand);
  add("Collapse", s.Collapse, QuestionMenuItem::Collapse);
  add("Collapse other questions", s.CollapseOthers, QuestionMenuItem::CollapseOthers);
  // Scenario is always enabled; add returns its action so that it can be made checkable and show
  // the current state.
  QAction* scenario = add("Scenario", true, QuestionMenuItem::Scenario);
  scenario->setCheckable(true);
  scenario->setChecked(s.ScenarioChecked);
  menu.exec(surface_->mapToGlobal(QPoint(x, y)));
}

}  // namespace zv
