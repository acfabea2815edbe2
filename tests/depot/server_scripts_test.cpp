// The server scripts of the data tree: syntax, and the results store and its neighbours exercised on PHP's
// built-in web server, started with no php.ini so that only PHP's own core is available.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <latch>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "depot/fake_smtp.h"
#include "depot/php_server.h"
#include "platform/atomic_file.h"
#include "tests/build_paths.h"

namespace fs = std::filesystem;
using zv::testing::FakeSmtp;
using zv::testing::FormFields;
using zv::testing::PhpServer;

namespace {

const fs::path kPhpDir = fs::path(ZV_SOURCE_DEPOT) / "PHP";

// A check answer's session list without the server's time and the time and version each session carries.
std::string WithoutStamps(const std::string& body) {
  if (body.rfind("<q>", 0) != 0) return body;
  return std::regex_replace(std::regex_replace(body, std::regex(R"(<now t="[0-9]+"/>)"), ""),
                            std::regex(R"( [tv]="[^"]*")"), "");
}

std::string Result(const std::string& quiz, const std::string& session, const std::string& status) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<quiz><general><quizid>" + quiz + "</quizid><session>" + session +
         "</session><title>Capitals &amp; rivers</title><revision>2</revision><user>O'Brien</user><custom></custom>"
         "<status>" +
         status +
         "</status><userpoints>7</userpoints><passingpoints>6</passingpoints><maxpoints>10</maxpoints>"
         "<userscore>70</userscore><timeelapsed>00:03:10</timeelapsed><timestamp>2026-12-12 10:00</timestamp>"
         "</general><interactions><interaction><id>1</id><result>correct</result></interaction>"
         "<interaction><id>2</id><result>wrong</result></interaction></interactions></quiz>";
}

// The description of quiz Q1 (questions 1 and 2) as the export deploys it beside a script in `folder`.
void DeployQuizQ1(const fs::path& folder) {
  zv::WriteFileAtomic(folder / "quiz-Q1.php",
                      "<?php\nreturn ['questions' => [1, 2], 'answers' => [1 => [], 2 => []]];\n");
}

// The results store's data folders ("reports-" and a random part) in `dir`.
std::vector<fs::path> ReportsFolders(const fs::path& dir) {
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_directory() && entry.path().filename().string().starts_with("reports-"))
      folders.push_back(entry.path());
  }
  return folders;
}

// `text` decoded from Base64 by the system's base64 program, its files kept in `folder`. Mail lines end in CR LF,
// which that program does not take: the CRs are dropped first.
std::string DecodeBase64(const fs::path& folder, std::string text) {
  std::erase(text, '\r');
  zv::WriteFileAtomic(folder / "base64.txt", text);
  const std::string command =
      "base64 -d '" + (folder / "base64.txt").string() + "' > '" + (folder / "decoded.txt").string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << "base64 could not decode:\n" << text;
  return zv::ReadFileBytes(folder / "decoded.txt");
}

// A fresh document root with the scripts laid out as an export delivers them.
class DepotServerScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("zv-depot-php-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "quiz" / "storage");
    for (const char* name : {"login.php", "savetodisk.php", "sendemail.php", "class.phpmailer.php", "class.smtp.php",
                             "reportscore.php", "class.xml2array.php", "zv_answer.php"}) {
      fs::copy_file(kPhpDir / name, root_ / "quiz" / name);
    }
    zv::testing::DeployServerScript(kPhpDir / "storage" / "pipe.php", kPhpDir, root_ / "quiz" / "storage");
    DeployQuizQ1(root_ / "quiz");  // for reportscore.php and sendemail.php
    server_ = std::make_unique<PhpServer>(ZV_PHP, root_);
    ASSERT_TRUE(server_->Running()) << "PHP's built-in server did not start";
  }
  void TearDown() override {
    server_.reset();
    fs::remove_all(root_);
  }

  zv::testing::HttpReply Pipe(const FormFields& fields) const {
    return server_->Post("/quiz/storage/pipe.php", fields);
  }
  // The quiz's read key as the export deploys it beside the script.
  void DeployReadKey(const std::string& quiz, const std::string& key) const {
    zv::WriteFileAtomic(root_ / "quiz" / "storage" / ("readkey-" + quiz + ".php"), "<?php\nreturn '" + key + "';\n");
  }
  // The store's settings file as the author edited it on the server (the rate limits left as deployed).
  void DeploySettings(long long max_results, std::size_t max_bytes) const {
    zv::WriteFileAtomic(root_ / "quiz" / "storage" / "settings.php",
                        "<?php\nreturn ['max_results_per_quiz' => " + std::to_string(max_results) +
                            ", 'max_bytes_per_quiz' => " + std::to_string(max_bytes) +
                            ", 'new_sessions_burst' => 600, 'new_sessions_per_minute' => 30];\n");
  }
  // The folder in which the store keeps a quiz's results (empty before its first result).
  fs::path QuizFolder(const std::string& quiz) const {
    for (const auto& entry : fs::directory_iterator(root_ / "quiz" / "storage")) {
      if (entry.path().filename().string().rfind("results-", 0) == 0) return entry.path() / quiz;
    }
    return {};
  }
  zv::testing::HttpReply Store(const std::string& quiz, const std::string& session, const std::string& xml) const {
    return Pipe({{"action", "store"}, {"quizid", quiz}, {"session", session}, {"result", xml}});
  }

  // Every file below the document root, relative to it.
  std::set<std::string> Files() const {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root_).string());
    }
    return files;
  }

  fs::path root_;
  std::unique_ptr<PhpServer> server_;
};

}  // namespace

TEST(DepotScriptSyntax, EveryScriptPassesLint) {
  std::set<std::string> scripts;
  for (const auto& entry : fs::recursive_directory_iterator(kPhpDir)) {
    if (entry.path().extension() != ".php") continue;
    scripts.insert(fs::relative(entry.path(), kPhpDir).string());
    const std::string command = std::string(ZV_PHP) + " -n -l '" + entry.path().string() + "' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << entry.path();
  }
  // The scripts and libraries that the export deploys.
  const std::set<std::string> deployed = {"login.php",           "savetodisk.php",   "sendemail.php",
                                          "class.phpmailer.php", "class.smtp.php",   "reportscore.php",
                                          "class.xml2array.php", "storage/pipe.php", "zv_answer.php"};
  for (const auto& name : deployed) EXPECT_TRUE(scripts.count(name)) << name;
}

TEST(DepotXmlLibrary, ParsesResultsAndRefusesMalformedText) {
  // A driver prints, per input, "bad" or the texts the report script reads.
  const fs::path work = fs::temp_directory_path() / ("zv-depot-xml-" + std::to_string(getpid()));
  fs::create_directories(work);
  zv::WriteFileAtomic(work / "driver.php",
                      "<?php\nrequire $argv[1];\n$p = new Xml2Array();\n"
                      "foreach (explode(\"\\n--\\n\", file_get_contents($argv[2])) as $xml) {\n"
                      "  $r = $p->parse($xml);\n"
                      "  echo $r === null ? 'bad' : Xml2Array::textOf($r, 'user') . '|' . Xml2Array::textOf($r, 't')"
                      " . '|' . ($r['attributes']['b'] ?? ''), \"\\n\";\n}\n");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- x --><quiz b=\"x &amp; y\"><general><user>O&apos;Brien "
       "&lt;b&gt;</user>"
       "<n/><t><![CDATA[<raw>&amp;]]></t></general></quiz>\n",
       "O'Brien <b>|<raw>&amp;|x & y"},
      // Entities are never defined by the document: one that brings its own definitions is refused.
      {"<!DOCTYPE q [<!ENTITY e \"boom\">]><q><user>&e;</user></q>", "bad"},
      {"<q><user>&e;</user></q>", "&e;||"},
      {"<a><b></a>", "bad"},
      {"<a>text", "bad"},
      {"<a></a><b></b>", "bad"},
      {"<a x=1></a>", "bad"},
      {std::string(), "bad"},
      {[] {
         std::string deep;
         for (int i = 0; i < 100; ++i) deep = "<a>" + deep + "</a>";
         return deep;
       }(),
       "bad"},
  };
  std::string input, expected;
  for (const auto& [xml, out] : cases) {
    input += (input.empty() ? "" : "\n--\n") + xml;
    expected += out + "\n";
  }
  zv::WriteFileAtomic(work / "input.txt", input);
  const std::string command = std::string(ZV_PHP) + " -n '" + (work / "driver.php").string() + "' '" +
                              (kPhpDir / "class.xml2array.php").string() + "' '" + (work / "input.txt").string() +
                              "' > '" + (work / "out.txt").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(zv::ReadFileBytes(work / "out.txt"), expected);
  fs::remove_all(work);
}

TEST_F(DepotServerScripts, PipeStoresChecksAndGets) {
  const std::string quiz = "0F1E2D3C4B5A69788796A5B4C3D2E1F0";
  const std::string key = "3a7bd3e2360a3d29eea436fcfb7e44c735d117c42d1c1835420b6b9942dd4f1b";
  DeployReadKey(quiz, key);
  EXPECT_EQ(WithoutStamps(Pipe({{"action", "check"}, {"quizid", quiz}, {"key", key}}).body), "<q></q>");

  const std::string first = Result(quiz, "S1", "passed");
  const std::string second = Result(quiz, "S2", "failed");
  auto reply = Store(quiz, "S1", first);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "status=ok");
  EXPECT_EQ(Store(quiz, "S2", second).body, "status=ok");

  reply = server_->Get("/quiz/storage/pipe.php?action=check&quizid=" + quiz + "&key=" + key);
  EXPECT_EQ(reply.status, 200);
  const std::string listed = WithoutStamps(reply.body);
  EXPECT_TRUE(listed == "<q><s>S1</s><s>S2</s></q>" || listed == "<q><s>S2</s><s>S1</s></q>") << reply.body;

  // The stored text comes back byte for byte (apostrophes and entities included), as text a browser
  // never renders as a page of this site.
  reply = Pipe({{"action", "get"}, {"quizid", quiz}, {"session", "S2"}, {"key", key}});
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, second);
  EXPECT_NE(reply.headers.find("Content-Type: text/plain"), std::string::npos) << reply.headers;
  EXPECT_NE(reply.headers.find("X-Content-Type-Options: nosniff"), std::string::npos) << reply.headers;
  EXPECT_NE(reply.headers.find("Content-Security-Policy: default-src 'none'; sandbox"), std::string::npos)
      << reply.headers;

  // Results of other quizzes stay apart.
  DeployReadKey("OTHER", "other-key");
  EXPECT_EQ(WithoutStamps(Pipe({{"action", "check"}, {"quizid", "OTHER"}, {"key", "other-key"}}).body), "<q></q>");
  reply = Pipe({{"action", "get"}, {"quizid", quiz}, {"session", "S9"}, {"key", key}});
  EXPECT_EQ(reply.status, 404);
  EXPECT_EQ(reply.body, "status=error&code=notfound");
}

TEST_F(DepotServerScripts, PipeReplacesOnlyResultsInProgress) {
  const std::string quiz = "Q1";
  DeployReadKey(quiz, "k1");
  EXPECT_EQ(Store(quiz, "S1", Result(quiz, "S1", "In Progress")).body, "status=ok");
  EXPECT_EQ(Store(quiz, "S1", Result(quiz, "S1", "passed")).body, "status=ok");
  // A resent final result (its first answer got lost) is kept out, and the player reads that it arrived.
  auto reply = Store(quiz, "S1", Result(quiz, "S1", "failed"));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "status=exists");
  EXPECT_EQ(Pipe({{"action", "get"}, {"quizid", quiz}, {"session", "S1"}, {"key", "k1"}}).body,
            Result(quiz, "S1", "passed"));
}

// A player on another origin reads the answers of the scripts that need no secret and tell nothing stored;
// the answers that hand out results or judge a password stay with pages of the scripts' own origin.
TEST_F(DepotServerScripts, OnlyAnswersThatRevealNothingAreReadableCrossOrigin) {
  DeployReadKey("Q1", "k1");
  const std::string result = Result("Q1", "S1", "passed");
  struct Case {
    const char* what;
    zv::testing::HttpReply reply;
    bool cross_origin;
  };
  const Case cases[] = {
      {"store", Store("Q1", "S1", result), true},
      {"store again", Store("Q1", "S1", result), true},
      {"store refused", Store("Q1", "../S1", result), true},
      {"check", Pipe({{"action", "check"}, {"quizid", "Q1"}, {"key", "k1"}}), false},
      {"get", Pipe({{"action", "get"}, {"quizid", "Q1"}, {"session", "S1"}, {"key", "k1"}}), false},
      {"score script", server_->Post("/quiz/reportscore.php", {{"result", result}}), true},
      {"e-mail script", server_->Post("/quiz/sendemail.php", {{"emails", "a@example.com"}, {"result", result}}), true},
      {"login", server_->Post("/quiz/login.php", {{"userid", "student"}, {"password", "x"}}), false},
  };
  for (const auto& c : cases) {
    EXPECT_NE(c.reply.status, 0) << c.what;
    EXPECT_EQ(c.reply.headers.find("Access-Control-Allow-Origin: *") != std::string::npos, c.cross_origin)
        << c.what << "\n"
        << c.reply.headers;
  }
}

TEST_F(DepotServerScripts, PipeReadsNeedTheQuizReadKey) {
  const std::string key = "c0ffee00c0ffee00c0ffee00c0ffee00";
  DeployReadKey("Q1", key);
  DeployReadKey("Q2", "key-of-q2");
  // Storing needs no key; the store is what the published quiz does.
  ASSERT_EQ(Store("Q1", "S1", Result("Q1", "S1", "passed")).body, "status=ok");

  struct Case {
    FormFields fields;
    int status;
    std::string body;
  };
  const std::string denied = "status=error&code=denied";
  const Case cases[] = {
      {{{"action", "check"}, {"quizid", "Q1"}, {"key", key}}, 200, "<q><s>S1</s></q>"},
      {{{"action", "get"}, {"quizid", "Q1"}, {"session", "S1"}, {"key", key}}, 200, Result("Q1", "S1", "passed")},
      {{{"action", "check"}, {"quizid", "Q1"}}, 403, denied},
      {{{"action", "get"}, {"quizid", "Q1"}, {"session", "S1"}}, 403, denied},
      {{{"action", "check"}, {"quizid", "Q1"}, {"key", ""}}, 403, denied},
      {{{"action", "check"}, {"quizid", "Q1"}, {"key", key.substr(0, 31)}}, 403, denied},
      {{{"action", "get"}, {"quizid", "Q1"}, {"session", "S1"}, {"key", key + "0"}}, 403, denied},
      // Another quiz's key opens only that quiz.
      {{{"action", "check"}, {"quizid", "Q1"}, {"key", "key-of-q2"}}, 403, denied},
      {{{"action", "get"}, {"quizid", "Q1"}, {"session", "S1"}, {"key", "key-of-q2"}}, 403, denied},
      // A quiz without a deployed key cannot be read at all, whatever is sent.
      {{{"action", "check"}, {"quizid", "Q3"}, {"key", ""}}, 403, denied},
      {{{"action", "get"}, {"quizid", "Q3"}, {"session", "S1"}, {"key", key}}, 403, denied},
  };
  for (const auto& c : cases) {
    const auto reply = Pipe(c.fields);
    EXPECT_EQ(reply.status, c.status) << zv::testing::EncodeForm(c.fields);
    EXPECT_EQ(WithoutStamps(reply.body), c.body) << zv::testing::EncodeForm(c.fields);
  }
  // The key file runs as a script: requesting it shows nothing of the key.
  const auto direct = server_->Get("/quiz/storage/readkey-Q1.php");
  EXPECT_EQ(direct.body.find(key), std::string::npos) << direct.body;
}

TEST_F(DepotServerScripts, PipeRefusesBadIdsPathsAndRequests) {
  const std::string good = Result("Q1", "S1", "passed");
  struct Case {
    FormFields fields;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {{{"action", "store"}, {"quizid", "../../evil"}, {"session", "S1"}, {"result", good}}, 400, "badid"},
      {{{"action", "store"}, {"quizid", "Q1"}, {"session", "../pipe"}, {"result", good}}, 400, "badid"},
      {{{"action", "store"}, {"quizid", "Q1"}, {"session", "a/b"}, {"result", good}}, 400, "badid"},
      {{{"action", "store"}, {"quizid", "Q1"}, {"session", "S1.php"}, {"result", good}}, 400, "badid"},
      {{{"action", "store"}, {"quizid", "Q1"}, {"session", std::string(41, 'a')}, {"result", good}}, 400, "badid"},
      {{{"action", "get"}, {"quizid", "/etc"}, {"session", "passwd"}}, 400, "badid"},
      {{{"action", "get"}, {"quizid", "Q1"}, {"session", "..\\..\\pipe"}}, 400, "badid"},
      {{{"action", "check"}, {"quizid", "Q1%00"}}, 400, "badid"},
      {{{"action", "check"}}, 400, "badrequest"},
      {{{"action", "store"}, {"quizid", "Q1"}, {"session", "S1"}, {"result", "not a result"}}, 400, "badrequest"},
      // The result must belong to the quiz it is filed under.
      {{{"action", "store"}, {"quizid", "Q2"}, {"session", "S1"}, {"result", good}}, 400, "badrequest"},
      {{{"action", "store"}, {"quizid", "Q1"}, {"session", "S1"}, {"result", good + std::string(524288, ' ')}},
       413,
       "toolarge"},
      {{{"action", "list"}, {"quizid", "Q1"}}, 400, "badrequest"},
  };
  for (const auto& c : cases) {
    const auto reply = Pipe(c.fields);
    EXPECT_EQ(reply.status, c.status) << zv::testing::EncodeForm(c.fields).substr(0, 80);
    EXPECT_EQ(reply.body, "status=error&code=" + c.body) << zv::testing::EncodeForm(c.fields).substr(0, 80);
  }
  EXPECT_EQ(server_->Get("/quiz/storage/pipe.php?action=store&quizid=Q1&session=S1").status, 405);
  // Nothing was written anywhere by the refused requests.
  EXPECT_EQ(Files(), (std::set<std::string>{"quiz/login.php", "quiz/savetodisk.php", "quiz/sendemail.php",
                                            "quiz/class.phpmailer.php", "quiz/class.smtp.php", "quiz/reportscore.php",
                                            "quiz/class.xml2array.php", "quiz/zv_answer.php", "quiz/quiz-Q1.php",
                                            "quiz/storage/pipe.php", "quiz/storage/zv_answer.php"}));
}

TEST_F(DepotServerScripts, StoredDataIsNeitherListableNorCleanedUp) {
  DeployReadKey("Q1", "k1");
  ASSERT_EQ(Store("Q1", "S1", Result("Q1", "S1", "passed")).body, "status=ok");
  for (const auto& entry : fs::recursive_directory_iterator(root_ / "quiz" / "storage")) {
    if (entry.is_directory()) {
      EXPECT_TRUE(fs::exists(entry.path() / "index.html")) << entry.path();
      EXPECT_TRUE(fs::exists(entry.path() / ".htaccess")) << entry.path();
    } else if (entry.path().filename() != "pipe.php" && entry.path().filename() != "zv_answer.php" &&
               !entry.path().filename().string().starts_with("readkey-")) {
      // The export's clean-up deletes ".xml" and ".php" files of the content folder.
      EXPECT_NE(entry.path().extension(), ".xml") << entry.path();
      EXPECT_NE(entry.path().extension(), ".php") << entry.path();
    }
  }
  // The storage folder itself must keep answering for pipe.php: no access rule there.
  EXPECT_TRUE(fs::exists(root_ / "quiz" / "storage" / "index.html"));
  EXPECT_FALSE(fs::exists(root_ / "quiz" / "storage" / ".htaccess"));
  const auto listing = server_->Get("/quiz/storage/");
  EXPECT_EQ(listing.body.find("S1"), std::string::npos);
}

// A client on the open web can store only for quizzes deployed here, and only up to each quiz's limits, which
// the settings file beside the script sets.
TEST_F(DepotServerScripts, PipeStoresOnlyDeployedQuizzesWithinTheirLimits) {
  DeploySettings(3, 268435456);
  const auto files_before = Files();
  auto reply = Store("NOKEY", "S1", Result("NOKEY", "S1", "passed"));
  EXPECT_EQ(reply.status, 403);
  EXPECT_EQ(reply.body, "status=error&code=denied");
  EXPECT_EQ(Files(), files_before);  // not even a folder was made

  DeployReadKey("Q1", "k1");
  DeployReadKey("Q2", "k2");
  EXPECT_EQ(Store("Q1", "S1", Result("Q1", "S1", "In Progress")).body, "status=ok");
  EXPECT_EQ(Store("Q1", "S2", Result("Q1", "S2", "passed")).body, "status=ok");
  EXPECT_EQ(Store("Q1", "S3", Result("Q1", "S3", "passed")).body, "status=ok");
  // Refused for good, answered so that the player can read why.
  reply = Store("Q1", "S4", Result("Q1", "S4", "passed"));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "status=error&code=full");
  // A full quiz still finishes the results it holds in progress; other quizzes have their own room.
  EXPECT_EQ(Store("Q1", "S1", Result("Q1", "S1", "passed")).body, "status=ok");
  EXPECT_EQ(Store("Q2", "S4", Result("Q2", "S4", "passed")).body, "status=ok");
  EXPECT_EQ(Pipe({{"action", "check"}, {"quizid", "Q1"}, {"key", "k1"}}).body.find("S4"), std::string::npos);
}

TEST_F(DepotServerScripts, PipeHoldsEachQuizToItsByteLimit) {
  const std::string one = Result("Q1", "S1", "passed");
  DeploySettings(200000, 2 * one.size());
  DeployReadKey("Q1", "k1");
  EXPECT_EQ(Store("Q1", "S1", one).body, "status=ok");
  EXPECT_EQ(Store("Q1", "S2", Result("Q1", "S2", "passed")).body, "status=ok");
  EXPECT_EQ(Store("Q1", "S3", Result("Q1", "S3", "passed")).body, "status=error&code=full");
}

// A district reusing one quiz for two terms passes 20,000 results. The quiz's running count is kept apart from
// the results and counted again from the folder when it is missing or damaged; the refusals the author has to
// hear of come with the check answer.
TEST_F(DepotServerScripts, PipeTakesResultTwentyThousandAndOneAndReportsRefusals) {
  DeployReadKey("Q1", "k1");
  ASSERT_EQ(Store("Q1", "S00000", Result("Q1", "S00000", "passed")).body, "status=ok");
  // Two terms of results stored before.
  const fs::path folder = QuizFolder("Q1");
  ASSERT_FALSE(folder.empty());
  const std::string stored = Result("Q1", "X", "passed");
  for (int i = 1; i < 20000; ++i) {
    std::ofstream(folder / ("S" + std::to_string(100000 + i) + ".dat"), std::ios::binary) << stored;
  }
  for (const char* damage : {"", "twenty\n"}) {
    SCOPED_TRACE(std::string("totals file: ") + (*damage ? damage : "missing"));
    fs::remove(folder / ".totals");
    if (*damage) std::ofstream(folder / ".totals") << damage;
    // Counted again: 20,000 held, one more is limit-tight.
    DeploySettings(20001, 268435456);
    const std::string session = *damage ? "T2" : "T1";
    EXPECT_EQ(Store("Q1", session, Result("Q1", session, "passed")).body,
              *damage ? "status=error&code=full" : "status=ok");
  }
  // The default limits take far more than 20,000, also when an edit broke the settings file.
  zv::WriteFileAtomic(root_ / "quiz" / "storage" / "settings.php", "<?php\nreturn ['max_results_per_quiz' => 1");
  EXPECT_EQ(Store("Q1", "T3", Result("Q1", "T3", "passed")).body, "status=ok");
  fs::remove(root_ / "quiz" / "storage" / "settings.php");
  EXPECT_EQ(Store("Q1", "T3b", Result("Q1", "T3b", "passed")).body, "status=ok");

  // Refusals since the author's last round come with the check answer, by reason; a round from after them
  // lists none.
  DeploySettings(20002, 268435456);
  EXPECT_EQ(Store("Q1", "T4", Result("Q1", "T4", "passed")).body, "status=error&code=full");
  EXPECT_EQ(Store("Q1", "T5", Result("Q1", "T5", "In Progress")).body, "status=error&code=full");
  const std::string answer = Pipe({{"action", "check"}, {"quizid", "Q1"}, {"key", "k1"}}).body;
  int full = 0;
  const std::regex refused(R"re(<refused t="([0-9]+)" code="full" n="([0-9]+)"/>)re");
  std::int64_t last = 0;
  for (std::sregex_iterator it(answer.begin(), answer.end(), refused), end; it != end; ++it) {
    full += std::stoi((*it)[2]);
    last = std::max<std::int64_t>(last, std::stoll((*it)[1]));
  }
  EXPECT_EQ(full, 3);  // T2 above, T4 and T5
  const std::string later =
      Pipe({{"action", "check"}, {"quizid", "Q1"}, {"key", "k1"}, {"since", std::to_string(last + 1)}}).body;
  EXPECT_EQ(later.find("<refused"), std::string::npos) << later;
}

// A result is taken only when it is one of the deployed quiz: its quiz id and the questions the export listed,
// each at most once. Junk is refused for good, and counted for the author.
TEST_F(DepotServerScripts, PipeRefusesResultsThatAreNotOfTheDeployedQuiz) {
  DeployReadKey("Q1", "k1");
  zv::WriteFileAtomic(
      root_ / "quiz" / "storage" / "quiz-Q1.php",
      "<?php\nreturn ['questions' => [11, 12, 13], 'answers' => [11 => [1, 2], 12 => [3, 4, 5], 13 => []], "
      "'title_bytes' => 5000];\n");
  const auto result = [](const std::string& quiz, const std::string& items, const std::string& general = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><quiz><general><quizid>" + quiz +
           "</quizid><session>S</session><status>passed</status>" + general + "</general><interactions>" + items +
           "</interactions></quiz>";
  };
  const auto item = [](const std::string& id, const std::string& more = "") {
    return "<interaction><id>" + id + "</id><type>tf</type><result>correct</result><points>10</points>" + more +
           "</interaction>";
  };
  // What the player writes: every field of "general", and each kind of response. Texts are bounded as sent
  // (entities included): the title 4096 bytes or the quiz's own bound (here 5000), user and custom 1024, a
  // typed answer 4096.
  const std::string all_fields = "<title>Capitals &amp; rivers</title><revision>2</revision><user>" +
                                 std::string(1024, 'u') +
                                 "</user><custom>O&apos;Brien &quot;B&quot; "
                                 "&#233;</custom><userpoints>7</userpoints><passingpoints>6</passingpoints>"
                                 "<maxpoints>10</maxpoints><userscore>70</userscore><passingscore>60</passingscore>"
                                 "<timeelapsed>00:03:10</timeelapsed><timestamp>2026-12-12 10:00:05</timestamp>";
  const std::string choices =
      "<answers><answer id=\"3\" userresponse=\"n\"/><answer id=\"5\" userresponse=\"y\"/></answers>";
  const struct {
    const char* name;
    std::string xml;
    const char* answer;
  } cases[] = {
      {"every question", result("Q1", item("13") + item("11") + item("12")), "status=ok"},
      {"in progress, one so far", result("Q1", item("12")), "status=ok"},
      {"a question not deployed", result("Q1", item("11") + item("14")), "status=error&code=refused"},
      {"a question twice", result("Q1", item("11") + item("11")), "status=error&code=refused"},
      {"more questions than the quiz", result("Q1", item("11") + item("12") + item("13") + item("11")),
       "status=error&code=refused"},
      {"another quiz's id inside", result("Q9", item("11")), "status=error&code=badrequest"},
      {"an empty quiz id inside", result("", item("11")), "status=error&code=badrequest"},
      {"other elements among the interactions", result("Q1", "<item><id>11</id></item>"), "status=error&code=refused"},
      {"not well formed", "<quiz><general><quizid>Q1</quizid></general><interactions>", "status=error&code=refused"},
      {"junk around a general element", "xx<general>yy", "status=error&code=refused"},
      {"every field, choices, a typed answer and a click",
       result("Q1",
              item("12", choices) +
                  item("11", "<answers></answers><userresponse>" + std::string(4096, 'a') + "</userresponse>") +
                  item("13", "<answers></answers><userresponse x=\"120\" y=\"45\"/>"),
              all_fields),
       "status=ok"},
      {"no question taken yet", result("Q1", "", all_fields), "status=ok"},
      {"an element the player never writes in general", result("Q1", "", "<junk>" + std::string(4000, 'j') + "</junk>"),
       "status=error&code=refused"},
      {"a field twice", result("Q1", "", "<user>a</user><user>b</user>"), "status=error&code=refused"},
      {"a user name over its bound", result("Q1", item("11"), "<user>" + std::string(1025, 'u') + "</user>"),
       "status=error&code=refused"},
      {"a title at the quiz's bound", result("Q1", item("11"), "<title>" + std::string(5000, 't') + "</title>"),
       "status=ok"},
      {"a title over the quiz's bound", result("Q1", item("11"), "<title>" + std::string(5001, 't') + "</title>"),
       "status=error&code=refused"},
      {"a typed answer over its bound",
       result("Q1", item("11", "<userresponse>" + std::string(4097, 'a') + "</userresponse>")),
       "status=error&code=refused"},
      {"a number that is not one", result("Q1", item("11"), "<userpoints>7 apples</userpoints>"),
       "status=error&code=refused"},
      {"an answer of another question",
       result("Q1", item("11", "<answers><answer id=\"3\" userresponse=\"y\"/></answers>")),
       "status=error&code=refused"},
      {"more answers than the question has",
       result("Q1", item("11", "<answers><answer id=\"1\"/><answer id=\"2\"/><answer id=\"1\"/></answers>")),
       "status=error&code=refused"},
      {"an attribute the player never writes",
       result("Q1", item("11", "<answers><answer id=\"1\" note=\"x\"/></answers>")), "status=error&code=refused"},
      {"an element the player never writes in an interaction", result("Q1", item("11", "<note>x</note>")),
       "status=error&code=refused"},
      {"a comment", result("Q1", item("11") + "<!-- " + std::string(1000, 'c') + " -->"), "status=error&code=refused"},
      {"a raw less-than in a text", result("Q1", item("11"), "<user>a < b</user>"), "status=error&code=refused"},
      // Blanks: a line break and an indent between elements are taken, padding to the size of the largest
      // result is not.
      {"laid out in lines", result("Q1", "\n    " + item("11") + "\n    " + item("12") + "\n  ", "\n\t\t"),
       "status=ok"},
      {"padded between elements", result("Q1", item("11") + std::string(400000, ' ') + item("12")),
       "status=error&code=refused"},
      {"padded inside a tag",
       result("Q1", item("11", "<answers><answer id=\"1\"" + std::string(400000, '\n') + "/></answers>")),
       "status=error&code=refused"},
  };
  int refused = 0;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string session = "S" + std::to_string(++n);
    EXPECT_EQ(Store("Q1", session, c.xml).body, c.answer);
    if (std::string(c.answer) == "status=error&code=refused") ++refused;
  }
  const std::string answer = Pipe({{"action", "check"}, {"quizid", "Q1"}, {"key", "k1"}}).body;
  int counted = 0;
  const std::regex entry(R"re(<refused t="[0-9]+" code="refused" n="([0-9]+)"/>)re");
  for (std::sregex_iterator it(answer.begin(), answer.end(), entry), end; it != end; ++it)
    counted += std::stoi((*it)[1]);
  EXPECT_EQ(counted, refused) << answer;
  EXPECT_EQ(WithoutStamps(answer).find("<s>S3</s>"), std::string::npos);
}

// New sessions from one client address: a class of 500 behind one address starting together is never refused,
// a flood as fast as one address can send is mostly refused. Updates of a stored session are never limited.
TEST(DepotPipeFlood, AClassIsStoredAFloodIsNot) {
  const fs::path root = fs::temp_directory_path() / ("zv-depot-flood-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "storage");
  zv::testing::DeployServerScript(kPhpDir / "storage" / "pipe.php", kPhpDir, root / "storage");
  for (const char* quiz : {"CLASS", "FLOOD"}) {
    zv::WriteFileAtomic(root / "storage" / ("readkey-" + std::string(quiz) + ".php"), "<?php\nreturn 'k';\n");
  }
  PhpServer server(ZV_PHP, root, 4);
  ASSERT_TRUE(server.Running());
  // Stores `count` new sessions from four senders at once; the answers by body.
  const auto send = [&](const std::string& quiz, int count, const std::string& status) {
    std::vector<std::map<std::string, int>> answers(4);
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
      senders.emplace_back([&, t] {
        for (int i = t; i < count; i += 4) {
          const std::string session = "S" + std::to_string(i);
          const auto reply = server.Post(
              "/storage/pipe.php",
              {{"action", "store"}, {"quizid", quiz}, {"session", session}, {"result", Result(quiz, session, status)}});
          ++answers[t][reply.body];
        }
      });
    }
    for (auto& s : senders) s.join();
    std::map<std::string, int> all;
    for (const auto& a : answers) {
      for (const auto& [body, n] : a) all[body] += n;
    }
    return all;
  };
  EXPECT_EQ(send("CLASS", 500, "In Progress"), (std::map<std::string, int>{{"status=ok", 500}}));
  // The same attempts finish: no new sessions.
  EXPECT_EQ(send("CLASS", 500, "passed"), (std::map<std::string, int>{{"status=ok", 500}}));

  const auto started = std::chrono::steady_clock::now();
  const auto flood = send("FLOOD", 5000, "passed");
  const double minutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / 60;
  // The default allowance: a burst of 600 new sessions, then 30 a minute.
  const int allowed = 600 + static_cast<int>(30 * minutes) + 1;
  EXPECT_LE(flood.count("status=ok") ? flood.at("status=ok") : 0, allowed);
  EXPECT_GE(flood.count("status=error&code=toomany") ? flood.at("status=error&code=toomany") : 0, 5000 - allowed);
  fs::remove_all(root);
}

// The store on a dual-stack server (IPv4 clients arrive as ::ffff:a.b.c.d) with worker processes, its clients
// on loopback addresses of their own. Two deployments: "open" with the settings the export delivers, and
// "tight" whose author allows 5 new sessions per address and one a minute.
class DepotPipeAddresses : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("zv-depot-addresses-" + std::to_string(getpid()));
    fs::remove_all(root_);
    for (const char* site : {"open", "tight"}) {
      const fs::path storage = root_ / site / "storage";
      fs::create_directories(storage);
      zv::testing::DeployServerScript(kPhpDir / "storage" / "pipe.php", kPhpDir, storage);
      fs::copy_file(kPhpDir / "storage" / "settings.php", storage / "settings.php");
    }
    zv::WriteFileAtomic(root_ / "tight" / "storage" / "settings.php",
                        "<?php\nreturn ['new_sessions_burst' => 5, 'new_sessions_per_minute' => 1];\n");
    server_ = std::make_unique<PhpServer>(ZV_PHP, root_, 4, zv::testing::Listen::DualStack);
    ASSERT_TRUE(server_->Running()) << "PHP's built-in server did not start";
  }
  void TearDown() override {
    server_.reset();
    fs::remove_all(root_);
  }
  // A quiz deployed as the export does it: its read key and its questions, each with answers 1 and 2.
  void Deploy(const std::string& site, const std::string& quiz, int questions) const {
    const fs::path storage = root_ / site / "storage";
    zv::WriteFileAtomic(storage / ("readkey-" + quiz + ".php"), "<?php\nreturn 'k';\n");
    std::string ids, answers;
    for (int q = 1; q <= questions; ++q) {
      ids += (q > 1 ? ", " : "") + std::to_string(q);
      answers += (q > 1 ? ", " : "") + std::to_string(q) + " => [1, 2]";
    }
    zv::WriteFileAtomic(storage / ("quiz-" + quiz + ".php"),
                        "<?php\nreturn ['questions' => [" + ids + "], 'answers' => [" + answers + "]];\n");
  }
  std::string Store(const std::string& from, const std::string& site, const std::string& quiz,
                    const std::string& session, const std::string& xml) const {
    return server_
        ->PostFrom(from, "/" + site + "/storage/pipe.php",
                   {{"action", "store"}, {"quizid", quiz}, {"session", session}, {"result", xml}})
        .body;
  }
  // A result as the player writes it, with `interactions` taken of the quiz's questions.
  static std::string PlayerResult(const std::string& quiz, const std::string& session, const std::string& status,
                                  const std::string& interactions, const std::string& title = "Rivers",
                                  const std::string& user = "ann") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><quiz><general><quizid>" + quiz + "</quizid><session>" + session +
           "</session><title>" + title + "</title><revision>3</revision><user>" + user + "</user><custom>" + user +
           "</custom><status>" + status +
           "</status><userpoints>4</userpoints><passingpoints>6</passingpoints><maxpoints>10</maxpoints>"
           "<userscore>40</userscore><passingscore>60</passingscore><timeelapsed>00:12:09</timeelapsed>"
           "<timestamp>2026-12-13 09:41:07</timestamp></general><interactions>" +
           interactions + "</interactions></quiz>";
  }

  fs::path root_;
  std::unique_ptr<PhpServer> server_;
};

// Twelve addresses each storing the largest results the deployed quiz lets the player write (120 typed answers
// of 4096 bytes, the longest title, user and custom field) until refused: each stops at its share of 20 MB
// (settings.php), all twelve together at an eighth of the quiz's 2 GB, and a learner from a thirteenth address
// still stores.
TEST_F(DepotPipeAddresses, TwelveAddressesAtTheirLimitsLeaveTheQuizRoomForLearners) {
  Deploy("open", "FILL", 120);
  std::string typed;
  for (int q = 1; q <= 120; ++q) {
    typed += "<interaction><id>" + std::to_string(q) +
             "</id><type>ed</type><result>wrong</result><points>0</points><answers></answers><userresponse>" +
             std::string(4096, 'x') + "</userresponse></interaction>";
  }
  const auto largest = [&](const std::string& session) {
    return PlayerResult("FILL", session, "passed", typed, std::string(4096, 't'), std::string(1024, 'u'));
  };
  const std::size_t size = largest("A00S000").size();
  ASSERT_LE(size, 524288u);  // the most any result may be
  const std::size_t share = 20971520 / size;
  const int tries = static_cast<int>(share) + 15;
  std::vector<std::map<std::string, int>> answers(12);
  std::vector<std::thread> clients;
  for (int a = 0; a < 12; ++a) {
    clients.emplace_back([&, a] {
      const std::string from = "127.0.0." + std::to_string(10 + a);
      for (int i = 0; i < tries; ++i) {
        const std::string session = "A" + std::to_string(a) + "S" + std::to_string(i);
        const std::string answer = Store(from, "open", "FILL", session, largest(session));
        ++answers[a][answer];
        if (answer != "status=ok") break;
      }
    });
  }
  for (auto& c : clients) c.join();
  for (int a = 0; a < 12; ++a) {
    SCOPED_TRACE("address " + std::to_string(a));
    EXPECT_EQ(answers[a],
              (std::map<std::string, int>{{"status=ok", static_cast<int>(share)}, {"status=error&code=toomany", 1}}));
  }
  std::uintmax_t stored = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root_ / "open" / "storage")) {
    if (entry.path().extension() == ".dat") stored += entry.file_size();
  }
  EXPECT_LE(stored, 12u * 20971520u);
  EXPECT_LT(stored, 2147483648u / 8);
  EXPECT_EQ(Store("127.0.0.99", "open", "FILL", "LEARNER", largest("LEARNER")), "status=ok");
}

// A class of 500 behind one address (a school's NAT) starts together and finishes: every result is stored.
TEST_F(DepotPipeAddresses, AClassOf500BehindOneAddressIsStored) {
  Deploy("open", "CLASS", 40);
  std::string choices;
  for (int q = 1; q <= 40; ++q) {
    choices += "<interaction><id>" + std::to_string(q) +
               "</id><type>mc</type><result>correct</result><points>10</points><answers><answer id=\"1\" "
               "userresponse=\"y\"/><answer id=\"2\" userresponse=\"n\"/></answers></interaction>";
  }
  for (const char* status : {"In Progress", "passed"}) {
    SCOPED_TRACE(status);
    std::vector<std::map<std::string, int>> answers(4);
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
      senders.emplace_back([&, t] {
        for (int i = t; i < 500; i += 4) {
          const std::string session = "L" + std::to_string(i);
          ++answers[t][Store("127.0.0.20", "open", "CLASS", session,
                             PlayerResult("CLASS", session, status, choices, "Rivers", "learner" + std::to_string(i)))];
        }
      });
    }
    for (auto& s : senders) s.join();
    std::map<std::string, int> all;
    for (const auto& a : answers) {
      for (const auto& [body, n] : a) all[body] += n;
    }
    EXPECT_EQ(all, (std::map<std::string, int>{{"status=ok", 500}}));
  }
}

// On a dual-stack server every IPv4 client arrives as ::ffff:a.b.c.d; each keeps a bucket of its own: one
// address spending its 5 new sessions leaves two others theirs.
TEST_F(DepotPipeAddresses, IPv4ClientsKeepTheirOwnBuckets) {
  Deploy("tight", "Q1", 2);
  const std::string one =
      "<interaction><id>1</id><type>tf</type><result>correct</result><points>1</points>"
      "<answers><answer id=\"1\" userresponse=\"y\"/></answers></interaction>";
  const auto store = [&](const std::string& from, const std::string& session) {
    return Store(from, "tight", "Q1", session, PlayerResult("Q1", session, "In Progress", one));
  };
  for (int i = 0; i < 5; ++i) EXPECT_EQ(store("127.0.0.30", "B" + std::to_string(i)), "status=ok") << i;
  EXPECT_EQ(store("127.0.0.30", "B5"), "status=error&code=toomany");
  EXPECT_EQ(store("127.0.0.31", "C0"), "status=ok");
  EXPECT_EQ(store("127.0.0.32", "D0"), "status=ok");
}

// A flood of the largest results, each of 131,000 elements the player never writes, from one address: the
// store judges each before it takes the quiz's lock, so a learner from another address stores while every
// flood request, accepted before the learner's, is still being judged, and each is refused.
TEST_F(DepotPipeAddresses, BigRefusedResultsFromOneAddressDoNotHoldBackALearner) {
  Deploy("open", "Q1", 2);
  const std::string tail = "</interactions></quiz>";
  std::string junk = "<quiz><general><quizid>Q1</quizid><session>F</session></general><interactions>";
  while (junk.size() + 4 + tail.size() <= 524288) junk += "<a/>";
  junk += tail;
  const std::string body =
      zv::testing::EncodeForm({{"action", "store"}, {"quizid", "Q1"}, {"session", "F"}, {"result", junk}});
  const std::string request =
      "POST /open/storage/pipe.php HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: "
      "application/x-www-form-urlencoded\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n" + body;
  std::vector<int> flood;
  for (int i = 0; i < 3; ++i) {
    const int fd = zv::testing::ConnectToLoopback(server_->Port(), "127.0.0.66");
    ASSERT_GE(fd, 0);
    flood.push_back(fd);
    sockaddr_in local{};
    socklen_t length = sizeof local;
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length), 0);
    ASSERT_TRUE(server_->WaitForLog(":" + std::to_string(ntohs(local.sin_port)) + " Accepted"))
        << "PHP's server did not accept flood request " << i;
    for (std::size_t sent = 0; sent < request.size();) {
      const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      ASSERT_GT(n, 0) << "flood request " << i << " was not sent whole";
      sent += static_cast<std::size_t>(n);
    }
  }
  const std::string one =
      "<interaction><id>1</id><type>tf</type><result>correct</result><points>1</points></interaction>";
  EXPECT_EQ(Store("127.0.0.77", "open", "Q1", "LEARNER", PlayerResult("Q1", "LEARNER", "passed", one)), "status=ok");
  for (const int fd : flood) {
    pollfd answer{fd, POLLIN, 0};
    EXPECT_EQ(poll(&answer, 1, 0), 0) << "a flood request was answered before the learner's store";
  }
  for (const int fd : flood) {
    std::string reply;
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    EXPECT_EQ(reply.substr(reply.find("\r\n\r\n") + 4), "status=error&code=refused");
  }
}

// A new attempt refused as not of the quiz spends one of its address's new attempts, as a stored one does: an
// address that sent 5 of them (the "tight" allowance) is refused at once, with a result of the quiz too, and
// another address is not.
TEST_F(DepotPipeAddresses, RefusedAttemptsSpendTheAddresssNewAttempts) {
  Deploy("tight", "Q1", 2);
  const std::string one =
      "<interaction><id>1</id><type>tf</type><result>correct</result><points>1</points></interaction>";
  const std::string junk = "<interaction><id>9</id></interaction>";
  const auto store = [&](const std::string& from, const std::string& session, const std::string& items) {
    return Store(from, "tight", "Q1", session, PlayerResult("Q1", session, "passed", items));
  };
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(store("127.0.0.40", "J" + std::to_string(i), junk), "status=error&code=refused");
  }
  EXPECT_EQ(store("127.0.0.40", "J5", junk), "status=error&code=toomany");
  EXPECT_EQ(store("127.0.0.40", "L0", one), "status=error&code=toomany");
  EXPECT_EQ(store("127.0.0.41", "L1", one), "status=ok");
}

TEST_F(DepotServerScripts, LoginRefusesWithoutAccounts) {
  auto reply = server_->Post("/quiz/login.php", {{"userid", "student"}, {"password", ""}});
  EXPECT_EQ(reply.status, 403);
  EXPECT_EQ(reply.body, "status=error&code=denied");
  EXPECT_EQ(server_->Get("/quiz/login.php").status, 400);
}

// The author fills the account list at the top of the script: one typed and one hashed password, and ids and
// passwords as learners and authors make them (leading zeros, digits only, other alphabets, at their longest).
// Each is compared as it went, as the player sends it with the quiz's id.
TEST_F(DepotServerScripts, LoginAcceptsConfiguredAccounts) {
  const std::string long_user(255, 'u'), long_password(255, 'p');
  std::string script = zv::ReadFileBytes(root_ / "quiz" / "login.php");
  const std::string marker = "$ZV_ACCOUNTS = [\n";
  const size_t at = script.find(marker);
  ASSERT_NE(at, std::string::npos);
  script.insert(at + marker.size(),
                "    'ann' => 'pa$$',\n    'bob' => password_hash('b0b', PASSWORD_DEFAULT),\n"
                "    '007' => '0123',\n    '42' => '42',\n    'Zo\xC3\xAB' => 'p\xC3\xA4ss',\n    '" +
                    long_user + "' => '" + long_password + "',\n");
  zv::WriteFileAtomic(root_ / "quiz" / "login.php", script);
  struct Case {
    std::string user, password;
    int status;
  };
  const std::vector<Case> cases = {
      {"ann", "pa$$", 200},
      {"ann", "pa$", 403},
      {"ANN", "pa$$", 403},
      {"bob", "b0b", 200},
      {"bob", "", 403},
      {"carl", "pa$$", 403},
      {"007", "0123", 200},  // user id and password with leading zeros
      {"7", "0123", 403},    // user id without its leading zeros
      {"42", "42", 200},     // user id of digits only
      {"Zo\xC3\xAB", "p\xC3\xA4ss", 200},
      {long_user, long_password, 200},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(server_->Post("/quiz/login.php", {{"userid", c.user}, {"password", c.password}, {"quizid", "0Q"}}).status,
              c.status)
        << c.user << " / " << c.password;
  }
  EXPECT_EQ(server_->Get("/quiz/login.php?userid=ann&password=pa%24%24").body, "status=ok");
}

TEST_F(DepotServerScripts, SaveToDiskHandsBackAResultFile) {
  const std::string result = Result("Q1", "S7", "passed");
  auto reply = server_->Post("/quiz/savetodisk.php", {{"result", result}, {"session", "S7"}});
  EXPECT_EQ(reply.status, 200);
  EXPECT_NE(reply.headers.find("attachment; filename=\"quizresult-S7.qresult\""), std::string::npos);
  // A result file holds the Base64 text of the result XML.
  EXPECT_EQ(DecodeBase64(root_, reply.body), result);

  // A session that is not a plain id never reaches the file name.
  reply = server_->Post("/quiz/savetodisk.php", {{"result", result}, {"session", "../x\"\r\nSet-Cookie: a=b"}});
  EXPECT_NE(reply.headers.find("filename=\"quizresult.qresult\""), std::string::npos);
  EXPECT_EQ(reply.headers.find("Set-Cookie"), std::string::npos);
  EXPECT_EQ(server_->Post("/quiz/savetodisk.php", {{"result", "nothing"}}).status, 400);
}

TEST_F(DepotServerScripts, SendEmailRefusesBadRecipients) {
  const std::string result = Result("Q1", "S1", "passed");
  for (const char* emails :
       {"", "not-an-address", "a@example.com\r\nBcc: victim@example.com", "a@example.com;<b@x.org>",
        "1@x.org;2@x.org;3@x.org;4@x.org;5@x.org;6@x.org;7@x.org;8@x.org;9@x.org;10@x.org;11@x.org"}) {
    const auto reply = server_->Post("/quiz/sendemail.php", {{"emails", emails}, {"result", result}});
    EXPECT_EQ(reply.status, 400) << emails;
    EXPECT_EQ(reply.body, "status=error&code=badrequest") << emails;
  }
  EXPECT_EQ(server_->Post("/quiz/sendemail.php", {{"emails", "a@example.com"}, {"result", "x"}}).status, 400);
}

// The mail script as the author set it up: mailing through the SMTP server on `smtp_port` of 127.0.0.1 to the
// quiz's addresses `recipients`.
void SetUpMailScript(const fs::path& file, int smtp_port, const std::vector<std::string>& recipients) {
  std::string script = zv::ReadFileBytes(file);
  auto set = [&script](const std::string& name, const std::string& value) {
    const std::string key = "$" + name + " = ";
    const size_t at = script.find(key);
    ASSERT_NE(at, std::string::npos) << name;
    script.replace(at, script.find(';', at) - at, key + value);
  };
  set("ZV_SMTP_HOST", "'127.0.0.1'");
  set("ZV_SMTP_PORT", std::to_string(smtp_port));
  set("ZV_SMTP_TLS", "false");
  set("ZV_FROM", "'quiz@example.com'");
  std::string list;
  for (const std::string& address : recipients) list += (list.empty() ? "'" : ", '") + address + "'";
  set("ZV_ALLOWED_RECIPIENTS", "[" + list + "]");
  zv::WriteFileAtomic(file, script);
}

TEST_F(DepotServerScripts, SendEmailMailsTheResultThroughSmtp) {
  FakeSmtp smtp;
  ASSERT_NE(smtp.port(), 0);
  SetUpMailScript(root_ / "quiz" / "sendemail.php", smtp.port(), {"teacher@example.com", "Head@Example.org"});

  const std::string result = Result("Q1", "S1", "passed");
  const auto reply =
      server_->Post("/quiz/sendemail.php", {{"emails", "teacher@example.com; head@example.org"}, {"result", result}});
  EXPECT_EQ(reply.body, "status=ok");
  smtp.Join();
  EXPECT_EQ(smtp.envelope, "MAIL FROM:<quiz@example.com>\nRCPT TO:<teacher@example.com>\nRCPT TO:<head@example.org>\n");
  EXPECT_NE(smtp.message.find("\r\nTo: teacher@example.com, head@example.org\r\n"), std::string::npos);
  EXPECT_NE(smtp.message.find("\r\nSubject: =?UTF-8?B?"), std::string::npos);
  EXPECT_NE(smtp.message.find("Content-Type: text/plain; charset=utf-8"), std::string::npos);
  // The body travels in Base64; it names the user and carries the whole result for the Reports page.
  const std::string plain = DecodeBase64(root_, smtp.message.substr(smtp.message.find("\r\n\r\n") + 4));
  EXPECT_NE(plain.find("User: O'Brien"), std::string::npos) << plain;
  EXPECT_NE(plain.find("Score: 70 %"), std::string::npos) << plain;
}

// Mails go only for the quiz deployed beside the script (quiz-Q1.php), for results it can produce, once per
// attempt, and no more of a quiz than its settings allow (here one): the rest are answered without a mail.
TEST_F(DepotServerScripts, SendEmailMailsEachAttemptOfTheDeployedQuizOnceWithinItsLimit) {
  zv::WriteFileAtomic(root_ / "quiz" / "settings.php", "<?php\nreturn ['max_mails_per_quiz' => 1];\n");
  const auto mail = [&](const std::string& result) {
    return server_->Post("/quiz/sendemail.php", {{"emails", "teacher@example.com"}, {"result", result}});
  };
  {
    FakeSmtp smtp;
    ASSERT_NE(smtp.port(), 0);
    SetUpMailScript(root_ / "quiz" / "sendemail.php", smtp.port(), {"teacher@example.com", "Head@Example.org"});
    EXPECT_EQ(mail(Result("Q1", "S1", "passed")).body, "status=ok");
    smtp.Join();
    EXPECT_NE(smtp.envelope.find("RCPT TO:<teacher@example.com>"), std::string::npos);
  }
  // No SMTP server listens any more: each answer below comes without trying to mail.
  std::string unknown = Result("Q1", "S2", "passed");
  unknown.replace(unknown.find("<id>2</id>"), 10, "<id>7</id>");
  const struct {
    const char* what;
    std::string result;
    int status;
    const char* body;
  } cases[] = {
      {"the same attempt again", Result("Q1", "S1", "passed"), 200, "status=exists"},
      {"a quiz not deployed here", Result("Q9", "S2", "passed"), 403, "status=error&code=denied"},
      {"a question the quiz does not have", unknown, 200, "status=error&code=refused"},
      {"another attempt past the quiz's limit", Result("Q1", "S2", "passed"), 200, "status=error&code=full"},
  };
  for (const auto& c : cases) {
    const auto reply = mail(c.result);
    EXPECT_EQ(reply.status, c.status) << c.what;
    EXPECT_EQ(reply.body, c.body) << c.what;
  }
}

TEST_F(DepotServerScripts, SendEmailKeepsToItsAllowedRecipients) {
  FakeSmtp smtp;
  ASSERT_NE(smtp.port(), 0);
  SetUpMailScript(root_ / "quiz" / "sendemail.php", smtp.port(), {"teacher@example.com"});
  const auto reply = server_->Post("/quiz/sendemail.php", {{"emails", "Teacher@example.com;stranger@example.net"},
                                                           {"result", Result("Q1", "S1", "passed")}});
  EXPECT_EQ(reply.status, 403);
  EXPECT_EQ(reply.body, "status=error&code=denied");
}

// As delivered in the data tree, before an export has filled in the quiz's addresses, it mails nobody.
TEST_F(DepotServerScripts, SendEmailWithAnEmptyAllowListRefusesEveryone) {
  const auto reply = server_->Post("/quiz/sendemail.php",
                                   {{"emails", "teacher@example.com"}, {"result", Result("Q1", "S1", "passed")}});
  EXPECT_EQ(reply.status, 403);
  EXPECT_EQ(reply.body, "status=error&code=denied");
}

// What the published player sends to the score and mail scripts, as learners and authors make it: ids at their
// longest and with leading zeros, names in other alphabets, numbers at their bounds, empty and missing fields
// (the login's are in LoginAcceptsConfiguredAccounts). Each comes back as it went: in the score script's files, in
// the mail whose result the Reports page opens. Only the score list's guard against spreadsheet formulas changes a
// value.
TEST_F(DepotServerScripts, ValuesThePlayerSendsComeBackAsTheyWent) {
  const std::string quiz64 = "0" + std::string(63, 'F'), session40 = "0" + std::string(39, 'z');
  // The score and mail scripts take results only of a quiz deployed beside them, as the export lays it.
  zv::WriteFileAtomic(root_ / "quiz" / ("quiz-" + quiz64 + ".php"),
                      "<?php\nreturn ['questions' => [], 'answers' => []];\n");
  const auto result = [](const std::string& quiz, const std::string& session, const std::string& general) {
    return "<quiz><general><quizid>" + quiz + "</quizid><session>" + session + "</session>" + general +
           "</general><interactions></interactions></quiz>";
  };
  struct ScoreRow {
    std::string field, quiz, session, general;
    std::string csv;  // the score list's line after the time received
  };
  const std::vector<ScoreRow> scores = {
      {"quiz and session ids at their longest, with leading zeros", quiz64, session40,
       "<user>ann</user><status>passed</status><userscore>100</userscore><userpoints>10</userpoints>"
       "<maxpoints>10</maxpoints>",
       "\"" + quiz64 + "\",\"" + session40 + "\",\"ann\",\"passed\",\"100\",\"10\",\"10\""},
      {"session id as the player draws it", "Q1", "0aZ9bYc8dXe7fWg6hVi5",
       "<user>O&apos;Brien &amp; &quot;co&quot;</user><status>In Progress</status><userscore>0</userscore>"
       "<userpoints>0</userpoints><maxpoints>0</maxpoints>",
       "\"Q1\",\"0aZ9bYc8dXe7fWg6hVi5\",\"O'Brien & \"\"co\"\"\",\"In Progress\",\"0\",\"0\",\"0\""},
      {"names in other alphabets, fractional and large numbers", "Q1", "S2",
       "<user>Zo\xC3\xAB \xE6\x9D\x8E</user><status>failed</status><userscore>7.5</userscore>"
       "<userpoints>2.5</userpoints><maxpoints>2147483647</maxpoints>",
       "\"Q1\",\"S2\",\"Zo\xC3\xAB \xE6\x9D\x8E\",\"failed\",\"7.5\",\"2.5\",\"2147483647\""},
      {"empty and missing fields", "Q1", "S3", "<user></user><status>passed</status>",
       "\"Q1\",\"S3\",\"\",\"passed\",\"\",\"\",\"\""},
      {"a negative number, guarded against spreadsheet formulas", "Q1", "S4",
       "<user>=1+1</user><status>failed</status><userpoints>-1</userpoints>",
       "\"Q1\",\"S4\",\"'=1+1\",\"failed\",\"\",\"'-1\",\"\""},
  };
  for (const ScoreRow& r : scores) {
    const std::string sent = result(r.quiz, r.session, r.general);
    EXPECT_EQ(server_->Post("/quiz/reportscore.php", {{"result", sent}}).body, "status=ok") << r.field;
    const auto folders = ReportsFolders(root_ / "quiz");
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(zv::ReadFileBytes(folders[0] / (r.quiz + "_" + r.session + ".dat")), sent) << r.field;
    const std::string csv = zv::ReadFileBytes(folders[0] / "scores.csv");
    EXPECT_NE(csv.find("\"," + r.csv + "\r\n"), std::string::npos) << r.field << "\n" << csv;
  }

  // The mail carries the whole result for the Reports page to open, and the learner's name and score.
  for (const ScoreRow& r : scores) {
    FakeSmtp smtp;
    ASSERT_NE(smtp.port(), 0);
    SetUpMailScript(root_ / "quiz" / "sendemail.php", smtp.port(), {"0teacher+quiz@example.com"});
    const std::string sent = result(r.quiz, r.session, r.general);
    EXPECT_EQ(server_->Post("/quiz/sendemail.php", {{"emails", "0teacher+quiz@example.com"}, {"result", sent}}).body,
              "status=ok")
        << r.field;
    smtp.Join();
    const std::string plain = DecodeBase64(root_, smtp.message.substr(smtp.message.find("\r\n\r\n") + 4));
    const std::string before = "open it on the Reports page.\r\n\r\n";
    const std::size_t encoded_at = plain.find(before);
    ASSERT_NE(encoded_at, std::string::npos) << r.field;
    EXPECT_EQ(DecodeBase64(root_, plain.substr(encoded_at + before.size())), sent) << r.field;
  }
}

// A finished result stays as it came: another request for that quiz and session cannot replace it.
TEST_F(DepotServerScripts, ReportScoreKeepsFinishedResults) {
  EXPECT_EQ(server_->Post("/quiz/reportscore.php", {{"result", Result("Q1", "S1", "In Progress")}}).body, "status=ok");
  EXPECT_EQ(server_->Post("/quiz/reportscore.php", {{"result", Result("Q1", "S1", "passed")}}).body, "status=ok");
  std::string forged = Result("Q1", "S1", "passed");
  forged.replace(forged.find("<userscore>70"), 13, "<userscore>100");
  const auto reply = server_->Post("/quiz/reportscore.php", {{"result", forged}});
  EXPECT_EQ(reply.body, "status=exists");
  const auto folders = ReportsFolders(root_ / "quiz");
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(zv::ReadFileBytes(folders[0] / "Q1_S1.dat"), Result("Q1", "S1", "passed"));
}

// Results go in only for the quiz deployed beside the script (quiz-Q1.php) and only as it can produce them,
// within the limits of settings.php beside it, per quiz and per client address; a result stored after each
// question adds no line to scores.csv but when the attempt arrives and when it is finished.
TEST_F(DepotServerScripts, ReportScoreKeepsTheStoresRules) {
  zv::WriteFileAtomic(root_ / "quiz" / "settings.php",
                      "<?php\nreturn ['max_results_per_quiz' => 3, 'max_results_per_address' => 2];\n");
  const auto report = [&](const std::string& from, const std::string& result) {
    return server_->PostFrom(from, "/quiz/reportscore.php", {{"result", result}});
  };
  for (int i = 0; i < 20; ++i) ASSERT_EQ(report("127.0.0.1", Result("Q1", "S1", "In Progress")).body, "status=ok");
  ASSERT_EQ(report("127.0.0.1", Result("Q1", "S1", "passed")).body, "status=ok");
  std::string unknown = Result("Q1", "S9", "passed");
  unknown.replace(unknown.find("<id>2</id>"), 10, "<id>7</id>");
  const struct {
    const char* what;
    const char* from;
    std::string result;
    int status;
    const char* body;
  } cases[] = {
      {"a quiz not deployed here", "127.0.0.1", Result("Q9", "S2", "passed"), 403, "status=error&code=denied"},
      {"a question the quiz does not have", "127.0.0.1", unknown, 200, "status=error&code=refused"},
      {"the address's second attempt", "127.0.0.1", Result("Q1", "S2", "passed"), 200, "status=ok"},
      {"the address's third attempt", "127.0.0.1", Result("Q1", "S3", "passed"), 200, "status=error&code=toomany"},
      {"another address's attempt", "127.0.0.2", Result("Q1", "S3", "passed"), 200, "status=ok"},
      {"an attempt past the quiz's limit", "127.0.0.3", Result("Q1", "S4", "passed"), 200, "status=error&code=full"},
  };
  for (const auto& c : cases) {
    const auto reply = report(c.from, c.result);
    EXPECT_EQ(reply.status, c.status) << c.what;
    EXPECT_EQ(reply.body, c.body) << c.what;
  }
  const auto folders = ReportsFolders(root_ / "quiz");
  ASSERT_EQ(folders.size(), 1u);
  const std::string csv = zv::ReadFileBytes(folders[0] / "scores.csv");
  std::map<std::string, int> lines;
  const std::regex line(R"re(\r\n"[^"]*","Q1","(S[0-9])")re");
  for (std::sregex_iterator it(csv.begin(), csv.end(), line), end; it != end; ++it) ++lines[(*it)[1]];
  EXPECT_EQ(lines, (std::map<std::string, int>{{"S1", 2}, {"S2", 1}, {"S3", 1}})) << csv;
}

// First results arriving together on a server with several workers share one data folder.
TEST(DepotReportScore, FirstResultsTogetherMakeOneFolder) {
  constexpr int kClients = 8;
  const fs::path root = fs::temp_directory_path() / ("zv-depot-race-" + std::to_string(getpid()));
  for (int round = 0; round < 30; ++round) {
    fs::remove_all(root);
    fs::create_directories(root);
    zv::testing::DeployServerScript(kPhpDir / "reportscore.php", kPhpDir, root);
    fs::copy_file(kPhpDir / "class.xml2array.php", root / "class.xml2array.php");
    DeployQuizQ1(root);
    PhpServer server(ZV_PHP, root, kClients);
    ASSERT_TRUE(server.Running());
    std::latch start(kClients);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
      clients.emplace_back([&server, &start, i] {
        const std::string session = "S" + std::to_string(i);
        start.arrive_and_wait();
        server.Post("/reportscore.php", {{"result", Result("Q1", session, "passed")}});
      });
    }
    for (auto& t : clients) t.join();
    int folders = 0;
    int results = 0;
    for (const auto& entry : fs::directory_iterator(root)) {
      if (entry.path().filename().string().rfind("reports-", 0) != 0) continue;
      ++folders;
      for (const auto& f : fs::directory_iterator(entry.path())) results += f.path().extension() == ".dat";
    }
    ASSERT_EQ(folders, 1) << "round " << round;
    EXPECT_EQ(results, kClients);
  }
  fs::remove_all(root);
}

TEST_F(DepotServerScripts, ReportScoreKeepsEachResult) {
  auto reply = server_->Post("/quiz/reportscore.php", {{"result", Result("Q1", "S1", "passed")}});
  EXPECT_EQ(reply.body, "status=ok");
  reply = server_->Post("/quiz/reportscore.php", {{"result", Result("Q1", "=cmd", "failed")}});
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.body, "status=error&code=badid");
  EXPECT_EQ(server_->Post("/quiz/reportscore.php", {{"result", "<quiz><general>"}}).status, 400);
  // A quiz set to send its score by GET reaches the same script.
  EXPECT_EQ(server_->Get("/quiz/reportscore.php?result=" + zv::testing::UrlEncode(Result("Q1", "S2", "passed"))).body,
            "status=ok");

  const auto folders = ReportsFolders(root_ / "quiz");
  ASSERT_EQ(folders.size(), 1u);
  const fs::path data = folders[0];
  EXPECT_TRUE(fs::exists(data / "index.html"));
  EXPECT_TRUE(fs::exists(data / ".htaccess"));
  EXPECT_EQ(zv::ReadFileBytes(data / "Q1_S1.dat"), Result("Q1", "S1", "passed"));
  EXPECT_EQ(zv::ReadFileBytes(data / "Q1_S2.dat"), Result("Q1", "S2", "passed"));
  const std::string csv = zv::ReadFileBytes(data / "scores.csv");
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "received,quizid,session,user,status,userscore,userpoints,maxpoints");
  EXPECT_NE(csv.find(",\"Q1\",\"S1\",\"O'Brien\",\"passed\",\"70\",\"7\",\"10\"\r\n"), std::string::npos) << csv;
}
