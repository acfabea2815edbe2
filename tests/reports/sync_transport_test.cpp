#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "depot/php_server.h"
#include "platform/atomic_file.h"
#include "reports/http_sync_transport.h"
#include "reports/reports_fakes.h"
#include "reports/results_database.h"
#include "reports/sync_controller.h"
#include "reports/sync_fakes.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using testing::PhpServer;

const std::string kQuiz = "0123456789ABCDEF0123456789ABCDEF";
const std::string kKey = "5f4dcc3b5aa765d61d8327deb882cf995f4dcc3b5aa765d61d8327deb882cf99";

// A loopback socket that accepts connections into its backlog but never answers.
class SilentServer {
 public:
  SilentServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(fd_, 4) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
      port_ = ntohs(addr.sin_port);
    }
  }
  ~SilentServer() { close(fd_); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

int ClosedPort() {
  SilentServer s;  // bound, then closed again: nothing listens there afterwards
  return s.port();
}

std::string Result(const std::string& session, const std::string& status, const std::string& quiz = kQuiz) {
  return "<quiz><general><quizid>" + quiz + "</quizid><session>" + session +
         "</session><title>Geography</title><revision>1</revision><user>ann</user><status>" + status +
         "</status><userscore>80</userscore></general><interactions><i><id>1</id><result>correct</result></i>"
         "</interactions></quiz>";
}

class SyncTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root.path() / "storage");
    fs::copy_file(std::string(ZV_DEPOT_DIR) + "PHP/storage/pipe.php", root.path() / "storage" / "pipe.php");
    // The quiz's read key as the export deploys it beside the store.
    WriteFileAtomic(root.path() / "storage" / ("readkey-" + kQuiz + ".php"), "<?php\nreturn '" + kKey + "';\n");
    WriteFileAtomic(root.path() / "garbage.txt", "<html>not a list</html>");
    server = std::make_unique<PhpServer>(ZV_PHP, root.path());
    ASSERT_TRUE(server->Running());
    quiz.quiz_id = kQuiz;
    quiz.db = &db;
    db.OpenDatabase(work.path());
    target.db = &db;
    target.quiz_id = kQuiz;
    target.read_key = kKey;
    target.url = server_url() + "/storage/pipe.php";
  }

  std::string server_url() { return "http://127.0.0.1:" + std::to_string(server->Port()); }

  void Store(const std::string& session, const std::string& status, const std::string& quiz_id = kQuiz) {
    const auto reply = server->Post(
        "/storage/pipe.php",
        {{"action", "store"}, {"quizid", quiz_id}, {"session", session}, {"result", Result(session, status, quiz_id)}});
    ASSERT_EQ(reply.status, 200) << reply.body;
  }

  // Polls until the transport has nothing outstanding; bounded so a hang fails instead of blocking.
  void RunUntilIdle() {
    for (int i = 0; i < 400 && transport.Busy(); ++i) transport.Poll(50);
    EXPECT_FALSE(transport.Busy());
  }

  int RowCount() { return std::stoi(*db.Query("SELECT COUNT(*) FROM q_results").rows.at(0).at(0)); }

  TempFolder root, work;
  std::unique_ptr<PhpServer> server;
  FakeQuiz quiz;
  FakeHost host;
  ResultsDatabase db{quiz, host};
  RecordingSyncTarget target;
  HttpSyncTransport transport;
  SyncController sync{transport, target};
};

TEST_F(SyncTransportTest, StoredResultsArriveInTheDatabase) {
  Store("S1", "passed");
  Store("S2", "In Progress");
  Store("S2", "failed");  // the finished attempt replaces the one in progress
  Store("S3", "passed");
  // Another quiz deployed beside it, with a key of its own.
  WriteFileAtomic(root.path() / "storage" / "readkey-OTHERQUIZ.php", "<?php\nreturn 'other';\n");
  Store("X1", "passed", "OTHERQUIZ");

  sync.Check();
  RunUntilIdle();
  EXPECT_EQ(target.StatusTexts(), (std::vector<std::string>{"Checking...", "3", "2", "1", "hidden"}));
  EXPECT_EQ(RowCount(), 3);
  EXPECT_EQ(target.saves, 1);
  const auto rows = db.Query("SELECT R_SESSION, R_STATUS, R_USERSCORE FROM q_results ORDER BY R_SESSION").rows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(*rows[1][0], "S2");
  EXPECT_EQ(*rows[1][1], "failed");
  EXPECT_EQ(*rows[1][2], "80");
  // What came over the wire is the stored text itself.
  EXPECT_EQ(target.stored.back(), Result("S1", "passed"));

  // A second check fetches the same sessions again; the database keeps one row each.
  sync.Check();
  RunUntilIdle();
  EXPECT_EQ(RowCount(), 3);
  EXPECT_EQ(target.ids, (std::vector<int>{1, 2, 3, -1, -1, -1}));
}

TEST_F(SyncTransportTest, EmptyStoreAndRefusedRequests) {
  struct Case {
    std::string url, quiz_id, expected;
  };
  const std::vector<Case> cases = {
      {"/storage/pipe.php", kQuiz, "hidden"},        // nothing stored yet: "<q></q>"
      {"/storage/pipe.php", "bad id/..", "failed"},  // refused by the script (HTTP 400)
      {"/storage/missing.php", kQuiz, "failed"},     // HTTP 404
      {"/garbage.txt", kQuiz, "hidden"},             // HTTP 200 but not a session list
  };
  for (const Case& c : cases) {
    target.statuses.clear();
    target.url = server_url() + c.url;
    target.quiz_id = c.quiz_id;
    sync.Check();
    RunUntilIdle();
    EXPECT_EQ(target.StatusTexts(), (std::vector<std::string>{"Checking...", c.expected})) << c.url;
  }
  EXPECT_EQ(RowCount(), 0);
}

TEST_F(SyncTransportTest, ReadingWithoutTheRightKeyFails) {
  Store("S1", "passed");
  for (const std::string& key : {std::string(), std::string("wrong"), kKey.substr(1), kKey + "0"}) {
    target.statuses.clear();
    target.read_key = key;
    sync.Check();
    RunUntilIdle();
    EXPECT_EQ(target.StatusTexts(), (std::vector<std::string>{"Checking...", "failed"})) << key;
  }
  EXPECT_EQ(RowCount(), 0);

  target.statuses.clear();
  target.read_key = kKey;
  sync.Check();
  RunUntilIdle();
  EXPECT_EQ(RowCount(), 1);
}

TEST_F(SyncTransportTest, UnreachableServerFails) {
  SilentServer silent;
  transport.SetTimeoutMs(300);
  for (const std::string& url : {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/storage/pipe.php",
                                 "http://127.0.0.1:" + std::to_string(silent.port()) + "/storage/pipe.php",
                                 std::string("ftp://127.0.0.1/x"), std::string("not an address")}) {
    target.statuses.clear();
    target.url = url;
    sync.Check();
    EXPECT_TRUE(transport.Busy());  // never answered from inside the request
    RunUntilIdle();
    EXPECT_EQ(target.StatusTexts(), (std::vector<std::string>{"Checking...", "failed"})) << url;
  }
}

TEST(SyncRequestUrl, ParametersAreEncoded) {
  struct Case {
    std::string pipe, action, quiz, session, expected;
  };
  const std::vector<Case> cases = {
      {"http://h/s/pipe.php", "check", "Q1", "", "http://h/s/pipe.php?action=check&quizid=Q1"},
      {"http://h/pipe.php?k=1", "get", "Q1", "S-1_a", "http://h/pipe.php?k=1&action=get&quizid=Q1&session=S-1_a"},
      {"http://h/pipe.php#top", "check", "a&b=c d", "", "http://h/pipe.php?action=check&quizid=a%26b%3Dc%20d"},
      {"http://h/p.php", "get", "Q", "</string><x>",
       "http://h/p.php?action=get&quizid=Q&session=%3C%2Fstring%3E%3Cx%3E"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HttpSyncTransport::RequestUrl(c.pipe, c.action, c.quiz, c.session), c.expected);
  }
}

}  // namespace
}  // namespace zv
