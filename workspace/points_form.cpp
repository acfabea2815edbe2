/*
 * Builds the borderless points popup, places it over a point of the outline, and filters the
 * edit's keys. It writes the typed points through ApplyPoints to the question or the answer, for
 * that item alone or for all, then redraws the outline and closes. A done_ flag makes the first
 * Apply or Escape the only one that acts.
 */
#include "workspace/points_form.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "document/model/answers.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/outline/outline_editor.h"
#include "document/outline/points_popup.h"

namespace zv {

// Qt::Popup closes the form on a click outside it, and WA_DeleteOnClose then deletes it. That is
// why Show can return the pointer without the caller owning it.
TPointsForm::TPointsForm(TQuiz& quiz, TQuestion* question, TAnswer* answer, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), quiz_(quiz), question_(question), answer_(answer) {
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(107, 39);
  auto* panel = new QFrame(this);
  panel->setFrameShape(QFrame::Box);
  panel->setGeometry(0, 0, 107, 39);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(4, 4, 4, 4);
  edPoints = new QLineEdit(panel);
  edPoints->setMaxLength(4);
  btOK = new QToolButton(panel);
  btOK->setAutoRaise(true);
  btOK->setText(QStringLiteral("\u2713"));
  btOK->setToolTip(tr("OK"));
  btApplyToAll = new QToolButton(panel);
  btApplyToAll->setAutoRaise(true);
  btApplyToAll->setText(QStringLiteral("\u2261"));
  btApplyToAll->setToolTip(tr("Apply To All"));
  row->addWidget(edPoints, 1);
  row->addWidget(btOK);
  row->addWidget(btApplyToAll);
  // The question wins over the answer, and 0 is shown when neither is given. The text is selected,
  // so the first key typed replaces it.
  const int points = question ? question->Points : answer ? answer->Points : 0;
  edPoints->setText(QString::number(points));
  edPoints->selectAll();
  // The filter sees keys before the line edit does, so it can refuse them.
  edPoints->installEventFilter(this);
  connect(btOK, &QToolButton::clicked, this, [this] { Apply(false); });
  connect(btApplyToAll, &QToolButton::clicked, this, [this] { Apply(true); });
}

TPointsForm* TPointsForm::Show(TQuiz& quiz, QPoint global, TQuestion* question, TAnswer* answer, QWidget* parent) {
  auto* form = new TPointsForm(quiz, question, answer, parent);
  // The edit's geometry is taken in the frame's coordinates. The frame sits at (0, 0), so moving
  // the form by this offset puts the edit's centre one pixel off the screen point.
  const QPoint centre = form->edPoints->geometry().center() + QPoint(1, 1);
  form->move(global - centre);
  form->show();
  form->edPoints->setFocus();
  return form;
}

void TPointsForm::Apply(bool to_all) {
  // Guards against acting twice, for example Enter followed by a button click, or any call after
  // Escape.
  if (done_) return;
  done_ = true;
  // The raw text goes to ApplyPoints, which does the parsing; to_all is passed on unchanged.
  const std::string text = edPoints->text().toStdString();
  if (question_) ApplyPoints(*question_, text, to_all);
  if (answer_) ApplyPoints(*answer_, text, to_all);
  // The outline is redrawn so it shows the new points before the popup closes and deletes itself.
  Outline(quiz_).Redraw();
  close();
}

// Digits, backspace and a leading minus; Enter applies, Escape closes.
bool TPointsForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edPoints && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      Apply(false);
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      done_ = true;
      close();
      return true;
    }
    const QString text = key->text();
    // Only a single printable ASCII character is checked. Backspace, arrows and other control keys
    // pass straight to the edit. The place checked is the start of the selection when there is
    // one, because the character replaces it there. For example, with "12" all selected, a '-' is
    // checked at 0.
    if (text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() < 127) {
      const int start = edPoints->hasSelectedText() ? edPoints->selectionStart() : edPoints->cursorPosition();
      // A refused key is consumed, so the edit never sees it.
      if (!PointsKeyAllowed(static_cast<char>(text[0].unicode()), start)) return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zv
