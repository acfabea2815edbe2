// The click-map editor's view: drawing, keeping and handing back the hotspot.
#include "workspace/click_map_form.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "qt_test_app.h"
#include "qt_wait.h"

namespace {

namespace fs = std::filesystem;

class ClickMapForm : public ::testing::Test {
 protected:
  void SetUp() override {
    picture = fs::temp_directory_path() / ("zv_clickmap_" + std::to_string(::getpid()) + ".png");
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(QString::fromStdString(picture.string())));
  }
  void TearDown() override { fs::remove(picture); }
  fs::path picture;
};

TEST_F(ClickMapForm, DrawnHotspotIsHandedBackAndASmallOneDisappears) {
  zv::TClickArea area{0, 0, 0, 0, true};
  zv::THotspotForm form("Question 1 - Click map", picture, area);
  EXPECT_EQ(form.View->PictureWidth(), 120);
  EXPECT_FALSE(form.View->HotspotVisible());
  // Drawing beyond the picture stops at its edge.
  form.View->PressAt(100, 70);
  form.View->MoveTo(300, 300);
  EXPECT_EQ(form.Result(area), (zv::TClickArea{0, 0, 0, 0, true}));  // still drawing
  form.View->Release();
  EXPECT_EQ(form.Result(area), (zv::TClickArea{100, 70, 120, 90, true}));
  // Grabbing inside moves it; the picture's border stops it without shrinking it.
  form.View->PressAt(110, 80);
  form.View->MoveTo(0, 0);
  form.View->Release();
  EXPECT_EQ(form.Result(area), (zv::TClickArea{0, 0, 20, 20, true}));
  // A new rectangle of 10 x 10 or less is not kept.
  form.View->PressAt(60, 60);
  form.View->MoveTo(70, 70);
  form.View->Release();
  EXPECT_FALSE(form.View->HotspotVisible());
  EXPECT_EQ(form.Result(area), (zv::TClickArea{0, 0, 0, 0, true}));
}

TEST_F(ClickMapForm, MissingPictureGivesAnEmptyView) {
  zv::TClickArea area{5, 5, 50, 50, false};
  zv::THotspotForm form("Question 2 - Click map", picture.string() + ".missing", area);
  EXPECT_EQ(form.View->PictureWidth(), 0);
  form.View->PressAt(10, 10);  // outside the empty picture: ignored
  EXPECT_EQ(form.Result(area), area);
}

// The dialog as the author meets it: a rectangle dragged with the mouse, then OK keeps it, while
// Escape or Cancel leaves the area as it was.
TEST_F(ClickMapForm, OkKeepsTheDrawnAreaEscapeAndCancelDoNot) {
  struct Case {
    const char* leave;
    zv::TClickArea expected;
  };
  const zv::TClickArea before{10, 10, 40, 30, true};
  for (const Case& c : {Case{"ok", {50, 40, 100, 80, true}}, Case{"escape", before}, Case{"cancel", before}}) {
    SCOPED_TRACE(c.leave);
    zv::TClickArea area = before;
    bool answered = false;
    QTimer::singleShot(0, [&] {
      auto* form = qobject_cast<zv::THotspotForm*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      QWidget* view = form->View;
      const QPoint margin(zv::THotspotView::kMargin, zv::THotspotView::kMargin);
      QTest::mousePress(view, Qt::LeftButton, {}, margin + QPoint(50, 40));  // outside the old area
      QTest::mouseMove(view, margin + QPoint(100, 80));
      QTest::mouseRelease(view, Qt::LeftButton, {}, margin + QPoint(100, 80));
      QPushButton* ok = form->Buttons->button(QDialogButtonBox::Ok);
      QPushButton* cancel = form->Buttons->button(QDialogButtonBox::Cancel);
      ASSERT_TRUE(ok && ok->isVisible() && cancel && cancel->isVisible());
      answered = true;
      if (std::string(c.leave) == "ok") QTest::mouseClick(ok, Qt::LeftButton);
      if (std::string(c.leave) == "escape") {
        ASSERT_TRUE(zv_test::AwaitActiveWindow(form));
        QTest::keyClick(form, Qt::Key_Escape);
      }
      if (std::string(c.leave) == "cancel") QTest::mouseClick(cancel, Qt::LeftButton);
    });
    zv::THotspotForm::Execute("Question 3 - Click map", picture, area);
    EXPECT_TRUE(answered);
    EXPECT_EQ(area, c.expected);
  }
}

}  // namespace
