// The screenshot window over a frozen picture of the screen: which rectangles are kept, Escape,
// and that nothing else closes it.
#include "workspace/screenshot_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include "qt_test_app.h"
#include "user_input.h"
#include "widgets/msg_form.h"

namespace {

// 200 x 100, left half red, right half blue.
QImage Desktop() {
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::red);
  QPainter(&image).fillRect(100, 0, 100, 100, Qt::blue);
  return image;
}

void Drag(QWidget* w, QPoint from, QPoint to) {
  zv_test::SendMouse(w, QEvent::MouseButtonPress, from);
  zv_test::SendMouse(w, QEvent::MouseMove, to);
  zv_test::SendMouse(w, QEvent::MouseButtonRelease, to);
}

TEST(ScreenshotForm, KeepsOnlyRectanglesLongerThanTenPixelsOnBothSides) {
  {
    zv::TTakeShotForm form(Desktop());
    Drag(&form, {10, 10}, {20, 50});  // 10 x 40
    EXPECT_EQ(form.Tag(), 1);
    QImage shot(1, 1, QImage::Format_RGB32);
    EXPECT_FALSE(form.Result(shot));
    EXPECT_EQ(shot.size(), QSize(1, 1));
  }
  {
    zv::TTakeShotForm form(Desktop());
    Drag(&form, {110, 30}, {95, 19});  // up and left: 95+1..110 x 19+1..30 is 14 x 10
    QImage shot;
    EXPECT_FALSE(form.Result(shot));
  }
  {
    zv::TTakeShotForm form(Desktop());
    Drag(&form, {94, 40}, {105, 51});  // 11 x 11 across the colour border
    QImage shot;
    ASSERT_TRUE(form.Result(shot));
    EXPECT_EQ(shot.size(), QSize(11, 11));
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(Qt::blue));
  }
}

TEST(ScreenshotForm, EscapeLeavesWithoutAShotAndNothingElseCloses) {
  zv::TTakeShotForm form(Desktop());
  form.show();
  zv_test::SendMouse(&form, QEvent::MouseButtonPress, {10, 10});
  zv_test::SendMouse(&form, QEvent::MouseMove, {80, 80});
  form.close();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.Tag(), 0);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&form, &escape);
  EXPECT_EQ(form.Tag(), 2);
  EXPECT_FALSE(form.isVisible());
  QImage shot;
  EXPECT_FALSE(form.Result(shot));
}

TEST(ScreenshotForm, SaysSoWhereTheScreenCannotBeRead) {
  ASSERT_TRUE(zv::TTakeShotForm::CaptureScreen().isNull());  // the offscreen test platform
  QString told;
  // Answers the message box whenever it opens.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (zv::TMsgForm* box = zv::TMsgForm::Current()) {
      told = box->lbInfo1->text();
      box->btOK->click();
    }
  });
  answer.start(10);
  QImage shot(2, 2, QImage::Format_RGB32);
  EXPECT_FALSE(zv::TTakeShotForm::Execute(shot));
  EXPECT_EQ(told, "The screen cannot be captured.");
  EXPECT_EQ(shot.size(), QSize(2, 2));
}

}  // namespace
