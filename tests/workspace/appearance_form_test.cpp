// The appearance dialog without showing it: element rules, live changes, cancel and OK.
#include "workspace/appearance_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QToolButton>
#include <memory>

#include "document/outline/char_metrics.h"
#include "platform/registry.h"
#include "qt_test_app.h"
#include "tests/document/folders_sandbox.h"
#include "user_input.h"

namespace {


// Each test starts from the default scheme and a fake font measurer whose sizes follow the point
// size, so a 14-point font measures 14 by 18.
class AppearanceForm : public ::testing::Test {
 protected:
  void SetUp() override {
    zv::AppearanceScheme = zv::TAppearanceScheme{};
    // Widths grow with the point size, so the metrics show which font is in force.
    zv::SetFontMeasureFactory([](const std::string&, int size) {
      return [size](unsigned char, zv::CharStyle) { return zv::CharSize{size, size + 4}; };
    });
    // Char metrics are rebuilt from the freshly reset scheme, so LineHeight starts from the
    // default font.
    zv::BuildSchemeCharMetrics();
  }
  // Removes the fake measurer so later tests measure with the real fonts.
  void TearDown() override { zv::SetFontMeasureFactory(nullptr); }

  zv_test::FoldersSandbox box_;
  // box_ is declared first and so built first; the registry then lives inside the sandbox, and
  // Finish writes nowhere else.
  zv::Registry registry_{box_.str() + "config/Zentrova/"};
};

// The chosen element decides which buttons show. A colour outside the sixteen basic ones checks
// btCustom, and btBG and btFG switch the palette between the two colours of an element that has
// both.
TEST_F(AppearanceForm, ElementsShowTheirButtonsAndColour) {
  zv::TAppearanceForm form(nullptr);
  form.show();
  zv_test::ClickRow(form.lstElement, zv::kElementScenario);
  EXPECT_TRUE(form.btBG->isHidden());
  EXPECT_TRUE(form.btTransparent->isHidden());
  EXPECT_FALSE(form.btBold->isHidden());
  EXPECT_TRUE(form.btBasic[1]->isChecked());  // 0x000080
  zv_test::ClickRow(form.lstElement, zv::kElementQuestion);
  EXPECT_FALSE(form.btCustom->isHidden());  // 0xD56A00 is none of the sixteen
  EXPECT_TRUE(form.btCustom->isChecked());
  zv_test::ClickRow(form.lstElement, zv::kElementDelimiter);
  EXPECT_FALSE(form.btTransparent->isHidden());
  EXPECT_TRUE(form.btBG->isHidden());
  EXPECT_TRUE(form.btBold->isHidden());
  zv_test::ClickRow(form.lstElement, zv::kElementCurrentItem);
  EXPECT_FALSE(form.btBG->isHidden());
  zv_test::Click(form.btBG);
  EXPECT_TRUE(form.btCustom->isChecked());  // the background 0x00FF00 is none of the sixteen
  zv_test::Click(form.btFG);
  EXPECT_TRUE(form.btBasic[0]->isChecked());  // the text colour 0x000000
}

TEST_F(AppearanceForm, ColourAndStyleClicksApplyAtOnce) {
  zv::TAppearanceForm form(nullptr);
  form.show();
  zv_test::ClickRow(form.lstElement, zv::kElementCurrentItem);
  zv_test::Click(form.btBG);
  // Transparent sets the background to kColorNone and leaves the text colour as it was.
  zv_test::Click(form.btTransparent);
  EXPECT_EQ(zv::AppearanceScheme.ActiveBackColor, zv::kColorNone);
  EXPECT_EQ(zv::AppearanceScheme.ActiveTextColor, 0x000000u);
  zv_test::ClickRow(form.lstElement, zv::kElementAnswer);
  zv_test::Click(form.btBasic[9]);
  zv_test::Click(form.btBold);
  EXPECT_EQ(zv::AppearanceScheme.AnswerColor, 0x0000FFu);
  EXPECT_EQ(zv::AppearanceScheme.AnswerStyle, 1);
}

TEST_F(AppearanceForm, CancelRestoresTheFontAndOkSaves) {
  {
    zv::TAppearanceForm form(nullptr);
    form.show();
    form.show();
    // A font size change applies at once: the scheme and LineHeight follow before any OK.
    form.cbFontSize->setCurrentText("14");
    EXPECT_EQ(zv::AppearanceScheme.FontSize, 14);
    EXPECT_EQ(zv::LineHeight, 19);
    zv_test::ClickRow(form.lstElement, zv::kElementEvenQuestion);
    // Finish(false) undoes the live changes, as the checks after the block show, and writes
    // nothing to the registry.
    form.Finish(false, registry_);
  }
  EXPECT_EQ(zv::AppearanceScheme, zv::TAppearanceScheme{});
  EXPECT_EQ(zv::LineHeight, 13);
  EXPECT_FALSE(registry_.ReadValue(zv::kAppearanceKey, zv::kAppearanceValue));
  {
    zv::TAppearanceForm form(nullptr);
    form.show();
    form.show();
    // The selected element row outlives the dialog and is picked up by the next one.
    EXPECT_EQ(form.lstElement->currentRow(), zv::kElementEvenQuestion);  // where it was left
    zv_test::Click(form.btBasic[7]);
    // Finish(true) stores the scheme, which LoadAppearanceScheme then reads back.
    form.Finish(true, registry_);
  }
  zv::TAppearanceScheme saved;
  ASSERT_TRUE(zv::LoadAppearanceScheme(registry_, saved));
  EXPECT_EQ(saved.EvenQuestionColor, 0xC0C0C0u);
}

}  // namespace
