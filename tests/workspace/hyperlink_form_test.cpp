// The hyperlink window as the author uses it: which options apply when, what OK writes into the link
// and that Cancel leaves it alone.
#include "workspace/hyperlink_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>

#include "qt_test_app.h"
#include "user_input.h"

namespace {


using zv::TURLWindowForm;

// Opens the window over `link` as the text page does; `act` works on it once it shows and ends with
// a click on OK or Cancel. Gives what the window returned.
bool Edit(zv::THyperlinkData& link, const std::function<void(TURLWindowForm&)>& act) {
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<TURLWindowForm*>(QApplication::activeModalWidget());
    if (!form) return;  // the check below reports it; nothing is left open
    shown = true;
    act(*form);
    if (form->isVisible()) {
      ADD_FAILURE() << "the window stayed open";
      form->reject();
    }
  });
  const bool ok = TURLWindowForm::EditLinkWindow(link, nullptr);
  EXPECT_TRUE(shown) << "the hyperlink window did not show modally";
  return ok;
}

TEST(HyperlinkForm, CurrentWindowDisablesTheRestButKeepsTheirValues) {
  zv::THyperlinkData link;
  link.Url = "http://example.com/caf\xE9";
  link.NewWindow = 0;
  link.BrowserControls = zv::TBrowserControls::None;
  link.WindowSize = zv::TLinkWindowSize::Custom;
  link.WindowWidth = 1024;
  link.WindowHeight = 700;
  EXPECT_TRUE(Edit(link, [](TURLWindowForm& form) {
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8(" http://example.com/caf\xC3\xA9"));
    EXPECT_TRUE(form.rbCurrentWindow->isChecked());
    EXPECT_FALSE(form.rbNoBrowserControls->isEnabled());
    EXPECT_FALSE(form.rbCustom->isEnabled());
    EXPECT_FALSE(form.edWidth->isEnabled());
    zv_test::Click(form.btOK);
  }));
  EXPECT_EQ(link.NewWindow, 0);
  EXPECT_EQ(link.BrowserControls, zv::TBrowserControls::None);
  EXPECT_EQ(link.WindowSize, zv::TLinkWindowSize::Custom);
  EXPECT_EQ(link.WindowWidth, 1024);
  EXPECT_EQ(link.WindowHeight, 700);

  // The new window brings the custom size back; full screen takes it away again. Cancel keeps the link.
  EXPECT_FALSE(Edit(link, [](TURLWindowForm& form) {
    zv_test::ClickMark(form.rbNewWindow);
    EXPECT_TRUE(form.rbNoBrowserControls->isEnabled());
    EXPECT_TRUE(form.edWidth->isEnabled());
    EXPECT_FALSE(form.edWidth->isReadOnly());
    zv_test::ClickMark(form.rbFullScreen);
    EXPECT_FALSE(form.edHeight->isEnabled());
    zv_test::Click(form.btCancel);
  }));
  EXPECT_EQ(link.NewWindow, 0);
  EXPECT_EQ(link.WindowSize, zv::TLinkWindowSize::Custom);
}

TEST(HyperlinkForm, OkStoresTheChoicesAndEmptySizesAsTheDefaultSize) {
  zv::THyperlinkData link;
  link.NewWindow = 0;
  link.WindowSize = zv::TLinkWindowSize::Custom;
  link.WindowWidth = link.WindowHeight = 1;
  EXPECT_TRUE(Edit(link, [](TURLWindowForm& form) {
    zv_test::ClickMark(form.rbNewWindow);
    zv_test::ClickMark(form.rbNoAddressBar);
    zv_test::Retype(form.edWidth, QString());
    zv_test::Retype(form.edHeight, QString());
    zv_test::Click(form.btOK);
  }));
  EXPECT_EQ(link.NewWindow, 1);
  EXPECT_EQ(link.BrowserControls, zv::TBrowserControls::NoAddressBar);
  EXPECT_EQ(link.WindowSize, zv::TLinkWindowSize::Custom);
  EXPECT_EQ(link.WindowWidth, 800);
  EXPECT_EQ(link.WindowHeight, 600);
}

}  // namespace
