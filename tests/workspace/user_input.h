#pragma once
// Text and clicks put into controls as the author puts them: every key goes through the box's own
// checks, and a disabled control takes nothing.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QString>
#include <QTest>
#include <QWidget>

#include "qt_wait.h"

namespace zv_test {

// Selects the box's text and types `text` over it (a blank `text` deletes it), once the box has the keyboard.
inline void Retype(QWidget* box, const QString& text) {
  if (!AwaitKeyboard(box)) {
    ADD_FAILURE() << WidgetName(box) << " never had the keyboard";
    return;
  }
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(box, Qt::Key_Backspace);
  QTest::keyClicks(box, text);
}

// A left click on a check box or radio button's mark, which takes clicks however wide the button is laid out.
inline void ClickMark(QWidget* button) {
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// A left click in the middle of a control the author can see and use; a hidden or disabled one fails
// the test instead of taking the click.
inline void Click(QWidget* w) {
  if (!w->isVisible() || !w->isEnabled()) {
    ADD_FAILURE() << w->metaObject()->className() << " \"" << w->toolTip().toStdString()
                  << "\" cannot be clicked: hidden or disabled";
    return;
  }
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// A mouse event sent straight to `w` at `pos` (in its own coordinates). `button` is the one pressed or
// released, and is held during the event unless it is the release; a move with Qt::NoButton is a hover.
inline void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}

// `button` pressed and released at `pos`, delivered straight to `w` whether or not it is shown.
inline void ClickAt(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
  SendMouse(w, QEvent::MouseButtonPress, pos, button);
  SendMouse(w, QEvent::MouseButtonRelease, pos, button);
}

// A left click on a row of a list, table or tree.
inline void ClickRow(QAbstractItemView* view, int row) {
  const QRect cell = view->visualRect(view->model()->index(row, 0));
  if (!cell.isValid()) {
    ADD_FAILURE() << "row " << row << " is not shown";
    return;
  }
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

}  // namespace zv_test
