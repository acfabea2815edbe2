#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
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

// Polls until the transport has nothing outstanding, within one scaled limit that names what it waited for, so a
// hang fails instead of blocking.
void RunUntilIdle(HttpSyncTransport& transport, const zv_test::SourcePlace where = zv_test::SourcePlace::current()) {
  const int limit = zv_test::ScaledMs(120000);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit);
  while (transport.Busy() && std::chrono::steady_clock::now() < deadline) transport.Poll(50);
  if (transport.Busy()) zv_test::ReportTimeout("the request to end", limit, where);
  EXPECT_FALSE(transport.Busy());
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
  RunUntilIdle(transport);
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
  RunUntilIdle(transport);
  EXPECT_EQ(target.ids, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(target.batches, 1);
  EXPECT_EQ(target.saves, 1);

  // New results, and one in progress that then finishes (within the same second): only they come.
  Store("S4", "In Progress");
  sync.Check();
  RunUntilIdle(transport);
  Store("S4", "passed");
  Store("S5", "failed");
  sync.Check();
  RunUntilIdle(transport);
  EXPECT_EQ(target.stored.size(), 6u);
  EXPECT_EQ(target.stored[3], Result("S4", "In Progress"));
  EXPECT_EQ(target.stored[4], Result("S5", "failed"));
  EXPECT_EQ(target.stored[5], Result("S4", "passed"));
  EXPECT_EQ(RowCount(), 5);
  EXPECT_EQ(*db.Query("SELECT R_STATUS FROM q_results WHERE R_SESSION = 'S4'").rows.at(0).at(0), "passed");
  EXPECT_EQ(target.saves, 3);
}

// More than a check answer lists (100,000 sessions) stored since the last round: the round lists and fetches
// them all, page by page, before it ends.
TEST_F(SyncTransportTest, RoundFetchesMoreThanOneCheckListsBeforeItEnds) {
  Store("first", "passed");
  fs::path folder;
  for (const auto& entry : fs::directory_iterator(root.path() / "storage")) {
    if (entry.path().filename().string().rfind("results-", 0) == 0) folder = entry.path() / kQuiz;
  }
  // 100,010 results as the store keeps them: one file each, numbered in its index in the order stored.
  const std::size_t count = 100010;
  std::string index = StoreIndexHeader("012345678901234567");
  char line[64];
  std::vector<std::string> sessions;
  for (std::size_t i = 1; i <= count; ++i) {
    // Session ids as the player makes them: the time in base 62, then random letters and digits.
    char id[24];
    std::snprintf(id, sizeof id, "LqV2k1a%013zu", i);
    sessions.push_back(id);
    std::ofstream(folder / (sessions.back() + ".dat"), std::ios::binary) << Result(id, "passed");
    std::snprintf(line, sizeof line, "%012zu %-40s\n", i, id);
    index += line;
  }
  WriteFileAtomic(folder / ".index", index);

  RecordingSyncTarget page;
  page.quiz_id = kQuiz;
  page.read_key = kKey;
  page.url = target.url;
  SyncController round{transport, page};
  round.Check();
  const int limit = zv_test::ScaledMs(30000);
  auto last_answer = std::chrono::steady_clock::now();
  std::size_t answers = 0;
  while (transport.Busy()) {
    transport.Poll(50);
    if (page.statuses.size() + page.stored.size() != answers) {
      answers = page.statuses.size() + page.stored.size();
      last_answer = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - last_answer > std::chrono::milliseconds(limit)) {
      FAIL() << "gave up after " << limit << " ms waiting for the store's next answer";
    }
  }
  ASSERT_EQ(page.stored.size(), count) << page.StatusTexts().back();
  EXPECT_EQ(page.stored.front(), Result(sessions.back(), "passed"));  // the newest first
  EXPECT_EQ(page.stored.back(), Result(sessions.front(), "passed"));
  EXPECT_EQ(page.values.at("number"), static_cast<std::int64_t>(count));
  EXPECT_EQ(page.texts.at("index"), "012345678901234567");
  EXPECT_EQ(page.StatusTexts().back(), "hidden");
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
    RunUntilIdle(transport);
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
    RunUntilIdle(transport);
    EXPECT_EQ(target.StatusTexts(), (std::vector<std::string>{"Checking...", "failed:denied"})) << key;
  }
  EXPECT_EQ(RowCount(), 0);

  target.statuses.clear();
  target.read_key = kKey;
  sync.Check();
  RunUntilIdle(transport);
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
    RunUntilIdle(transport);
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
    RunUntilIdle(transport);
    EXPECT_EQ(target.StatusTexts(), c.statuses) << c.to << " " << c.code;
  }
  EXPECT_EQ(RowCount(), 1);
  EXPECT_FALSE(fs::exists(root.path() / "caught.txt"));
}

// Every value that crosses between the results store and the page, as the world makes it (ids the store
// draws at random, the learners' session ids, the results' texts, the store's running totals), through the
// real store and the real page's synchronisation: what the page keeps and sends back is what the store wrote.
class StoreValuesTest : public ::testing::Test {
 protected:
  // What one request carried, as the store received it: parameter name => value (absent when not sent).
  using Request = std::map<std::string, std::string>;
  static std::string Param(const Request& request, const std::string& name) {
    const auto it = request.find(name);
    return it == request.end() ? "(not sent)" : it->second;
  }

  void SetUp() override {
    fs::create_directories(root.path() / "storage");
    zv::testing::DeployServerScript(std::string(ZV_SOURCE_DEPOT) + "PHP/storage/pipe.php",
                                    std::string(ZV_SOURCE_DEPOT) + "PHP", root.path() / "storage");
    // In front of the store, noting each request's parameters as PHP received them (in hex, so any byte shows).
    WriteFileAtomic(root.path() / "front.php", R"(<?php
$line = [];
foreach (['action', 'quizid', 'key', 'after', 'index', 'since', 'sessions'] as $name) {
    $value = $_POST[$name] ?? $_GET[$name] ?? null;
    if (is_string($value)) {
        $line[] = $name . ':' . bin2hex($value);
    }
}
file_put_contents(__DIR__ . '/requests.log', implode(' ', $line) . "\n", FILE_APPEND | LOCK_EX);
require __DIR__ . '/storage/pipe.php';
)");
    server = std::make_unique<PhpServer>(ZV_PHP, root.path(), 2);
    ASSERT_TRUE(server->Running());
  }

  static std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
  }
  // The requests the store received since the last call.
  std::vector<Request> Requests() {
    std::vector<Request> requests;
    std::ifstream log(root.path() / "requests.log");
    std::string line;
    for (int n = 0; std::getline(log, line); ++n) {
      if (n < requests_read) continue;
      Request request;
      std::istringstream fields(line);
      for (std::string field; fields >> field;) {
        const std::size_t colon = field.find(':');
        request[field.substr(0, colon)] = FromHex(field.substr(colon + 1));
      }
      requests.push_back(std::move(request));
    }
    requests_read += static_cast<int>(requests.size());
    return requests;
  }
  std::string Store(const std::string& quiz_id, const std::string& session, const std::string& result) {
    return server
        ->Post("/storage/pipe.php",
               {{"action", "store"}, {"quizid", quiz_id}, {"session", session}, {"result", result}})
        .body;
  }
  fs::path QuizFolder(const std::string& quiz_id) {
    for (const auto& entry : fs::directory_iterator(root.path() / "storage")) {
      if (entry.path().filename().string().rfind("results-", 0) == 0) return entry.path() / quiz_id;
    }
    return {};
  }

  TempFolder root;
  std::unique_ptr<PhpServer> server;
  int requests_read = 0;
};

// A result as the player writes it, with what a row needs in its "general" element after the session.
std::string PlayerResult(const std::string& quiz, const std::string& session, const std::string& general,
                         const std::string& interactions =
                             "<interaction><id>1</id><result>correct</result>"
                             "</interaction>") {
  return "<quiz><general><quizid>" + quiz + "</quizid><session>" + session + "</session>" + general +
         "<status>passed</status></general><interactions>" + interactions + "</interactions></quiz>";
}

TEST_F(StoreValuesTest, EveryValueComesBackAsTheStoreWroteIt) {
  const std::string digits40 = "0000000000000000000000000000000000000042";
  const std::string longest40 = "Zz-_09" + std::string(34, 'q');
  const std::string quiz64 = "0-_" + std::string(61, 'Q');
  // A result of the store's largest size (512 KB): questions answered with typed texts of up to 4 KB.
  const auto largest = [](const std::string& quiz, const std::string& session) {
    const std::string empty = PlayerResult(quiz, session, "<user>ann</user>", "");
    std::string items;
    for (int id = 1;; ++id) {
      const std::string open = "<interaction><id>" + std::to_string(id) + "</id><userresponse>";
      const std::string close = "</userresponse></interaction>";
      const std::size_t room = 524288 - empty.size() - items.size() - open.size() - close.size();
      items += open + std::string(std::min<std::size_t>(room, 4000), 'a') + close;
      if (room <= 4000) break;
    }
    return PlayerResult(quiz, session, "<user>ann</user>", items);
  };
  struct Row {
    std::string field;  // named when its value does not come back as it went
    std::string quiz;
    // Session id => the result the learner's player stores, in the order stored.
    std::vector<std::pair<std::string, std::string>> results;
    std::string index_id;             // the id the store's index was made with (empty: the store's own draw)
    std::int64_t refused_total = -1;  // the store's running total of "full" refusals (-1: as the store keeps it)
    // Results of the learners' players the page would not import: the store refuses them as not of the quiz.
    std::vector<std::pair<std::string, std::string>> refused = {};
    // A query of the project giving (session id, value) of each result kept, and the values the page must
    // have imported from the texts as written.
    std::string values_query = {};
    std::map<std::string, std::int64_t> values = {};
  };
  const auto plain = [](const std::string& quiz, const std::vector<std::string>& sessions) {
    std::vector<std::pair<std::string, std::string>> results;
    for (const std::string& s : sessions) results.emplace_back(s, PlayerResult(quiz, s, "<user>ann</user>"));
    return results;
  };
  std::vector<Row> rows = {
      {"index id, one leading zero", "QA", plain("QA", {"S1", "S2"}), "012345678901234567"},
      {"index id, all but the last digit zero", "QB", plain("QB", {"S1"}), "000000000000000001"},
      {"index id at its largest", "QC", plain("QC", {"S1"}), "999999999999999999"},
      {"index id of the store's own draw", "QD", plain("QD", {"S1", "S2", "S3"}), ""},
      {"index id of a quiz that stored nothing yet", "QE", {}, ""},
      {"quiz id at its longest (64)", quiz64, plain(quiz64, {"S1"}), ""},
      {"quiz id of one digit", "0", plain("0", {"S1"}), ""},
      {"quiz id with leading zeros", "00000000000000000000000000000abc",
       plain("00000000000000000000000000000abc", {"S1"}), ""},
      {"session ids at their longest (40), of one character, with leading zeros", "QF",
       plain("QF", {digits40, longest40, "0", "-", "_", "007"}), ""},
      {"session ids that differ only in case", "QG", plain("QG", {"ab", "AB", "aB"}), ""},
      {"result fields empty, missing, in other alphabets and across lines",
       "QH",
       {{"S1", PlayerResult("QH", "S1", "<title></title><user></user><custom></custom>")},
        {"S2", PlayerResult("QH", "S2", "")},
        {"S3",
         PlayerResult("QH", "S3", "<user>Zo\xC3\xAB \xE6\x9D\x8E &amp; &lt;co&gt;</user><custom>a\r\nb\tc</custom>")}},
       ""},
      {"result at the store's largest size (512 KB)", "QI", {{"S1", largest("QI", "S1")}}, ""},
      {"refusal total at its largest", "QJ", plain("QJ", {"S1"}), "", 999999999999},
      {"quiz id inside the result with blanks around it, or missing",
       "QK",
       {},
       "",
       -1,
       {{"S1", PlayerResult(" QK ", "S1", "")},
        {"S2", "<quiz><general><session>S2</session></general><interactions></interactions></quiz>"}}},
      {"a NUL byte in a text",
       "QL",
       {},
       "",
       -1,
       {{"S1", PlayerResult("QL", "S1", "<user>a" + std::string(1, '\0') + "b</user>")}}},
  };
  // The figures the page imports as numbers, at and beyond its bounds (the value truncated toward zero, within
  // 32 bits), as written: the value the page imports, none where it refuses the text.
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> figures = {
      {"", -1},  // empty: no figure
      {"0", 0},
      {"007", 7},
      {" \n42\t", 42},
      {"+2147483647", 2147483647},
      {"-2147483648", -2147483648},
      {"2147483647.9", 2147483647},
      {"-2147483648.9", -2147483648},
      {"70,9", 70},  // as a German desktop writes it
      {"-0.5", 0},
      {"5.", 5},
      {".5", 0},
      {"1e3", 1000},
      {"2.147483647E9", 2147483647},
      {"4.9e-324", 0},  // the smallest double
      {"0e999", 0},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"2147483647.9999999", std::nullopt},  // 2^31 as the nearest double
      {"1e10", std::nullopt},
      {"1e400", std::nullopt},   // beyond a double
      {"1e-400", std::nullopt},  // too small for a double, though not zero
      {"NaN", std::nullopt},
      {"nan", std::nullopt},
      {"Infinity", std::nullopt},
      {"-Infinity", std::nullopt},
      {"inf", std::nullopt},
      {"0x10", std::nullopt},
      {"1e", std::nullopt},
      {"+-5", std::nullopt},
      {"--5", std::nullopt},
      {"+", std::nullopt},
      {".", std::nullopt},
      {"1 000", std::nullopt},
      {"1.000,5", std::nullopt},
      {"7 apples", std::nullopt},
  };
  const std::pair<const char*, const char*> figure_fields[] = {{"revision", "R_REVISION"},
                                                               {"userpoints", "R_USERPOINTS"},
                                                               {"passingpoints", "R_PASSINGPOINTS"},
                                                               {"maxpoints", "R_MAXPOINTS"},
                                                               {"userscore", "R_USERSCORE"}};
  for (const auto& [field, column] : figure_fields) {
    Row row{std::string(field) + " at and beyond its bounds", std::string("F") + field, {}, ""};
    row.values_query = std::string("SELECT R_SESSION, ") + column + " FROM q_results";
    for (std::size_t i = 0; i < figures.size(); ++i) {
      const std::string session = "S" + std::to_string(i);
      const std::string result =
          PlayerResult(row.quiz, session, "<" + std::string(field) + ">" + figures[i].first + "</" + field + ">");
      if (figures[i].second) {
        row.results.emplace_back(session, result);
        row.values[session] = *figures[i].second;
      } else {
        row.refused.emplace_back(session, result);
      }
    }
    rows.push_back(std::move(row));
  }
  // The question ids of a result taken in the quiz (revision other than 0); a preview's are not read.
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> question_ids = {
      {"7", 7},
      {"007", 7},
      {"+7", 7},
      {" 7 ", 7},
      {"-7", -7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483648},
      {"2147483648", std::nullopt},
      {"7.0", std::nullopt},
      {"1e3", std::nullopt},
      {"+-7", std::nullopt},
      {"", std::nullopt},
      {"abc", std::nullopt},
  };
  Row ids{"question ids at and beyond their bounds", "QM", {}, ""};
  ids.values_query =
      "SELECT R_SESSION, I_ID FROM q_results JOIN q_results_interactions ON q_results.R_ID = "
      "q_results_interactions.R_ID";
  for (std::size_t i = 0; i < question_ids.size(); ++i) {
    const std::string session = "S" + std::to_string(i);
    const std::string result =
        PlayerResult("QM", session, "<revision>3</revision>",
                     "<interaction><id>" + question_ids[i].first + "</id><result>correct</result></interaction>");
    if (question_ids[i].second) {
      ids.results.emplace_back(session, result);
      ids.values[session] = *question_ids[i].second;
    } else {
      ids.refused.emplace_back(session, result);
    }
  }
  ids.results.emplace_back("P", PlayerResult("QM", "P", "<revision>0</revision>",
                                             "<interaction><id>abc</id><result>correct</result></interaction>"));
  rows.push_back(std::move(ids));
  const std::string key = "5f4dcc3b5aa765d61d8327deb882cf995f4dcc3b5aa765d61d8327deb882cf99";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    WriteFileAtomic(root.path() / "storage" / ("readkey-" + row.quiz + ".php"), "<?php\nreturn '" + key + "';\n");
    for (const auto& [session, result] : row.results)
      ASSERT_EQ(Store(row.quiz, session, result), "status=ok") << result;
    for (const auto& [session, result] : row.refused) {
      EXPECT_EQ(Store(row.quiz, session, result), "status=error&code=refused") << result;
    }
    const fs::path folder = QuizFolder(row.quiz);
    if (!row.index_id.empty()) {
      // The header the store writes, under the row's id.
      std::fstream index(folder / ".index", std::ios::in | std::ios::out | std::ios::binary);
      index << StoreIndexHeader(row.index_id);
    }
    if (row.refused_total >= 0) {
      char header[80];
      std::snprintf(header, sizeof header, "#totals full=%012lld toomany=%012d refused=%012d\n",
                    static_cast<long long>(row.refused_total), 0, 0);
      WriteFileAtomic(folder / ".refusals", header);
    }
    TempFolder work;
    FakeQuiz quiz;
    quiz.quiz_id = row.quiz;
    FakeHost host;
    ResultsDatabase db{quiz, host};
    db.OpenDatabase(work.path());
    RecordingSyncTarget target;
    target.db = &db;
    target.quiz_id = row.quiz;
    target.read_key = key;
    target.url = "http://127.0.0.1:" + std::to_string(server->Port()) + "/front.php";
    HttpSyncTransport transport;
    SyncController sync{transport, target};
    const auto round = [&] {
      sync.Check();
      RunUntilIdle(transport);
      return Requests();
    };

    // The first round fetches every result; what the page asked for and what it kept are the store's own.
    std::vector<Request> requests = round();
    ASSERT_FALSE(requests.empty());
    // The store's own record once checked (a check makes the index of a quiz that has none): the index id in its
    // header, and as many numbers as stores.
    std::string index_id = "0";
    std::int64_t last = 0;
    if (fs::exists(folder / ".index")) {
      std::ifstream index(folder / ".index", std::ios::binary);
      std::string header;
      std::getline(index, header);
      index_id = header.substr(9, 18);
      last = static_cast<std::int64_t>(fs::file_size(folder / ".index") / kStoreIndexLine) - 1;
    }

    std::multiset<std::string> asked, stored(target.stored.begin(), target.stored.end()), sent;
    std::set<std::string> sessions;
    for (const auto& [session, result] : row.results) {
      sessions.insert(session);
      sent.insert(result);
    }
    for (const Request& r : requests) {
      EXPECT_EQ(Param(r, "quizid"), row.quiz) << "quiz id";
      EXPECT_EQ(Param(r, "key"), key) << "read key";
      if (Param(r, "action") != "batch") continue;
      std::istringstream list(Param(r, "sessions"));
      for (std::string id; std::getline(list, id, ',');) asked.insert(id);
    }
    EXPECT_EQ(asked, std::multiset<std::string>(sessions.begin(), sessions.end())) << "session ids of the batches";
    EXPECT_EQ(stored, sent) << "results";
    std::set<std::string> kept;
    for (const auto& r : db.Query("SELECT R_SESSION, R_XML FROM q_results").rows) {
      kept.insert(*r.at(0));
      EXPECT_TRUE(sent.count(*r.at(1))) << "result kept in the project";
    }
    EXPECT_EQ(kept, sessions) << "session ids kept in the project";
    if (!row.values_query.empty()) {
      std::map<std::string, std::int64_t> imported;
      for (const auto& r : db.Query(row.values_query).rows) imported[*r.at(0)] = std::stoll(*r.at(1));
      for (const auto& [session, result] : row.results) {
        const auto expected = row.values.find(session);
        const auto got = imported.find(session);
        if (expected == row.values.end()) continue;
        EXPECT_TRUE(got != imported.end() && got->second == expected->second)
            << "imported " << (got == imported.end() ? std::string("nothing") : std::to_string(got->second))
            << " in place of " << expected->second << " from " << result;
      }
    }
    EXPECT_EQ(target.SyncText("index"), index_id) << "index id kept in the project";
    EXPECT_EQ(target.SyncValue("number"), last) << "last number kept in the project";
    if (row.refused_total >= 0) EXPECT_EQ(target.SyncValue("refused full"), row.refused_total) << "refusal total";

    // The next round, with nothing new, sends the position back as the store wrote it and fetches nothing.
    requests = round();
    ASSERT_EQ(requests.size(), 1u) << "a round with nothing new asked for more than the list";
    EXPECT_EQ(Param(requests[0], "action"), "check");
    EXPECT_EQ(Param(requests[0], "index"), index_id) << "index id sent back";
    EXPECT_EQ(Param(requests[0], "after"), std::to_string(last)) << "last number sent back";
    EXPECT_EQ(target.stored.size(), row.results.size()) << "results fetched again";
  }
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
