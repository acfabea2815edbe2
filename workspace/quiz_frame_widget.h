#pragma once
// The Text page's outline: the surface with a scroll bar at its right, the caret, the popup menus
// and the clipboard, around the quiz's outline logic (TQuizFrame). The quiz draws and edits
// through this widget as its OutlineView while the widget lives.

#include <QWidget>
#include <memory>

#include "document/outline/outline_view.h"
#include "document/outline/quiz_frame.h"

class QScrollBar;
class QMenu;
class QAction;
class QKeyEvent;

namespace zv {

class TQuiz;
class TSurfaceEx;

// "These letters cannot be written in question texts under windows-1250: ... Start Zentrova with ZV_CODE_PAGE=...":
// what a paste or an import that would lose `letters` (UTF-8) tells the author, and how to write them.
QString LettersRefusedText(const std::string& letters);
// ""Ω" is not in windows-1250: start Zentrova with ZV_CODE_PAGE=1253 ...": why typed `letters` (UTF-8) were not
// taken, and how to write them.
QString LettersNotTypedText(const std::string& letters);

// The application clipboard with 8-bit texts in the system code page. A text with letters the code page cannot
// hold is pasted only when the author agrees to go on without them (the message names them); else nothing is.
class QtOutlineClipboard : public OutlineClipboard {
 public:
  std::string Text() const override;
  bool HasText() const override;
  void SetText(const std::string& text) override;
};

// The outline's key codes and shift bits for a Qt key event; 0 for a key the outline ignores.
int EditKeyFromQt(int qt_key);
int ShiftBitsFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);

class TQuizFrameWidget : public QWidget, public OutlineView {
  Q_OBJECT

 public:
  explicit TQuizFrameWidget(TQuiz& quiz, QWidget* parent = nullptr);
  ~TQuizFrameWidget() override;

  TSurfaceEx* Surface() const { return surface_; }
  QScrollBar* VScroll() const { return scroll_; }
  TQuizFrame& Frame() { return frame_; }

  // OutlineView
  int SurfaceWidth() const override;
  int SurfaceHeight() const override;
  int ScrollPos() const override;
  void SetScrollPos(int pos) override;
  void SetScrollRange(int range, int window) override;
  void Redraw() override;
  void RedrawRect(const TRect& rect) override;
  void SetCursor(SurfaceCursor cursor) override;
  bool FocusSurface() override;
  void CreateCaret(int height) override;
  void MoveCaret(int x, int y) override;
  void ShowCaret() override;
  void HideCaret() override;
  void ShowInsertMode(bool insert) override;
  void ShowPointsPopup(int x, int y, TQuestion* question, TAnswer* answer) override;
  void ShowQuestionTypeMenu(int x, int y, int question_id) override;
  void ShowEditMenu(int x, int y) override;
  void ShowQuestionMenu(int x, int y) override;

  QPoint CaretPoint() const { return {caret_x_, caret_y_}; }

 signals:
  void InsertModeChanged(bool insert);
  // A typed letter was not inserted: the status line says why (`reason`); an empty reason once one was.
  void TypingNotice(const QString& reason);
  // The main window shows its question-type menu for the question with this id.
  void QuestionTypeMenuRequested(QPoint global, int question_id);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void KeyDown(QKeyEvent* e);
  void RepaintCaret();

  TQuiz& quiz_;
  TQuizFrame frame_;
  TSurfaceEx* surface_;
  QScrollBar* scroll_;
  int caret_x_ = 0;
  int caret_y_ = 0;
  int caret_height_ = 0;
  bool caret_shown_ = false;
  // True while a key is handled: the frame then repaints what the key changed itself.
  bool in_key_ = false;
};

}  // namespace zv
