// The main window's Help menu, File > Import Questions, the Text page's spelling commands and the
// start page's banner, driven through the real window with scripted dialogs and fake players.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>

#include "document/model/category.h"
#include "document/spelling/spell_checker.h"
#include "main_form_fixture.h"
#include "platform/data_tree.h"
#include "qt_test_app.h"
#include "recording_opener.h"
#include "tests/build_paths.h"
#include "widgets/msg_form.h"
#include "workspace/about_form.h"
#include "workspace/banner.h"
#include "workspace/help_menu.h"
#include "workspace/import_form.h"
#include "workspace/intro_frame.h"
#include "workspace/spell_check_form.h"
#include "workspace/spell_options_form.h"

namespace {

namespace fs = std::filesystem;

using zv_test::FakeFlashControl;
using zv_test::MainFormFixture;

// Main-window tests that drive commands whose dialogs are modal; each command is answered from
// inside its own modal loop.
class MainFormCommands : public MainFormFixture {
 protected:
  // Runs `answer` on every modal window that comes up until it returns true. The watch ends with the
  // test, so a dialog that never came cannot reach into the next test.
  void AnswerModals(std::function<bool(QWidget*)> answer,
                    const zv_test::SourcePlace where = zv_test::SourcePlace::current()) {
    // Keeping the watch in watch_ lets it outlive this call while the command's modal loop runs; a
    // second call destroys the previous watch.
    watch_ = zv_test::StepUntil(
        [answer = std::move(answer)] {
          QWidget* modal = QApplication::activeModalWidget();
          // A false answer keeps the watch going, so a single answer can handle a series of
          // dialogs; true ends it.
          return modal && answer(modal);
        },
        "the modal windows the test answers", 30000, where);
  }
  void TearDown() override {
    // The watch is dropped before the base fixture's teardown, so it cannot act on anything that
    // teardown closes.
    watch_.reset();
    MainFormFixture::TearDown();
  }
  // Separators are skipped, so the list can be compared with the menu's expected items.
  QStringList Captions(const QList<QAction*>& actions) {
    QStringList captions;
    for (QAction* a : actions) {
      if (!a->isSeparator()) captions << a->text();
    }
    return captions;
  }
  // Gives the first action whose text matches exactly, or nullptr when there is none.
  QAction* MenuItem(QMenu* menu, const QString& caption) {
    for (QAction* a : menu->actions()) {
      if (a->text() == caption) return a;
    }
    return nullptr;
  }

 private:
  std::unique_ptr<QObject> watch_;
};

TEST_F(MainFormCommands, HelpMenuOpensItsPagesThroughTheDesktop) {
  // The opener records each page that is asked for instead of handing it to the desktop.
  zv_test::RecordingOpener opener(box);
  zv::TMainForm& f = MakeForm();
  // HelpFolder is set after the window is built, yet the expected paths use it, so the items read
  // the folder when they are triggered.
  zv::AppFolders().HelpFolder =
      (fs::path(ZV_FIXTURES) / ".." / ".." / "depot" / "Help").lexically_normal().string() + "/";
  EXPECT_EQ(Captions(f.HelpMenu->actions()),
            (QStringList{"Index", "Samples", "Tutorials", "Hotkey list", "Customer Area", "Korvane Support Desk",
                         "Korvane Online Forums", "Check for new version", "About"}));
  QAction* index = MenuItem(f.HelpMenu, "Index");
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_FALSE(MenuItem(f.HelpMenu, "Customer Area")->isVisible());

  index->trigger();
  EXPECT_EQ(opener.Take(), zv::AppFolders().HelpFolder + "introduction.html");
  MenuItem(f.HelpMenu, "Hotkey list")->trigger();
  EXPECT_EQ(opener.Take(), zv::AppFolders().HelpFolder + "hotkeys.htm");
  MenuItem(f.HelpMenu, "Korvane Support Desk")->trigger();
  EXPECT_EQ(opener.Take(), zv::kSupportPage);

  // "About" is the window's itAbout and opens the about dialog.
  EXPECT_EQ(f.itAbout, MenuItem(f.HelpMenu, "About"));
  bool about = false;
  // Whatever modal appears is rejected and checked for being the about dialog; returning true ends
  // the watch after the first.
  AnswerModals([&about](QWidget* modal) {
    about = qobject_cast<zv::TAboutForm*>(modal) != nullptr;
    static_cast<QDialog*>(modal)->reject();
    return true;
  });
  // The about dialog runs modally inside trigger, and the watch answers it there, so about is
  // already set once trigger returns.
  f.itAbout->trigger();
  EXPECT_TRUE(about);
}

TEST_F(MainFormCommands, ImportAddsTheChosenQuestionsAndMarksTheQuizModified) {
  zv::TMainForm& f = MakeForm();
  // The start page has no quiz, so there is nothing to import into.
  EXPECT_FALSE(f.itImport->isEnabled());  // no quiz on the start page
  NewSavedQuiz("other.pzv", "Imported question");
  // The saved quiz is closed so that a new project can import from its file.
  ASSERT_TRUE(f.CloseProject());

  f.NewProject();
  Type("Own question");
  EXPECT_TRUE(f.itImport->isEnabled());
  // Clearing Modified lets the checks below show whether the import itself sets it.
  Quiz().SetModified(false);

  // Cancelling the file dialog changes nothing.
  f.itImport->trigger();
  EXPECT_EQ(Quiz().GetQuestionCount(), 1);
  EXPECT_FALSE(Quiz().Modified);

  dialogs->open_names.push_back(InMyQuizzes("other.pzv"));
  AnswerModals([](QWidget* modal) {
    auto* form = qobject_cast<zv::TImportForm*>(modal);
    if (!form) return false;
    // other.pzv holds a single category.
    EXPECT_EQ(form->TreeView->topLevelItemCount(), 1);
    form->TreeView->topLevelItem(0)->child(0)->setCheckState(0, Qt::Checked);
    form->btImport->click();
    return true;
  });
  f.itImport->trigger();
  // Two questions: the imported one goes into the last category, and the quiz's own question stays
  // first.
  ASSERT_EQ(Quiz().GetQuestionCount(), 2);
  const zv::TCategory& last = *Quiz().Categories.back();
  EXPECT_EQ(last.Questions.back()->GetQuestionText(), "Imported question");
  EXPECT_EQ(Quiz().Categories.front()->Questions.front()->GetQuestionText(), "Own question");
  EXPECT_TRUE(Quiz().Modified);
  // The title's trailing star reflects the modified state.
  EXPECT_TRUE(f.windowTitle().endsWith('*'));
  // No message box came up during the import.
  EXPECT_TRUE(dialogs->messages.empty());
}

class MainFormSpelling : public MainFormCommands {
 protected:
  void SetUp() override {
    MainFormCommands::SetUp();
    // The overlay of this sandbox holds a small dictionary, chosen in the spelling options.
    zv::SetDataTreeRoots(zv::InstalledDataRoot(), zv::DefaultDataOverlayRoot());
    const fs::path folder = zv::SpellUserData::DefaultFolder();
    fs::create_directories(folder);
    // The .aff file names the encoding and the letters tried for suggestions; the .dic file starts
    // with a count line, followed by the words.
    std::ofstream(folder / "xx_TEST.aff") << "SET UTF-8\nTRY esianrtolcdugmfphbyvkw\n";
    std::ofstream(folder / "xx_TEST.dic") << "6\nwhich\nanimal\nis\nthe\nlargest\ncategory\n";
    zv::SpellOptions options;
    options.Language = "xx_TEST";
    // Saving xx_TEST as the language makes the options dialog and the checker use this dictionary.
    options.Save(*registry);
  }
};

TEST_F(MainFormSpelling, ToolbarAndOptionsMenuPlaceSpelling) {
  zv::TMainForm& f = MakeForm();
  zv::TTextPage& page = *f.TextPage();
  // Toolbar: Expand all, Collapse all, Spelling, then Text-to-Speech.
  const QList<QAction*> tools = page.Toolbar->actions();
  // Spelling has to sit right after Collapse all; the item after it is the Text-to-Speech button
  // placed as a widget.
  const qsizetype spell = tools.indexOf(page.btSpell);
  ASSERT_GT(spell, 0);
  EXPECT_EQ(tools[spell - 1], page.btCollapseAll);
  ASSERT_LT(spell + 1, tools.size());
  EXPECT_EQ(page.Toolbar->widgetForAction(tools[spell + 1]), static_cast<QWidget*>(page.btTTS));
  EXPECT_EQ(page.btSpell->toolTip(), "Spelling");
  EXPECT_TRUE(page.btSpell->shortcut().isEmpty());  // F7 belongs to Properties

  // The options menu is found as the parent of its Check for update item.
  auto* options = qobject_cast<QMenu*>(page.itCheckUpdate->parent());
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(Captions(options->actions()),
            (QStringList{"Check for update at start-up", "Spelling...", "Capitalize first letter"}));
  EXPECT_EQ(MenuItem(options, "Spelling..."), page.itSpellOptions);

  // "Spelling..." edits the options saved in the settings.
  AnswerModals([](QWidget* modal) {
    auto* dialog = qobject_cast<zv::TSpellOptionsForm*>(modal);
    if (!dialog) return false;
    EXPECT_EQ(dialog->cbLanguage->currentText(), "xx_TEST");
    // Clearing the numbers box and accepting should store IgnoreNumbers as false.
    dialog->ckNumbers->setChecked(false);
    dialog->accept();
    return true;
  });
  page.itSpellOptions->trigger();
  zv::SpellOptions saved;
  saved.Load(*registry);
  EXPECT_FALSE(saved.IgnoreNumbers);
  EXPECT_EQ(saved.Language, "xx_TEST");
}

TEST_F(MainFormSpelling, SpellingChangesTheMisspeltWordInTheQuiz) {
  zv::TMainForm& f = MakeForm();
  f.NewProject();
  zv::TTextPage& page = *f.TextPage();
  EXPECT_TRUE(page.btSpell->isEnabled());
  // Every word of the category name and the question is in the dictionary except teh, so teh
  // should be the only word questioned.
  Quiz().Categories[0]->SetName("Category");
  Type("Which animal is teh largest?");
  Quiz().SetModified(false);

  QStringList questioned;
  bool final_message = false;
  // The spelling form is answered with Change, and false keeps the watch waiting for the next
  // dialog; only the closing message box ends it.
  AnswerModals([&](QWidget*) {
    if (zv::TMsgForm* box = zv::TMsgForm::Current()) {
      final_message = true;  // "The spelling check is complete."
      box->btOK->click();
      return true;
    }
    if (auto* form = qobject_cast<zv::TSpellingForm*>(QApplication::activeModalWidget())) {
      questioned << form->NotFoundEdit->text();
      // The first suggestion for teh is the, and Change writes it into the question.
      EXPECT_EQ(form->ReplaceWithEdit->text(), "the");
      form->btChange->click();
    }
    return false;
  });
  page.btSpell->trigger();
  EXPECT_EQ(questioned, QStringList{"teh"});
  EXPECT_TRUE(final_message);
  EXPECT_EQ(Quiz().Categories[0]->Questions[0]->GetQuestionText(), "Which animal is the largest?");
  // The change goes through the quiz, so it marks the quiz modified again.
  EXPECT_TRUE(Quiz().Modified);
}

TEST_F(MainFormCommands, BannerSitsOnTheStartPageAndHaltGoesThroughTheNormalClose) {
  zv::TMainForm& f = MakeForm();
  ASSERT_NE(f.Banner(), nullptr);
  // The banner's player comes from the window's factory, so it is the fake that records its movie
  // and the menu flag.
  auto* player = dynamic_cast<FakeFlashControl*>(f.Banner()->Control());
  ASSERT_NE(player, nullptr);  // the window's own player factory, never the real player
  EXPECT_TRUE(f.IntroFrame()->pFlashIntro->isAncestorOf(player));
  // The intro movie is written into TempRootFolder before the player loads it.
  EXPECT_EQ(player->movie.toStdString(), zv::AppFolders().TempRootFolder + "intro.swf");
  EXPECT_TRUE(fs::exists(zv::AppFolders().TempRootFolder + "intro.swf"));
  EXPECT_FALSE(player->menu);

  QStringList shown;
  f.Banner()->ShowText = [&shown](const QString& text) { shown << text; };
  f.NewProject();
  Type("Unsaved question");
  ASSERT_TRUE(Quiz().Modified);
  // The halt command first shows its text through ShowText, then closes the window the normal way,
  // which asks about saving the modified quiz.
  player->Command("halt", "Closing now");
  EXPECT_EQ(shown, QStringList{"Closing now"});
  // The scripted dialogs' default answer is Cancel, so the close is abandoned.
  EXPECT_EQ(dialogs->save_questions, 1);  // answered Cancel: the window and the quiz stay
  EXPECT_TRUE(f.isVisible());
  ASSERT_NE(f.Quiz(), nullptr);

  // Answering No closes the window without saving and drops the quiz.
  dialogs->save_answers = {zv_test::ScriptedDialogs::SaveAnswer::No};
  player->Command("halt", "");
  EXPECT_EQ(dialogs->save_questions, 2);
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.Quiz(), nullptr);
}

}  // namespace
