// The workspace's own controls driven through their real widgets: tool-button groups and captions,
// tab hit tests and colours, notebook pages, the colour button's drop-down and the folder picker.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "qt_test_app.h"
#include "user_input.h"
#include "widgets/combo_box_light.h"
#include "widgets/new_notebook.h"
#include "widgets/new_tab_set.h"
#include "widgets/select_directory.h"
#include "widgets/tool_btn.h"
#include "workspace/color_button_ex.h"

namespace {

// ---- TToolBtn

TEST(ToolBtn, CaptionIsCutWithDotsOnlyWhenItDoesNotFit) {
  const auto width = [](const QString& s) { return static_cast<int>(s.size()) * 7; };
  EXPECT_EQ(zv::TToolBtn::ShortenCaption("Ab", 40, width), "Ab");
  // "..." takes 21 of the 40 pixels: two letters remain.
  EXPECT_EQ(zv::TToolBtn::ShortenCaption("Randomize", 40, width), "Ra...");
  EXPECT_EQ(zv::TToolBtn::ShortenCaption("Randomize", 10, width), "...");

  QWidget parent;
  zv::TToolBtn button(&parent);
  QPixmap glyph(16, 16);
  glyph.fill(Qt::red);
  button.SetGlyph(glyph);
  button.SetCaption("Randomize Questions in this category");
  button.resize(90, 24);
  const QString shown = button.ShownCaption();
  EXPECT_TRUE(shown.endsWith("...")) << shown.toStdString();
  EXPECT_LE(button.fontMetrics().horizontalAdvance(shown), 90 - (16 + 5) - 10);
  button.resize(600, 24);
  EXPECT_EQ(button.ShownCaption(), button.Caption());
}

TEST(ToolBtn, GroupedButtonsLatchAndLiftTheirSiblings) {
  QWidget parent, elsewhere;
  zv::TToolBtn a(&parent), b(&parent), c(&parent), other(&elsewhere);
  for (zv::TToolBtn* t : {&a, &b, &c, &other}) t->resize(24, 24);
  other.SetDown(true);

  zv_test::ClickAt(&a, a.rect().center());
  EXPECT_TRUE(a.Down());
  zv_test::ClickAt(&b, b.rect().center());
  EXPECT_TRUE(b.Down());
  EXPECT_FALSE(a.Down());
  EXPECT_TRUE(other.Down());  // another parent's buttons are another group

  // A down button of a group without AllowAllUp stays down; with it, it goes up.
  b.SetAllowAllUp(false);
  zv_test::ClickAt(&b, b.rect().center());
  EXPECT_TRUE(b.Down());
  b.SetAllowAllUp(true);
  zv_test::ClickAt(&b, b.rect().center());
  EXPECT_FALSE(b.Down());

  // Setting Down from code lifts the others too; the right button does nothing.
  c.SetDown(true);
  a.SetDown(true);
  EXPECT_FALSE(c.Down());
  zv_test::ClickAt(&c, c.rect().center(), Qt::RightButton);
  EXPECT_FALSE(c.Down());
  EXPECT_TRUE(a.Down());
}

TEST(ToolBtn, UngroupedButtonIsDownOnlyWhilePressed) {
  QWidget parent;
  zv::TToolBtn latched(&parent), action(&parent);
  latched.resize(24, 24);
  action.resize(24, 24);
  latched.SetDown(true);
  action.SetGrouped(false);
  int clicks = 0;
  QObject::connect(&action, &QAbstractButton::clicked, [&] { ++clicks; });
  zv_test::SendMouse(&action, QEvent::MouseButtonPress, {5, 5});
  EXPECT_TRUE(action.Down());
  zv_test::SendMouse(&action, QEvent::MouseButtonRelease, {5, 5});
  EXPECT_FALSE(action.Down());
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(latched.Down());  // an action button is in no group
}

// ---- TNewTabSet

TEST(NewTabSet, TabsFollowEachOtherAndOnlyTabsTakeClicks) {
  zv::TNewTabSet tabs;
  tabs.resize(300, 30);
  tabs.SetTabs({"Media", "Correct", "Wrong", "Review"});
  const QFontMetrics m = tabs.fontMetrics();
  const QRect first = tabs.TabRect(0), second = tabs.TabRect(1), last = tabs.TabRect(3);
  EXPECT_EQ(first.left(), 4);
  EXPECT_EQ(first.width(), m.horizontalAdvance("Media") + 13);
  EXPECT_EQ(first.height(), m.height() + 8);
  EXPECT_EQ(first.top() + first.height(), 30);  // standing on the bottom edge
  EXPECT_EQ(second.left(), 4 + first.width());
  tabs.SetTabTop(false);
  EXPECT_EQ(tabs.TabRect(0).top(), 0);

  int clicks = 0;
  tabs.OnClick = [&] { ++clicks; };
  tabs.SetTabIndex(-1);
  zv_test::ClickAt(&tabs, {2, 5});
  zv_test::ClickAt(&tabs, {last.left() + last.width() + 3, 5});
  EXPECT_EQ(tabs.TabIndex(), -1);
  EXPECT_EQ(clicks, 0);
  zv_test::ClickAt(&tabs, {second.left() + 2, 5});
  EXPECT_EQ(tabs.TabIndex(), 1);
  zv_test::ClickAt(&tabs, {second.left() + 2, 5});  // the open tab reports its click again
  EXPECT_EQ(clicks, 2);
  zv_test::ClickAt(&tabs, {second.left() + 2, 5}, Qt::RightButton);
  EXPECT_EQ(clicks, 2);
}

TEST(NewTabSet, FeedbackCaptionsAreGreenAndRedInAnyCase) {
  const std::pair<const char*, QColor> cases[] = {
      {"Correct", QColor(0, 0x80, 0)}, {"WRONG", QColor(0xFF, 0, 0)}, {"wrong", QColor(0xFF, 0, 0)},
      {"Review", QColor(Qt::black)},   {"Media", QColor(Qt::black)},
  };
  for (const auto& [caption, color] : cases) EXPECT_EQ(zv::TNewTabSet::FeedbackCaptionColor(caption), color) << caption;
}

// ---- TNewNotebook

TEST(NewNotebook, ShowingAPageActivatesItAndIndexesAreClamped) {
  zv::TNewNotebook book;
  auto* p0 = new zv::TNewNotebookPage(&book);
  auto* p1 = new zv::TNewNotebookPage(&book);
  auto* p2 = new zv::TNewNotebookPage(&book);
  book.show();
  EXPECT_EQ(book.ActivePage(), p0);
  p2->show();
  EXPECT_EQ(book.ActivePage(), p2);
  EXPECT_TRUE(p2->isVisible());
  EXPECT_FALSE(p0->isVisible());
  book.SetActivePage(p1);
  EXPECT_EQ(book.ActivePage(), p1);
  EXPECT_FALSE(p2->isVisible());

  p0->SetPageIndex(10);
  EXPECT_EQ(p0->PageIndex(), 2);
  EXPECT_EQ(book.GetPage(2), p0);
  EXPECT_EQ(book.ActivePage(), p1);
  p0->SetPageIndex(-4);
  EXPECT_EQ(p0->PageIndex(), 0);
  zv::TNewNotebookPage loose;
  EXPECT_EQ(loose.PageIndex(), -1);
  zv::TNewNotebook other;
  book.SetActivePage(new zv::TNewNotebookPage(&other));  // another notebook's page: nothing happens
  EXPECT_EQ(book.ActivePage(), p1);
}

// ---- TColorButtonEx

TEST(ColorButtonEx, DropDownOpensBelowOrMovesAwayFromTheScreenEdges) {
  const QRect screen(0, 0, 1280, 900);
  const QSize size(255, 173);
  EXPECT_EQ(zv::TColorButtonEx::DropDownPosition(QRect(100, 100, 56, 22), size, screen), QPoint(100, 122));
  // Near the right edge its right side meets the button's right side.
  EXPECT_EQ(zv::TColorButtonEx::DropDownPosition(QRect(1200, 100, 56, 22), size, screen), QPoint(1256 - 255, 122));
  // Its bottom would come within 40 pixels of the screen's bottom: above the button, one pixel up.
  EXPECT_EQ(zv::TColorButtonEx::DropDownPosition(QRect(100, 700, 56, 22), size, screen), QPoint(100, 700 - 173 - 1));
  EXPECT_EQ(zv::TColorButtonEx::DropDownPosition(QRect(100, 600, 56, 22), size, screen), QPoint(100, 622));
}

class ColorButton : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.resize(300, 200);
    button_ = new zv::TColorButtonEx(&host_);
    button_->setGeometry(10, 10, 56, 22);
    button_->SetSelectedColor(0x00FF00);
    button_->OnColorSelected = [this] { ++fired_; };
    host_.show();
  }
  QWidget host_;
  zv::TColorButtonEx* button_ = nullptr;
  int fired_ = 0;
};

TEST_F(ColorButton, PaletteCellPickIsTheColourShownThere) {
  zv_test::ClickAt(button_, {5, 5});
  zv::TColorButtonExFrame* frame = button_->DropDown();
  ASSERT_TRUE(frame->isVisible());
  EXPECT_TRUE(button_->Down());
  EXPECT_TRUE(frame->btNone->isHidden());  // no transparent choice unless allowed
  const QPoint cell(3 * 12 + 6, 4 * 12 + 6);
  const QImage shown = frame->Image->pixmap().toImage();
  const QColor expected = shown.pixelColor(cell);
  zv_test::SendMouse(frame->Image, QEvent::MouseMove, cell, Qt::NoButton);
  EXPECT_EQ(frame->HighlightedCell(), QRect(36, 48, 13, 13));
  zv_test::ClickAt(frame->Image, cell);
  EXPECT_EQ(button_->SelectedColor(), zv::BgrFromColor(expected));
  EXPECT_FALSE(frame->isVisible());
  EXPECT_FALSE(button_->Down());
  EXPECT_EQ(fired_, 1);
}

TEST_F(ColorButton, TransparentOnlyWhenAllowedAndDismissKeepsTheColour) {
  button_->SetAllowTransparent(true);
  button_->Press();
  zv::TColorButtonExFrame* frame = button_->DropDown();
  EXPECT_FALSE(frame->btNone->isHidden());
  frame->btNone->click();
  EXPECT_EQ(button_->SelectedColor(), 0x1FFFFFFFu);
  EXPECT_EQ(fired_, 1);

  button_->SetSelectedColor(0x123456);
  button_->Press();
  frame->close();  // dismissed without a choice
  EXPECT_EQ(button_->SelectedColor(), 0x123456u);
  EXPECT_FALSE(button_->Down());
  EXPECT_EQ(fired_, 2);
  // A press on the button while its drop-down is open only closes it.
  button_->Press();
  ASSERT_TRUE(frame->isVisible());
  const QPoint on_button = frame->mapFromGlobal(button_->mapToGlobal(QPoint(5, 5)));
  zv_test::SendMouse(frame, QEvent::MouseButtonPress, on_button);
  EXPECT_FALSE(frame->isVisible());
  EXPECT_FALSE(button_->Down());
  EXPECT_EQ(button_->SelectedColor(), 0x123456u);
}

TEST_F(ColorButton, SystemDialogChoiceBecomesTheColour) {
  button_->Press();
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->setCurrentColor(QColor(0x11, 0x22, 0x33));
    dialog->accept();
  });
  button_->DropDown()->btCustom->click();
  EXPECT_EQ(button_->SelectedColor(), 0x332211u);  // window order 0x00BBGGRR
  EXPECT_FALSE(button_->DropDown()->isVisible());
  EXPECT_FALSE(button_->Down());
  EXPECT_EQ(fired_, 1);
}

TEST_F(ColorButton, ScreenPickerTakesThePixelUnderTheMouse) {
  button_->Press();
  zv::TColorButtonExFrame* frame = button_->DropDown();
  frame->btPick->click();
  zv::TScreenPicker* picker = button_->Picker();
  if (!picker) GTEST_SKIP() << "this display hands out no screen contents";
  EXPECT_TRUE(frame->btPick->isChecked());
  // States are read before the event loop runs again: the offscreen platform deactivates the whole
  // program when a popup closes, which would close the drop-down as well.
  // Escape leaves the picker; the preview returns to the chosen colour.
  zv_test::SendMouse(picker, QEvent::MouseMove, {3, 3}, Qt::NoButton);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(picker, &escape);
  EXPECT_EQ(button_->Picker(), nullptr);
  EXPECT_FALSE(frame->btPick->isChecked());
  EXPECT_EQ(frame->PreviewColor(), 0x00FF00u);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(fired_, 0);

  // A press picks the colour under it and closes both windows.
  frame->btPick->click();
  picker = button_->Picker();
  ASSERT_NE(picker, nullptr);
  zv_test::SendMouse(picker, QEvent::MouseMove, {5, 5}, Qt::NoButton);
  const std::uint32_t previewed = frame->PreviewColor();
  zv_test::SendMouse(picker, QEvent::MouseButtonPress, {5, 5});
  EXPECT_EQ(button_->SelectedColor(), previewed);
  EXPECT_EQ(button_->Picker(), nullptr);
  EXPECT_FALSE(frame->isVisible());
  EXPECT_FALSE(button_->Down());
  EXPECT_EQ(fired_, 1);
}

// ---- TComboBoxLight

TEST(ComboBoxLight, ButtonAreaIsWhiteUntilHotOrVetoed) {
  QWidget host;
  auto* box = new zv::TComboBoxLight(&host);
  box->addItems({"(default)", "Finish quiz"});
  box->setGeometry(5, 5, 160, 24);
  host.show();
  const QRect area = box->ButtonRect();
  const QPoint probe(area.left() + 3, area.top() + 3);  // away from the arrow
  EXPECT_EQ(box->grab().toImage().pixelColor(probe), QColor(Qt::white));
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
  QApplication::sendEvent(box, &enter);
  EXPECT_TRUE(box->Hot());
  EXPECT_NE(box->grab().toImage().pixelColor(probe), QColor(Qt::white));
  int asked = 0;
  box->OnPaint = [&](zv::TComboBoxLight*, bool& draw_light) {
    ++asked;
    draw_light = false;
  };
  box->grab();
  EXPECT_GT(asked, 0);
}

// A disabled button never shows its glyph as an enabled one does: without a disabled glyph of its own
// the glyph is drawn greyed.
TEST(ToolBtn, DisabledButtonDrawsItsGlyphGreyed) {
  QWidget parent;
  zv::TToolBtn button(&parent);
  button.resize(24, 24);
  QPixmap red(16, 16);
  red.fill(Qt::red);
  button.SetGlyph(red);
  const auto centre = [&] { return button.grab().toImage().pixelColor(12, 12); };
  EXPECT_EQ(centre(), QColor(Qt::red));
  button.setEnabled(false);
  const QColor grey = centre();
  EXPECT_NE(grey, QColor(Qt::red));
  EXPECT_LE(std::abs(grey.red() - grey.green()), 16) << grey.name().toStdString();
  EXPECT_LE(std::abs(grey.red() - grey.blue()), 16) << grey.name().toStdString();
  QPixmap blue(16, 16);
  blue.fill(Qt::blue);
  button.SetDisableGlyph(blue);  // a disabled glyph of its own wins
  EXPECT_EQ(centre(), QColor(Qt::blue));
}

// ---- TSelectDirectory

QAbstractButton* AcceptButton(QFileDialog* dialog) {
  auto* box = dialog->findChild<QDialogButtonBox*>();
  for (QAbstractButton* b : box->buttons()) {
    if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) return b;
  }
  return nullptr;
}

TEST(SelectDirectory, MissingPathStartsWithOkOffUntilAnExistingFolderIsChosen) {
  QTemporaryDir temp;
  ASSERT_TRUE(QDir(temp.path()).mkdir("target"));
  zv::TSelectDirectory select;
  select.Path = temp.path() + "/missing/deeper";
  select.Title = "Output folder";
  select.EditBox = true;  // a folder is typed into the name box
  int vetoes = 0;
  select.OnSelChanged = [&](zv::TSelectDirectory*, const QString& path, bool& can_accept) {
    if (path.endsWith("target") && vetoes++ == 0) can_accept = false;  // the first time only
  };
  bool checked = false;
  QTimer::singleShot(0, [&] {
    QFileDialog* dialog = select.Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Output folder");
    QTimer::singleShot(0, [&, dialog] {
      EXPECT_FALSE(AcceptButton(dialog)->isEnabled());
      auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_TRUE(zv_test::AwaitKeyboard(edit));
      QTest::keyClicks(edit, "target");  // vetoed by the hook
      QTimer::singleShot(0, [&, dialog, edit] {
        EXPECT_FALSE(AcceptButton(dialog)->isEnabled());
        ASSERT_TRUE(zv_test::AwaitKeyboard(edit));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_T);
        QTimer::singleShot(0, [&, dialog] {
          EXPECT_TRUE(AcceptButton(dialog)->isEnabled());
          checked = true;
          QTest::mouseClick(AcceptButton(dialog), Qt::LeftButton);
        });
      });
    });
  });
  EXPECT_TRUE(select.Execute());
  EXPECT_TRUE(checked);
  EXPECT_EQ(QDir(select.Path), QDir(temp.path() + "/target"));
}

}  // namespace
