// The Reports page synchronising with the deployed results store when the store is full, refuses results,
// holds a result stamped in the future or is too busy to answer at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <ctime>
#include <fstream>
#include <iterator>

#include "depot/php_server.h"
#include "faulty_relay.h"
#include "platform/atomic_file.h"
#include "platform/data_tree.h"
#include "reports/http_sync_transport.h"
#include "reports/reports_fakes.h"
#include "reports/sync_fakes.h"
#include "reports/ui/reports_frame.h"
#include "reports_ui_fakes.h"
#include "test_time.h"
#include "tests/build_paths.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// How long a request may go without a byte before the page names the server slow: ten times what an answer of
// the store takes on a loaded machine, so that only a request the test holds back outlasts it.
const long kStallMs = zv_test::ScaledMs(10000);

// The page over a store deployed as the export leaves it, on PHP's server with workers.
class SyncStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDataTreeRoots(std::string(ZV_SOURCE_DEPOT), (overlay.path() / "").string());
    storage = root.path() / "quiz" / "storage";
    fs::create_directories(storage);
    zv::testing::DeployServerScript(std::string(ZV_SOURCE_DEPOT) + "PHP/storage/pipe.php",
                                    std::string(ZV_SOURCE_DEPOT) + "PHP", storage);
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
  std::string Store(const std::string& session, const std::string& user, const std::string& status = "passed") {
    return server
        ->Post("/quiz/storage/pipe.php", {{"action", "store"},
                                          {"quizid", quiz.quiz_id},
                                          {"session", session},
                                          {"result", ResultXml(session, user, 1, 60, status)}})
        .body;
  }
  // The page's check button, clicked as the author does.
  void ClickCheck() {
    for (QToolButton* b : frame.findChildren<QToolButton*>()) {
      if (b->toolTip() == "SCOREVAULT - Check for new reports" && b->isVisible()) {
        QTest::mouseClick(b, Qt::LeftButton);
        return;
      }
    }
    ADD_FAILURE() << "no check button";
  }
  // The round's requests are answered through the event loop: turn it until the transport is idle.
  void WaitRoundEnd() {
    const int limit = zv_test::ScaledMs(60000);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !frame.Transport().Busy(); }, limit))
        << "gave up after " << limit << " ms waiting for the synchronisation round to end";
    QApplication::processEvents();
  }
  // A click on the check button and the round run to its end.
  void Synchronise() {
    ClickCheck();
    WaitRoundEnd();
  }
  std::string Status() { return frame.StatusLabel()->text().toStdString(); }
  void StoreFive() {
    for (const char* user : {"ann", "bob", "cid", "dan", "eve"}) {
      ASSERT_EQ(Store(std::string("S") + user, user), "status=ok");
    }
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

// Results a store of an earlier version took as they came, with a score the page cannot import (not a number,
// beyond 32 bits), are not dropped in silence: the page says how many it could not import, and keeps the rest.
TEST_F(SyncStoreTest, ResultsThePageCannotImportAreCountedNotDroppedInSilence) {
  StartServer();
  StoreFive();
  for (const auto& [session, score] : {std::pair<const char*, const char*>{"Sbob", "NaN"}, {"Scid", "2147483648"}}) {
    const fs::path file = QuizFolder() / (std::string(session) + ".dat");
    std::string result = ReadFileBytes(file);
    const std::size_t at = result.find("<userscore>60<");
    ASSERT_NE(at, std::string::npos) << result;
    result.replace(at, 13, std::string("<userscore>") + score);
    WriteFileAtomic(file, result);
  }
  Synchronise();
  EXPECT_EQ(Users(), (std::vector<std::string>{"ann", "dan", "eve"}));
  EXPECT_FALSE(frame.StatusLabel()->isHidden());
  EXPECT_EQ(Status(), "2 fetched results could not be imported: they hold values this program does not take.");
}

// A learner's player stores an attempt after each question and when it ends: a refused attempt is one
// learner, however often it was stored, in this round and the next.
TEST_F(SyncStoreTest, RefusedAttemptCountsOnceHoweverOftenItsPlayerStoredIt) {
  WriteFileAtomic(storage / "settings.php", "<?php\nreturn ['max_results_per_quiz' => 1];\n");
  StartServer();
  ASSERT_EQ(Store("S1", "ann"), "status=ok");
  for (const char* status : {"In Progress", "In Progress", "passed"}) {
    ASSERT_EQ(Store("S2", "bob", status), "status=error&code=full");
  }
  ASSERT_EQ(Store("S3", "cid"), "status=error&code=full");
  Synchronise();
  EXPECT_EQ(Status(), "The results store refused 2 results: it is full. Raise the limit in storage/settings.php.");
  ASSERT_EQ(Store("S3", "cid"), "status=error&code=full");  // sent again: the same attempt
  ASSERT_EQ(Store("S4", "dan", "In Progress"), "status=error&code=full");
  Synchronise();
  EXPECT_EQ(Status(), "The results store refused 3 results: it is full. Raise the limit in storage/settings.php.");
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
    sleep()" + std::to_string(zv_test::ScaledMs(120000) / 1000) +
                                                         R"();
}
require __DIR__ . '/storage/pipe.php';
)");
  StartServer();
  StoreFive();
  // A stall limit far above what a loaded machine takes to answer a batch, so that only the front's held
  // requests outlast it, and far below the front's wait.
  frame.Transport().SetLimits(zv_test::ScaledMs(10000), kStallMs);
  quiz.url = "http://127.0.0.1:" + std::to_string(server->Port()) + "/quiz/busy.php";
  Synchronise();
  EXPECT_EQ(Users(), (std::vector<std::string>{"ann", "bob", "cid", "dan", "eve"}));
  EXPECT_TRUE(frame.StatusLabel()->isHidden());

  WriteFileAtomic(root.path() / "quiz" / "busy", "");
  Synchronise();
  EXPECT_EQ(frame.StatusLabel()->text().toStdString(), "The server is slow to answer");
}

// Two learners store while the page's check runs; the folder's listing leaves out the first of them (its
// entry lands where the listing has passed) and sees the second, stored a second later. A page that
// moved on from the latest time listed would never ask for the first again.
TEST_F(SyncStoreTest, ResultLeftOutOfAListingMadeDuringItIsNotLost) {
  // In front of the store, standing for the listing's view of the folder: while the page's first check is
  // answered, S1's file is out of the folder and stamped a second before S2's.
  WriteFileAtomic(root.path() / "quiz" / "listing.php", R"(<?php
$marker = __DIR__ . '/listed';
if (($_POST['action'] ?? $_GET['action'] ?? '') === 'check' && !file_exists($marker)) {
    touch($marker);
    $folder = glob(__DIR__ . '/storage/results-*')[0] . '/' . $_GET['quizid'];
    touch($folder . '/S1.dat', filemtime($folder . '/S2.dat') - 1);
    rename($folder . '/S1.dat', $folder . '/S1.moved');
    register_shutdown_function(function () use ($folder) {
        rename($folder . '/S1.moved', $folder . '/S1.dat');
    });
}
require __DIR__ . '/storage/pipe.php';
)");
  StartServer();
  ASSERT_EQ(Store("S0", "ann"), "status=ok");
  Synchronise();
  ASSERT_EQ(Users(), (std::vector<std::string>{"ann"}));
  // The order of stores: S1, then S2.
  ASSERT_EQ(Store("S1", "bob"), "status=ok");
  ASSERT_EQ(Store("S2", "cid"), "status=ok");
  quiz.url = "http://127.0.0.1:" + std::to_string(server->Port()) + "/quiz/listing.php";
  Synchronise();
  Synchronise();
  EXPECT_EQ(Users(), (std::vector<std::string>{"ann", "bob", "cid"}));
  EXPECT_TRUE(frame.StatusLabel()->isHidden()) << Status();
}

// The store's index id is 18 digits drawn at random, about one in ten with a leading zero: the page keeps it and
// sends it back as the store wrote it, so a check with nothing new lists nothing, also after the project is
// opened again.
TEST_F(SyncStoreTest, IndexIdWithALeadingZeroGoesBackAsTheStoreWroteIt) {
  // In front of the store, noting for each check the index id the page sent and how many sessions the store
  // listed.
  WriteFileAtomic(root.path() / "quiz" / "front.php", R"(<?php
if (($_GET['action'] ?? '') === 'check') {
    $index = $_POST['index'] ?? '-';
    ob_start(function (string $answer) use ($index) {
        file_put_contents(__DIR__ . '/checks.log', $index . ' ' . substr_count($answer, '<s ') . "\n", FILE_APPEND);
        return $answer;
    });
}
require __DIR__ . '/storage/pipe.php';
)");
  StartServer();
  ASSERT_EQ(Store("Sann", "ann"), "status=ok");
  ASSERT_EQ(Store("Sbob", "bob"), "status=ok");
  // The index as the store made it, under an id that starts with 0.
  const std::string id = "070605040302010009";
  {
    std::fstream index(QuizFolder() / ".index", std::ios::in | std::ios::out | std::ios::binary);
    index << StoreIndexHeader(id);
  }
  quiz.url = "http://127.0.0.1:" + std::to_string(server->Port()) + "/quiz/front.php";
  Synchronise();
  ASSERT_EQ(Store("Scid", "cid"), "status=ok");
  Synchronise();
  Synchronise();
  EXPECT_EQ(Users(), (std::vector<std::string>{"ann", "bob", "cid"}));
  // The project keeps the id as it came.
  const auto kept = frame.Database().Query("SELECT S_STAMP FROM q_sync WHERE S_URL LIKE '%' || char(10) || 'index'");
  ASSERT_EQ(kept.rows.size(), 1u);
  EXPECT_EQ(kept.rows[0][0].value_or(""), id);
  frame.OpenDatabase();  // the project opened again
  Synchronise();
  std::ifstream log(root.path() / "quiz" / "checks.log");
  const std::string checks((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(checks, "- 2\n" + id + " 1\n" + id + " 0\n" + id + " 0\n");
}

// A batch the server stalls on: the page says at once that the server is slow and how far the round has
// come, asks again in smaller batches and brings everything.
TEST_F(SyncStoreTest, StalledBatchIsNamedAtTheFirstStallWithTheRoundsProgress) {
  StartServer();
  StoreFive();
  zv::testing::FaultyRelay relay(server->Port(), zv::testing::FaultyRelay::Fault::Stall, 2);
  quiz.url = "http://127.0.0.1:" + std::to_string(relay.Port()) + "/quiz/storage/pipe.php";
  // A stall limit far above what a loaded machine takes to answer a batch; the relay never answers a stalled one.
  frame.Transport().SetLimits(zv_test::ScaledMs(10000), kStallMs);
  ClickCheck();
  const int limit = zv_test::ScaledMs(60000);
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return Status().rfind("The server is slow", 0) == 0 || !frame.Transport().Busy(); }, limit))
      << "gave up after " << limit << " ms waiting for the page to name the stall";
  EXPECT_EQ(Status(), "The server is slow to answer: 0 of 5 results fetched");
  EXPECT_EQ(relay.Faults(), 1);
  WaitRoundEnd();
  EXPECT_EQ(Users(), (std::vector<std::string>{"ann", "bob", "cid", "dan", "eve"}));
  EXPECT_TRUE(frame.StatusLabel()->isHidden()) << Status();
}

// A batch whose connection the server closes mid-answer is asked again smaller, and the round completes;
// a request the server closes without a whole answer is not named a failed connection.
TEST_F(SyncStoreTest, BatchCutByAClosedConnectionIsAskedAgainSmaller) {
  StartServer();
  StoreFive();
  // Cut inside the first result of the answer.
  zv::testing::FaultyRelay relay(server->Port(), zv::testing::FaultyRelay::Fault::Cut, 2, 400);
  quiz.url = "http://127.0.0.1:" + std::to_string(relay.Port()) + "/quiz/storage/pipe.php";
  Synchronise();
  EXPECT_GE(relay.Faults(), 1);
  EXPECT_EQ(Users(), (std::vector<std::string>{"ann", "bob", "cid", "dan", "eve"}));
  EXPECT_TRUE(frame.StatusLabel()->isHidden()) << Status();

  // Every batch cut, down to single results: the round ends saying so, and how far it came.
  ASSERT_EQ(Store("Sfay", "fay"), "status=ok");
  ASSERT_EQ(Store("Sgus", "gus"), "status=ok");
  zv::testing::FaultyRelay cutting(server->Port(), zv::testing::FaultyRelay::Fault::Cut, 0, 400);
  quiz.url = "http://127.0.0.1:" + std::to_string(cutting.Port()) + "/quiz/storage/pipe.php";
  Synchronise();
  EXPECT_EQ(Status(), "The server closed the connection (0 of 2 results fetched)");
}

}  // namespace
}  // namespace zv
