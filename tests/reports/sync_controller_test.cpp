#include "reports/sync_controller.h"

#include <gtest/gtest.h>

#include <map>

#include "reports/sync_fakes.h"

namespace zv {
namespace {

// Answers are queued and handed over only by Answer, never from inside a request.
class QueuedTransport : public SyncTransport {
 public:
  void CheckQuiz(const std::string& url, const std::string& quiz_id, const std::string& key, std::int64_t since,
                 const StorePosition& after) override {
    requests.push_back(
        "check " + url + " " + quiz_id + " " + key + " since=" + std::to_string(since) +
        (after == StorePosition() ? std::string() : " after=" + after.index + "/" + std::to_string(after.number)));
  }
  void GetSession(const std::string& url, const std::string& quiz_id, const std::string& session,
                  const std::string& key) override {
    requests.push_back("get " + url + " " + quiz_id + " " + session + " " + key);
  }
  void GetSessions(const std::string&, const std::string&, const std::vector<std::string>& sessions,
                   const std::string&) override {
    std::string list;
    for (const std::string& s : sessions) list += (list.empty() ? "" : ",") + s;
    requests.push_back("batch " + list);
  }
  void Cancel() override { ++cancels; }
  void Answer(const std::string& command, const std::string& argument) { Deliver(command, argument); }

  std::vector<std::string> requests;
  int cancels = 0;
};

std::string ResultOf(const std::string& session) {
  return "<quiz><general><quizid>Q1</quizid><session>" + session + "</session></general></quiz>";
}

// The store's batch answer: "<session> <length>" and the result, or "<session> -" when not stored.
std::string BatchOf(const std::vector<std::string>& sessions, const std::string& missing = "") {
  std::string body;
  for (const std::string& s : sessions) {
    body += s == missing ? s + " -\n" : s + " " + std::to_string(ResultOf(s).size()) + "\n" + ResultOf(s) + "\n";
  }
  return body;
}

class SyncControllerTest : public ::testing::Test {
 protected:
  QueuedTransport transport;
  RecordingSyncTarget target;
  SyncController sync{transport, target};
};

TEST_F(SyncControllerTest, RoundsFetchWhatIsNewLastFirstAndSaveOnlyWhenSomethingCame) {
  struct Case {
    std::string name;
    std::string check;                  // the store's answer to the check
    std::vector<std::string> batch;     // the sessions then asked, in order; empty: none
    std::string missing;                // one the store no longer holds
    std::vector<std::string> statuses;  // the label, from the check on
    std::vector<std::string> stored;    // results that reached the page
    int saves;
    std::int64_t stamp_after;
  };
  // Before each case the page holds "old" as final and has fetched "prog" (in progress) as stored at 20.
  const std::vector<Case> cases = {
      {"nothing new", "<q><s t=\"20\">old</s><s t=\"20\">prog</s></q>", {}, "", {"Checking...", "hidden"}, {}, 0, 20},
      {"three new",
       "<q><s t=\"20\">old</s><s t=\"21\">a</s><s t=\"22\">b</s><s t=\"22\">c</s></q>",
       {"c", "b", "a"},
       "",
       {"Checking...", "3", "2", "1", "hidden"},
       {"c", "b", "a"},
       1,
       22},
      {"in progress changed",
       "<q><s t=\"25\">prog</s></q>",
       {"prog"},
       "",
       {"Checking...", "1", "hidden"},
       {"prog"},
       1,
       25},
      {"in progress replaced in the same second",
       "<q><s t=\"20\" v=\"7\">prog</s></q>",
       {"prog"},
       "",
       {"Checking...", "1", "hidden"},
       {"prog"},
       1,
       20},
      {"duplicate ids",
       "<q><s t=\"21\">a</s><s t=\"21\">a</s><s t=\"22\">b</s><s t=\"22\">a</s></q>",
       {"b", "a"},
       "",
       {"Checking...", "2", "1", "hidden"},
       {"b", "a"},
       1,
       22},
      {"gone meanwhile",
       "<q><s t=\"21\">a</s><s t=\"22\">b</s></q>",
       {"b", "a"},
       "b",
       {"Checking...", "2", "1", "hidden"},
       {"a"},
       1,
       22},
      {"store without stamps", "<q><s>old</s><s>a</s></q>", {"a"}, "", {"Checking...", "1", "hidden"}, {"a"}, 1, 20},
      {"a result stamped a day ahead of the server",
       "<q><now t=\"30\"/><s t=\"86430\">a</s><s t=\"30\">b</s></q>",
       {"b", "a"},
       "",
       {"Checking...", "2", "1", "hidden"},
       {"b", "a"},
       1,
       30},
      {"results the store refused",
       "<q><now t=\"30\"/><refused t=\"25\" code=\"full\" n=\"2\"/><refused t=\"26\" code=\"toomany\" n=\"1\"/>"
       "<refused t=\"27\" code=\"full\" n=\"x\"/></q>",
       {},
       "",
       {"Checking...", "refused full:2 toomany:1"},
       {},
       0,
       20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QueuedTransport t;
    RecordingSyncTarget page;
    SyncController s{t, page};
    page.final_sessions = {"old"};
    // An earlier round fetched "prog" while it was in progress.
    s.Check();
    t.Answer("check", "<q><s t=\"20\">prog</s></q>");
    t.Answer("batch", BatchOf({"prog"}));
    ASSERT_EQ(page.saves, 1);
    page = RecordingSyncTarget();
    page.final_sessions = {"old"};
    page.stamp = 20;
    t.requests.clear();

    s.Check();
    EXPECT_EQ(t.requests.at(0), "check http://h/storage/pipe.php Q1 k1 since=20");
    t.Answer("check", c.check);
    if (!c.batch.empty()) {
      std::string list;
      for (const std::string& id : c.batch) list += (list.empty() ? "" : ",") + id;
      ASSERT_EQ(t.requests.size(), 2u);
      EXPECT_EQ(t.requests[1], "batch " + list);
      EXPECT_EQ(page.saves, 0);
      t.Answer("batch", BatchOf(c.batch, c.missing));
    }
    EXPECT_EQ(t.requests.size(), c.batch.empty() ? 1u : 2u);
    std::vector<std::string> expected_stored;
    for (const std::string& id : c.stored) expected_stored.push_back(ResultOf(id));
    EXPECT_EQ(page.stored, expected_stored);
    EXPECT_EQ(page.StatusTexts(), c.statuses);
    EXPECT_EQ(page.saves, c.saves);
    EXPECT_EQ(page.stamp, c.stamp_after);
    EXPECT_FALSE(s.Busy());
  }
}

// A page whose last round ended past the server's clock (an older version took a future-stamped result's time)
// asks again from the start once, and its next round starts at the server's time.
TEST_F(SyncControllerTest, SinceAheadOfTheServerIsAskedAgainFromTheStart) {
  target.stamp = 86430;
  sync.Check();
  transport.Answer("check", "<q><now t=\"30\"/><s t=\"86430\">a</s></q>");
  ASSERT_EQ(transport.requests.size(), 2u);
  EXPECT_EQ(transport.requests[1], "check http://h/storage/pipe.php Q1 k1 since=0");
  transport.Answer("check", "<q><now t=\"30\"/><s t=\"86430\">a</s><s t=\"29\">b</s></q>");
  ASSERT_EQ(transport.requests.size(), 3u);
  EXPECT_EQ(transport.requests[2], "batch b,a");
  transport.Answer("batch", BatchOf({"b", "a"}));
  EXPECT_EQ(target.stamp, 30);
  EXPECT_FALSE(sync.Busy());
}

// A refused second is listed again while it is the next round's `since`: counted once, and what came since added.
TEST_F(SyncControllerTest, RefusalsAreCountedOnceAcrossRounds) {
  for (const char* answer : {"<q><now t=\"30\"/><refused t=\"30\" code=\"full\" n=\"2\"/></q>",
                             "<q><now t=\"31\"/><refused t=\"30\" code=\"full\" n=\"3\"/></q>"}) {
    sync.Check();
    transport.Answer("check", answer);
  }
  EXPECT_EQ(target.StatusTexts(),
            (std::vector<std::string>{"Checking...", "refused full:2", "Checking...", "refused full:3"}));
}

// A numbering store: each round asks after the position the last complete round read, a changed
// in-progress result comes again only with a new number, and a round that fails keeps the old position.
TEST_F(SyncControllerTest, NumberingStoreIsAskedAfterThePositionOfTheLastCompleteRound) {
  target.final_sessions = {"old"};
  const auto round = [&](const std::string& answer, const std::vector<std::string>& batch) {
    sync.Check();
    const std::string check = transport.requests.back();
    transport.Answer("check", answer);
    if (!batch.empty()) transport.Answer("batch", BatchOf(batch));
    return check;
  };
  EXPECT_EQ(round("<q><last n=\"3\" index=\"77\"/><s n=\"1\">old</s><s n=\"2\">p</s><s n=\"3\">a</s></q>", {"a", "p"}),
            "check http://h/storage/pipe.php Q1 k1 since=0");
  EXPECT_EQ(transport.requests.back(), "batch a,p");
  EXPECT_EQ(target.values, (std::map<std::string, std::int64_t>{{"number", 3}}));
  EXPECT_EQ(target.texts, (std::map<std::string, std::string>{{"index", "77"}}));
  EXPECT_EQ(target.stamp, 0);  // the time of a store of the version before stays as it was

  // The same answer again (a page whose position was lost): "p" is in progress but unchanged.
  target.values.clear();
  transport.requests.clear();
  round("<q><last n=\"3\" index=\"77\"/><s n=\"2\">p</s></q>", {});
  EXPECT_EQ(transport.requests.size(), 1u);
  // "p" stored again, then a round cut short: the position stays for the next one.
  round("<q><last n=\"4\" index=\"77\"/><s n=\"4\">p</s></q>", {});
  EXPECT_EQ(transport.requests.back(), "batch p");
  transport.Answer("failed", "");
  EXPECT_EQ(target.values.at("number"), 3);
  EXPECT_EQ(round("<q><last n=\"4\" index=\"77\"/><s n=\"4\">p</s></q>", {"p"}),
            "check http://h/storage/pipe.php Q1 k1 since=0 after=77/3");
  EXPECT_EQ(target.values.at("number"), 4);
  EXPECT_EQ(target.StatusTexts().back(), "hidden");
}

// A store that lists a page at a time: the round asks after each page's last number until it has read to where
// the index ended at its first page, then fetches what all pages listed, each session once.
TEST_F(SyncControllerTest, PagedListIsReadToItsEndWithinTheRound) {
  struct Case {
    std::string name;
    std::vector<std::string> pages;   // the store's answers to the round's checks, in turn
    std::vector<std::string> checks;  // the checks the round sends after its first, in turn
    std::string batch;                // then the sessions asked
    std::string index;                // and the position kept
    std::int64_t number;
  };
  const std::vector<Case> cases = {
      {"two pages; what was stored meanwhile waits for the next round",
       {"<q><last n=\"3\" index=\"007\" end=\"5\"/><s n=\"2\">b</s><s n=\"3\">a</s></q>",
        "<q><last n=\"5\" index=\"007\" end=\"6\"/><s n=\"4\">c</s><s n=\"5\">a</s></q>"},
       {"after=007/3"},
       "batch a,c,b",
       "007",
       5},
      {"the index made again between pages lists everything from its start",
       {"<q><last n=\"3\" index=\"007\" end=\"5\"/><s n=\"2\">b</s><s n=\"3\">a</s></q>",
        "<q><last n=\"2\" index=\"099\" end=\"4\"/><s n=\"1\">a</s><s n=\"2\">x</s></q>",
        "<q><last n=\"4\" index=\"099\" end=\"4\"/><s n=\"3\">b</s><s n=\"4\">c</s></q>"},
       {"after=007/3", "after=099/2"},
       "batch c,b,x,a",
       "099",
       4},
      {"a page that does not move on ends the list",
       {"<q><last n=\"3\" index=\"007\" end=\"5\"/><s n=\"2\">b</s><s n=\"3\">a</s></q>",
        "<q><last n=\"3\" index=\"007\" end=\"5\"/></q>"},
       {"after=007/3"},
       "batch a,b",
       "007",
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QueuedTransport t;
    RecordingSyncTarget page;
    SyncController s{t, page};
    s.Check();
    for (std::size_t i = 0; i < c.pages.size(); ++i) {
      t.Answer("check", c.pages[i]);
      if (i < c.checks.size()) {
        ASSERT_EQ(t.requests.size(), i + 2);
        EXPECT_EQ(t.requests.back(), "check http://h/storage/pipe.php Q1 k1 since=0 " + c.checks[i]);
      }
    }
    ASSERT_EQ(t.requests.size(), c.pages.size() + 1);
    EXPECT_EQ(t.requests.back(), c.batch);
    EXPECT_TRUE(page.texts.empty());  // the position is kept only when the round completes
    std::string ids = c.batch.substr(6);
    std::vector<std::string> asked;
    for (std::size_t at = 0, comma; at <= ids.size(); at = comma + 1) {
      comma = std::min(ids.find(',', at), ids.size());
      asked.push_back(ids.substr(at, comma - at));
    }
    t.Answer("batch", BatchOf(asked));
    EXPECT_EQ(page.texts.at("index"), c.index);
    EXPECT_EQ(page.values.at("number"), c.number);
    EXPECT_FALSE(s.Busy());
  }
}

// Running totals of refused attempts: what is beyond the totals last seen (kept by the page) is new.
TEST_F(SyncControllerTest, RefusalTotalsCountWhatIsBeyondTheTotalsLastSeen) {
  target.values = {{"refused full", 5}};
  const std::vector<std::pair<std::string, std::string>> rounds = {
      {"<refusals code=\"full\" total=\"7\"/><refusals code=\"toomany\" total=\"1\"/>", "refused full:2 toomany:1"},
      {"<refusals code=\"full\" total=\"7\"/><refusals code=\"toomany\" total=\"1\"/>", "refused full:2 toomany:1"},
      {"<refusals code=\"full\" total=\"8\"/><refusals code=\"toomany\" total=\"1\"/>", "refused full:3 toomany:1"},
      // A store that started again counts from its new totals.
      {"<refusals code=\"full\" total=\"1\"/>", "refused full:3 toomany:1"},
      {"<refusals code=\"full\" total=\"2\"/>", "refused full:4 toomany:1"},
  };
  for (const auto& [totals, shown] : rounds) {
    sync.Check();
    transport.Answer("check", "<q><last n=\"0\" index=\"1\"/>" + totals + "</q>");
    EXPECT_EQ(target.StatusTexts().back(), shown) << totals;
  }
  EXPECT_EQ(target.values.at("refused full"), 2);
}

// A stalled batch says at once that the server is slow and how far the round came, and goes on smaller; a
// batch cut inside a result keeps what came whole and asks the rest smaller; a single result cut fails so.
TEST_F(SyncControllerTest, StalledAndCutBatchesGoSmallerAndSaySo) {
  std::string check = "<q>";
  for (int i = 0; i < 8; ++i) check += "<s>s" + std::to_string(i) + "</s>";
  sync.Check();
  transport.Answer("check", check + "</q>");
  EXPECT_EQ(transport.requests.back(), "batch s7,s6,s5,s4,s3,s2,s1,s0");
  transport.Answer("failed", kFailedSlow);
  EXPECT_EQ(target.statuses.back(), (SyncStatus{SyncStatus::Kind::Fetching, 8, kFailedSlow, 8}));
  EXPECT_EQ(transport.requests.back(), "batch s7,s6");
  transport.Answer("batch", BatchOf({"s7", "s6"}));
  EXPECT_EQ(transport.requests.back(), "batch s5,s4,s3,s2");
  // Cut inside the third result: two came whole.
  const std::string whole = BatchOf({"s5", "s4"});
  transport.Answer("batch", whole + BatchOf({"s3"}).substr(0, 20));
  EXPECT_EQ(transport.requests.back(), "batch s3");
  EXPECT_EQ(target.statuses.back(), (SyncStatus{SyncStatus::Kind::Fetching, 4, kFailedSlow, 8}));
  transport.Answer("batch", BatchOf({"s3"}).substr(0, 3));
  EXPECT_EQ(target.statuses.back(), (SyncStatus{SyncStatus::Kind::Failed, 4, kFailedClosed, 8}));
  EXPECT_EQ(target.stored.size(), 4u);
  EXPECT_FALSE(sync.Busy());
}

TEST_F(SyncControllerTest, AnswerCutShortByTheStoreAsksTheRestNext) {
  sync.Check();
  transport.Answer("check", "<q><s>a</s><s>b</s><s>c</s><s>d</s></q>");
  EXPECT_EQ(transport.requests.back(), "batch d,c,b,a");
  transport.Answer("batch", BatchOf({"d", "c"}));  // the store's byte limit ended the answer
  EXPECT_EQ(transport.requests.back(), "batch b,a");
  EXPECT_EQ(target.saves, 0);
  transport.Answer("batch", BatchOf({"b", "a"}));
  EXPECT_EQ(target.stored, (std::vector<std::string>{ResultOf("d"), ResultOf("c"), ResultOf("b"), ResultOf("a")}));
  EXPECT_EQ(target.StatusTexts(), (std::vector<std::string>{"Checking...", "4", "3", "2", "1", "hidden"}));
  EXPECT_EQ(target.batches, 2);
  EXPECT_EQ(target.saves, 1);
}

TEST_F(SyncControllerTest, LargeRoundGoesInBatchesOfTheCap) {
  std::string check = "<q>";
  for (int i = 0; i < 2200; ++i) check += "<s>s" + std::to_string(i) + "</s>";
  sync.Check();
  transport.Answer("check", check + "</q>");
  std::vector<std::size_t> sizes;
  while (sync.Busy()) {
    const std::string request = transport.requests.back();
    ASSERT_EQ(request.rfind("batch ", 0), 0u);
    std::vector<std::string> ids;
    for (std::size_t at = 6, end; at < request.size(); at = end + 1) {
      end = request.find(',', at);
      if (end == std::string::npos) end = request.size();
      ids.push_back(request.substr(at, end - at));
    }
    sizes.push_back(ids.size());
    transport.Answer("batch", BatchOf(ids));
  }
  // The store takes at most 1000 sessions in one batch.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1000, 1000, 200}));
  ASSERT_EQ(target.stored.size(), 2200u);
  EXPECT_EQ(target.stored.front(), ResultOf("s2199"));
  EXPECT_EQ(target.stored.back(), ResultOf("s0"));
  EXPECT_EQ(target.saves, 1);
}

TEST_F(SyncControllerTest, StoreWithoutBatchesIsAskedOneResultAtATime) {
  sync.Check();
  transport.Answer("check", "<q><s>a</s><s>b</s></q>");
  EXPECT_EQ(transport.requests.back(), "batch b,a");
  transport.Answer("failed", kFailedBadRequest);
  EXPECT_EQ(transport.requests.back(), "get http://h/storage/pipe.php Q1 b k1");
  transport.Answer("get", ResultOf("b"));
  EXPECT_EQ(transport.requests.back(), "get http://h/storage/pipe.php Q1 a k1");
  transport.Answer("get", ResultOf("a"));
  EXPECT_EQ(target.stored, (std::vector<std::string>{ResultOf("b"), ResultOf("a")}));
  EXPECT_EQ(target.StatusTexts(), (std::vector<std::string>{"Checking...", "2", "2", "1", "hidden"}));
  EXPECT_EQ(target.saves, 1);
}

TEST_F(SyncControllerTest, FailureMidRoundKeepsWhatCameAndTheNextRoundStartsWhereTheLastEnded) {
  target.stamp = 7;
  std::string check = "<q>";
  for (int i = 0; i < 1100; ++i) check += "<s t=\"" + std::to_string(10 + i) + "\">s" + std::to_string(i) + "</s>";
  sync.Check();
  transport.Answer("check", check + "</q>");
  std::vector<std::string> first;
  for (int i = 1099; i >= 100; --i) first.push_back("s" + std::to_string(i));
  transport.Answer("batch", BatchOf(first));
  transport.Answer("failed", "");
  EXPECT_EQ(target.StatusTexts().back(), "failed");
  EXPECT_EQ(target.stored.size(), 1000u);
  EXPECT_EQ(target.saves, 1);  // what came is saved
  EXPECT_EQ(target.stamp, 7);  // the round did not end: the same stretch is listed again
  EXPECT_FALSE(sync.Busy());

  for (const std::string& id : first) target.final_sessions.insert(id);
  sync.Check();
  EXPECT_EQ(transport.requests.back(), "check http://h/storage/pipe.php Q1 k1 since=7");
  transport.Answer("check", check + "</q>");
  EXPECT_EQ(transport.requests.back().substr(0, 20), "batch s99,s98,s97,s9");
}

TEST_F(SyncControllerTest, CheckAnswersThatFetchNothing) {
  const std::vector<std::string> answers = {
      "<q></q>",
      "",
      "   ",
      "<html>error</html>",
      "<?xml version=\"1.0\"?><q><s>a</s></q>",
      "<q><s>a</s>",
      "<q><s>../../x</s><s>a b</s><s>&lt;i&gt;</s><s>" + std::string(41, 'x') + "</s></q>"};
  for (const std::string& answer : answers) {
    target.statuses.clear();
    transport.requests.clear();
    sync.Check();
    transport.Answer("check", answer);
    EXPECT_EQ(transport.requests.size(), 1u) << answer;
    EXPECT_EQ(target.StatusTexts(), (std::vector<std::string>{"Checking...", "hidden"})) << answer;
  }
  EXPECT_EQ(target.saves, 0);
  // The prefix is compared ignoring case; well-formed ids among bad ones are still fetched, each once.
  using Entry = SyncController::CheckEntry;
  EXPECT_EQ(SyncController::ParseCheckAnswer("<Q><s t=\"5\">ok_1</s><s>no/pe</s><x> B-2 </x><s t=\"9\">ok_1</s>"
                                             "<s t=\"-3\">c</s></Q>"),
            (std::vector<Entry>{{"ok_1", 5, ""}, {"B-2", 0, ""}, {"c", 0, ""}}));
  // A flood of ids is held to the cap.
  std::string flood = "<q>";
  for (std::size_t i = 0; i < SyncController::kMaxCheckSessions + 10; ++i) flood += "<s>" + std::to_string(i) + "</s>";
  EXPECT_EQ(SyncController::ParseCheckAnswer(flood + "</q>").size(), SyncController::kMaxCheckSessions);
}

TEST_F(SyncControllerTest, BatchAnswersAreReadUpToTheFirstFault) {
  using Entries = std::vector<std::pair<std::string, std::string>>;
  const auto read = [](const std::string& text) {
    Entries out;
    for (const auto& e : SyncController::ParseBatchAnswer(text)) out.push_back({e.session, e.stored ? e.result : "-"});
    return out;
  };
  EXPECT_EQ(read("a 3\nx\ny\nb -\nc 0\n\n"), (Entries{{"a", "x\ny"}, {"b", "-"}, {"c", ""}}));
  EXPECT_EQ(read("a 2\nxy\nb 9\nshort\n"), (Entries{{"a", "xy"}}));  // length past the end
  EXPECT_EQ(read("a 2\nxyz\nb -\n"), (Entries{}));                   // no line break after the result
  EXPECT_EQ(read("a 1\nx\n../b 1\ny\n"), (Entries{{"a", "x"}}));     // not a session id
  EXPECT_EQ(read("a -1\nx\n"), (Entries{}));
  EXPECT_EQ(read("<html>error</html>"), (Entries{}));

  // An answer that holds nothing asked for ends the round instead of asking again.
  sync.Check();
  transport.Answer("check", "<q><s>a</s></q>");
  transport.Answer("batch", "<html>error</html>");
  EXPECT_EQ(transport.requests.size(), 2u);
  EXPECT_EQ(target.StatusTexts().back(), "failed:notstore");
  EXPECT_FALSE(sync.Busy());
}

TEST_F(SyncControllerTest, FailureShowsUntilTheNextCheck) {
  sync.Check();
  transport.Answer("failed", kFailedKeyRefused);
  EXPECT_EQ(target.statuses.back(), (SyncStatus{SyncStatus::Kind::Failed, 0, kFailedKeyRefused}));
  transport.Answer("whatever", "");
  EXPECT_EQ(target.statuses.size(), 2u);
  sync.Check();
  EXPECT_EQ(target.statuses.back(), (SyncStatus{SyncStatus::Kind::Checking, 0, {}}));
}

TEST_F(SyncControllerTest, AnswersWhileDisconnectedAreDropped) {
  sync.Check();
  target.connected = false;
  transport.Answer("check", "<q><s>a</s></q>");
  transport.Answer("batch", BatchOf({"a"}));
  EXPECT_EQ(transport.requests.size(), 1u);
  EXPECT_TRUE(target.stored.empty());
  EXPECT_EQ(target.saves, 0);
  EXPECT_FALSE(sync.Busy());
}

TEST_F(SyncControllerTest, NewCheckReplacesThePendingListAndKeepsWhatCame) {
  std::string check = "<q>";
  for (int i = 0; i < 1100; ++i) check += "<s>s" + std::to_string(i) + "</s>";
  sync.Check();
  transport.Answer("check", check + "</q>");
  std::vector<std::string> first;
  for (int i = 1099; i >= 100; --i) first.push_back("s" + std::to_string(i));
  transport.Answer("batch", BatchOf(first));
  EXPECT_EQ(target.saves, 0);
  sync.Check();                                 // the button during a round: its "check" answer replaces the list
  transport.Answer("batch", BatchOf({"s99"}));  // the dropped request's answer, if it came, is not taken
  transport.Answer("check", "<q></q>");
  EXPECT_EQ(target.stored.size(), 1000u);
  EXPECT_TRUE(sync.Pending().empty());
  EXPECT_EQ(target.saves, 1);  // what the cut round stored is saved when the new one ends
  sync.FreeSessionList();
  EXPECT_GE(transport.cancels, 1);
}

}  // namespace
}  // namespace zv
