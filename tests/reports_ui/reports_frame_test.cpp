// The Reports page without showing it on screen: views, sorting, filters, removal, CSV, the
// report of one result, the editing lock and synchronisation with the results store.
#include "reports/ui/reports_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "depot/php_server.h"
#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "platform/data_tree.h"
#include "qt_wait.h"
#include "reports/reports_fakes.h"
#include "reports_ui_fakes.h"
#include "test_time.h"
#include "tests/build_paths.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// The quiz stored as revision 1 in SetUp: one category with one true/false item, question id 1,
// and answer 1 marked correct, so the interaction that ResultXml writes for item 1 can be reported
// against it.
const char* const kFrameRevision =
    "<quiz><general><title>Geography</title></general><categories><category name=\"Europe\" id=\"1\"><item>"
    "<type>tf</type><question id=\"1\">Paris is the capital of France.</question><scenario scinclude=\"0\"/>"
    "<answer correct=\"y\" id=\"1\">True</answer><answer id=\"2\">False</answer></item></category></categories></quiz>";

// Each test gets a fresh working folder, data overlay and results database. The page is sized and
// shown so that visualRect, mouse clicks and keyboard focus act on laid-out widgets.
class ReportsFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Points the data tree at the source depot and the per-test overlay; appending an empty
    // component gives the overlay path a trailing separator.
    SetDataTreeRoots(std::string(ZV_SOURCE_DEPOT), (overlay.path() / "").string());
    quiz.folder = work.path();
    // The fake's SaveProject reaches the page's database through this pointer.
    quiz.frame = &frame;
    frame.resize(760, 420);
    frame.show();
    // Records each report path the page asks to open, so tests can count and inspect them.
    frame.SetReportShower([this](const QString& file) { shown.push_back(file); });
    // The database has to be open before the inserts below can run.
    frame.OpenDatabase();
    db().Query("INSERT INTO q_revisions (V_ID, V_XML) VALUES (1, ?1)", {std::string(kFrameRevision)});
    // This item row gives the Questions view its text and type;
    // EmptyDatabaseShowsTheNoticesAndNoRevision deletes it to empty that view.
    db().Query("INSERT INTO q_revisions_items VALUES (1, 1, 'tf', 'Paris is the capital of France.')");
  }

  ResultsDatabase& db() { return frame.Database(); }
  // ASSERT inside a void helper only leaves the helper, so a failed import does not stop the
  // calling test by itself.
  void Import(const std::string& xml) { ASSERT_GT(db().ImportResultXml(xml, false), 0); }
  // Four results: ids 1 to 4.
  void AddFour() {
    Import(ResultXml("S1", "ann", 1, 80, "passed"));
    Import(ResultXml("S2", "bob", 1, 30, "failed"));
    Import(ResultXml("S3", "Joanna", 0, 55, "passed"));
    Import(ResultXml("S4", "", 1, 90, "passed"));
    // The page is marked stale before the refresh so that it rebuilds the History view from the
    // rows just imported.
    frame.SetStale();
    frame.RefreshHistory(-1);
  }
  // A column of a view as shown.
  std::vector<std::string> Shown(ReportView view, int column) {
    std::vector<std::string> out;
    ReportGridModel* m = frame.Model(view);
    for (int r = 0; r < m->rowCount(); ++r)
      out.push_back(m->data(m->index(r, column), Qt::DisplayRole).toString().toStdString());
    return out;
  }
  std::string CurrentId() {
    const QModelIndex i = frame.Grid(ReportView::History)->currentIndex();
    // R_ID is read through the model at the current row, so it follows sorting and filtering; with
    // no current index the result is "none".
    return i.isValid() ? frame.Model(ReportView::History)->Value(i.row(), "R_ID") : "none";
  }
  // A click on a row of a grid, and on the page's tool button with this hint, as the author gives them.
  void ClickRow(QTableView* grid, int row) {
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    // A row that is out of view has an empty rect, and the assertion stops the click before it
    // lands on the wrong point.
    ASSERT_TRUE(cell.isValid());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  }
  void ClickButton(const QString& hint) {
    for (QToolButton* b : frame.findChildren<QToolButton*>()) {
      // The first visible button whose tooltip equals the hint is clicked; hidden buttons, such as
      // those on tabs not shown, are skipped.
      if (b->toolTip() == hint && b->isVisible()) return QTest::mouseClick(b, Qt::LeftButton);
    }
    ADD_FAILURE() << "no button " << hint.toStdString();
  }
  static QString SyncHint() { return QStringLiteral("SCOREVAULT - Check for new reports"); }
  void ClickHeader(ReportView view, int column) {
    QHeaderView* header = frame.Grid(view)->horizontalHeader();
    // The click lands in the middle of the section, in viewport coordinates: a section starting at
    // 200 with width 80 is clicked at x = 240.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  }

  // The folders, quiz and host are declared before the frame, so they are built before it takes
  // references to them and destroyed after it.
  TempFolder work, overlay;
  FakePageQuiz quiz;
  FakeFrameHost host;
  TReportsFrame frame{quiz, host};
  std::vector<QString> shown;
};

TEST_F(ReportsFrameTest, EmptyDatabaseShowsTheNoticesAndNoRevision) {
  db().Query("DELETE FROM q_revisions_items");
  // Each tab is made current in turn; every view without rows hides its grid and shows its notice
  // label instead.
  for (ReportView v : {ReportView::History, ReportView::Users, ReportView::Questions}) {
    frame.TabSet()->setCurrentIndex(static_cast<int>(v));
    EXPECT_TRUE(frame.Grid(v)->isHidden());
    EXPECT_FALSE(frame.InfoLabel(v)->isHidden());
  }
  EXPECT_EQ(frame.InfoLabel(ReportView::History)->text(), "\nNo Reports");
  EXPECT_EQ(frame.InfoLabel(ReportView::Users)->text(), "\nNo Test-Takers");
  EXPECT_EQ(frame.InfoLabel(ReportView::Questions)->text(), "\nNo Results");
  // Screenshots are saved only when ZV_SCREENSHOT_DIR is set, and no assertion depends on them.
  if (const char* dir = std::getenv("ZV_SCREENSHOT_DIR")) {
    frame.TabSet()->setCurrentIndex(0);
    frame.show();
    QApplication::processEvents();  // lays the page out; grab() paints it at once
    frame.grab().save(QString::fromUtf8(dir) + "/reports_empty.png");
  }
  // With no revision stored the label hides; after revision 3 is stored alone, the label names 3.
  db().Query("DELETE FROM q_revisions");
  frame.UpdateRevisionLabel();
  EXPECT_TRUE(frame.RevisionLabel()->isHidden());
  db().Query("INSERT INTO q_revisions (V_ID, V_XML) VALUES (3, 'x')");
  frame.UpdateRevisionLabel();
  EXPECT_FALSE(frame.RevisionLabel()->isHidden());
  EXPECT_EQ(frame.RevisionLabel()->text(), "Current Revision : 3  ");
}

TEST_F(ReportsFrameTest, HistoryCellsAndHeaderSortCycle) {
  AddFour();
  EXPECT_FALSE(frame.Grid(ReportView::History)->isHidden());
  // With no sort chosen, rows are in id order, newest first.
  EXPECT_EQ(Shown(ReportView::History, 0), (std::vector<std::string>{"4", "3", "2", "1"}));
  // Result 4 has an empty user, which is shown as Anonymous.
  EXPECT_EQ(Shown(ReportView::History, 1), (std::vector<std::string>{"Anonymous", "Joanna", "bob", "ann"}));
  EXPECT_EQ(Shown(ReportView::History, 4), (std::vector<std::string>{"90%", "55%", "30%", "80%"}));
  // Points come from ResultXml as the score divided by ten over 10, so a score of 90 shows as 9/10
  // pts.
  EXPECT_EQ(Shown(ReportView::History, 5), (std::vector<std::string>{"9/10 pts", "5/10 pts", "3/10 pts", "8/10 pts"}));
  EXPECT_EQ(Shown(ReportView::History, 6), (std::vector<std::string>{"Passed", "Passed", "Failed", "Passed"}));
  ReportGridModel* m = frame.Model(ReportView::History);
  // Row 2 is bob's failed result, painted red; row 0 passed and is painted green.
  EXPECT_EQ(m->data(m->index(2, 6), Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
  EXPECT_EQ(m->data(m->index(0, 6), Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 128, 0));
  EXPECT_EQ(CurrentId(), "4");

  QHeaderView* header = frame.Grid(ReportView::History)->horizontalHeader();
  ClickHeader(ReportView::History, 4);  // Score
  // The first click on a column sorts ascending, the second descending, and the third drops the
  // sort, restoring id order and hiding the indicator.
  EXPECT_EQ(Shown(ReportView::History, 4), (std::vector<std::string>{"30%", "55%", "80%", "90%"}));
  EXPECT_TRUE(header->isSortIndicatorShown());
  ClickHeader(ReportView::History, 4);
  EXPECT_EQ(Shown(ReportView::History, 4), (std::vector<std::string>{"90%", "80%", "55%", "30%"}));
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  ClickHeader(ReportView::History, 4);
  EXPECT_EQ(Shown(ReportView::History, 0), (std::vector<std::string>{"4", "3", "2", "1"}));
  EXPECT_FALSE(header->isSortIndicatorShown());
  ClickHeader(ReportView::History, 1);  // another column starts ascending, ignoring case
  // Anonymous comes first because the sort uses the stored empty user, not the shown text; the
  // other names compare without case, so ann comes before Joanna.
  EXPECT_EQ(Shown(ReportView::History, 1), (std::vector<std::string>{"Anonymous", "ann", "bob", "Joanna"}));
}

TEST_F(ReportsFrameTest, SearchAndRevisionFilters) {
  AddFour();
  QLineEdit* search = frame.SearchCombo()->lineEdit();
  ASSERT_TRUE(zv_test::AwaitKeyboard(search));
  QTest::keyClicks(search, "AN");
  // The search matches names without regard to case: AN finds Joanna and ann but not the empty
  // user, and the rows keep id order.
  EXPECT_EQ(Shown(ReportView::History, 1), (std::vector<std::string>{"Joanna", "ann"}));
  search->clear();
  EXPECT_EQ(Shown(ReportView::History, 0).size(), 4u);
  ASSERT_TRUE(zv_test::AwaitKeyboard(search));
  // Quotes and OR in the search text match no user at all, so the grid hides, as it does for an
  // empty view.
  QTest::keyClicks(search, "x' OR '1'='1");
  EXPECT_TRUE(frame.Grid(ReportView::History)->isHidden());
  search->clear();

  // The popup is opened and closed before the entries are read. The list is a blank entry followed
  // by names in case-sensitive order, which puts capital J first.
  frame.SearchCombo()->showPopup();
  frame.SearchCombo()->hidePopup();
  QStringList users;
  for (int i = 0; i < frame.SearchCombo()->count(); ++i) users << frame.SearchCombo()->itemText(i);
  EXPECT_EQ(users, (QStringList{"", "Joanna", "ann", "bob"}));

  frame.TabSet()->setCurrentIndex(1);
  QComboBox* box = frame.RevisionCombo(ReportView::Users);
  QStringList entries;
  for (int i = 0; i < box->count(); ++i) entries << box->itemText(i);
  // Index 1, (Design-Time), stands for revision 0, so choosing it leaves only Joanna's result.
  EXPECT_EQ(entries, (QStringList{"All Revisions", "(Design-Time)", "Revision 1"}));
  // The Users view puts the empty user first, then the names without regard to case.
  EXPECT_EQ(Shown(ReportView::Users, 0), (std::vector<std::string>{"", "ann", "bob", "Joanna"}));
  box->setCurrentIndex(1);
  EXPECT_EQ(Shown(ReportView::Users, 0), (std::vector<std::string>{"Joanna"}));
  EXPECT_EQ(Shown(ReportView::Users, 2), (std::vector<std::string>{"55%"}));

  frame.TabSet()->setCurrentIndex(2);
  EXPECT_EQ(Shown(ReportView::Questions, 1), (std::vector<std::string>{"Paris is the capital of France."}));
  EXPECT_EQ(Shown(ReportView::Questions, 2), (std::vector<std::string>{"True/False"}));
  EXPECT_EQ(Shown(ReportView::Questions, 3), (std::vector<std::string>{"3"}));  // revision 0 keeps no answers
  // No result answered item 1 wrongly, so the view shows 0, while the CSV export leaves that cell
  // empty.
  EXPECT_EQ(Shown(ReportView::Questions, 4), (std::vector<std::string>{"0"}));

  // After a removal the rebuilt box still names the revision that filters the view.
  frame.TabSet()->setCurrentIndex(1);
  box->setCurrentIndex(2);
  frame.TabSet()->setCurrentIndex(0);
  // Row 1 in id order is result 3, Joanna's; host.answer is still true, so the delete question is
  // confirmed.
  ClickRow(frame.Grid(ReportView::History), 1);
  ClickButton("Delete");  // Joanna, revision 0
  frame.TabSet()->setCurrentIndex(1);
  EXPECT_EQ(box->currentText(), "Revision 1");
  // Joanna's row is gone and the revision 1 filter still applies to the view.
  EXPECT_EQ(Shown(ReportView::Users, 0), (std::vector<std::string>{"", "ann", "bob"}));
}

TEST_F(ReportsFrameTest, RemovalAsksFirstAndSelectsTheFollowingRow) {
  AddFour();
  QTableView* grid = frame.Grid(ReportView::History);
  ClickRow(grid, 1);  // id 3
  // A refused question leaves all four rows in place and triggers no save.
  host.answer = false;
  ClickButton("Delete");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].kind, MessageKind::Question);
  EXPECT_EQ(host.messages[0].text, "Do you want to delete ?");
  EXPECT_EQ(Shown(ReportView::History, 0).size(), 4u);
  EXPECT_EQ(quiz.saves, 0);

  host.answer = true;
  ASSERT_TRUE(zv_test::AwaitKeyboard(grid));
  // The Delete key on the grid removes the current result just as the button does.
  QTest::keyClick(grid, Qt::Key_Delete);
  // Result 3 goes; result 2 moves up into its row and becomes current, and one save follows the
  // removal.
  EXPECT_EQ(Shown(ReportView::History, 0), (std::vector<std::string>{"4", "2", "1"}));
  EXPECT_EQ(CurrentId(), "2");
  EXPECT_EQ(quiz.saves, 1);
  // The removed result's interaction rows are deleted along with it.
  EXPECT_EQ(db().Query("SELECT COUNT(*) FROM q_results_interactions WHERE R_ID = 3").rows[0][0], "0");
  // Row 2 now holds result 1, the last row; once it is removed, rows 4 and 2 remain and the row
  // above, result 2, becomes current.
  ClickRow(grid, 2);  // the last row: the selection moves up
  ClickButton("Delete");
  EXPECT_EQ(CurrentId(), "2");
}

TEST_F(ReportsFrameTest, CsvExportOfTheViews) {
  AddFour();
  const fs::path file = work.path() / "history.csv";
  frame.ExportCsv(ReportView::History, QString::fromStdString(file.string()));
  const std::string text = ReadFileBytes(file);
  // The header uses the database column names, and every line ends in CRLF.
  EXPECT_EQ(text.substr(0, text.find("\r\n")),
            "ID,USER,TITLE,REVISION,USERSCORE,USERPOINTS,MAXPOINTS,STATUS,TIMESTAMP,TIMEELAPSED,CUSTOM");
  // Rows hold stored values, not shown ones: the empty user stays empty, the status is lowercase
  // passed, the score carries no percent sign, and points are split into 9 and 10.
  EXPECT_NE(text.find("\r\n4,,Geography,1,90,9,10,passed,2024-01-04 10:00,00:01:30,\r\n"), std::string::npos) << text;

  frame.TabSet()->setCurrentIndex(2);
  frame.ExportCsv(ReportView::Questions, QString::fromStdString(file.string()));
  // The Questions export holds item 1 of type tf with 3 correct answers; the wrong and incomplete
  // cells are left empty.
  EXPECT_EQ(ReadFileBytes(file),
            "I_ID,I_TYPE,I_TXT,CORRECT,WRONG,INCOMPLETE\r\n1,tf,Paris is the capital of France.,3,,\r\n");
  // Exporting into a folder that does not exist raises exactly one message through the host.
  frame.ExportCsv(ReportView::History, QString::fromStdString((work.path() / "no/such/dir.csv").string()));
  EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(ReportsFrameTest, ViewingAResult) {
  AddFour();
  QTableView* grid = frame.Grid(ReportView::History);
  ClickRow(grid, 1);  // revision 0
  ASSERT_TRUE(zv_test::AwaitKeyboard(grid));
  // Return on the selected row asks for its report, just as the View button does.
  QTest::keyClick(grid, Qt::Key_Return);
  ASSERT_EQ(host.messages.size(), 1u);
  // A revision-0 result has no report; the page explains why and opens nothing.
  EXPECT_EQ(host.messages[0].text, "This quiz result has been submitted in design/preview mode.");
  EXPECT_EQ(host.messages[0].detail, "You must export your quiz in order to view the quiz result details.");
  EXPECT_TRUE(shown.empty());

  ClickRow(grid, 3);  // ann
  ClickButton("View");
  ASSERT_EQ(shown.size(), 1u);
  // The report is written as report.html in the quiz's working folder, and that path is handed to
  // the shower.
  EXPECT_EQ(shown[0].toStdString(), (work.path() / "report.html").string());
  const std::string page = ReadFileBytes(work.path() / "report.html");
  EXPECT_NE(page.find("ann"), std::string::npos);
  // The images the report uses are copied next to it, among them the checked radio button.
  EXPECT_TRUE(fs::exists(work.path() / "img" / "radio_on.gif"));

  // A revision the database does not hold opens nothing.
  db().Query("DELETE FROM q_revisions");
  ClickButton("View");
  EXPECT_EQ(shown.size(), 1u);
  // No message is added either; the count is still the one left by the design-time result.
  EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(ReportsFrameTest, ResultFilesOpenTheirReport) {
  const fs::path file = work.path() / "one.qresult";
  // A result file holds the result XML encoded in Base64.
  WriteFileAtomic(file, EncodeBase64String(ResultXml("F1", "zoe", 1, 70, "passed")));
  // Opening the file imports its result, shows the report and saves the project once.
  frame.OpenResultFiles({QString::fromStdString(file.string())});
  EXPECT_EQ(Shown(ReportView::History, 1), (std::vector<std::string>{"zoe"}));
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(quiz.saves, 1);
  // Opening the same session a second time is refused with a message, and no second report is
  // shown.
  frame.OpenResultFiles({QString::fromStdString(file.string())});
  EXPECT_EQ(host.messages.back().text, "This quiz result already exists.");
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(ReportsFrameTest, LockButtonAndCustomColumn) {
  // Locking marks the quiz modified and hides the main window's toolbar; a second click unlocks it
  // and shows the toolbar again.
  QTest::mouseClick(frame.LockButton(), Qt::LeftButton);
  EXPECT_TRUE(quiz.locked);
  EXPECT_TRUE(quiz.modified);
  EXPECT_FALSE(host.toolbar_visible);
  QTest::mouseClick(frame.LockButton(), Qt::LeftButton);
  EXPECT_FALSE(quiz.locked);
  EXPECT_TRUE(host.toolbar_visible);
  // SetEditingLocked(true) checks the button and hides the toolbar without any click.
  frame.SetEditingLocked(true);
  EXPECT_TRUE(frame.LockButton()->isChecked());
  EXPECT_FALSE(host.toolbar_visible);

  QTableView* grid = frame.Grid(ReportView::History);
  // Column 9 holds the custom field and stays hidden while the quiz does not ask for one.
  EXPECT_TRUE(grid->isColumnHidden(9));
  quiz.ask_custom = true;
  quiz.custom_caption = "Class";
  // The column reads AskCustomField and CustomFieldCaption again, then shows itself with the
  // caption as its header.
  frame.UpdateCustomFieldColumn();
  EXPECT_FALSE(grid->isColumnHidden(9));
  EXPECT_EQ(frame.Model(ReportView::History)->headerData(9, Qt::Horizontal, Qt::DisplayRole).toString(), "Class");
}

TEST_F(ReportsFrameTest, AutoSynchronizeRunsTheTimer) {
  EXPECT_FALSE(frame.SyncTimer()->isActive());
  QTest::mouseClick(frame.AutoSyncBox(), Qt::LeftButton);
  EXPECT_TRUE(frame.SyncTimer()->isActive());
  // 180000 ms is three minutes between automatic checks; unchecking the box stops the timer.
  EXPECT_EQ(frame.SyncTimer()->interval(), 180000);
  QTest::mouseClick(frame.AutoSyncBox(), Qt::LeftButton);
  EXPECT_FALSE(frame.SyncTimer()->isActive());
}

// Runs the event loop until the page is done talking to the server.
void WaitForSync(TReportsFrame& frame) {
  // The 30 s limit is passed through ScaledMs; on timeout the test records a failure and carries
  // on.
  const int limit = zv_test::ScaledMs(30000);
  if (!QTest::qWaitFor([&] { return !frame.Transport().Busy(); }, limit))
    ADD_FAILURE() << "the page was still talking to the server after " << limit << " ms";
  // One more pass of the event loop handles events queued as the round ended, before the test
  // reads any labels.
  QApplication::processEvents();
}

// The deployed results store of the quiz on PHP's built-in web server, which the page checks.
class ResultsStore {
 public:
  explicit ResultsStore(FakePageQuiz& quiz) : quiz_(quiz) {
    // The store lives at quiz/storage under a fresh temporary root, which the server uses as its
    // web root.
    fs::create_directories(root_.path() / "quiz" / "storage");
    zv::testing::DeployServerScript(std::string(ZV_SOURCE_DEPOT) + "PHP/storage/pipe.php",
                                    std::string(ZV_SOURCE_DEPOT) + "PHP", root_.path() / "quiz" / "storage");
    // The key file holds the quiz's read key as it is at construction; changing quiz.read_key
    // afterwards makes the page send a different key.
    WriteFileAtomic(root_.path() / "quiz" / "storage" / ("readkey-" + quiz.quiz_id + ".php"),
                    "<?php\nreturn '" + quiz.read_key + "';\n");
    // The server starts last, once every file it serves is in place.
    server_ = std::make_unique<zv::testing::PhpServer>(ZV_PHP, root_.path());
  }
  zv::testing::PhpServer& Server() { return *server_; }
  std::string PipeUrl() const {
    return "http://127.0.0.1:" + std::to_string(server_->Port()) + "/quiz/storage/pipe.php";
  }
  // A result as the player posts it.
  void Store(const std::string& session, const std::string& user, const std::string& status) {
    // The post carries action store, the quiz id and the session; each posted result has revision
    // 1 and a score of 60.
    const auto reply = server_->Post("/quiz/storage/pipe.php", {{"action", "store"},
                                                                {"quizid", quiz_.quiz_id},
                                                                {"session", session},
                                                                {"result", ResultXml(session, user, 1, 60, status)}});
    ASSERT_EQ(reply.status, 200) << reply.body;
  }

 private:
  // The store keeps a reference to the quiz, so the quiz must outlive it.
  FakePageQuiz& quiz_;
  TempFolder root_;
  // Declared after root_, the server is destroyed before the folder it serves is removed.
  std::unique_ptr<zv::testing::PhpServer> server_;
};

TEST_F(ReportsFrameTest, SynchronisationFillsTheViews) {
  ResultsStore results(quiz);
  zv::testing::PhpServer& server = results.Server();
  ASSERT_TRUE(server.Running());
  const auto store = [&](const std::string& session, const std::string& user, const std::string& status) {
    results.Store(session, user, status);
  };
  store("S1", "ann", "passed");
  // Session S2 is posted twice, first in progress and then failed; a single bob row appears,
  // carrying the later status.
  store("S2", "bob", "In Progress");
  store("S2", "bob", "failed");
  store("S3", "cid", "passed");
  quiz.url = results.PipeUrl();

  ClickButton(SyncHint());
  // The status reads Checking... as soon as the click starts the round, and hides once the round
  // ends without error.
  EXPECT_EQ(frame.StatusLabel()->text(), "Checking...");
  WaitForSync(frame);
  EXPECT_TRUE(frame.StatusLabel()->isHidden());
  EXPECT_EQ(Shown(ReportView::History, 1), (std::vector<std::string>{"ann", "bob", "cid"}));
  // A round that brought results saves the project once.
  EXPECT_EQ(quiz.saves, 1);
  frame.TabSet()->setCurrentIndex(1);
  EXPECT_EQ(Shown(ReportView::Users, 3), (std::vector<std::string>{"Passed", "Failed", "Passed"}));

  // Nothing new: one request, nothing saved. The check button sits on the History page.
  QTest::mouseClick(frame.TabSet(), Qt::LeftButton, {}, frame.TabSet()->tabRect(0).center());
  ClickButton(SyncHint());
  WaitForSync(frame);
  EXPECT_TRUE(frame.StatusLabel()->isHidden());
  EXPECT_EQ(quiz.saves, 1);

  // A key the store does not hold is named as such, not as a lost connection.
  quiz.read_key = "0123456789abcdef0123456789abcdee";
  ClickButton(SyncHint());
  WaitForSync(frame);
  EXPECT_EQ(frame.StatusLabel()->text(), "The server refused the read key");
  // Errors are shown in red.
  EXPECT_EQ(frame.StatusLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));

  // The store is gone: the page says so in red, with the server's answer (it was reached).
  quiz.url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/missing/pipe.php";
  ClickButton(SyncHint());
  WaitForSync(frame);
  EXPECT_FALSE(frame.StatusLabel()->isHidden());
  EXPECT_EQ(frame.StatusLabel()->text(), "The server answered with an error (HTTP 404)");
  EXPECT_EQ(frame.StatusLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));

  if (const char* dir = std::getenv("ZV_SCREENSHOT_DIR")) {
    frame.UpdateRevisionLabel();
    frame.TabSet()->setCurrentIndex(0);
    frame.show();
    QApplication::processEvents();  // lays the page out; grab() paints it at once
    frame.grab().save(QString::fromUtf8(dir) + "/reports_page.png");
    frame.TabSet()->setCurrentIndex(2);
    QApplication::processEvents();  // lays the page out; grab() paints it at once
    frame.grab().save(QString::fromUtf8(dir) + "/reports_questions.png");
  }
}

// A round that brings results keeps what the author typed into Search and the rows they chose;
// the new results the search lets through go in at the top.
TEST_F(ReportsFrameTest, SearchAndSelectionSurviveARound) {
  AddFour();  // ann 1, bob 2, Joanna 3, anonymous 4
  ResultsStore results(quiz);
  ASSERT_TRUE(results.Server().Running());
  quiz.url = results.PipeUrl();
  QTableView* grid = frame.Grid(ReportView::History);
  QLineEdit* search = frame.SearchCombo()->lineEdit();
  ASSERT_TRUE(zv_test::AwaitKeyboard(search));
  // Lowercase an still matches Joanna and ann.
  QTest::keyClicks(search, "an");
  ASSERT_EQ(Shown(ReportView::History, 1), (std::vector<std::string>{"Joanna", "ann"}));
  ClickRow(grid, 0);
  const QRect second = grid->visualRect(grid->model()->index(1, 0));
  // Control-click adds row 1 to the selection and makes it current; that row is result 1, ann's.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, second.center());
  ASSERT_EQ(CurrentId(), "1");

  // dana matches the search and eve does not.
  results.Store("S5", "dana", "passed");
  results.Store("S6", "eve", "failed");
  ClickButton(SyncHint());
  WaitForSync(frame);
  ASSERT_TRUE(frame.StatusLabel()->isHidden()) << frame.StatusLabel()->text().toStdString();
  EXPECT_EQ(quiz.saves, 1);
  EXPECT_EQ(search->text(), "an");
  // dana comes in at the top and the old rows shift down by one, so the selection moves from rows
  // 0 and 1 to rows 1 and 2, and result 1 stays current.
  EXPECT_EQ(Shown(ReportView::History, 1), (std::vector<std::string>{"dana", "Joanna", "ann"}));
  EXPECT_EQ(CurrentId(), "1");
  std::vector<int> selected;
  for (const QModelIndex& row : grid->selectionModel()->selectedRows()) selected.push_back(row.row());
  std::sort(selected.begin(), selected.end());
  EXPECT_EQ(selected, (std::vector<int>{1, 2}));

  // Nothing was lost behind the search (the store hands out the two new results in either order).
  search->clear();
  std::vector<std::string> users = Shown(ReportView::History, 1);
  ASSERT_EQ(users.size(), 6u);
  // Only the two new rows can arrive in either order, so only they are sorted before the
  // comparison.
  std::sort(users.begin(), users.begin() + 2);
  EXPECT_EQ(users, (std::vector<std::string>{"dana", "eve", "Anonymous", "Joanna", "bob", "ann"}));
}

// Answers the next input box with `text`: typed over its text, then Enter.
[[nodiscard]] std::unique_ptr<QObject> AnswerInput(const QString& text) {
  return zv_test::StepUntil(
      [text] {
        // The step returns false while no modal widget with a line edit is active, and true once
        // it has answered one.
        QWidget* box = QApplication::activeModalWidget();
        auto* edit = box ? box->findChild<QLineEdit*>() : nullptr;
        if (!edit) return false;
        EXPECT_TRUE(zv_test::AwaitKeyboard(edit));
        // Ctrl+A selects the box's current text so that the typed text replaces it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        return true;
      },
      "the input box");
}

TEST_F(ReportsFrameTest, TimerNeverCutsARoundShort) {
  // A store that lists one session at once and holds the result back until the test lets it go (the file "go"
  // appears), so the round is surely still on its way when the automatic check comes due.
  TempFolder root;
  // A check request lists session S1 at once; any other request polls every 10 ms, up to 60000
  // times, for the go file before it answers.
  WriteFileAtomic(root.path() / "slow.php",
                  "<?php\nif (($_GET['action'] ?? '') === 'check') { echo '<q><s>S1</s></q>'; exit; }\n"
                  "for ($i = 0; $i < 60000 && !file_exists(__DIR__ . '/go'); $i++) { usleep(10000); }\n"
                  "echo \"S1 -\\n\";\n");
  zv::testing::PhpServer server(ZV_PHP, root.path());
  ASSERT_TRUE(server.Running());
  quiz.url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/slow.php";
  QTest::mouseClick(frame.AutoSyncBox(), Qt::LeftButton);
  ASSERT_TRUE(frame.SyncTimer()->isActive());
  QTest::mouseClick(frame.SyncButton(), Qt::LeftButton);
  // The status reads 1 once the one listed session is counted, and the round then waits for the
  // held result.
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame.StatusLabel()->text() == "1"; }, zv_test::ScaledMs(30000)))
      << "the listed session was never counted: " << frame.StatusLabel()->text().toStdString();
  // The automatic check comes due twice while the result is on its way: the round goes on.
  QSignalSpy due(frame.SyncTimer(), &QTimer::timeout);
  // A 20 ms interval makes the timer fire twice within the wait, while the round is still under
  // way.
  frame.SyncTimer()->setInterval(20);
  frame.SyncTimer()->start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return due.count() >= 2; }, zv_test::ScaledMs(30000)))
      << "the automatic check never came due";
  // Still busy and still showing 1 after two firings: the timer neither ended the round nor
  // started it again.
  ASSERT_TRUE(frame.Transport().Busy()) << "the round ended before the result was let go";
  EXPECT_EQ(frame.StatusLabel()->text(), "1");
  // The timer is stopped first so it cannot start a new round after this one ends.
  frame.SyncTimer()->stop();
  // The go file releases the held result.
  WriteFileAtomic(root.path() / "go", "");
  WaitForSync(frame);
  EXPECT_TRUE(frame.StatusLabel()->isHidden());
}

TEST_F(ReportsFrameTest, QuizReportingElsewhereSaysWhereItsResultsGo) {
  struct Case {
    bool enabled;
    TReportingMethod method;
    std::string where;
  };
  const std::vector<Case> cases = {
      {true, TReportingMethod::Scorm, "learning management system"},
      {true, TReportingMethod::Aicc, "learning management system"},
      {true, TReportingMethod::ServerScript, "your own server script"},
      {true, TReportingMethod::SendEmail, "by e-mail"},
      {false, TReportingMethod::Scorevault, "Reporting is off"},
  };
  // In every case reporting is either off or set to a method other than the store, and a leftover
  // store URL must not lead the page to contact it.
  for (const Case& c : cases) {
    quiz.reporting_enabled = c.enabled;
    quiz.reporting_method = c.method;
    quiz.url = "http://127.0.0.1:9/storage/pipe.php";  // a store address left from earlier settings
    host.messages.clear();
    // The check button and the automatic box each answer with one message whose detail says where
    // results go, and the box is left unchecked.
    QTest::mouseClick(frame.SyncButton(), Qt::LeftButton);
    QTest::mouseClick(frame.AutoSyncBox(), Qt::LeftButton);
    ASSERT_EQ(host.messages.size(), 2u) << c.where;
    for (const auto& m : host.messages) EXPECT_NE(m.detail.find(c.where), std::string::npos) << m.detail;
    EXPECT_FALSE(frame.Transport().Busy());
    EXPECT_FALSE(frame.AutoSyncBox()->isChecked());
    EXPECT_FALSE(frame.SyncTimer()->isActive());
  }
}

TEST_F(ReportsFrameTest, PresetQuizAsksForTheServerFirst) {
  quiz.preset = true;
  // An ftp address is refused with one message; the quiz stays preset and no round starts.
  const auto ftp = AnswerInput("ftp://example.org/pipe.php");
  ClickButton(SyncHint());
  EXPECT_TRUE(quiz.preset);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_FALSE(frame.Transport().Busy());

  // Spaces around the address are trimmed; accepting it stores the URL, clears preset and starts a
  // round at once.
  const auto http = AnswerInput(" http://127.0.0.1:9/quiz/storage/pipe.php ");
  ClickButton(SyncHint());
  EXPECT_FALSE(quiz.preset);
  EXPECT_EQ(quiz.url, "http://127.0.0.1:9/quiz/storage/pipe.php");
  EXPECT_TRUE(frame.Transport().Busy());
  EXPECT_EQ(frame.StatusLabel()->text(), "Checking...");
  // FreeSessionList ends the round the accepted address started.
  frame.FreeSessionList();
  EXPECT_FALSE(frame.Transport().Busy());
}

}  // namespace
}  // namespace zv
