// The main window comes up with its caption, and the Qt measuring fills the outline's table.
#include "workspace/main_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "document/char_metrics.h"
#include "document/text_helpers.h"
#include "workspace/qt_platform_bridge.h"

namespace {

// The application object lives from the first test to the end of the run, and goes before the
// program's static objects do.
class QtApp : public ::testing::Environment {
 public:
  void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[16] = "main_form_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};
[[maybe_unused]] ::testing::Environment* const kQtApp = ::testing::AddGlobalTestEnvironment(new QtApp);

TEST(MainForm, ShowsWithItsCaption) {
  zv::TMainForm form;
  form.show();
  QApplication::processEvents();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Korvane Zentrova"));
}

TEST(QtPlatformBridge, MeasuresEveryStyle) {
  zv::BuildCharMetrics(zv::MakeQtCharMeasure(QStringLiteral("Sans"), 8));
  EXPECT_GT(zv::LineHeight, 1);
  EXPECT_GT(zv::CharMetric('W', zv::CharStyle::kPlain).width, zv::CharMetric('i', zv::CharStyle::kPlain).width);
  EXPECT_GE(zv::CharMetric('W', zv::CharStyle::kBold).width, zv::CharMetric('W', zv::CharStyle::kPlain).width);
  EXPECT_GT(zv::CharMetric(0x80, zv::CharStyle::kPlain).width, 0);  // the euro sign of Windows-1252
  EXPECT_GE(zv::MaxCharWidth, zv::CharMetric('W', zv::CharStyle::kBold).width);
}

TEST(QtPlatformBridge, SystemColoursFollowThePalette) {
  zv::InstallQtSystemColors();
  QPalette pal = QApplication::palette();
  pal.setColor(QPalette::Base, QColor(0x12, 0x34, 0x56));
  QApplication::setPalette(pal);
  EXPECT_EQ(zv::ColorToHtml(0xFF000005), "#123456");
  zv::SetSystemColorResolver(nullptr);
}

}  // namespace
