#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "depot/php_server.h"
#include "platform/atomic_file.h"
#include "reports/http_sync_transport.h"
#include "reports/reports_fakes.h"
#include "reports/results_database.h"
#include "reports/sync_controller.h"
#include "reports/sync_fakes.h"
#include "test_time.h"
#include "tests/build_paths.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using testing::PhpServer;

const std::string kQuiz = "0123456789ABCDEF0123456789ABCDEF";
const std::string kKey = "5f4dcc3b5aa765d61d8327deb882cf995f4dcc3b5aa765d61d8327deb882cf99";

// A loopback socket that accepts connections into its backlog but never answers.
class SilentServer {
 public:
  SilentServer() { fd_ = testing::ListenOnLoopback(port_, 4); }
  ~SilentServer() { close(fd_); }
  int port() const { return port_; }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A loopback server that reads each request and closes the connection without an answer.
class ClosingServer {
 public:
  ClosingServer() {
    thread_ = std::thread([this] {
      for (;;) {
        const int client = accept(silent_fd(), nullptr, nullptr);
        if (client < 0) return;
        char buffer[4096];
        recv(client, buffer, sizeof buffer, 0);
        close(client);
      }
    });
  }
  ~ClosingServer() {
    shutdown(silent_fd(), SHUT_RDWR);
    thread_.join();
  }
  int port() const { return listener_.port(); }

 private:
  int silent_fd() const { return listener_.fd(); }
  SilentServer listener_;
  std::thread thread_;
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
    zv::testing::DeployServerScript(std::string(ZV_SOURCE_DEPOT) + "PHP/storage/pipe.php",
                                    std::string(ZV_SOURCE_DEPOT) + "PHP", root.path() / "storage");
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
  // Moves the request on until it has ended, within one scaled limit that names what it waited for.
  void RunUntilIdle(const zv_test::SourcePlace where = zv_test::SourcePlace::current()) {
    const int limit = zv_test::ScaledMs(120000);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit);
    while (transport.Busy() && std::chrono::steady_clock::now() < deadline) transport.Poll(50);
    if (transport.Busy()) zv_test::ReportTimeout("the request to end", limit, where);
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

  EXPECT_EQ(target.batches, 1);  // one request brought all three

  // A second check with nothing new fetches nothing and saves nothing.
  sync.Check();
  RunUntilIdle();
  EXPECT_EQ(target.ids, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(target.batches, 1);
  EXPECT_EQ(target.saves, 1);

  // New results, and one in progress that then finishes (within the same second): only they come.
  Store("S4", "In Progress");
  sync.Check();
  RunUntilIdle();
  Store("S4", "passed");
  Store("S5", "failed");
  sync.Check();
  RunUntilIdle();
  EXPECT_EQ(target.stored.size(), 6u);
  EXPECT_EQ(target.stored[3], Result("S4", "In Progress"));
  EXPECT_EQ(target.stored[4], Result("S5", "failed"));
  EXPECT_EQ(target.stored[5], Result("S4", "passed"));
  EXPECT_EQ(RowCount(), 5);
  EXPECT_EQ(*db.Query("SELECT R_STATUS FROM q_results WHERE R_SESSION = 'S4'").rows.at(0).at(0), "passed");
  EXPECT_EQ(target.saves, 3);
}

TEST_F(SyncTransportTest, StoreAnswersBatchesWithinItsLimits) {
  Store("S1", "passed");
  Store("S2", "passed");
  struct Case {
    std::string sessions;
    int status;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"S2,NONE,S1", 200,
       "S2 " + std::to_string(Result("S2", "passed").size()) + "\n" + Result("S2", "passed") + "\nNONE -\nS1 " +
           std::to_string(Result("S1", "passed").size()) + "\n" + Result("S1", "passed") + "\n"},
      {"S1,../x", 400, "status=error&code=badid"},
      {"", 400, "status=error&code=badrequest"},
  };
  for (const Case& c : cases) {
    const auto reply = server->Post("/storage/pipe.php",
                                    {{"action", "batch"}, {"quizid", kQuiz}, {"key", kKey}, {"sessions", c.sessions}});
    EXPECT_EQ(reply.status, c.status) << c.sessions;
    EXPECT_EQ(reply.body, c.body) << c.sessions;
  }
  std::string many;
  for (int i = 0; i < 1001; ++i) many += (i ? ",S" : "S") + std::to_string(i);
  EXPECT_EQ(
      server->Post("/storage/pipe.php", {{"action", "batch"}, {"quizid", kQuiz}, {"key", kKey}, {"sessions", many}})
          .status,
      400);
  EXPECT_EQ(
      server->Post("/storage/pipe.php", {{"action", "batch"}, {"quizid", kQuiz}, {"key", "x"}, {"sessions", "S1"}})
          .body,
      "status=error&code=denied");
  // A check names each session's time and version, and with a later `since` only what is newer.
  const std::string all =
      server->Post("/storage/pipe.php", {{"action", "check"}, {"quizid", kQuiz}, {"key", kKey}}).body;
  EXPECT_NE(all.find(">S1</s>"), std::string::npos) << all;
  EXPECT_NE(all.find(" v=\""), std::string::npos) << all;
  const auto later = server->Post(
      "/storage/pipe.php",
      {{"action", "check"}, {"quizid", kQuiz}, {"key", kKey}, {"since", std::to_string(time(nullptr) + 5)}});
  EXPECT_EQ(later.body.find("<s "), std::string::npos) << later.body;
}

TEST_F(SyncTransportTest, EmptyStoreAndRefusedRequests) {
  struct Case {
    std::string url, quiz_id, expected;
  };
  const std::vector<Case> cases = {
      {"/storage/pipe.php", kQuiz, "hidden"},              // nothing stored yet: "<q></q>"
      {"/storage/pipe.php", "bad id/..", "failed:badid"},  // refused by the script (HTTP 400)
      {"/storage/missing.php", kQuiz, "failed:http 404"},  // HTTP 404 without a code of the store
      {"/garbage.txt", kQuiz, "hidden"},                   // HTTP 200 but not a session list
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
    EXPECT_EQ(target.StatusTexts(), (std::vector<std::string>{"Checking...", "failed:denied"})) << key;
  }
  EXPECT_EQ(RowCount(), 0);

  target.statuses.clear();
  target.read_key = kKey;
  sync.Check();
  RunUntilIdle();
  EXPECT_EQ(RowCount(), 1);
}

// A server that cannot be reached fails as such; one that takes the request and then says nothing is slow;
// one that closes the connection without an answer is named so.
TEST_F(SyncTransportTest, UnreachableAndSilentServersFailapart) {
  SilentServer silent;
  ClosingServer closing;
  // Only the silent server is to outlast the stall limit, so only there is it short: the others are told
  // apart by what their server does (refuses, closes), which a generous limit leaves to decide, however
  // slowly a busy machine lets the closing server's thread run.
  const long generous = zv_test::ScaledMs(60000);
  const long short_stall = zv_test::ScaledMs(500);
  struct Case {
    std::string url, expected;
    long stall_ms;
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/storage/pipe.php", "failed", generous},
      {"http://127.0.0.1:" + std::to_string(silent.port()) + "/storage/pipe.php", "failed:slow", short_stall},
      {"http://127.0.0.1:" + std::to_string(closing.port()) + "/storage/pipe.php", "failed:closed", generous},
      {"ftp://127.0.0.1/x", "failed", generous},
      {"not an address", "failed", generous},
  };
  for (const auto& [url, expected, stall_ms] : cases) {
    transport.SetLimits(generous, stall_ms);
    target.statuses.clear();
    target.url = url;
    sync.Check();
    EXPECT_TRUE(transport.Busy());  // never answered from inside the request
    RunUntilIdle();
    EXPECT_EQ(target.StatusTexts(), (std::vector<std::string>{"Checking...", expected})) << url;
  }
}

TEST_F(SyncTransportTest, ReadKeyNeverFollowsARedirectToAnotherOrigin) {
  Store("S1", "passed");
  // A script that sends every request on to the address it is given, and one that keeps any key it receives.
  WriteFileAtomic(root.path() / "redirect.php",
                  "<?php\n$q = $_GET;\nunset($q['to'], $q['code']);\n"
                  "header('Location: ' . $_GET['to'] . '?' . http_build_query($q), true, (int) $_GET['code']);\n");
  WriteFileAtomic(root.path() / "catch.php",
                  "<?php\nfile_put_contents(__DIR__ . '/caught.txt', $_POST['key'] ?? '', FILE_APPEND);\n"
                  "echo '<q></q>';\n");
  const std::string port = std::to_string(server->Port());
  struct Case {
    std::string to, code;
    std::vector<std::string> statuses;
  };
  const std::string other_host = "http://localhost:" + port + "/catch.php";
  const std::string other_port = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/catch.php";
  const std::vector<Case> cases = {
      // Another host name is another origin, though it reaches the same server here.
      {other_host, "302", {"Checking...", "failed:redirect"}},
      {other_host, "307", {"Checking...", "failed:redirect"}},
      {other_port, "301", {"Checking...", "failed:redirect"}},
      // The same origin is followed, with the key.
      {"http://127.0.0.1:" + port + "/storage/pipe.php", "307", {"Checking...", "1", "hidden"}},
  };
  for (const Case& c : cases) {
    target.statuses.clear();
    target.url = server_url() + "/redirect.php?code=" + c.code + "&to=" + testing::UrlEncode(c.to);
    sync.Check();
    RunUntilIdle();
    EXPECT_EQ(target.StatusTexts(), c.statuses) << c.to << " " << c.code;
  }
  EXPECT_EQ(RowCount(), 1);
  EXPECT_FALSE(fs::exists(root.path() / "caught.txt"));
}

TEST(SyncRedirect, OnlyTheSameOriginOrAnUpgradeToHttps) {
  struct Case {
    std::string from, to;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"http://a.org/s/pipe.php", "http://a.org/t/pipe.php?x=1", true},
      {"http://a.org/pipe.php", "http://A.ORG:80/pipe.php", true},
      {"http://a.org/pipe.php", "https://a.org/pipe.php", true},
      {"https://a.org/pipe.php", "https://a.org:443/other.php", true},
      {"https://a.org/pipe.php", "http://a.org/pipe.php", false},
      {"http://a.org/pipe.php", "http://b.org/pipe.php", false},
      {"http://a.org/pipe.php", "http://a.org.evil.net/pipe.php", false},
      {"http://a.org/pipe.php", "http://a.org:8080/pipe.php", false},
      {"https://a.org/pipe.php", "https://a.org:8443/pipe.php", false},
      {"http://a.org/pipe.php", "ftp://a.org/pipe.php", false},
      {"http://a.org/pipe.php", "not an address", false},
  };
  for (const Case& c : cases) EXPECT_EQ(HttpSyncTransport::RedirectAllowed(c.from, c.to), c.allowed) << c.to;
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
