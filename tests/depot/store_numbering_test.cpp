// The results store's numbering of what it stores (storage/pipe.php on PHP's built-in web server): a check
// answers the sessions numbered after the page's position, each once, whatever the folder's listing or the
// clock say; a missing or damaged index is made again from the folder; refused attempts are counted once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "depot/php_server.h"
#include "platform/atomic_file.h"
#include "tests/build_paths.h"

namespace {

namespace fs = std::filesystem;
using Sessions = std::vector<std::pair<std::string, long long>>;  // session, number

std::string Result(const std::string& session, const std::string& status) {
  return "<quiz><general><quizid>Q1</quizid><session>" + session + "</session><status>" + status +
         "</status></general><interactions><interaction><id>1</id><result>correct</result></interaction>"
         "</interactions></quiz>";
}

// A check answer of a numbering store, read by the protocol's definition.
struct Check {
  Sessions sessions;
  long long last = -1;
  std::string index;
  long long end = -1;                        // the index's last number
  std::map<std::string, long long> refused;  // running totals by reason
};

class StoreNumbering : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("zv-store-numbering-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "storage");
    zv::testing::DeployServerScript(fs::path(ZV_SOURCE_DEPOT) / "PHP" / "storage" / "pipe.php",
                                    fs::path(ZV_SOURCE_DEPOT) / "PHP", root / "storage");
    zv::WriteFileAtomic(root / "storage" / "readkey-Q1.php", "<?php\nreturn 'k1';\n");
    server = std::make_unique<zv::testing::PhpServer>(ZV_PHP, root, 4);
    ASSERT_TRUE(server->Running());
  }
  void TearDown() override {
    server.reset();
    fs::remove_all(root);
  }

  std::string Store(const std::string& session, const std::string& status,
                    const std::string& from = "127.0.0.1") const {
    return server
        ->PostFrom(from, "/storage/pipe.php",
                   {{"action", "store"}, {"quizid", "Q1"}, {"session", session}, {"result", Result(session, status)}})
        .body;
  }
  std::string CheckText(const zv::testing::FormFields& extra) const {
    zv::testing::FormFields fields = {{"action", "check"}, {"quizid", "Q1"}, {"key", "k1"}};
    fields.insert(fields.end(), extra.begin(), extra.end());
    return server->Post("/storage/pipe.php", fields).body;
  }
  Check After(long long after, const std::string& index) const {
    const std::string text = CheckText({{"after", std::to_string(after)}, {"index", index}});
    Check check;
    std::smatch m;
    if (std::regex_search(text, m, std::regex(R"re(<last n="([0-9]+)" index="([0-9]+)" end="([0-9]+)"/>)re"))) {
      check.last = std::stoll(m[1]);
      check.index = m[2];
      check.end = std::stoll(m[3]);
    }
    const std::regex session(R"re(<s n="([0-9]+)">([^<]+)</s>)re"),
        refused(R"re(<refusals code="([a-z]+)" total="([0-9]+)"/>)re");
    for (std::sregex_iterator it(text.begin(), text.end(), session), end; it != end; ++it) {
      check.sessions.emplace_back((*it)[2], std::stoll((*it)[1]));
    }
    for (std::sregex_iterator it(text.begin(), text.end(), refused), end; it != end; ++it) {
      check.refused[(*it)[1]] = std::stoll((*it)[2]);
    }
    return check;
  }
  fs::path Folder() const {
    for (const auto& entry : fs::directory_iterator(root / "storage")) {
      if (entry.path().filename().string().rfind("results-", 0) == 0) return entry.path() / "Q1";
    }
    return {};
  }

  fs::path root;
  std::unique_ptr<zv::testing::PhpServer> server;
};

}  // namespace

TEST_F(StoreNumbering, CheckListsEachChangeAfterThePagesPositionOnce) {
  ASSERT_EQ(Store("A", "In Progress"), "status=ok");  // 1
  ASSERT_EQ(Store("B", "In Progress"), "status=ok");  // 2
  ASSERT_EQ(Store("A", "passed"), "status=ok");       // 3: A again, listed at its latest number
  ASSERT_EQ(Store("C", "passed"), "status=ok");       // 4
  const Check first = After(0, "");
  EXPECT_EQ(first.sessions, (Sessions{{"B", 2}, {"A", 3}, {"C", 4}}));
  EXPECT_EQ(first.last, 4);
  ASSERT_EQ(first.index.size(), 18u);
  const std::string index = first.index;

  ASSERT_EQ(Store("D", "passed"), "status=ok");  // 5
  struct Case {
    const char* name;
    long long after;
    std::string index;
    Sessions sessions;
  };
  const Sessions all = {{"B", 2}, {"A", 3}, {"C", 4}, {"D", 5}};
  const std::vector<Case> cases = {
      {"nothing new", 5, index, {}},
      {"what came after", 4, index, {{"D", 5}}},
      {"a position inside the list", 2, index, {{"A", 3}, {"C", 4}, {"D", 5}}},
      {"a position past the end (a store restored from a backup)", 9, index, all},
      {"another index", 4, "123456789012345678", all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Check check = After(c.after, c.index);
    EXPECT_EQ(check.sessions, c.sessions);
    EXPECT_EQ(check.last, 5);
    EXPECT_EQ(check.index, index);
  }
  // A page of the version before sends no position and gets the folder's sessions with their times.
  const std::string old = CheckText({});
  for (const char* id : {"A", "B", "C", "D"}) {
    EXPECT_TRUE(std::regex_search(old, std::regex(std::string(R"re(<s t="[0-9]+" v="[^"]+">)re") + id + "</s>")))
        << old;
  }
  EXPECT_EQ(old.find("<last"), std::string::npos);
  EXPECT_EQ(CheckText({{"after", "x"}}), "status=error&code=badrequest");
}

// A check lists at most the settings' number of sessions: it stops before the line that would name one more,
// and the page asks after that line's number for the rest.
TEST_F(StoreNumbering, CheckListsAtMostTheSettingsNumberOfSessions) {
  zv::WriteFileAtomic(root / "storage" / "settings.php", "<?php\nreturn ['max_check_sessions' => 2];\n");
  ASSERT_EQ(Store("A", "In Progress"), "status=ok");  // 1
  ASSERT_EQ(Store("B", "passed"), "status=ok");       // 2
  ASSERT_EQ(Store("A", "passed"), "status=ok");       // 3: A again, no new session
  ASSERT_EQ(Store("C", "passed"), "status=ok");       // 4
  ASSERT_EQ(Store("D", "passed"), "status=ok");       // 5
  const Check first = After(0, "");
  EXPECT_EQ(first.sessions, (Sessions{{"B", 2}, {"A", 3}}));
  EXPECT_EQ(first.last, 3);
  EXPECT_EQ(first.end, 5);
  const Check second = After(first.last, first.index);
  EXPECT_EQ(second.sessions, (Sessions{{"C", 4}, {"D", 5}}));
  EXPECT_EQ(second.last, 5);
  EXPECT_EQ(second.end, 5);
  EXPECT_TRUE(After(5, first.index).sessions.empty());
}

// Results stored by a version before the index, or an index cut short, broken or lost: the folder is numbered
// again under a new id, so a page's position in the old one brings everything once more.
TEST_F(StoreNumbering, MissingOrDamagedIndexIsMadeAgainFromTheFolder) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
  };
  const std::vector<Case> cases = {
      {"missing", [](const fs::path& index) { fs::remove(index); }},
      {"a line cut short", [](const fs::path& index) { std::ofstream(index, std::ios::app) << "0000000"; }},
      {"a broken line",
       [](const fs::path& index) {
         std::fstream file(index, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(2 * 54 + 3);
         file << "xx";
       }},
      {"a broken header", [](const fs::path& index) { std::ofstream(index, std::ios::in | std::ios::binary) << "#x"; }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!Folder().empty()) fs::remove_all(Folder());
    ASSERT_EQ(Store("A", "passed"), "status=ok");
    ASSERT_EQ(Store("B", "passed"), "status=ok");
    const std::string index = After(0, "").index;
    c.damage(Folder() / ".index");
    const std::string next = "N" + std::to_string(++n);
    ASSERT_EQ(Store(next, "passed"), "status=ok");
    const Check check = After(2, index);
    EXPECT_NE(check.index, index);
    EXPECT_EQ(check.last, 3);
    Sessions listed = check.sessions;
    std::sort(listed.begin(), listed.end());
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].first + listed[1].first + listed[2].first, "AB" + next);
    EXPECT_TRUE(After(3, check.index).sessions.empty());
  }
}

// A learner's refused attempt is stored several times (after each question, then finished): it counts once,
// also after the store's record of refusals dropped its older half.
TEST_F(StoreNumbering, RefusedAttemptsAreCountedOnceAcrossCompaction) {
  zv::WriteFileAtomic(root / "storage" / "settings.php", "<?php\nreturn ['max_results_per_quiz' => 1];\n");
  ASSERT_EQ(Store("S", "passed"), "status=ok");
  const auto refuse = [&](int from, int count) {
    std::vector<std::thread> learners;
    std::atomic<int> refused{0};
    for (int t = 0; t < 4; ++t) {
      learners.emplace_back([&, t] {
        for (int i = from + t; i < from + count; i += 4) {
          const std::string session = "R" + std::to_string(i);
          refused += Store(session, "In Progress") == "status=error&code=full";
          refused += Store(session, "passed") == "status=error&code=full";
        }
      });
    }
    for (auto& l : learners) l.join();
    return refused.load();
  };
  // More attempts than the record keeps lines (2000).
  ASSERT_EQ(refuse(0, 2050), 4100);
  EXPECT_EQ(After(0, "").refused, (std::map<std::string, long long>{{"full", 2050}, {"refused", 0}, {"toomany", 0}}));
  EXPECT_LT(fs::file_size(Folder() / ".refusals"), 2050u * 65);  // its older half was dropped
  ASSERT_EQ(refuse(2050, 10), 20);
  EXPECT_EQ(After(0, "").refused.at("full"), 2060);
}

// One address refused far more often than the record keeps lines (2000) drops its own lines, not another
// address's: a learner's refused attempt, stored again after the flood, still counts once.
TEST_F(StoreNumbering, OneAddressRefusedAgainAndAgainKeepsAnothersRefusalCountedOnce) {
  zv::WriteFileAtomic(root / "storage" / "settings.php", "<?php\nreturn ['max_results_per_quiz' => 1];\n");
  ASSERT_EQ(Store("S", "passed"), "status=ok");
  ASSERT_EQ(Store("LEARNER", "In Progress", "127.0.0.5"), "status=error&code=full");
  std::vector<std::thread> flood;
  std::atomic<int> refused{0};
  for (int t = 0; t < 4; ++t) {
    flood.emplace_back([&, t] {
      for (int i = t; i < 2100; i += 4)
        refused += Store("F" + std::to_string(i), "passed", "127.0.0.6") == "status=error&code=full";
    });
  }
  for (auto& f : flood) f.join();
  ASSERT_EQ(refused.load(), 2100);
  ASSERT_EQ(Store("LEARNER", "passed", "127.0.0.5"), "status=error&code=full");
  EXPECT_EQ(After(0, "").refused.at("full"), 2101);
}

// A record of refusals as the version before wrote it (lines without the address): an attempt it holds counts
// no second time, a new one counts.
TEST_F(StoreNumbering, RefusalRecordOfTheVersionBeforeKeepsCountingEachAttemptOnce) {
  zv::WriteFileAtomic(root / "storage" / "settings.php", "<?php\nreturn ['max_results_per_quiz' => 1];\n");
  ASSERT_EQ(Store("S", "passed"), "status=ok");
  char line[80];
  std::snprintf(line, sizeof line, "%012d %-10s %-40s\n", 1765000000, "full", "OLD");
  zv::WriteFileAtomic(Folder() / ".refusals",
                      "#totals full=000000000001 toomany=000000000000 refused=000000000000\n" + std::string(line));
  EXPECT_EQ(Store("OLD", "passed"), "status=error&code=full");
  EXPECT_EQ(After(0, "").refused.at("full"), 1);
  EXPECT_EQ(Store("NEW", "passed"), "status=error&code=full");
  EXPECT_EQ(After(0, "").refused.at("full"), 2);
  EXPECT_EQ(Store("OLD", "passed"), "status=error&code=full");
  EXPECT_EQ(After(0, "").refused.at("full"), 2);
}
