// The Reports page in the main window: its frame comes and goes with the project and owns the
// results database; results imported from a result file survive the project's save and a reopen;
// a project locked for editing opens on its results and is unlocked there.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <functional>

#include "depot/php_server.h"
#include "document/model/quiz.h"
#include "main_form_fixture.h"
#include "platform/atomic_file.h"
#include "qt_test_app.h"
#include "reports/results_database.h"
#include "reports/ui/reports_frame.h"
#include "test_time.h"
#include "tests/build_paths.h"
#include "workspace/quiz_reports_link.h"

namespace {

namespace fs = std::filesystem;
using zv::ReportView;
using zv_test::MainFormFixture;

// A finished result of the quiz with `quiz_id`, as the published player hands it over.
std::string ResultXml(const std::string& quiz_id, const std::string& session, const std::string& user) {
  return "<quiz><general><quizid>" + quiz_id + "</quizid><session>" + session +
         "</session><title>Capitals</title><revision>1</revision><user>" + user +
         "</user><custom></custom><status>passed</status><userpoints>8</userpoints><passingpoints>5"
         "</passingpoints><maxpoints>10</maxpoints><userscore>80</userscore><timeelapsed>00:01:30</timeelapsed>"
         "<timestamp>2024-03-01 10:00</timestamp></general><interactions><i><id>1</id><result>correct</result>"
         "</i></interactions></quiz>";
}

class ReportsPageInMainForm : public MainFormFixture {
 protected:
  zv::TReportsFrame& Frame() {
    zv::TReportsFrame* frame = form->ReportsFrame();
    EXPECT_NE(frame, nullptr);
    return *frame;
  }
  // A result file as the player saves it: the result XML in Base64.
  QString ResultFile(const std::string& user, const std::string& quiz_id = {}) {
    const QString path = InMyQuizzes(QString::fromStdString(user) + ".qresult");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    const std::string xml = ResultXml(quiz_id.empty() ? Quiz().Settings.QuizId : quiz_id, "S-" + user, user);
    file.write(QByteArray::fromStdString(xml).toBase64());
    return path;
  }
  // The History view's test-takers as shown.
  std::vector<std::string> HistoryUsers() {
    std::vector<std::string> users;
    zv::ReportGridModel* model = Frame().Model(ReportView::History);
    for (int row = 0; row < model->rowCount(); ++row) users.push_back(model->Value(row, "R_USER"));
    return users;
  }
  int ReportsFrames() {
    int n = 0;
    for (QWidget* w : form->findChildren<QWidget*>()) n += dynamic_cast<zv::TReportsFrame*>(w) != nullptr;
    return n;
  }
};

TEST_F(ReportsPageInMainForm, PageHoldsTheProjectsDatabaseUntilClose) {
  zv::TMainForm& f = MakeForm();
  EXPECT_EQ(f.ReportsFrame(), nullptr);
  f.NewProject();
  zv::TReportsFrame& frame = Frame();
  EXPECT_EQ(frame.parentWidget()->objectName(), "ReportsPage");
  EXPECT_EQ(Quiz().Database, &frame.Database());
  EXPECT_TRUE(frame.Database().Connected());
  EXPECT_TRUE(fs::exists(Quiz().QuizFolder / zv::kResultsDatabaseFile));
  EXPECT_TRUE(HistoryUsers().empty());
  f.btQuizReports->trigger();
  EXPECT_EQ(f.CurrentPage(), zv::TWorkPage::Reports);
  EXPECT_TRUE(frame.isVisible());
  EXPECT_FALSE(frame.InfoLabel(ReportView::History)->isHidden());  // "No Reports"

  // The next project gets a frame and a database of its own.
  dialogs->save_answers = {zv::MainFormDialogs::SaveAnswer::No};
  f.NewProject();
  EXPECT_EQ(ReportsFrames(), 1);
  EXPECT_EQ(Quiz().Database, &Frame().Database());

  f.itClose->trigger();
  EXPECT_EQ(f.ReportsFrame(), nullptr);
  EXPECT_EQ(ReportsFrames(), 0);
  EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(ReportsPageInMainForm, ImportedResultSurvivesSaveAndReopen) {
  zv::TMainForm& f = MakeForm();
  NewSavedQuiz("capitals");
  const QString project = InMyQuizzes("capitals.pzv");
  // No viewer window: the result's report is not what is checked here.
  Frame().SetReportShower([](const QString&) {});

  Frame().OpenResultFiles({ResultFile("ann")});
  EXPECT_EQ(HistoryUsers(), std::vector<std::string>{"ann"});
  EXPECT_FALSE(Quiz().Modified) << "the import saves the project";
  ASSERT_TRUE(dialogs->messages.empty()) << dialogs->messages[0].text1.toStdString();

  // A result of another quiz is refused with the reason.
  Frame().OpenResultFiles({ResultFile("bob")});
  Frame().OpenResultFiles({ResultFile("eve", "0123456789ABCDEF0123456789ABCDEF")});
  ASSERT_EQ(dialogs->messages.size(), 1u);
  EXPECT_EQ(dialogs->messages[0].text1, "This quiz result file does not belong to this quiz.");
  EXPECT_EQ(HistoryUsers(), (std::vector<std::string>{"bob", "ann"}));

  // An edit and a save: the database is released for the archive and connected again.
  Type(" more");
  ASSERT_TRUE(Quiz().Modified);
  dialogs->messages.clear();
  f.itSave->trigger();
  EXPECT_FALSE(Quiz().Modified);
  EXPECT_TRUE(dialogs->messages.empty());
  EXPECT_TRUE(Frame().Database().Connected());
  Frame().OpenResultFiles({ResultFile("cid")});
  EXPECT_EQ(HistoryUsers(), (std::vector<std::string>{"cid", "bob", "ann"}));

  f.itClose->trigger();
  ASSERT_TRUE(f.OpenProjectFile(project));
  // The results are read when the page is shown.
  f.btQuizReports->trigger();
  EXPECT_EQ(HistoryUsers(), (std::vector<std::string>{"cid", "bob", "ann"}));
  EXPECT_EQ(Frame().Model(ReportView::History)->Value(2, "R_USERSCORE"), "80");
  EXPECT_TRUE(dialogs->messages.empty());
}

// Opening a project leaves its results packed, and a save copies them from the previous file while
// they are unchanged; so every road that writes the database must reach the next save. Each road runs
// on a reopened project whose database is still packed (the road opens it), then the project is
// edited, saved, closed and opened again.
TEST_F(ReportsPageInMainForm, EveryWriteOfTheResultsReachesTheNextSave) {
  zv::TMainForm& f = MakeForm();
  NewSavedQuiz("roads");
  const QString project = InMyQuizzes("roads.pzv");
  Frame().SetReportShower([](const QString&) {});
  Frame().OpenResultFiles({ResultFile("ann"), ResultFile("bob")});
  ASSERT_EQ(HistoryUsers(), (std::vector<std::string>{"bob", "ann"}));

  // The quiz's results store, holding one result a round brings in.
  const fs::path store_root = InMyQuizzes("server").toStdString();
  const fs::path storage = store_root / "quiz" / "storage";
  fs::create_directories(storage);
  zv::testing::DeployServerScript(std::string(ZV_SOURCE_DEPOT) + "PHP/storage/pipe.php",
                                  std::string(ZV_SOURCE_DEPOT) + "PHP", storage);
  // The key the export deploys beside the script; it stays the quiz's own through saves.
  zv::WriteFileAtomic(storage / ("readkey-" + Quiz().Settings.QuizId + ".php"),
                      "<?php\nreturn '" + Quiz().Settings.ReadKey + "';\n");
  zv::testing::PhpServer server(ZV_PHP, store_root);
  ASSERT_TRUE(server.Running());
  const std::string pipe = "http://127.0.0.1:" + std::to_string(server.Port()) + "/quiz/storage/pipe.php";
  const auto stored =
      server.Post("/quiz/storage/pipe.php", {{"action", "store"},
                                             {"quizid", Quiz().Settings.QuizId},
                                             {"session", "S-dan"},
                                             {"result", ResultXml(Quiz().Settings.QuizId, "S-dan", "dan")}});
  ASSERT_EQ(stored.status, 200) << stored.body;
  const auto synchronise = [&] {
    Quiz().Settings.ReportingEnabled = true;
    Quiz().Settings.ReportingMethod = zv::TReportingMethod::Scorevault;
    Quiz().Settings.ScorevaultPreset = false;
    Quiz().Settings.ScorevaultUrl = pipe;
    f.btQuizReports->trigger();
    QTest::mouseClick(Frame().SyncButton(), Qt::LeftButton);
    const int limit = zv_test::ScaledMs(30000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Frame().Transport().Busy(); }, limit))
        << "the round was still running after " << limit << " ms";
    QApplication::processEvents();
    EXPECT_TRUE(Frame().StatusLabel()->isHidden()) << Frame().StatusLabel()->text().toStdString();
  };
  struct Road {
    const char* what;
    std::function<void()> run;
    std::vector<std::string> users;  // the History view after the reopen
    int revision;                    // the newest stored revision after the reopen
  };
  const std::vector<Road> roads = {
      {"no road: the results are copied as they are", [] {}, {"bob", "ann"}, 0},
      {"the page shown: the results are unpacked but not written",
       [&] { f.btQuizReports->trigger(); },
       {"bob", "ann"},
       0},
      {"a result file opened", [&] { Frame().OpenResultFiles({ResultFile("cid")}); }, {"cid", "bob", "ann"}, 0},
      {"a result deleted with the Delete key",
       [&] {
         f.btQuizReports->trigger();
         QTableView* grid = Frame().Grid(ReportView::History);
         ASSERT_TRUE(zv_test::AwaitKeyboard(grid));
         QTest::keyClick(grid, Qt::Key_Delete);  // the current row: the newest, "bob"
       },
       {"ann"},
       0},
      {"a revision stored by an export",
       [&] {
         Quiz().Settings.ReportingEnabled = true;
         Quiz().Settings.ReportingMethod = zv::TReportingMethod::Scorevault;
         EXPECT_TRUE(Frame().StoreQuizRevision());
       },
       {"bob", "ann"},
       1},
      {"a synchronisation round", synchronise, {"dan", "bob", "ann"}, 0},
  };
  const std::string saved = zv::ReadFileBytes(project.toStdString());
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    zv::WriteFileAtomic(project.toStdString(), saved);
    ASSERT_TRUE(f.OpenProjectFile(project));
    ASSERT_FALSE(fs::exists(Quiz().QuizFolder / zv::kResultsDatabaseFile)) << "opened with the results unpacked";
    road.run();
    for (const auto& message : dialogs->messages) EXPECT_EQ(message.text1, "Do you want to delete ?");
    dialogs->messages.clear();
    Type(" edited");
    f.itSave->trigger();
    ASSERT_FALSE(Quiz().Modified);
    f.itClose->trigger();
    ASSERT_TRUE(f.OpenProjectFile(project));
    f.btQuizReports->trigger();
    EXPECT_EQ(HistoryUsers(), road.users);
    EXPECT_EQ(Frame().Database().GetLastRevision(), road.revision);
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messages[0].text1.toStdString();
    dialogs->messages.clear();
    f.itClose->trigger();
  }
}

TEST_F(ReportsPageInMainForm, LockedProjectOpensOnItsResultsAndIsUnlockedThere) {
  zv::TMainForm& f = MakeForm();
  NewSavedQuiz("locked");
  f.btQuizReports->trigger();
  QToolButton* lock = Frame().LockButton();
  lock->click();
  EXPECT_TRUE(Quiz().Settings.Locked);
  EXPECT_TRUE(Quiz().Modified);
  EXPECT_TRUE(f.pMainToolbar->isHidden());
  f.itSave->trigger();
  f.itClose->trigger();
  EXPECT_TRUE(f.StartPageShown());

  ASSERT_TRUE(f.OpenProjectFile(InMyQuizzes("locked.pzv")));
  EXPECT_EQ(f.CurrentPage(), zv::TWorkPage::Reports);
  EXPECT_TRUE(f.btQuizReports->isChecked());
  EXPECT_TRUE(f.pMainToolbar->isHidden());
  EXPECT_FALSE(f.TextPage()->EditMenu()->menuAction()->isVisible());
  lock = Frame().LockButton();
  EXPECT_TRUE(lock->isChecked());
  EXPECT_FALSE(Quiz().Modified);

  lock->click();
  EXPECT_FALSE(Quiz().Settings.Locked);
  EXPECT_TRUE(Quiz().Modified);
  EXPECT_FALSE(f.pMainToolbar->isHidden());
  f.btQuizCode->trigger();
  EXPECT_EQ(f.CurrentPage(), zv::TWorkPage::Text);
  EXPECT_TRUE(f.TextPage()->EditMenu()->menuAction()->isVisible());

  // Saved unlocked, the project opens on its Text page with the toolbar.
  f.itSave->trigger();
  f.itClose->trigger();
  ASSERT_TRUE(f.OpenProjectFile(InMyQuizzes("locked.pzv")));
  EXPECT_EQ(f.CurrentPage(), zv::TWorkPage::Text);
  EXPECT_FALSE(f.pMainToolbar->isHidden());
  EXPECT_FALSE(Frame().LockButton()->isChecked());
}

// What the page reads of the quiz, and the one setting it writes.
TEST_F(ReportsPageInMainForm, PageSeesTheQuizSettings) {
  MakeForm().NewProject();
  zv::TQuiz& quiz = Quiz();
  zv::QuizReportsLink link(quiz);
  EXPECT_EQ(link.WorkingFolder(), quiz.QuizFolder);

  // The custom login field's caption is an 8-bit interface text; the page shows it in UTF-8.
  quiz.Settings.AskCustomField = true;
  quiz.SetCaption("login", "customfieldlabel", "Classe d\xe9j\xe0 vue");
  EXPECT_TRUE(link.AskCustomField());
  EXPECT_EQ(link.CustomFieldCaption(), "Classe d\u00e9j\u00e0 vue");
  Frame().UpdateCustomFieldColumn();
  QTableView* history = Frame().Grid(ReportView::History);
  EXPECT_FALSE(history->isColumnHidden(9));
  EXPECT_EQ(history->model()->headerData(9, Qt::Horizontal, Qt::DisplayRole).toString(),
            QString::fromUtf8("Classe d\u00e9j\u00e0 vue"));

  quiz.Settings.ResultType = zv::TResultType::GradeLevel;
  EXPECT_TRUE(link.GradeLevelResults());
  quiz.Settings.ResultType = zv::TResultType::PassingScore;
  EXPECT_FALSE(link.GradeLevelResults());

  // The author's own results store replaces the preset and is kept with the project.
  quiz.SetModified(false);
  link.SetScorevaultUrl("https://example.org/quiz/storage/pipe.php");
  EXPECT_FALSE(quiz.Settings.ScorevaultPreset);
  EXPECT_EQ(quiz.Settings.ScorevaultUrl, "https://example.org/quiz/storage/pipe.php");
  EXPECT_TRUE(quiz.Modified);
}

TEST_F(ReportsPageInMainForm, CheckOnAnLmsQuizSaysWhereItsResultsGo) {
  MakeForm().NewProject();
  zv::TQuiz& quiz = Quiz();
  quiz.Settings.ReportingEnabled = true;
  quiz.Settings.ReportingMethod = zv::TReportingMethod::Scorm;
  // A store address kept from an earlier choice must not be asked, either.
  quiz.Settings.ScorevaultPreset = false;
  quiz.Settings.ScorevaultUrl = "http://127.0.0.1:9/storage/pipe.php";
  Frame().SyncButton()->click();
  ASSERT_EQ(dialogs->messages.size(), 1u);
  EXPECT_NE(dialogs->messages[0].text2.indexOf("learning management system"), -1)
      << dialogs->messages[0].text2.toStdString();
  EXPECT_FALSE(Frame().Transport().Busy());
  EXPECT_TRUE(Frame().StatusLabel()->isHidden());
}

}  // namespace
