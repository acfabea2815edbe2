// The hyperlink window: which options apply when, and what OK writes into the link.
#include "workspace/hyperlink_form.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>

#include "qt_test_app.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kQtApp = ::testing::AddGlobalTestEnvironment(new zv_test::QtTestApp);

TEST(HyperlinkForm, CurrentWindowDisablesTheRestButKeepsTheirValues) {
  zv::THyperlinkData link;
  link.Url = "http://example.com/caf\xE9";
  link.NewWindow = 0;
  link.BrowserControls = 2;
  link.WindowSize = 2;
  link.WindowWidth = 1024;
  link.WindowHeight = 700;
  zv::TURLWindowForm form;
  form.Fill(link);
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8(" http://example.com/caf\xC3\xA9"));
  EXPECT_FALSE(form.rbNoBrowserControls->isEnabled());
  EXPECT_FALSE(form.rbCustom->isEnabled());
  EXPECT_FALSE(form.edWidth->isEnabled());
  zv::THyperlinkData stored;
  form.Store(stored);
  EXPECT_EQ(stored.NewWindow, 0);
  EXPECT_EQ(stored.BrowserControls, 2);
  EXPECT_EQ(stored.WindowSize, 2);
  EXPECT_EQ(stored.WindowWidth, 1024);
  EXPECT_EQ(stored.WindowHeight, 700);

  form.rbNewWindow->setChecked(true);
  EXPECT_TRUE(form.edWidth->isEnabled());
  EXPECT_FALSE(form.edWidth->isReadOnly());
  form.rbFullScreen->setChecked(true);
  EXPECT_FALSE(form.edHeight->isEnabled());
}

TEST(HyperlinkForm, EmptySizesStoreTheDefaultSize) {
  zv::THyperlinkData link;
  link.WindowSize = 2;
  zv::TURLWindowForm form;
  form.Fill(link);
  form.edWidth->clear();
  form.edHeight->clear();
  form.rbNoAddressBar->setChecked(true);
  zv::THyperlinkData stored;
  stored.WindowWidth = stored.WindowHeight = 1;
  form.Store(stored);
  EXPECT_EQ(stored.NewWindow, 1);
  EXPECT_EQ(stored.BrowserControls, 1);
  EXPECT_EQ(stored.WindowWidth, 800);
  EXPECT_EQ(stored.WindowHeight, 600);
}

}  // namespace
