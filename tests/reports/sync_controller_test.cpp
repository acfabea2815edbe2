#include "reports/sync_controller.h"

#include <gtest/gtest.h>

#include <deque>

#include "reports/sync_fakes.h"

namespace zv {
namespace {

// Answers are queued and handed over only by Deliver, never from inside a request.
class QueuedTransport : public SyncTransport {
 public:
  void CheckQuiz(const std::string& url, const std::string& quiz_id, const std::string& key) override {
    requests.push_back("check " + url + " " + quiz_id + " " + key);
  }
  void GetSession(const std::string& url, const std::string& quiz_id, const std::string& session,
                  const std::string& key) override {
    requests.push_back("get " + url + " " + quiz_id + " " + session + " " + key);
  }
  void Cancel() override { ++cancels; }
  void Answer(const std::string& command, const std::string& argument) { Deliver(command, argument); }

  std::vector<std::string> requests;
  int cancels = 0;
};

std::string ResultOf(const std::string& session) {
  return "<quiz><general><quizid>Q1</quizid><session>" + session + "</session></general></quiz>";
}

class SyncControllerTest : public ::testing::Test {
 protected:
  QueuedTransport transport;
  RecordingSyncTarget target;
  SyncController sync{transport, target};
};

TEST_F(SyncControllerTest, FetchesLastFirstOneAtATimeAndSavesOnce) {
  sync.Check();
  ASSERT_EQ(transport.requests, (std::vector<std::string>{"check http://h/storage/pipe.php Q1 k1"}));
  transport.Answer("check", "  <q><s>a</s><s>b</s><s>c</s></q>\n");
  for (const char* s : {"c", "b", "a"}) {
    EXPECT_EQ(transport.requests.back(), std::string("get http://h/storage/pipe.php Q1 ") + s + " k1");
    EXPECT_EQ(target.saves, 0);
    transport.Answer("get", ResultOf(s));
  }
  EXPECT_EQ(transport.requests.size(), 4u);
  EXPECT_EQ(target.stored, (std::vector<std::string>{ResultOf("c"), ResultOf("b"), ResultOf("a")}));
  EXPECT_EQ(target.saves, 1);
  EXPECT_EQ(target.StatusTexts(), (std::vector<std::string>{"Checking...", "3", "2", "1", "hidden"}));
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
  // The prefix is compared ignoring case; well-formed ids among bad ones are still fetched.
  EXPECT_EQ(SyncController::ParseCheckAnswer("<Q><s>ok_1</s><s>no/pe</s><x> B-2 </x></Q>"),
            (std::vector<std::string>{"ok_1", "B-2"}));
}

TEST_F(SyncControllerTest, FailureShowsUntilTheNextCheck) {
  sync.Check();
  transport.Answer("failed", "");
  EXPECT_EQ(target.statuses.back(), (SyncStatus{SyncStatus::Kind::Failed, 0}));
  transport.Answer("whatever", "");
  EXPECT_EQ(target.statuses.size(), 2u);
  sync.Check();
  EXPECT_EQ(target.statuses.back(), (SyncStatus{SyncStatus::Kind::Checking, 0}));
}

TEST_F(SyncControllerTest, AnswersWhileDisconnectedAreDropped) {
  sync.Check();
  target.connected = false;
  transport.Answer("check", "<q><s>a</s></q>");
  transport.Answer("get", ResultOf("a"));
  EXPECT_EQ(transport.requests.size(), 1u);
  EXPECT_TRUE(target.stored.empty());
  EXPECT_EQ(target.saves, 0);
}

TEST_F(SyncControllerTest, NewCheckReplacesThePendingList) {
  sync.Check();
  transport.Answer("check", "<q><s>a</s><s>b</s><s>c</s></q>");
  sync.Check();
  transport.Answer("check", "<q><s>d</s></q>");
  EXPECT_EQ(transport.requests.back(), "get http://h/storage/pipe.php Q1 d k1");
  transport.Answer("get", ResultOf("d"));
  EXPECT_TRUE(sync.Pending().empty());
  EXPECT_EQ(target.saves, 1);
  sync.FreeSessionList();
  EXPECT_GE(transport.cancels, 1);
}

}  // namespace
}  // namespace zv
