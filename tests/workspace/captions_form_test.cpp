// The captions dialog over a quiz with the program's default captions: groups and items, what OK,
// Cancel and Apply write back (only changed cells, in Unicode), the remembered group, restoring
// the defaults and storing the current captions as the user's default (both chosen from the
// "Default" button's menu).
#include "workspace/captions_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <fstream>
#include <utility>

#include "design_test_kit.h"
#include "document/environment/folders.h"
#include "document/environment/user_defaults.h"
#include "document/model/quiz.h"
#include "platform/data_tree.h"
#include "qt_test_app.h"
#include "user_input.h"

namespace {

using zv::TCaptionsForm;

// Runs `act` once after `menu` next shows: the menu runs its own event loop from the press that opens it.
class WhenMenuShows : public QObject {
 public:
  // The filter sits on the menu itself, so it sees the menu's own Show event.
  WhenMenuShows(QMenu* menu, std::function<void()> act) : act_(std::move(act)) { menu->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    // The zero-delay timer runs `act` from inside the menu's event loop, after the menu has shown.
    // std::exchange empties act_, so only the first Show acts. Returning false lets the menu
    // handle the event as usual.
    if (event->type() == QEvent::Show && act_) QTimer::singleShot(0, this, std::exchange(act_, nullptr));
    return false;
  }

 private:
  std::function<void()> act_;
};

class CaptionsFormTest : public zv_test::DesignFixture {
 protected:
  // Every test starts at the root group with an unmodified quiz, so a later Modified flag comes
  // from the dialog.
  void SetUp() override {
    DesignFixture::SetUp();
    TCaptionsForm::RememberedGroup() = QStringLiteral("Quiz");
    quiz->SetModified(false);
  }

  // Runs the dialog modally; `act` works on it once it shows, then it is closed by `close`.
  bool Run(const std::function<void(TCaptionsForm&)>& act, const char* close) {
    // The timer fires only once Execute's modal loop runs. It finds the dialog as the active modal
    // widget, runs `act` on it, then clicks OK for "ok" and Cancel for anything else.
    QTimer::singleShot(0, [&] {
      auto* form = qobject_cast<TCaptionsForm*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      act(*form);
      (std::string(close) == "ok" ? form->btOK : form->btCancel)->click();
    });
    // The callback counts how often the dialog asks for the preview to be rebuilt.
    return TCaptionsForm::Execute(*quiz, [this] { ++refreshes; });
  }

  // Finds the group by its exact caption anywhere in the tree. An item whose row has no valid
  // rectangle is not on screen and fails the test rather than clicking nowhere.
  static void SelectGroup(TCaptionsForm& form, const QString& caption) {
    const auto found = form.TreeView->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty()) << caption.toStdString();
    const QRect row = form.TreeView->visualItemRect(found.first());
    ASSERT_TRUE(row.isValid()) << caption.toStdString() << " is not shown";
    QTest::mouseClick(form.TreeView->viewport(), Qt::LeftButton, {}, row.center());
  }
  // A cell typed over as the author does it: a click opens its box, the text replaces the old one and
  // Enter ends the edit.
  static void Edit(TCaptionsForm& form, int row, const QString& text) {
    // The window must be active before the mouse and keys are sent, or they would not reach the
    // grid.
    ASSERT_TRUE(zv_test::AwaitActiveWindow(&form));
    QTableWidget* grid = form.StringGrid;
    // Column 1 holds the caption text; column 0 holds the item's label.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, 1)).center());
    QApplication::processEvents();
    auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(box, nullptr) << "the cell opened no box";
    ASSERT_TRUE(zv_test::AwaitKeyboard(box));
    // Ctrl+A selects the old text, so the typed characters replace it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    for (QChar c : text) {
      // Each character goes as a key press carrying only its text, so characters such as Ω arrive
      // without needing a key code.
      QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(box, &key);
    }
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();  // the grid takes the text back from its box once events run
  }

  // Opens the "Default" button's menu with a click and clicks its entry `caption`, as the author
  // does. Gives the menu's entries in their order.
  static QStringList ChooseDefault(TCaptionsForm& form, const QString& caption) {
    QStringList entries;
    QMenu* menu = form.btDefault->menu();
    EXPECT_NE(menu, nullptr) << "the Default button has no menu";
    if (!menu) return entries;
    // The chooser must live until the press below returns, since it acts while that press has the
    // menu open.
    WhenMenuShows chooser(menu, [&] {
      QAction* chosen = nullptr;
      for (QAction* a : menu->actions()) {
        entries << a->text();
        if (a->text() == caption) chosen = a;
      }
      if (!chosen) {
        ADD_FAILURE() << "the menu has no entry " << caption.toStdString();
        menu->close();
        return;
      }
      // Clicking the entry runs its action and should close the menu, which ends the menu's loop
      // and lets the press below return.
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
      if (menu->isVisible()) {
        ADD_FAILURE() << "the click on " << caption.toStdString() << " left the menu open";
        menu->close();
      }
    });
    // The press opens the menu and returns only after the menu closes. By then the chooser has
    // filled `entries`, so an empty list means the menu never showed.
    QTest::mouseClick(form.btDefault, Qt::LeftButton, {}, form.btDefault->rect().center());
    EXPECT_FALSE(entries.isEmpty()) << "the Default button's menu did not show";
    return entries;
  }

  int refreshes = 0;
};

// Both entries, in the order the menu must list them.
const QStringList kDefaultMenu = {QStringLiteral("Restore default captions"),
                                  QStringLiteral("Set current captions as default")};

// The tree has a single root, "Quiz", with "Buttons" under it. Choosing the root shows the note;
// choosing a group shows its grid, whose labels start with a space.
TEST_F(CaptionsFormTest, TreeOfGroupsAndGridOfItems) {
  TCaptionsForm form(*quiz, {});
  form.show();
  ASSERT_EQ(form.TreeView->topLevelItemCount(), 1);
  QTreeWidgetItem* root = form.TreeView->topLevelItem(0);
  EXPECT_EQ(root->text(0), QStringLiteral("Quiz"));
  EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Buttons"));
  // The root shows the note instead of the grid.
  auto* stack = qobject_cast<QStackedWidget*>(form.StringGrid->parentWidget());
  EXPECT_EQ(stack->currentWidget(), form.lbInfo);
  SelectGroup(form, QStringLiteral("Buttons"));
  EXPECT_EQ(stack->currentWidget(), form.StringGrid);
  EXPECT_EQ(form.StringGrid->item(0, 0)->text(), QStringLiteral(" Start button"));
  EXPECT_EQ(form.StringGrid->item(0, 1)->text(), QString::fromStdString(quiz->GetCaption("buttons", "start")));
  EXPECT_FALSE(form.btApply->isEnabled());
  EXPECT_EQ(form.minimumSize(), QSize(470, 260));
  EXPECT_EQ(zv::CaptionGroupCaption("finish_page"), "Finish page");
}

// OK writes the edit into the quiz, marks it modified and remembers the group. The next dialog
// then opens on that group and shows the new text.
TEST_F(CaptionsFormTest, OkWritesBackAndReopensOnTheSameGroup) {
  const bool edited = Run(
      [&](TCaptionsForm& f) {
        SelectGroup(f, QStringLiteral("Buttons"));
        // Non-ASCII characters check that the caption travels through the grid into the XML as
        // Unicode.
        Edit(f, 0, QStringLiteral("Los geht’s Ω"));
        EXPECT_TRUE(f.btApply->isEnabled());
      },
      "ok");
  EXPECT_TRUE(edited);
  EXPECT_TRUE(quiz->Modified);
  pugi::xml_node start = quiz->Captions.document_element().child("buttons").first_child();
  EXPECT_STREQ(start.child_value(), "Los geht’s Ω");
  EXPECT_EQ(TCaptionsForm::RememberedGroup(), QStringLiteral("Buttons"));
  Run(
      [&](TCaptionsForm& f) {
        EXPECT_EQ(f.TreeView->currentItem()->text(0), QStringLiteral("Buttons"));
        EXPECT_EQ(f.StringGrid->item(0, 1)->text(), QStringLiteral("Los geht’s Ω"));
      },
      "cancel");
}

// Leaving a group writes its grid back into the quiz. Cancel then drops only the edits in the
// group shown last.
TEST_F(CaptionsFormTest, CancelDropsOnlyTheEditsSinceTheLastWriteBack) {
  const std::string login_before = quiz->Captions.document_element().child("login").first_child().child_value();
  Run(
      [&](TCaptionsForm& f) {
        SelectGroup(f, QStringLiteral("Buttons"));
        Edit(f, 1, QStringLiteral("Send"));
        SelectGroup(f, QStringLiteral("Login"));  // writes Buttons back
        Edit(f, 0, QStringLiteral("Sign in"));
      },
      "cancel");
  pugi::xml_node root = quiz->Captions.document_element();
  EXPECT_STREQ(root.child("buttons").first_child().next_sibling().child_value(), "Send");
  EXPECT_EQ(std::string(root.child("login").first_child().child_value()), login_before);
}

TEST_F(CaptionsFormTest, OnlyChangedCellsAreWrittenBack) {
  // A value the grid would not give back byte for byte (a CR) stays as it was when untouched.
  pugi::xml_node next = quiz->Captions.document_element().child("buttons").first_child().next_sibling().next_sibling();
  // A CR is a value the grid would not give back byte for byte, so it stays only if untouched
  // cells are never written back.
  next.text().set("Next\r");
  TCaptionsForm form(*quiz, {});
  form.show();
  SelectGroup(form, QStringLiteral("Buttons"));
  Edit(form, 0, QStringLiteral("Go"));
  // Writes the grid back directly, without closing the dialog.
  form.WriteGridBack();
  EXPECT_STREQ(next.child_value(), "Next\r");
  EXPECT_STREQ(quiz->Captions.document_element().child("buttons").first_child().child_value(), "Go");
}

// Apply writes the edit, asks once for the preview to be rebuilt and disables itself. Execute
// still reports false when the dialog then ends with Cancel.
TEST_F(CaptionsFormTest, ApplyWritesBackRebuildsThePreviewAndDisablesItself) {
  const bool edited = Run(
      [&](TCaptionsForm& f) {
        SelectGroup(f, QStringLiteral("Buttons"));
        Edit(f, 0, QStringLiteral("Begin"));
        f.btApply->click();
        EXPECT_FALSE(f.btApply->isEnabled());
      },
      "cancel");
  EXPECT_FALSE(edited);
  EXPECT_EQ(refreshes, 1);
  EXPECT_STREQ(quiz->Captions.document_element().child("buttons").first_child().child_value(), "Begin");
}

TEST_F(CaptionsFormTest, RestoreDefaultsShowsTheRootAndForgetsTheGroup) {
  quiz->Captions.document_element().child("buttons").first_child().text().set("Changed");
  Run(
      [&](TCaptionsForm& f) {
        QStringList asked;
        // The stub records each question and returns 1 to every one; the restored caption shows
        // the dialog went ahead.
        f.Ask = [&asked](int, const QString& t, const QString&) {
          asked << t;
          return 1;
        };
        SelectGroup(f, QStringLiteral("Buttons"));
        EXPECT_EQ(ChooseDefault(f, QStringLiteral("Restore default captions")), kDefaultMenu);
        EXPECT_EQ(asked, QStringList{QStringLiteral("Do you want to restore the default captions ?")});
        // After restoring, the selection returns to the root, and the remembered group is "Quiz"
        // again.
        EXPECT_EQ(f.TreeView->currentItem()->text(0), QStringLiteral("Quiz"));
        EXPECT_FALSE(f.btApply->isEnabled());
      },
      "cancel");
  EXPECT_STREQ(quiz->Captions.document_element().child("buttons").first_child().child_value(), "Start");
  EXPECT_TRUE(quiz->Modified);
  EXPECT_EQ(TCaptionsForm::RememberedGroup(), QStringLiteral("Quiz"));
}

// Setting the default leaves the installed default.xml unchanged. It writes a UTF-8 XML file, with
// tab-indented elements, at the overlay path instead.
TEST_F(CaptionsFormTest, SetAsDefaultGoesToTheUserFolderAndIsUsedByTheNextQuiz) {
  const std::string installed = zv::AppFolders().CaptionsFolder + "default.xml";
  std::ifstream in(installed, std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  quiz->Captions.document_element().child("buttons").first_child().text().set("Anfangen");
  TCaptionsForm form(*quiz, {});
  form.show();
  QStringList asked;
  form.Ask = [&](int, const QString& t, const QString&) {
    asked << t;
    return 1;
  };
  EXPECT_EQ(ChooseDefault(form, QStringLiteral("Set current captions as default")), kDefaultMenu);
  EXPECT_EQ(asked, QStringList{QStringLiteral("Do you want to set as default ?")});
  std::ifstream again(installed, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before);
  const std::string overlay = zv::DataOverlayPath(installed);
  std::ifstream saved(overlay, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  EXPECT_NE(text.find("\t<buttons>"), std::string::npos);

  // A new quiz reads its captions through the overlay, so it starts with the stored "Anfangen".
  zv::TQuiz next(&host);
  EXPECT_EQ(next.GetCaption("buttons", "start"), "Anfangen");
}

}  // namespace
