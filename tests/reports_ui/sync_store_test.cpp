// The Reports page synchronising with the deployed results store when the store is full, refuses results,
// holds a result stamped in the future or is too busy to answer at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <ctime>

#include "depot/php_server.h"
#include "platform/atomic_file.h"
#include "platform/data_tree.h"
#include "reports/http_sync_transport.h"
#include "reports/reports_fakes.h"
#include "reports/ui/reports_frame.h"
#include "reports_ui_fakes.h"
#include "test_time.h"
#include "workspace/qt_test_app.h"

namespace zv {
namespace {

[[maybe_unused]] ::testing::Environment* const kQtApp = ::testing::AddGlobalTestEnvironment(new zv_test::QtTestApp);

namespace fs = std::filesystem;

// The page over a store deployed as the export leaves it, on PHP's server with workers.
class SyncStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDataTreeRoots(std::string(ZV_DEPOT_DIR), (overlay.path() / "").string());
    storage = root.path() / "quiz" / "storage";
    fs::create_directories(storage);
    fs::copy_file(std::string(ZV_DEPOT_DIR) + "PHP/storage/pipe.php", storage / "pipe.php");
    WriteFileAtomic(storage / ("readkey-" + quiz.quiz_id + ".php"), "<?php\nreturn '" + quiz.read_key + "';\n");
    quiz.folder = work.path();
    quiz.frame = &frame;
    frame.resize(760, 420);
    frame.show();
    frame.OpenDatabase();
  }

  void StartServer() {
    server = std::make_unique<zv::testing::PhpServer>(ZV_PHP, root.path(), 4);
    ASSERT_TRUE(server->Running());
    quiz.url = "http://127.0.0.1:" + std::to_string(server->Port()) + "/quiz/storage/pipe.php";
  }
  // A learner's result as the player stores it; the store's answer.
  std::string Store(const std::string& session, const std::string& user) {
    return server
        ->Post("/quiz/storage/pipe.php", {{"action", "store"},
                                          {"quizid", quiz.quiz_id},
                                          {"session", session},
                                          {"result", ResultXml(session, user, 1, 60, "passed")}})
        .body;
  }
  // The page's check button, clicked as the author does, and the round run to its end.
  void Synchronise() {
    for (QToolButton* b : frame.findChildren<QToolButton*>()) {
      if (b->toolTip() == "SCOREVAULT - Check for new reports" && b->isVisible()) {
        QTest::mouseClick(b, Qt::LeftButton);
        // The round's requests are answered through the event loop: turn it until the transport is idle.
        const int limit = zv_test::ScaledMs(60000);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !frame.Transport().Busy(); }, limit))
            << "gave up after " << limit << " ms waiting for the synchronisation round to end";
        QApplication::processEvents();
        return;
      }
    }
    ADD_FAILURE() << "no check button";
  }
  std::vector<std::string> Users() {
    std::vector<std::string> users;
    for (const auto& row : frame.Database().Query("SELECT R_USER FROM q_results ORDER BY R_USER").rows)
      users.push_back(*row.at(0));
    return users;
  }
  fs::path QuizFolder() {
    for (const auto& entry : fs::directory_iterator(storage)) {
      if (entry.path().filename().string().rfind("results-", 0) == 0) return entry.path() / quiz.quiz_id;
    }
    return {};
  }

  TempFolder root, work, overlay;
  fs::path storage;
  std::unique_ptr<zv::testing::PhpServer> server;
  FakePageQuiz quiz;
  FakeFrameHost host;
  TReportsFrame frame{quiz, host};
};

// Learners refused by a full store are not lost in silence: the page says how many and where to raise the limit.
TEST_F(SyncStoreTest, RefusalsOfAFullStoreAreShownWithWhereToRaiseTheLimit) {
  WriteFileAtomic(storage / "settings.php", "<?php\nreturn ['max_results_per_quiz' => 1];\n");
  StartServer();
  ASSERT_EQ(Store("S1", "ann"), "status=ok");
  ASSERT_EQ(Store("S2", "bob"), "status=error&code=full");
  ASSERT_EQ(Store("S3", "cid"), "status=error&code=full");
  Synchronise();
  EXPECT_EQ(Users(), (std::vector<std::string>{"ann"}));
  EXPECT_FALSE(frame.StatusLabel()->isHidden());
  EXPECT_EQ(frame.StatusLabel()->text().toStdString(),
            "The results store refused 2 results: it is full. Raise the limit in storage/settings.php.");
  // The next round has nothing new to say about them, and does not count them twice.
  Synchronise();
  EXPECT_NE(frame.StatusLabel()->text().toStdString().find("refused 2 results"), std::string::npos);
}

// One stored result stamped a day ahead (a restored file, a server clock set back) hides nothing stored later.
TEST_F(SyncStoreTest, ResultFromTheFutureHidesNoLaterOnes) {
  StartServer();
  ASSERT_EQ(Store("S0", "ann"), "status=ok");
  const fs::path file = QuizFolder() / "S0.dat";
  const std::time_t ahead = std::time(nullptr) + 86400;
  const utimbuf times{ahead, ahead};
  ASSERT_EQ(utime(file.c_str(), &times), 0);
  Synchronise();
  EXPECT_EQ(Users(), (std::vector<std::string>{"ann"}));
  ASSERT_EQ(Store("S1", "bob"), "status=ok");
  ASSERT_EQ(Store("S2", "cid"), "status=ok");
  Synchronise();
  EXPECT_EQ(Users(), (std::vector<std::string>{"ann", "bob", "cid"}));
  EXPECT_TRUE(frame.StatusLabel()->isHidden());
}

// A busy server: a batch it stalls on is asked again smaller and the round completes; a check it stalls on is
// reported as a slow server, not as one that cannot be reached.
TEST_F(SyncStoreTest, SlowServerIsNamedSlowAndStalledBatchesGoSmaller) {
  // In front of the store, standing for a server whose workers are taken: a batch of more than two results,
  // and every request while "busy" exists, waits before the store answers.
  // Its wait grows with the machine's time scale, as the stall limit below does.
  WriteFileAtomic(root.path() / "quiz" / "busy.php", R"(<?php
$sessions = explode(',', $_POST['sessions'] ?? '');
if (file_exists(__DIR__ . '/busy') || count($sessions) > 2) {
    sleep()" + std::to_string(zv_test::ScaledMs(20000) / 1000) +
                                                         R"();
}
require __DIR__ . '/storage/pipe.php';
)");
  StartServer();
  for (const char* user : {"ann", "bob", "cid", "dan", "eve"}) ASSERT_EQ(Store(std::string("S") + user, user), "status=ok");
  // A stall limit well above what a loaded machine takes to answer, far below the front's wait.
  frame.Transport().SetLimits(zv_test::ScaledMs(5000), zv_test::ScaledMs(3000));
  quiz.url = "http://127.0.0.1:" + std::to_string(server->Port()) + "/quiz/busy.php";
  Synchronise();
  EXPECT_EQ(Users(), (std::vector<std::string>{"ann", "bob", "cid", "dan", "eve"}));
  EXPECT_TRUE(frame.StatusLabel()->isHidden());

  WriteFileAtomic(root.path() / "quiz" / "busy", "");
  Synchronise();
  EXPECT_EQ(frame.StatusLabel()->text().toStdString(), "The server is slow to answer");
}

}  // namespace
}  // namespace zv
