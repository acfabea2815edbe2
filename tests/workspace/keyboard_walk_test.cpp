// The Text page worked from the keyboard alone: Ctrl+Tab leaves the outline, Tab and Shift+Tab walk
// every control of the page and come back into the outline.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <optional>
#include <vector>

#include "main_form_fixture.h"
#include "qt_test_app.h"
#include "workspace/text_page.h"

namespace zv_test {
namespace {

// Sends the key to the control that has the focus, as the keyboard does, and returns where the focus went.
QWidget* Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focused = QApplication::focusWidget();
  EXPECT_NE(focused, nullptr);
  if (!focused || !AwaitKeyboard(focused)) return nullptr;
  QTest::keyClick(focused, key, modifiers);
  QApplication::processEvents();
  return QApplication::focusWidget();
}

// Presses the key until the focus is back on `home`; the controls passed on the way, or nothing when
// the focus never came back.
std::optional<std::vector<QWidget*>> WalkBack(QWidget* home, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  std::vector<QWidget*> passed;
  for (int i = 0; i < 200; ++i) {
    QWidget* w = Press(key, modifiers);
    if (w == home) return passed;
    if (!w) break;
    passed.push_back(w);
  }
  return std::nullopt;
}

TEST_F(MainFormFixture, TabAndShiftTabWalkTheTextPageBackIntoTheOutline) {
  zv::TMainForm& f = MakeForm();
  ASSERT_TRUE(AwaitActiveWindow(&f));
  f.NewProject();
  QWidget* outline = Surface();
  QTest::mouseClick(outline, Qt::LeftButton, {}, QPoint(40, 10));
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), outline);
  Press(Qt::Key_Down);  // into the question, whose property panel has the most controls

  // Plain Tab belongs to the outline's texts; Ctrl+Tab leaves for the next control.
  EXPECT_EQ(Press(Qt::Key_Tab), outline);
  QWidget* next = Press(Qt::Key_Tab, Qt::ControlModifier);
  ASSERT_NE(next, outline);
  const auto rest = WalkBack(outline, Qt::Key_Tab, Qt::NoModifier);
  ASSERT_TRUE(rest) << "Tab never came back into the outline";
  std::vector<QWidget*> forwards{next};
  forwards.insert(forwards.end(), rest->begin(), rest->end());

  // From the same place backwards, the same controls come in the opposite order.
  QWidget* previous = Press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_NE(previous, outline);
  const auto back = WalkBack(outline, Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_TRUE(back) << "Shift+Tab never came back into the outline";
  std::vector<QWidget*> backwards{previous};
  backwards.insert(backwards.end(), back->begin(), back->end());
  EXPECT_EQ(backwards, std::vector<QWidget*>(forwards.rbegin(), forwards.rend()));
}

}  // namespace
}  // namespace zv_test
