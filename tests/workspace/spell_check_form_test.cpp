// The spelling dialog driven by its buttons over a real session and a small dictionary.
#include "workspace/spell_check_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <fstream>

#include "document/spelling/hunspell_dictionary.h"
#include "document/spelling/quiz_parser.h"
#include "document/spelling/spell_checker.h"
#include "platform/registry.h"
#include "qt_test_app.h"
#include "tests/document/recording_host.h"
#include "user_input.h"
#include "widgets/msg_form.h"
#include "workspace/spell_options_form.h"

namespace zv {
namespace {

// The fixture adds a small dictionary on disk to the quiz fixture, and Open builds the parser,
// session and dialog over them. Each is built over the one before: the dialog over the session,
// the session over the parser, dictionary and user data, the parser over the quiz.
class SpellingForm : public zv_test::QuizFixture {
 protected:
  void SetUp() override {
    QuizFixture::SetUp();
    // The process id keeps this folder apart from other test processes that run at the same time;
    // TearDown removes it.
    dir = std::filesystem::temp_directory_path() / ("zv_spellform_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "dict");
    // A minimal Hunspell affix file: UTF-8 text, and a TRY line giving the letters Hunspell may
    // try when it builds suggestions.
    std::ofstream(dir / "dict" / "xx_TEST.aff") << "SET UTF-8\nTRY esianrtolcdugmfphbyvkw\n";
    // A Hunspell word list starts with its count, 6, then has one word per line. Only these six
    // words pass, so "teh", "sta" and "qqqqqqqqqxz" are each flagged in the tests below.
    std::ofstream(dir / "dict" / "xx_TEST.dic") << "6\nthe\ncat\nsat\non\nmat\na\n";
    // The dictionary is named xx_TEST and is given the sandbox's dict folder as the place to look
    // for it.
    dictionary = std::make_unique<HunspellDictionary>("xx_TEST", std::vector{dir / "dict"});
    // The session's user data lives under dir/user, so its files go when TearDown removes dir.
    user = std::make_unique<SpellUserData>(dir / "user");
  }
  void TearDown() override {
    // Resets in the reverse of the order Open builds them, so nothing is dropped before what was
    // built over it. The quiz itself goes later, in QuizFixture::TearDown.
    form.reset();
    session.reset();
    parser.reset();
    dictionary.reset();
    QuizFixture::TearDown();
    std::filesystem::remove_all(dir);
  }
  // A quiz of one question with the text, and the dialog on its first questioned word.
  bool Open(const std::string& text) {
    TCategory* c = quiz->AddCategory();
    c->SetName("a");
    c->AddQuestion()->SetQuestionText(text);
    // The parser is built over the whole quiz, and Initialize is given the editor of the
    // category's name.
    parser = std::make_unique<TQuizParser>(*quiz);
    parser->Initialize(&zv::EditorOf(c->NameText));
    // These are the default options. With them a doubled word is reported, as
    // RepeatedWordLeavesOnlyIgnoreChangeAndOptions relies on.
    session = std::make_unique<SpellSession>(*parser, *dictionary, *user, SpellOptions{});
    form = std::make_unique<TSpellingForm>(*session, registry);
    // Each test ASSERTs this result before it reads the dialog, so a false means there is no word
    // to look at.
    return form->Start();
  }
  // Reads back the one question's text, which is where Change writes.
  std::string Text() const { return quiz->Categories[0]->Questions[0]->GetQuestionText(); }
  // Saves a picture of the dialog when ZV_SCREENSHOTS names a folder.
  void Shot(const char* name) {
    if (const char* folder = std::getenv("ZV_SCREENSHOTS")) {
      form->show();
      form->grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
    }
  }

  std::filesystem::path dir;
  Registry registry;  // in the sandbox's configuration folder
  std::unique_ptr<HunspellDictionary> dictionary;
  std::unique_ptr<SpellUserData> user;
  std::unique_ptr<TQuizParser> parser;
  std::unique_ptr<SpellSession> session;
  std::unique_ptr<TSpellingForm> form;
};

TEST_F(SpellingForm, MisspellingOffersSuggestionsAndChangeMovesOn) {
  ASSERT_TRUE(Open("teh cat sta on a mat"));
  form->show();
  Shot("spell_check_form");
  // The two leading spaces are part of the title the dialog sets.
  EXPECT_EQ(form->windowTitle(), "  Spelling");
  EXPECT_EQ(form->NotFoundText->text(), "Not Found");
  EXPECT_EQ(form->NotFoundEdit->text(), "teh");
  ASSERT_GT(form->SuggestionsListbox->count(), 0);
  EXPECT_EQ(form->SuggestionsListbox->currentRow(), 0);
  // The first suggestion is selected and copied into Replace With. With this six-word dictionary,
  // for "teh" that is "the".
  EXPECT_EQ(form->ReplaceWithEdit->text(), "the");
  for (QPushButton* b : {form->btOptions, form->btIgnore, form->btIgnoreAll, form->btChange, form->btChangeAll,
                         form->btAdd, form->btAutoCorrect}) {
    EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
  }
  // Nothing has been changed yet, so there is nothing to undo.
  EXPECT_FALSE(form->btUndo->isEnabled());

  // An empty replacement cannot be applied.
  form->ReplaceWithEdit->clear();
  EXPECT_FALSE(form->btChange->isEnabled());
  EXPECT_FALSE(form->btChangeAll->isEnabled());
  EXPECT_FALSE(form->btAutoCorrect->isEnabled());
  // Ignore needs no replacement, so it stays enabled while the edit is empty.
  EXPECT_TRUE(form->btIgnore->isEnabled());

  // Retyping the word enables Change again. The change goes into the question text, and the walk
  // moves on to the next unknown word, "sta".
  zv_test::Retype(form->ReplaceWithEdit, "the");
  zv_test::Click(form->btChange);
  EXPECT_EQ(Text(), "the cat sta on a mat");
  EXPECT_EQ(form->NotFoundEdit->text(), "sta");
  EXPECT_TRUE(form->btUndo->isEnabled());

  // A double click on a suggestion changes the word at once; the end of the walk closes the dialog.
  QListWidgetItem* sat = nullptr;
  // The suggestion is found by its text rather than its row, so the test does not depend on the
  // order of the suggestions.
  for (int i = 0; i < form->SuggestionsListbox->count(); ++i) {
    if (form->SuggestionsListbox->item(i)->text() == "sat") sat = form->SuggestionsListbox->item(i);
  }
  ASSERT_NE(sat, nullptr);
  QListWidget* list = form->SuggestionsListbox;
  // The centre of the item's rectangle is in viewport coordinates, which is where the mouse events
  // are sent.
  const QPoint at = list->visualItemRect(sat).center();
  // A double click as the system delivers it: a first click, then the second reported as a double click.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  // "on", "a" and "mat" are all in the dictionary, so "sat" was the last unknown word. Changing it
  // ends the walk and accepts the dialog.
  EXPECT_EQ(Text(), "the cat sat on a mat");
  EXPECT_TRUE(form->Completed());
  EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(SpellingForm, RepeatedWordLeavesOnlyIgnoreChangeAndOptions) {
  ASSERT_TRUE(Open("the the cat"));
  EXPECT_TRUE(form->RepeatedMode());
  EXPECT_EQ(form->NotFoundText->text(), "Repeated Word");
  // A repeated word is shown as the pair, with the single word offered as its replacement.
  EXPECT_EQ(form->NotFoundEdit->text(), "the the");
  EXPECT_EQ(form->ReplaceWithEdit->text(), "the");
  for (QPushButton* b : {form->btOptions, form->btIgnore, form->btChange}) EXPECT_TRUE(b->isEnabled());
  for (QPushButton* b : {form->btIgnoreAll, form->btChangeAll, form->btAdd, form->btAutoCorrect}) {
    EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
  }
  // Change replaces the pair with the one word, "the the cat" becoming "the cat", and no unknown
  // word is left.
  form->btChange->click();
  EXPECT_EQ(Text(), "the cat");
  EXPECT_TRUE(form->Completed());
}

TEST_F(SpellingForm, WordWithoutSuggestionsShowsTheDisabledEntry) {
  ASSERT_TRUE(Open("qqqqqqqqqxz"));
  // When there are no suggestions, the list holds one placeholder row and is disabled, so nothing
  // fills Replace With and Change stays disabled.
  ASSERT_EQ(form->SuggestionsListbox->count(), 1);
  EXPECT_EQ(form->SuggestionsListbox->item(0)->text(), "(no suggestions)");
  EXPECT_FALSE(form->SuggestionsListbox->isEnabled());
  EXPECT_TRUE(form->ReplaceWithEdit->text().isEmpty());
  EXPECT_FALSE(form->btChange->isEnabled());
  // Cancel stops the check: not completed.
  form->btCancel->click();
  EXPECT_FALSE(form->Completed());
  EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(SpellingForm, CheckQuizRunsOverTheInstalledDictionaryAndEndsWithTheFinalMessage) {
  TCategory* c = quiz->AddCategory();
  c->SetName("Animals");
  c->AddQuestion()->SetQuestionText("Which animal is teh largest?");
  bool prompted = false;
  // CheckQuiz runs the dialog modally, so the steps are queued before it is called. Each step
  // clicks OK on the final message box if it is open; otherwise it answers the dialog on "teh". It
  // returns false until that message has been answered.
  const auto answers = zv_test::StepUntil(
      [&] {
        if (TMsgForm* box = TMsgForm::Current()) {
          box->btOK->click();  // "The spelling check is complete."
          return true;
        }
        if (auto* form = qobject_cast<TSpellingForm*>(QApplication::activeModalWidget())) {
          prompted = true;
          EXPECT_EQ(form->NotFoundEdit->text(), "teh");
          EXPECT_EQ(form->ReplaceWithEdit->text(), "the");
          form->btChange->click();
        }
        return false;
      },
      "the spelling window and then its final message");
  // True here: the check ran to its end over a quiz that has a question.
  EXPECT_TRUE(TSpellingForm::CheckQuiz(*quiz, registry));
  EXPECT_TRUE(prompted);
  EXPECT_EQ(c->Questions[0]->GetQuestionText(), "Which animal is the largest?");
  // The change made through the dialog marks the quiz modified.
  EXPECT_TRUE(quiz->Modified);
}

TEST_F(SpellingForm, NoCheckWithoutQuestions) {
  quiz->AddCategory()->SetName("teh");
  // A misspelled category name with no question gives CheckQuiz nothing to check, and it returns
  // false.
  EXPECT_FALSE(TSpellingForm::CheckQuiz(*quiz, registry));
}

TEST_F(SpellingForm, OptionsRoundTripThroughTheSettings) {
  SpellOptions options;
  options.IgnoreNumbers = false;
  options.ReportRepeated = false;
  // Options are set away from their defaults before the dialog reads them, so the round trip shows
  // each one kept.
  options.Language = "xx_GONE";
  TSpellOptionsForm dialog(options);
  EXPECT_EQ(dialog.cbLanguage->currentText(), "xx_GONE");
  EXPECT_FALSE(dialog.ckNumbers->isChecked());
  // This box shows IgnoreInternet, left at its default of true. Unchecking it is what makes the
  // saved value false.
  EXPECT_TRUE(dialog.ckInternet->isChecked());
  dialog.ckInternet->setChecked(false);
  dialog.Options().Save(registry);
  SpellOptions back;
  back.Load(registry);
  EXPECT_EQ(back.Language, "xx_GONE");
  EXPECT_FALSE(back.IgnoreNumbers);
  EXPECT_FALSE(back.IgnoreInternet);
  EXPECT_FALSE(back.ReportRepeated);
  // IgnoreAbbreviations is never touched, so it comes back at its default, true.
  EXPECT_TRUE(back.IgnoreAbbreviations);
  if (const char* folder = std::getenv("ZV_SCREENSHOTS")) {
    dialog.show();
    dialog.grab().save(QString::fromUtf8(folder) + "/spell_options_form.png");
  }
}

}  // namespace
}  // namespace zv
