// The audio editor's small widgets: the value gauge's mouse mapping, the level meter's segments, where the
// popup button's drop-down opens and how it closes, radio siblings, and the silence frame's limit.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "audio/ui/d_radio_button.h"
#include "audio/ui/effect_frames.h"
#include "audio/ui/gauge_pick.h"
#include "audio/ui/level_control.h"
#include "audio/ui/popup_form.h"
#include "audio_ui/sound_test_kit.h"
#include "qt_wait.h"

using zv::KLevelControl;
using zv::TGaugePick;
using zv::TPopupForm;

namespace {}

TEST(GaugePick, MouseXMapsOntoTheRangeBetweenItsMargins) {
  struct Case {
    int x, value;
  };
  // Min 10, Max 500 on a 154-pixel control: the line runs from x 15 to x 139.
  for (const Case& c : std::vector<Case>{{15, 10}, {139, 500}, {0, 10}, {200, 500}, {77, 255}, {16, 13}}) {
    EXPECT_EQ(TGaugePick::ValueAt(c.x, 154, 10, 500), c.value) << "x " << c.x;
  }
  TGaugePick g;
  g.resize(154, 30);
  g.SetRange(10, 500);
  g.SetPosition(100);
  std::vector<int> changes;
  g.OnPositionChange = [&](int& v) { changes.push_back(v); };
  zvtest::Press(&g, QPoint(139, 10));
  zvtest::Drag(&g, QPoint(15, 10));
  zvtest::Release(&g, QPoint(15, 10));
  zvtest::Drag(&g, QPoint(139, 10));  // no longer dragging
  EXPECT_EQ(g.Position(), 10);
  EXPECT_EQ(changes, (std::vector<int>{500, 10}));
}

TEST(LevelControl, SegmentsTurnYellowAndRedOneSegmentAfterTheirThresholds) {
  // A 113-pixel meter: inner rectangle x 2 .. 110, thresholds 74 and 92.
  const auto half = KLevelControl::Segments(2, 110, 16383, 32767);
  ASSERT_FALSE(half.empty());
  for (const auto& s : half) EXPECT_EQ(s.Color, QColor(0, 128, 0)) << s.X;
  EXPECT_EQ(half.back().X, 50);

  const auto full = KLevelControl::Segments(2, 110, 32767, 32767);
  std::map<int, QColor> at;
  for (const auto& s : full) at[s.X] = s.Color;
  EXPECT_EQ(at.rbegin()->first, 104);
  EXPECT_EQ(at[80], QColor(0, 128, 0));  // the first past 74 is still green
  EXPECT_EQ(at[86], QColor(255, 255, 0));
  EXPECT_EQ(at[98], QColor(255, 255, 0));  // the first past 92 is still yellow
  EXPECT_EQ(at[104], QColor(255, 0, 0));
  EXPECT_TRUE(KLevelControl::Segments(2, 110, 0, 32767).empty());
}

TEST(PopupForm, DropDownOpensBelowAboveOrInsideTheScreen) {
  const QRect screen(0, 0, 1280, 900);
  const QSize drop(170, 120);
  struct Case {
    QRect button;
    bool oneScreen;
    QPoint at;
  };
  const std::vector<Case> cases = {
      {{100, 500, 85, 24}, true, {57, 524}},     // centred below
      {{100, 730, 85, 24}, true, {57, 610}},     // would reach the last 40 pixels: above
      {{1250, 300, 85, 24}, true, {1110, 324}},  // kept inside the right edge
      {{0, 300, 85, 24}, true, {0, 324}},        // and the left one
      {{0, 300, 85, 24}, false, {-43, 324}},     // several screens: left as it is
  };
  for (const Case& c : cases) EXPECT_EQ(TPopupForm::Placement(c.button, drop, screen, c.oneScreen), c.at);
}

TEST(PopupForm, ASecondClickClosesTheDropDownWithoutOpeningItAgain) {
  QWidget host;
  TPopupForm b("volume", &host);
  EXPECT_EQ(b.Caption(), "Volume");
  int opened = 0, closed = 0;
  b.OnFormPopupActivate = [&](QWidget*) { ++opened; };
  b.OnFormPopupDeactivate = [&](QWidget*) { ++closed; };
  host.show();
  zvtest::Click(&b, QPoint(10, 10));
  EXPECT_TRUE(b.Down());
  EXPECT_TRUE(b.DropDown()->isVisible());
  zvtest::Click(&b, QPoint(10, 10));
  EXPECT_FALSE(b.Down());
  EXPECT_FALSE(b.DropDown()->isVisible());
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(closed, 1);
  b.SetOwnEnabled(false);
  zvtest::Click(&b, QPoint(10, 10));
  EXPECT_EQ(opened, 1);
}

TEST(DRadioButton, CheckingOneClearsItsSiblingsOnly) {
  QWidget a, other;
  zv::TDRadioButton r1("one", &a), r2("two", &a), r3("three", &other);
  r1.SetChecked(true);
  r3.SetChecked(true);
  int clicks = 0;
  QObject::connect(&r2, &zv::TDRadioButton::Clicked, [&] { ++clicks; });
  zvtest::Press(&r2, QPoint(3, 3));  // acts on the press
  EXPECT_TRUE(r2.Checked());
  EXPECT_FALSE(r1.Checked());
  EXPECT_TRUE(r3.Checked());
  EXPECT_EQ(clicks, 1);
}

TEST(SilenceFrame, ApplyRefusesSecondsPastThirtyAndCancelAppliesNothing) {
  QWidget host;
  TPopupForm popup("Silence", &host);
  zv::TSilenceFrame* f = nullptr;
  popup.OnFormPopupActivate = [&](QWidget*) { f = zv::TSilenceFrame::ShowIn(&popup, false); };
  zvtest::Click(&popup, QPoint(10, 10));
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->rbOverwrite->isEnabled());  // no selection: no null signal
  ASSERT_TRUE(zv_test::AwaitKeyboard(f->edTime));
  QTest::keyClick(f->edTime, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(f->edTime, "45");  // typed, past the limit
  EXPECT_EQ(f->edTime->text(), "45");
  QTest::mouseClick(f->btOK, Qt::LeftButton);
  // Refused with the range said, the frame still open for another value.
  EXPECT_EQ(f->Tag, 0);
  EXPECT_TRUE(popup.Down());
  EXPECT_TRUE(f->lbRange->isVisible());
  EXPECT_EQ(f->lbRange->text(), "Enter from 0 to 30 seconds.");
  ASSERT_TRUE(zv_test::AwaitKeyboard(f->edTime));
  QTest::keyClick(f->edTime, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(f->edTime, "30");
  QTest::mouseClick(f->btOK, Qt::LeftButton);
  EXPECT_EQ(f->Tag, 2);
  EXPECT_DOUBLE_EQ(f->Seconds(), 30.0);
  EXPECT_FALSE(popup.Down());

  zv::TSilenceFrame* g = nullptr;
  popup.OnFormPopupActivate = [&](QWidget*) { g = zv::TSilenceFrame::ShowIn(&popup, true); };
  zvtest::Click(&popup, QPoint(10, 10));
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->rbOverwrite->isEnabled());
  QTest::mouseClick(g->btCancel, Qt::LeftButton);
  EXPECT_EQ(g->Tag, 0);
  EXPECT_FALSE(popup.Down());
}
