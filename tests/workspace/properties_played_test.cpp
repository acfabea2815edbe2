// What the author sets in the Properties window is what the learner gets: settings ticked, chosen and typed in the
// real window (File > Properties), the quiz exported and played in the emulator as a learner takes it. Every
// setting the window greys out, hides or implies is played in the state the window shows.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "main_form_fixture.h"
#include "platform/data_tree.h"
#include "player_test_kit.h"
#include "tests/depot/movie_run.h"
#include "user_input.h"
#include "widgets/new_notebook.h"
#include "widgets/new_tab_set.h"
#include "workspace/main_form.h"
#include "workspace/quiz_properties_form.h"
#include "workspace/user_accounts_form.h"

namespace {

namespace fs = std::filesystem;
using zv::TPropertiesForm;

// The author's hands on the window's controls: a tab, a tick, a choice from a combo's list, a text typed over.
void Tab(TPropertiesForm& w, int index) {
  QTest::mouseClick(w.TabSet, Qt::LeftButton, {}, w.TabSet->TabRect(index).center());
  EXPECT_EQ(w.Notebook->ActivePageIndex(), index);
}
void Tick(QAbstractButton* box) {
  ASSERT_TRUE(box->isVisible() && box->isEnabled()) << box->text().toStdString() << " is hidden or greyed";
  const bool was = box->isChecked();
  zv_test::ClickMark(box);
  if (qobject_cast<QCheckBox*>(box)) {
    EXPECT_NE(box->isChecked(), was) << box->text().toStdString();
  }
}
void Choose(QComboBox* combo, int index) {
  zv_test::Click(combo);
  QAbstractItemView* list = combo->view();
  zv_test::PumpUntil([&] { return list->isVisible(); }, 20000, "the combo's list");
  ASSERT_TRUE(zv_test::AwaitKeyboard(list));
  // Down or Up to the item in the open list, Enter to take it.
  for (int i = combo->currentIndex(); i != index; i += i < index ? 1 : -1) {
    QTest::keyClick(list, i < index ? Qt::Key_Down : Qt::Key_Up);
  }
  QTest::keyClick(list, Qt::Key_Return);
  zv_test::PumpUntil([&] { return combo->currentIndex() == index && !list->isVisible(); }, 20000, "the combo's choice");
}
void TypeIn(QLineEdit* box, const QString& text) {
  zv_test::Click(box);
  zv_test::Retype(box, text);  // once the box has the keyboard
}

// "Define..." on the Security page: the account typed into the grid's first row (Tab to the password, Enter to
// end), OK.
void DefineAccount(TPropertiesForm& w, const QString& user, const QString& password) {
  const bool shown = zv_test::AnswerWindow<zv::TUserAccountsForm>(
      [&] { zv_test::Click(w.btUserAccounts); },
      [&](zv::TUserAccountsForm& accounts) {
        ASSERT_TRUE(zv_test::AwaitActiveWindow(&accounts));
        QTableWidget* grid = accounts.StringGrid;
        zv_test::PumpUntil([&] { return grid->hasFocus(); }, 20000, "the grid's focus");
        for (const QString& text : {user, password}) {
          // The first key opens the cell's box, which takes the keys after it.
          for (QChar c : text) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
          QTest::keyClick(QApplication::focusWidget(), text == user ? Qt::Key_Tab : Qt::Key_Return);
        }
        zv_test::PumpUntil(
            [&] {
              return grid->item(0, 0) && grid->item(0, 0)->text() == user && grid->item(0, 1) &&
                     grid->item(0, 1)->text() == password;
            },
            20000, "the account in the grid");
      },
      true);
  EXPECT_TRUE(shown) << "no User Accounts window";
}

class PropertiesPlayed : public zv_test::MainFormFixture {
 protected:
  void SetUp() override {
    MainFormFixture::SetUp();
    if (!zv::testing::MovieRunnerAvailable()) GTEST_SKIP() << "no emulator runner in this build";
  }

  // A new quiz of one question, "Yes" right and "No" wrong, straight to the question (no introduction), the
  // finish page with its Finish and Print buttons.
  void MakeQuiz() {
    zv::TMainForm& f = MakeForm();
    f.NewProject();
    Type(QStringLiteral("Two and two make four."));
    zv_test::AddFromMenu(f, -2);
    Type(QStringLiteral("Yes"));
    zv_test::AddFromMenu(f, -2);
    Type(QStringLiteral("No"));
    zv::TQuestion& q = *Quiz().Categories[0]->Questions[0];
    ASSERT_EQ(q.Answers.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) dynamic_cast<zv::TAnswerChoice&>(*q.Answers[i]).SetCorrect(i == 0);
    q.FeedbackMode = zv::TFeedbackMode::None;
    const char* const kinds[] = {"tf", "mc", "mr", "ed", "wb", "mdd", "odd", "", "cz"};
    question_ = std::to_string(q.Id) + " " + kinds[q.Type];
    right_ = std::to_string(q.Answers[0]->Id);
    Quiz().Settings.ShowIntroduction = false;
    Quiz().Design.FinishButton = true;
    Quiz().Design.PrintButton = true;
    zv_test::UseBuildDepotFolders();
    zv::SetDataTreeRoots(zv_test::BuildDepot(), box.str() + "overlay/");
  }

  // File > Properties; `act` works the controls as the author does, then OK.
  void InProperties(const std::function<void(TPropertiesForm&)>& act) {
    const bool shown = zv_test::AnswerWindow<TPropertiesForm>([&] { form->itProperties->trigger(); },
                                                              [&](TPropertiesForm& w) {
                                                                ASSERT_TRUE(zv_test::AwaitActiveWindow(&w));
                                                                act(w);
                                                              },
                                                              true);
    EXPECT_TRUE(shown) << "no Properties window";
  }

  // The quiz exported as File > Export writes it, and taken in the emulator by the drive script.
  zv::testing::MovieRunResult Play(const std::string& drive) {
    const fs::path out = fs::path(zv::AppFolders().TempRootFolder) / ("site-" + std::to_string(++runs_));
    zv_test::ExportQuizInto(Quiz(), out);
    zv::testing::MovieRunOptions options;
    // A course goes into a package folder of its own.
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
      if (entry.path().filename() == Quiz().FileTitle + ".swf") options.movie = entry.path();
    }
    EXPECT_FALSE(options.movie.empty()) << "no movie exported";
    if (fs::exists(options.movie.parent_path() / "ieupdate.js")) options.page_script = "ieupdate.js";
    options.width = Quiz().Settings.Width;
    options.height = Quiz().Settings.Height;
    options.drive = std::string(zv::testing::kPlayerDrivePrelude) + drive +
                    // Every trace of the last page in before the run ends.
                    "for (let i = 0; i < 3; i++) await new Promise(r => requestAnimationFrame(r));\n";
    return zv::testing::RunMovie(options);
  }

  // Drive steps: the login page's fields filled and sent; the question answered right and submitted.
  static std::string Login(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string script;
    for (const auto& [field, text] : fields) {
      script += "await press(\"field:" + field + "\"); await type(\"" + text + "\");\n";
    }
    return script + "await press(\"button:login\");\n";
  }
  std::string AnswerRight() const {
    return "await question(\"" + question_ + "\");\nawait press(\"answer:" + right_ + "\");\n";
  }
  std::string Submit() const { return AnswerRight() + "await press(\"button:submit\");\n"; }

  std::string question_, right_;
  int runs_ = 0;
};

const std::string kLoginPage = "await expect(\"zvplayer:page login\");\n";

bool Traced(const zv::testing::MovieRunResult& run, const std::string& text) {
  return std::any_of(run.traces.begin(), run.traces.end(),
                     [&](const std::string& t) { return t.find(text) != std::string::npos; });
}

// Properties > Security: Ask Password, then "User Accounts", then Define... bob / pw2, OK. The window shows
// "Ask User ID" ticked and greyed, and the player asks for the user id beside the password. Before, the quiz was
// saved without the user-id flag, the player showed the password field alone and refused every learner.
TEST_F(PropertiesPlayed, UserAccountsAskForTheUserIdBesideThePassword) {
  MakeQuiz();
  InProperties([](TPropertiesForm& w) {
    Tab(w, 1);
    EXPECT_FALSE(w.ckAskUserID->isChecked());
    Tick(w.ckAskPassword);
    Choose(w.cbPassword, 1);  // "User Accounts"
    EXPECT_TRUE(w.ckAskUserID->isChecked());
    EXPECT_FALSE(w.ckAskUserID->isEnabled());
    DefineAccount(w, "bob", "pw2");
  });
  // The quiz keeps the author's own unticked box, as quizzes saved before did: the player asks all the same.
  EXPECT_FALSE(Quiz().Settings.AskUserId);
  const auto run = Play(kLoginPage + Login({{"userid", "bob"}, {"password", "pw2"}}) +
                        "await expect(\"zvplayer:login accepted\");\n" + AnswerRight());
  ASSERT_EQ(run.exit, "done") << run.output;

  // Without accounts again, the box is the author's own: unticked as before, and no user id is asked.
  InProperties([](TPropertiesForm& w) {
    Tab(w, 1);
    Choose(w.cbPassword, 0);  // "Pre-set"
    EXPECT_FALSE(w.ckAskUserID->isChecked());
    EXPECT_TRUE(w.ckAskUserID->isEnabled());
  });
  EXPECT_FALSE(Quiz().Settings.AskUserId);
}

// One row per state the window's own controls leave a dependent setting in: what the learner is asked and what
// the player does. Rows marked "before" failed on the player that read the settings the window greys or hides.
TEST_F(PropertiesPlayed, EveryDependentSettingPlaysAsTheWindowShowsIt) {
  MakeQuiz();
  const zv::TQuizSettings fresh = Quiz().Settings;
  const std::string finish = "await expect(\"zvplayer:page finish\");\n";
  // The finish page drawn again once the result went (or, without reporting, was not to be sent).
  const std::string sent = "await expect(\"zvplayer:result\");\nawait expect(\"zvplayer:page finish\");\n";
  struct Row {
    const char* state;
    std::function<void(TPropertiesForm&)> set;
    std::string drive;                // what the learner meets and does, in order
    std::vector<std::string> absent;  // traces (parts of) that must not come
  };
  const std::vector<Row> rows = {
      {"Ask Password ticked, User Accounts chosen, Ask Password unticked, Ask User ID ticked: the user id alone, "
       "no password checked",
       [](TPropertiesForm& w) {
         Tab(w, 1);
         Tick(w.ckAskPassword);
         Choose(w.cbPassword, 1);
         Tick(w.ckAskPassword);
         Tick(w.ckAskUserID);
       },
       kLoginPage + Login({{"userid", "anyone"}}) + "await expect(\"zvplayer:login accepted\");\n" + Submit() + finish,
       {"zvplayer:at field:password"}},
      {"Pre-set password typed, Ask User ID left unticked: the password alone",
       [](TPropertiesForm& w) {
         Tab(w, 1);
         Tick(w.ckAskPassword);
         TypeIn(w.edPasswordValue, "secret");
       },
       kLoginPage + Login({{"password", "wrong"}}) + "await expect(\"zvplayer:login refused\");\n" + kLoginPage +
           Login({{"password", "secret"}}) + "await expect(\"zvplayer:login accepted\");\n" + Submit() + finish,
       {"zvplayer:at field:userid"}},
      {"Custom Field with Requested: the field alone, which must be filled",
       [](TPropertiesForm& w) {
         Tab(w, 1);
         Tick(w.ckAskCustomField);
         Tick(w.ckAskCustomFieldRequired);
       },
       kLoginPage + Login({}) + kLoginPage + "await expect(\"zvplayer:message Please fill in all the fields.\");\n" +
           Login({{"custom", "Group 7"}}) + "await expect(\"zvplayer:login accepted\");\n" + Submit() + finish,
       {"zvplayer:at field:userid", "zvplayer:at field:password"}},
      {"Requested ticked, then Custom Field unticked (Requested greyed): no login page",
       [](TPropertiesForm& w) {
         Tab(w, 1);
         Tick(w.ckAskCustomField);
         Tick(w.ckAskCustomFieldRequired);
         Tick(w.ckAskCustomField);
         EXPECT_FALSE(w.ckAskCustomFieldRequired->isEnabled());
       },
       Submit() + finish,
       {"zvplayer:page login"}},
      {"Time Limit ticked with 00:00:02: the quiz ends when it runs out",
       [](TPropertiesForm& w) {
         Tab(w, 0);
         Tick(w.ckTimeLimited);
         TypeIn(w.edTimeLimited, " 00002");
       },
       "await expect(\"zvplayer:quiz time limit 2\");\nawait expect(\"zvplayer:quiz time up\", 15000);\n" + finish,
       {}},
      {"00:00:02 typed, then Time Limit unticked (the time greyed): no limit",
       [](TPropertiesForm& w) {
         Tab(w, 0);
         Tick(w.ckTimeLimited);
         TypeIn(w.edTimeLimited, " 00002");
         Tick(w.ckTimeLimited);
       },
       Submit() + "await expect(\"100 passed\");\n" + finish,
       {"zvplayer:quiz time"}},
      {"Finish without answering ticked with all at once, then one at a time (the box greyed): no Finish on the "
       "question (before: Finish)",
       [](TPropertiesForm& w) {
         Tab(w, 0);
         Tick(w.rbSubmitAllQuestions);
         Tick(w.ckFinishWhAnswer);
         Tick(w.rbSubmitOneQuestion);
       },
       Submit() + finish,
       {"zvplayer:at button:finish"}},
      {"Break ticked with one at a time, then all at once (the box greyed): no break offered, Finish sends all",
       [](TPropertiesForm& w) {
         Tab(w, 0);
         Tick(w.ckTakePause);
         Tick(w.rbSubmitAllQuestions);
       },
       AnswerRight() + "await press(\"button:finish\");\nawait expect(\"100 passed\");\n" + finish,
       {"zvplayer:at check:takebreak"}},
      {"Passing Score with the certificate: a pass offers it",
       [](TPropertiesForm& w) {
         Tab(w, 3);
         Tick(w.ckCertificate);
       },
       Submit() + sent + "await at(\"button:certificate\");\n",
       {}},
      {"Certificate ticked, then Grade level (the certificate hidden): the grade's status, no certificate "
       "(before: Certificate)",
       [](TPropertiesForm& w) {
         Tab(w, 3);
         Tick(w.ckCertificate);
         Tab(w, 0);
         Tick(w.rbGradeLevel);
       },
       Submit() + "await expect(\"100 passed grade\");\n" + sent + "await at(\"button:print\");\n",
       {"zvplayer:at button:certificate", "zvplayer:line Passing Score"}},
      {"Certificate and pass action Go To URL set, then the result hidden: the info page, its Close action, no "
       "score and no certificate (before: Certificate)",
       [](TPropertiesForm& w) {
         Tab(w, 3);
         Tick(w.ckCertificate);
         Choose(w.cbActionOnPass, 1);
         TypeIn(w.edActionOnPass, "http://example.test/pass");
         Tick(w.ckShowResults);
       },
       Submit() + sent + "await press(\"button:close\");\nawait expect(\"zvplayer:message The quiz is over.\");\n",
       {"zvplayer:at button:certificate", "zvplayer:line Your Score", "zvplayer:line Passed"}},
      {"Pass action Go To URL typed, then Close chosen (the address hidden): Finish closes",
       [](TPropertiesForm& w) {
         Tab(w, 3);
         Choose(w.cbActionOnPass, 1);
         TypeIn(w.edActionOnPass, "http://example.test/pass");
         Choose(w.cbActionOnPass, 3);
         EXPECT_FALSE(w.edActionOnPass->isVisible());
       },
       Submit() + sent + "await press(\"button:close\");\nawait expect(\"zvplayer:message The quiz is over.\");\n",
       {}},
      {"Server script with Allow continuing unticked: the unsent result keeps the learner on the finish page",
       [](TPropertiesForm& w) {
         Tab(w, 4);
         Tick(w.rbServerScript);
         Tick(w.ckAllowContinue);
       },
       Submit() + "await expect(\"zvplayer:result not sent\");\nawait expect(\"zvplayer:page finish\");\n" +
           "await at(\"button:retry\");\n",
       {"zvplayer:at button:close"}},
      {"Allow continuing unticked for the server script, then SCORM (the box hidden): the learner goes on "
       "(before: kept)",
       [](TPropertiesForm& w) {
         Tab(w, 4);
         Tick(w.rbServerScript);
         Tick(w.ckAllowContinue);
         Tick(w.rbLMS);
         Tick(w.rbSCORM);
         EXPECT_FALSE(w.pAllowContinue->isVisible());
       },
       Submit() + "await expect(\"zvplayer:result not sent\");\nawait expect(\"zvplayer:page finish\");\n" +
           "await at(\"button:close\");\n",
       {}},
      {"AICC with interactions chosen for SCORM before (the level greyed): the score alone, and the learner goes on "
       "when the course could not be told",
       [](TPropertiesForm& w) {
         Tab(w, 4);
         Tick(w.rbLMS);
         Choose(w.cbLMSLevel, 1);
         Tick(w.rbAICC);
         EXPECT_FALSE(w.cbLMSLevel->isEnabled());
       },
       Submit() + "await expect(\"zvplayer:result not sent\");\nawait expect(\"zvplayer:page finish\");\n" +
           "await at(\"button:close\");\n",
       {}},
      {"Server script chosen, then No Reporting (its page hidden): nothing is sent",
       [](TPropertiesForm& w) {
         Tab(w, 4);
         Tick(w.rbServerScript);
         Tick(w.rbNoReporting);
       },
       Submit() + "await expect(\"zvplayer:result sent\");\nawait expect(\"zvplayer:page finish\");\n" +
           "await at(\"button:close\");\n",
       {"not sent"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.state);
    // Each row from a new quiz's settings.
    Quiz().Settings = fresh;
    fs::remove(Quiz().QuizFolder / "ua.txt");
    InProperties(row.set);
    const auto run = Play(row.drive);
    EXPECT_EQ(run.exit, "done") << run.output;
    for (const std::string& text : row.absent) EXPECT_FALSE(Traced(run, text)) << text;
  }
}

}  // namespace
