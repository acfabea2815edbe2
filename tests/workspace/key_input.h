#pragma once
// Text and clicks put into controls as the author puts them: every key goes through the box's own
// checks, and a disabled control takes nothing.

#include <QString>
#include <QTest>
#include <QWidget>

namespace zv_test {

// Selects the box's text and types `text` over it (a blank `text` deletes it).
inline void Retype(QWidget* box, const QString& text) {
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(box, Qt::Key_Backspace);
  QTest::keyClicks(box, text);
}

// A left click on a check box or radio button's mark, which takes clicks however wide the button is laid out.
inline void ClickMark(QWidget* button) {
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

}  // namespace zv_test
