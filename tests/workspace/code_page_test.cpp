// Question texts in the author's own alphabet. The 8-bit texts (questions, answers, their feedback) hold the letters
// of the system code page: a quiz typed in Greek, Russian and Polish through the outline window is saved, reopened,
// exported and played in the emulator with its letters drawn. A letter the code page cannot hold is refused in words
// when typed, pasted or met in a quiz written under another code page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/grades.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/outline/outline_editor.h"
#include "main_form_fixture.h"
#include "platform/data_tree.h"
#include "platform/text_codec.h"
#include "player_templates.h"
#include "player_test_kit.h"
#include "publish/picture_io.h"
#include "qt_test_app.h"
#include "tests/depot/movie_run.h"
#include "widgets/msg_form.h"
#include "widgets/new_tab_set.h"
#include "widgets/tool_btn.h"
#include "workspace/code_page_field.h"
#include "workspace/design_frame.h"
#include "workspace/grade_form.h"
#include "workspace/import_form.h"
#include "workspace/main_form.h"
#include "workspace/property_panels.h"
#include "workspace/quiz_properties_form.h"
#include "workspace/text_page.h"
#include "workspace/user_accounts_form.h"

namespace {

namespace fs = std::filesystem;
using zv_test::AddFromMenu;

// The window lives under the code page the test gives it; the program's code page is Windows-1252 again after.
class CodePageWindow : public zv_test::MainFormFixture {
 protected:
  void TearDown() override {
    watch_.reset();
    MainFormFixture::TearDown();
    zv::SetSystemCodePage(1252);
  }
  zv::TMainForm& MakeFormUnder(int code_page) {
    zv::SetSystemCodePage(code_page);
    return MakeForm();
  }
  // Keys carrying the characters of `text`, as a keyboard of that alphabet sends them, into any control.
  static void TypeInto(QWidget* target, const QString& text) {
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(target, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(target, &release);
    }
  }
  // The program's message box, whenever one comes up until the test ends, is noted and answered with OK / Yes
  // when `agree`, else No.
  void AnswerMessages(bool agree) {
    watch_ = std::make_unique<QTimer>();
    watch_->setInterval(10);
    QObject::connect(watch_.get(), &QTimer::timeout, [this, agree] {
      if (zv::TMsgForm* box = zv::TMsgForm::Current()) {
        boxes_.push_back(box->lbInfo1->text() + "|" + box->lbInfo2->text());
        (agree ? box->btOK : box->btCancel)->click();
      }
    });
    watch_->start();
  }
  std::vector<QString> boxes_;

 private:
  std::unique_ptr<QTimer> watch_;
};

// Dark pixels (the text colour on the light panels) inside a rectangle of a screenshot.
int Ink(const zv::Bitmap32& page, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, page.height); ++y) {
    for (int x = std::max(left, 0); x < std::min(right, page.width); ++x) {
      const std::uint32_t p = page.pixels[static_cast<std::size_t>(y) * page.width + x];
      n += std::min({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}) < 128;
    }
  }
  return n;
}

struct Alphabet {
  const char* name;
  int code_page;
  // Only letters beyond Latin-1, so that nothing but them can put ink where they stand.
  QString question, right, wrong, feedback;
};

// The quiz typed, with each answer's feedback written in its panel, saved, closed and opened again, exported and
// played: the player has the texts as typed, and draws the question, both answers and the feedback of the chosen
// answer, with the quiz's embedded font and with device fonts. Before the code page followed the author, the
// letters were dropped as they were typed.
TEST_F(CodePageWindow, QuestionsTypedInOtherAlphabetsArePlayedWithTheirLetters) {
  const bool emulator = zv::testing::MovieRunnerAvailable();
  const Alphabet alphabets[] = {
      {"Greek", 1253, QStringLiteral(u"Ερώτηση ψωμί"), QStringLiteral(u"Αθήνα"), QStringLiteral(u"Σπάρτη"),
       QStringLiteral(u"Σωστό")},
      {"Russian", 1251, QStringLiteral(u"Вопрос щука"), QStringLiteral(u"Волга"), QStringLiteral(u"Днепр"),
       QStringLiteral(u"Верно")},
      {"Polish", 1250, QStringLiteral(u"ŻĄŁĘ ĆŚŃŹ"), QStringLiteral(u"ąęłń"), QStringLiteral(u"śćźż"),
       QStringLiteral(u"ŚĆŹŻ")},
  };
  for (const Alphabet& a : alphabets) {
    SCOPED_TRACE(a.name);
    zv::TMainForm& f = MakeFormUnder(a.code_page);
    f.NewProject();
    Type(a.question);
    AddFromMenu(f, -2);
    Type(a.right);
    AddFromMenu(f, -2);
    Type(a.wrong);
    zv::TQuestion& typed = *Quiz().Categories[0]->Questions[0];
    ASSERT_EQ(typed.Answers.size(), 2u);
    // Feedback by answer, each answer's own written in its panel.
    ClickText(&zv::EditorOf(typed.QuestionText));
    zv::TPropertyPanels& panels = *f.TextPage()->Panels;
    panels.btQFeedbackByAnswer->click();
    for (const auto& answer : typed.Answers) {
      ClickText(&zv::EditorOf(dynamic_cast<zv::TAnswerEx&>(*answer).AnswerText));
      ASSERT_TRUE(zv_test::AwaitKeyboard(panels.rchAFeedback));
      TypeInto(panels.rchAFeedback, a.feedback);
    }
    EXPECT_TRUE(f.TextPage()->pStatusHint->text().isEmpty()) << f.TextPage()->pStatusHint->text().toStdString();
    dialogs->save_names.push_back(InMyQuizzes(QString::fromLatin1(a.name)));
    f.itSaveAs->trigger();
    f.itClose->trigger();
    ASSERT_TRUE(f.OpenProjectFile(InMyQuizzes(QString::fromLatin1(a.name) + ".pzv")));
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messages[0].text1.toStdString();

    zv::TQuestion& q = *Quiz().Categories[0]->Questions[0];
    EXPECT_EQ(zv::AnsiToUtf8(q.GetQuestionText()), a.question.toStdString());
    auto& right = dynamic_cast<zv::TAnswerChoice&>(*q.Answers[0]);
    auto& wrong = dynamic_cast<zv::TAnswerChoice&>(*q.Answers[1]);
    EXPECT_EQ(right.GetText(), a.right.toStdString());
    EXPECT_EQ(wrong.GetText(), a.wrong.toStdString());
    EXPECT_EQ(zv::AnsiToUtf8(wrong.Feedback), a.feedback.toStdString());
    if (!emulator) continue;

    zv_test::UseBuildDepotFolders();
    zv::SetDataTreeRoots(zv_test::BuildDepot(), box.str() + "overlay/");
    const char* const kinds[] = {"tf", "mc", "mr", "ed", "wb", "mdd", "odd", "", "cz"};
    const std::string kind = kinds[q.Type];
    const std::string qid = std::to_string(q.Id), wrong_id = std::to_string(wrong.Id);
    Quiz().Settings.ShowIntroduction = false;
    Quiz().Settings.ReportingEnabled = false;
    // The page stands still from its first frame, so a screenshot shows every text where the player reports it.
    Quiz().Design.QuestionAnimation.Name.clear();
    Quiz().Design.AnswerAnimation.Name.clear();
    for (const bool embedded : {true, false}) {
      SCOPED_TRACE(embedded ? "embedded font" : "device fonts");
      Quiz().Design.EmbedFont = embedded;
      const fs::path out = fs::path(zv::AppFolders().TempRootFolder) / ("site-" + std::string(a.name));
      ASSERT_TRUE(zv_test::ExportQuizInto(Quiz(), out));
      const fs::path asked = out / "asked.png", answered = out / "answered.png";
      zv::testing::MovieRunOptions options;
      options.movie = out / Quiz().FileTitle / (Quiz().FileTitle + ".swf");
      options.page_script = "ieupdate.js";
      options.width = Quiz().Settings.Width;
      options.height = Quiz().Settings.Height;
      // A screenshot once the emulator has drawn the page the player settled on: a few frames of the page later.
      const std::string painted = "for (let i = 0; i < 4; i++) await new Promise(r => requestAnimationFrame(r));\n";
      options.drive = std::string(zv::testing::kPlayerDrivePrelude) + "await question(\"" + qid + " " + kind +
                      "\");\n" + painted + "await shot(\"" + asked.string() + "\");\nawait press(\"answer:" + wrong_id +
                      "\");\nawait press(\"button:submit\");\nawait expect(\"zvplayer:feedback\");\n" +
                      "await expect(\"zvplayer:settled\");\n" + painted + "await shot(\"" + answered.string() +
                      "\");\n";
      const auto run = zv::testing::RunMovie(options);
      ASSERT_EQ(run.exit, "done") << run.output;
      // The player holds the letters as typed (no "?" in their place).
      const auto traced = [&](const std::string& text) {
        return std::find(run.traces.begin(), run.traces.end(), text) != run.traces.end();
      };
      EXPECT_TRUE(traced("zvplayer:feedback " + a.feedback.toStdString())) << ::testing::PrintToString(run.traces);

      // Where the player reports its elements: the question panel's middle and each answer's mark.
      const auto position = [&](const std::string& name) {
        for (const std::string& t : run.traces) {
          if (t.rfind("zvplayer:at " + name + " ", 0) == 0) {
            int x = 0, y = 0;
            std::sscanf(t.c_str() + 13 + name.size(), "%d %d", &x, &y);
            return std::pair<int, int>(x, y);
          }
        }
        ADD_FAILURE() << "no position of " << name;
        return std::pair<int, int>(-100, -100);
      };
      const auto [qx, qy] = position("question:" + qid);
      const auto [rx, ry] = position("answer:" + std::to_string(right.Id));
      const auto [wx, wy] = position("answer:" + wrong_id);
      if (const char* keep = std::getenv("ZV_KEEP_CODE_PAGE_SHOTS")) {  // to look at them
        for (const fs::path& shot : {asked, answered}) {
          fs::copy_file(shot,
                        fs::path(keep) /
                            (std::string(a.name) + (embedded ? "-embedded-" : "-device-") + shot.filename().string()),
                        fs::copy_options::overwrite_existing);
        }
      }
      const zv::Bitmap32 before = zv::LoadPictureArgb(asked.string());
      const zv::Bitmap32 after = zv::LoadPictureArgb(answered.string());
      ASSERT_GT(before.width, 0);
      ASSERT_GT(after.width, 0);
      // A line of text across the question panel's middle; each answer's text right of its mark.
      EXPECT_GT(Ink(before, 20, qy - 5, Quiz().Settings.Width - 20, qy + 5), 30) << "question at " << qx << "," << qy;
      EXPECT_GT(Ink(before, rx + 12, ry - 7, rx + 200, ry + 7), 15) << "answer at " << rx << "," << ry;
      EXPECT_GT(Ink(before, wx + 12, wy - 7, wx + 200, wy + 7), 15) << "answer at " << wx << "," << wy;
      // The feedback comes below the answers' panel (whose frame ends half a row below the last answer), where
      // nothing was drawn before.
      const int below = std::max(ry, wy) + 32;
      const int feedback_ink = Ink(after, 20, below, Quiz().Settings.Width - 20, below + 28);
      EXPECT_GT(feedback_ink, Ink(before, 20, below, Quiz().Settings.Width - 20, below + 28) + 15);
    }
    f.itClose->trigger();
  }
}

// A letter the code page has no byte for is not inserted, in the outline or in an answer's feedback, and the status
// line says why; the next letter the outline takes clears the notice.
TEST_F(CodePageWindow, TypedLetterOutsideTheCodePageIsRefusedOnTheStatusLine) {
  zv::TMainForm& f = MakeFormUnder(1250);
  f.NewProject();
  Type(QStringLiteral(u"Łódź Ω"));
  const zv::TQuestion& q = *Quiz().Categories[0]->Questions[0];
  EXPECT_EQ(zv::AnsiToUtf8(q.GetQuestionText()), "\xC5\x81\xC3\xB3\x64\xC5\xBA ");  // "Łódź "
  const QString hint = f.TextPage()->pStatusHint->text();
  EXPECT_TRUE(hint.contains(QStringLiteral(u"\"Ω\""))) << hint.toStdString();
  EXPECT_TRUE(hint.contains(QStringLiteral("windows-1250"))) << hint.toStdString();
  Type(QStringLiteral("x"));
  EXPECT_TRUE(f.TextPage()->pStatusHint->text().isEmpty());

  // The same in an answer's feedback, written in its panel: the letter does not stay in the box.
  AddFromMenu(f, -2);
  Type(QStringLiteral("a"));
  ClickText(&zv::EditorOf(q.QuestionText));
  zv::TPropertyPanels& panels = *f.TextPage()->Panels;
  panels.btQFeedbackByAnswer->click();
  auto& answer = dynamic_cast<zv::TAnswerChoice&>(*q.Answers[0]);
  ClickText(&zv::EditorOf(answer.AnswerText));
  ASSERT_TRUE(zv_test::AwaitKeyboard(panels.rchAFeedback));
  TypeInto(panels.rchAFeedback, QStringLiteral(u"żΩł"));
  EXPECT_EQ(panels.rchAFeedback->toPlainText(), QStringLiteral(u"żł"));
  EXPECT_EQ(zv::AnsiToUtf8(answer.Feedback), "\xC5\xBC\xC5\x82");  // "żł"
  EXPECT_TRUE(f.TextPage()->pStatusHint->text().contains(QStringLiteral(u"\"Ω\"")))
      << f.TextPage()->pStatusHint->text().toStdString();
}

// The refusal of a typed letter fits the status line of the window at its default size, and says how to write that
// letter: the code page that holds it (ZV_CODE_PAGE, or a locale of its language), or that no 8-bit code page does.
// Before, it ran past the window's edge ("... take any let") and named no way to write the letter.
TEST_F(CodePageWindow, TypedLetterRefusalFitsTheStatusLineAndSaysHowToWriteIt) {
  struct Case {
    int code_page;
    QString letter;
    const char* how;  // a part of the message
  } const cases[] = {
      {1250, QStringLiteral(u"Ω"), "ZV_CODE_PAGE=1253"},    // Greek
      {1252, QStringLiteral(u"Ж"), "ZV_CODE_PAGE=1251"},    // Cyrillic
      {1251, QStringLiteral(u"ő"), "ZV_CODE_PAGE=1250"},    // Hungarian
      {1251, QStringLiteral(u"日"), "no 8-bit code page"},  // in none of them
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter.toStdString());
    form.reset();
    zv::TMainForm& f = MakeFormUnder(c.code_page);
    ASSERT_EQ(f.width(), 850);
    f.NewProject();
    Type(c.letter);
    const QLabel* hint = f.TextPage()->pStatusHint;
    const QString said = hint->text();
    EXPECT_TRUE(said.contains(QStringLiteral("\"") + c.letter + QStringLiteral("\""))) << said.toStdString();
    EXPECT_TRUE(said.contains(QString::fromUtf8(c.how))) << said.toStdString();
    EXPECT_LE(hint->fontMetrics().horizontalAdvance(said), hint->contentsRect().width())
        << "cut at the window's edge: " << said.toStdString();
    // A picture of the window for a person to look at, when asked for.
    if (const char* shot = std::getenv("ZV_CODE_PAGE_STATUS_SHOT")) {
      f.grab().save(QString::fromUtf8(shot) + QString::number(c.code_page) + c.letter + ".png");
    }
  }
}

// A paste of a Chinese text of 1,500 letters into a question: the box names the first letters and how many more,
// and stands whole on the screen with its Yes and No. Before, it listed every letter and its buttons were below the
// screen's edge.
TEST_F(CodePageWindow, LettersOfALongTextInAnotherScriptAreNamedInABoxThatFitsTheScreen) {
  zv::TMainForm& f = MakeFormUnder(1250);
  f.NewProject();
  QString chinese;
  for (char32_t c = 0x4E00; c < 0x4E00 + 1500; ++c) chinese += QString::fromUcs4(&c, 1);
  QApplication::clipboard()->setText(QStringLiteral("Pytanie ") + chinese);
  QRect box_frame, yes, no, screen;
  QString headline;
  ClickText(&zv::EditorOf(Quiz().Categories[0]->Questions[0]->QuestionText));
  const auto watch = zv_test::StepUntil(
      [&] {
        zv::TMsgForm* box = zv::TMsgForm::Current();
        if (!box || !box->isVisible()) return false;
        box_frame = box->frameGeometry();
        yes = QRect(box->btOK->mapToGlobal(QPoint(0, 0)), box->btOK->size());
        no = QRect(box->btCancel->mapToGlobal(QPoint(0, 0)), box->btCancel->size());
        screen = box->screen()->availableGeometry();
        headline = box->lbInfo1->text();
        if (const char* shot = std::getenv("ZV_CODE_PAGE_BOX_SHOT")) box->grab().save(shot);
        box->btCancel->click();
        return true;
      },
      "the box naming the letters the paste would lose");
  f.TextPage()->itPaste->trigger();
  ASSERT_FALSE(headline.isEmpty()) << "no box came up";
  // The letters from U+4E00 on, in the text's order: the first ones named, the rest counted.
  EXPECT_TRUE(headline.contains(chinese.left(20))) << headline.toStdString();
  EXPECT_FALSE(headline.contains(chinese.mid(100, 1))) << headline.toStdString();
  EXPECT_TRUE(headline.contains(QStringLiteral(" more"))) << headline.toStdString();
  EXPECT_TRUE(screen.contains(box_frame)) << "the box " << box_frame.top() << ".." << box_frame.bottom()
                                          << " on a screen " << screen.top() << ".." << screen.bottom();
  EXPECT_TRUE(screen.contains(yes) && screen.contains(no)) << "Yes and No are off the screen";
  EXPECT_EQ(zv::AnsiToUtf8(Quiz().Categories[0]->Questions[0]->GetQuestionText()), "");
}

// A paste that would lose letters names them, and says how they could be written; the author chooses: No pastes
// nothing, Yes pastes the rest.
TEST_F(CodePageWindow, PasteOfLettersOutsideTheCodePageNamesThemAndTheAuthorChooses) {
  for (const bool agree : {false, true}) {
    SCOPED_TRACE(agree ? "go on without them" : "cancel");
    boxes_.clear();
    form.reset();  // a window of its own, with the focus where the author left it
    zv::TMainForm& f = MakeFormUnder(1250);
    f.NewProject();
    QApplication::clipboard()->setText(QStringLiteral(u"Pytanie 日本 żółć 日"));
    AnswerMessages(agree);
    ClickText(&zv::EditorOf(Quiz().Categories[0]->Questions[0]->QuestionText));  // the author clicks into the question
    f.TextPage()->itPaste->trigger();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].toStdString(),
              "These letters cannot be written in question texts under windows-1250: \xE6\x97\xA5\xE6\x9C\xAC. The "
              "title, introduction and messages take any letter. No 8-bit code page holds them.|Paste the text "
              "without them?");
    const zv::TQuestion& q = *Quiz().Categories[0]->Questions[0];
    EXPECT_EQ(zv::AnsiToUtf8(q.GetQuestionText()),
              agree ? "Pytanie  \xC5\xBC\xC3\xB3\xC5\x82\xC4\x87" : "");  // the letters left out, never "?"
    Quiz().SetModified(false);
  }
}

// A quiz whose question holds Greek letters, opened where the code page is Windows-1252: the author is told which
// letters and which code page holds them; No leaves the quiz closed, so it is never saved back with "?".
TEST_F(CodePageWindow, QuizWrittenUnderAnotherCodePageIsNamedBeforeItOpens) {
  zv::TMainForm& f = MakeFormUnder(1253);
  f.NewProject();
  Type(QStringLiteral(u"Ερώτηση"));
  dialogs->save_names.push_back(InMyQuizzes("greek"));
  f.itSaveAs->trigger();
  f.itClose->trigger();
  form.reset();

  zv::TMainForm& here = MakeFormUnder(1252);
  dialogs->msg_answers = {0, 1};
  const QString file = InMyQuizzes("greek.pzv");
  EXPECT_FALSE(here.OpenProjectFile(file));
  EXPECT_EQ(here.Quiz(), nullptr);
  ASSERT_EQ(dialogs->messages.size(), 1u);
  const std::string headline = dialogs->messages[0].text1.toStdString();
  EXPECT_NE(headline.find("windows-1252"), std::string::npos) << headline;
  EXPECT_NE(headline.find("\xCE\x95\xCF\x81\xCF\x8E\xCF\x84\xCE\xB7\xCF\x83"), std::string::npos)  // "Ερώτησ"
      << headline;
  EXPECT_NE(dialogs->messages[0].text2.toStdString().find("windows-1253"), std::string::npos)
      << dialogs->messages[0].text2.toStdString();
  // With the author's consent the quiz opens, the letters shown as "?".
  EXPECT_TRUE(here.OpenProjectFile(file));
  ASSERT_NE(here.Quiz(), nullptr);
  EXPECT_EQ(Quiz().Categories[0]->Questions[0]->GetQuestionText(), "???????");
}

// Questions imported from a quiz written under another code page: the letters this one cannot hold are named
// before anything is imported, and the author chooses; No imports nothing, Yes imports with "?" in their place.
TEST_F(CodePageWindow, ImportOfLettersOutsideTheCodePageNamesThemAndTheAuthorChooses) {
  zv::TMainForm& f = MakeFormUnder(1253);
  NewSavedQuiz("greek", QStringLiteral(u"Ερώτηση"));
  ASSERT_TRUE(f.CloseProject());
  zv::SetSystemCodePage(1252);
  NewSavedQuiz("mine", QStringLiteral("My own question"));
  for (const bool agree : {false, true}) {
    SCOPED_TRACE(agree ? "import with \"?\"" : "cancel");
    boxes_.clear();
    dialogs->open_names.push_back(InMyQuizzes("greek.pzv"));
    const auto import = zv_test::StepUntil(
        [] {
          auto* form = qobject_cast<zv::TImportForm*>(QApplication::activeModalWidget());
          if (!form) return false;
          form->TreeView->topLevelItem(0)->setCheckState(0, Qt::Checked);  // what a click on its mark does
          QTest::mouseClick(form->btImport, Qt::LeftButton);
          return true;
        },
        "the Import window");
    AnswerMessages(agree);
    f.itImport->trigger();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].toStdString(),
              "These letters cannot be written in question texts under windows-1252: "
              "\xCE\x95\xCF\x81\xCF\x8E\xCF\x84\xCE\xB7\xCF\x83. The title, introduction and messages take any "
              "letter. Start Zentrova with ZV_CODE_PAGE=1253 (or under a locale of their language) to write them.|"
              "Import the questions with \"?\" in their place?");
    ASSERT_EQ(Quiz().Categories.size(), agree ? 2u : 1u);
  }
  EXPECT_EQ(Quiz().Categories[1]->Questions[0]->GetQuestionText(), "???????");
}

// The 8-bit fields typed in line edits and text boxes (the hyperlink address, the info e-mail and web address, the
// quiz's domain, login captions, password and grade texts, user accounts) take no letter the code page cannot hold:
// "ac", the caret moved back, then "Ωψ" from one key and "b" leave "abc" in the field and in what it stores, and a
// note by the field names the letters and the code page. Before, the letters stayed in the field and were stored
// as "?".
TEST_F(CodePageWindow, EightBitFieldsRefuseLettersOutsideTheCodePageInWords) {
  zv_test::WritePlayerTemplates(box.path() / "templates");
  zv::TMainForm& f = MakeFormUnder(1252);
  f.NewProject();
  Type(QStringLiteral("Link here"));
  MakeLink(1, 5);
  zv::TQuestion& question = *Quiz().Categories[0]->Questions[0];
  zv::TAnswer* answer = question.AddAnswer();
  answer->Texts()[0]->SetText("Four");
  dynamic_cast<zv::TAnswerChoice&>(*answer).SetCorrect(true);
  zv_test::UseTemplatePlayer(Quiz());
  zv::TPropertiesForm properties(Quiz(), &f);
  properties.show();
  zv::TGradeForm grade(&f);
  grade.show();
  zv::TUserAccountsForm accounts(box.path() / "ua.txt", &f);
  accounts.show();
  QTableWidget* grid = accounts.StringGrid;
  zv::TDesignFrame& design = *f.DesignFrame();
  const auto click = [](QWidget* w, QPoint at) { QTest::mouseClick(w, Qt::LeftButton, {}, at); };
  // The Design page, its layout list at "Info Button" (the row whose options hold the e-mail and web address).
  const auto info_options = [&] {
    f.btQuizDesign->trigger();
    QListWidget* list = design.cklGeneralLayout;
    click(list->viewport(), list->visualItemRect(list->item(5)).center());
  };
  const auto properties_tab = [&](int tab) { click(properties.TabSet, properties.TabSet->TabRect(tab).center()); };
  const auto link_url = [&] { return zv::AnsiToUtf8(Outline(Quiz()).CurrentEdit->GetHyperlinkAtCaret()->Url); };
  const auto grade_message = [&] {
    const zv::TGrade* g = Quiz().Grades.GetItem(Quiz().Grades.Selected);
    return g ? zv::AnsiToUtf8(g->Message) : std::string("(no grade selected)");
  };

  struct Case {
    const char* name;
    std::function<QWidget*()> open;       // the editor, ready for keys
    std::function<std::string()> stored;  // what the field keeps once typed, when it stores as it is typed
  } const cases[] = {
      {"hyperlink address", [&] { return f.TextPage()->edURL; }, link_url},
      {"info e-mail",
       [&] {
         info_options();
         return design.edInfoEmail;
       },
       [&] { return zv::AnsiToUtf8(Quiz().Design.InfoEmail); }},
      {"info web site", [&] { return design.edInfoWebSite; }, [&] { return zv::AnsiToUtf8(Quiz().Design.InfoWeb); }},
      {"domain lock",
       [&] {
         properties_tab(1);  // "Security"
         return properties.edDomain;
       },
       {}},
      {"user id caption", [&] { return properties.edUserIDCaption; }, {}},
      {"password", [&] { return properties.edPasswordValue; }, {}},
      {"custom field caption", [&] { return properties.edCustomFieldCaption; }, {}},
      {"grade feedback",
       [&] {
         properties_tab(0);  // "General": results by grade level
         click(properties.rbGradeLevel, properties.rbGradeLevel->rect().center());
         properties_tab(3);  // "Results", shown, with the first grade chosen
         if (!properties.ckShowResults->isChecked()) click(properties.ckShowResults, {4, 4});
         QTreeWidget* grades = properties.ListView;
         click(grades->viewport(), grades->visualItemRect(grades->topLevelItem(0)).center());
         return properties.rchGradeFeedback;
       },
       grade_message},
      {"grade status", [&] { return grade.edStatus; }, {}},
      {"user account cell",
       [&] {
         grid->setCurrentCell(0, 0);
         EXPECT_TRUE(zv_test::AwaitKeyboard(grid));
         QTest::keyClick(grid, Qt::Key_F2);
         return grid->findChild<QLineEdit*>();
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* editor = c.open();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible()) << "the field is not on screen";
    ASSERT_TRUE(zv_test::AwaitKeyboard(editor));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Backspace);
    TypeInto(editor, QStringLiteral("ac"));
    QTest::keyClick(editor, Qt::Key_Left);
    QKeyEvent greek(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral(u"Ωψ"));
    QApplication::sendEvent(editor, &greek);
    const QLabel* notice = zv::CodePageFieldNotice(editor->window());
    const QString said = notice && notice->isVisible() ? notice->text() : QString();
    EXPECT_TRUE(said.contains(QStringLiteral(u"\"Ωψ\""))) << "the note by the field: " << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("windows-1252"))) << "the note by the field: " << said.toStdString();
    TypeInto(editor, QStringLiteral("b"));
    const auto* line = qobject_cast<QLineEdit*>(editor);
    const auto* text_box = qobject_cast<QPlainTextEdit*>(editor);
    EXPECT_EQ(line ? line->text() : text_box->toPlainText(), QStringLiteral("abc"));
    if (c.stored) {
      EXPECT_EQ(c.stored(), "abc");
    }
  }
  // The accounts cell, committed with Enter, holds what the editor kept.
  ASSERT_TRUE(zv_test::AwaitKeyboard(grid->findChild<QLineEdit*>()));
  QTest::keyClick(grid->findChild<QLineEdit*>(), Qt::Key_Return);
  QApplication::processEvents();  // the view commits the editor's text on a queued call
  const QTableWidgetItem* cell = grid->item(0, 0);
  EXPECT_EQ(cell ? cell->text() : QString(), QStringLiteral("abc"));
}

}  // namespace
