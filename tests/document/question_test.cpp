/*
 * Checks the question model through a fixture quiz. It covers a new question's defaults, which
 * types take answers, where an added answer goes and which id it gets, undo snapshots on delete,
 * and moving within a list. It also covers changing between every pair of types, copying settings
 * to the category's other questions, derived media and sound file names, and the speech text built
 * from formatted text. Most tests build content with AddCategoryWith and then read back the quiz's
 * undo list, Modified flag and outline focus.
 */
#include "document/model/question.h"

#include <gtest/gtest.h>

#include <fstream>
#include <typeinfo>

#include "document/model/category.h"
#include "document/model/quiz.h"
#include "document/outline/outline_editor.h"
#include "recording_host.h"

namespace zv {
namespace {

using zv_test::QuizFixture;

using Questions = QuizFixture;

TEST_F(Questions, NewQuestionDefaults) {
  TCategory* c = quiz->AddCategory();
  TQuestion* q = c->AddQuestion();
  EXPECT_EQ(q->Type, kSingleAnswer);
  EXPECT_EQ(q->Points, 10);
  EXPECT_TRUE(q->Shuffle);
  EXPECT_EQ(q->Attempts, -1);
  EXPECT_EQ(q->CorrectFeedback, "Correct !");
  EXPECT_EQ(q->WrongFeedback, "Incorrect !");
  EXPECT_EQ(q->TimeSeconds, 5);
  EXPECT_EQ(q->MediaWidth, 320);
  EXPECT_EQ(q->MediaHeight, 240);
  // The first question of a fresh quiz is numbered 1.
  EXPECT_EQ(q->Id, 1);
  EXPECT_EQ(q->GetTypeCaption(), "Single Answer");
}

TEST_F(Questions, AddingAnswersFollowsTheType) {
  TCategory* c = AddCategoryWith(1, kTrueFalse, {"a", "b"});
  TQuestion* tf = c->Questions[0].get();
  EXPECT_FALSE(tf->CanAddAnswer());
  TQuestion* map = c->AddQuestion();
  map->SetType(kClickMap);
  EXPECT_FALSE(map->CanAddAnswer());
  // A click map refuses answers outright: AddAnswer gives nullptr rather than adding one.
  EXPECT_EQ(map->AddAnswer(), nullptr);
  EXPECT_TRUE(map->ClickArea.has_value());
  map->SetType(kSingleAnswer);
  // Switching the type away from click map drops the click area that switching to it created.
  EXPECT_FALSE(map->ClickArea.has_value());
}

TEST_F(Questions, AnswerGoesAfterTheCurrentOne) {
  TCategory* c = AddCategoryWith(1, kSingleAnswer, {"a", "b", "c"});
  TQuestion* q = c->Questions[0].get();
  // Putting the focus on the first answer's text makes AddAnswer insert right after it.
  Outline(*quiz).CurrentEdit = &zv::EditorOf(*q->Answers[0]->Texts()[0]);
  TAnswer* added = q->AddAnswer();
  EXPECT_EQ(added->GetIndex(), 1);
  // Position and id are independent: the answer sits at index 1, yet its id is 4, one past the
  // existing ids 1 to 3.
  EXPECT_EQ(added->Id, 4);
}

TEST_F(Questions, DeletedAnswerIdsAreNotReused) {
  TCategory* c = AddCategoryWith(1, kSingleAnswer, {"a", "b", "c"});
  TQuestion* q = c->Questions[0].get();
  // Index 1 is the answer with id 2 and text "b"; the survivors keep ids 1 and 3, and the next
  // added answer takes 4, so id 2 is never given out again.
  q->DeleteAnswer(1);
  ASSERT_EQ(q->Answers.size(), 2u);
  EXPECT_EQ(q->Answers[0]->Id, 1);
  EXPECT_EQ(q->Answers[1]->Id, 3);
  EXPECT_EQ(q->AddAnswer()->Id, 4);
  ASSERT_EQ(quiz->UndoList.Entries.size(), 1u);
  EXPECT_EQ(quiz->UndoList.Entries[0], TUndoRecord(TUndoDeleteRecord{0, 0, 1, 0}));
  // The single undo entry's snapshot holds the deleted answer's XML, so its text "b" can be read
  // back.
  EXPECT_STREQ(quiz->UndoList.Snapshot(0).child("answer").child_value(), "b");
}

TEST_F(Questions, DeleteQuestionSnapshotsIt) {
  TCategory* c = AddCategoryWith(3, kSingleAnswer, {"a"});
  const int id = c->Questions[1]->Id;
  c->DeleteQuestion(1);
  ASSERT_EQ(c->Questions.size(), 2u);
  EXPECT_EQ(quiz->UndoList.Entries[0], TUndoRecord(TUndoDeleteRecord{0, 1, -1, 0}));
  // The snapshot keeps the deleted question's own id, read before deletion since the index then
  // names another question.
  EXPECT_EQ(quiz->UndoList.Snapshot(0).child("question").attribute("id").as_int(), id);
  EXPECT_TRUE(quiz->Modified);
}

TEST_F(Questions, MoveByStaysInTheList) {
  TCategory* c = AddCategoryWith(2, kSingleAnswer);
  TQuestion* first = c->Questions[0].get();
  // The failed move is checked first so that Modified still being false shows that a move out of
  // range leaves it unset.
  EXPECT_FALSE(first->MoveBy(-1));
  EXPECT_FALSE(quiz->Modified);
  EXPECT_TRUE(first->MoveBy(1));
  EXPECT_EQ(first->GetIndex(), 1);
  EXPECT_TRUE(quiz->Modified);
}

// Maps an answer's class to the numbers of kClassOfType, or -1 when it is none of the four.
int ClassOf(const TAnswer* a) {
  if (dynamic_cast<const TAnswerRadioButton*>(a)) return 0;
  if (dynamic_cast<const TAnswerCheckbox*>(a)) return 1;
  if (dynamic_cast<const TAnswerListItem*>(a)) return 2;
  if (dynamic_cast<const TAnswerPair*>(a)) return 3;
  return -1;
}

// The answer class each type uses: radio 0, check 1, list item 2, pair 3.
constexpr int kClassOfType[kQuestionTypeCount] = {0, 0, 1, 2, 0, 3, 2, 2, -1};

TEST_F(Questions, ChangeTypeAcrossEveryPair) {
  for (int from = 0; from < kQuestionTypeCount; ++from) {
    for (int to = 0; to < kQuestionTypeCount; ++to) {
      TCategory* c = quiz->AddCategory();
      TQuestion* q = c->AddQuestion();
      q->SetType(from);
      // Only types that accept answers get the two answers A and B, so the rest enter ChangeType
      // with none.
      const bool has_answers = q->CanAddAnswer();
      if (has_answers) {
        for (const char* text : {"A", "B"}) {
          TAnswer* a = q->AddAnswer();
          if (auto* ex = dynamic_cast<TAnswerEx*>(a)) ex->AnswerText.SetText(text);
          if (auto* pair = dynamic_cast<TAnswerPair*>(a)) pair->SetChoiceText(text);
        }
        // A one-character bold run on the first answer shows whether formatting is carried across.
        if (auto* ex = dynamic_cast<TAnswerEx*>(q->Answers[0].get())) ex->AnswerText.AddBold(1, 1);
      }
      // Focus on an answer lets the test check that ChangeType moves it off answers that are
      // released.
      Outline(*quiz).CurrentEdit = has_answers ? &zv::EditorOf(*q->Answers[0]->Texts()[0]) : nullptr;
      q->ChangeType(to);
      SCOPED_TRACE(testing::Message() << "from " << from << " to " << to);
      EXPECT_EQ(q->Type, to);
      EXPECT_EQ(q->ClickArea.has_value(), to == kClickMap);
      if (!q->AllowsShuffle()) {
        EXPECT_FALSE(q->Shuffle);
      }
      // Answers carry over only when there were some and the old type was not true/false, match or
      // numerical. For example, single answer with A and B to multiple answers keeps 2, and the
      // same to click map ends with 0.
      const bool kept = has_answers && from != kTrueFalse && from != kMatch && from != kNumerical;
      size_t expected = 0;
      if (to == kClickMap) {
        expected = 0;
      } else if (kept || to == kTrueFalse) {
        // True/false gets its own fresh pair even when nothing is kept.
        expected = 2;
      }
      ASSERT_EQ(q->Answers.size(), expected);
      for (const auto& a : q->Answers) EXPECT_EQ(ClassOf(a.get()), kClassOfType[to]);
      if (kept && expected == 2) {
        auto* first = dynamic_cast<TAnswerEx*>(q->Answers[0].get());
        if (first) {
          EXPECT_EQ(first->AnswerText.Text, "A");
          // Fill in the blank has formatting off: the bold run is not carried into it.
          EXPECT_EQ(first->AnswerText.BoldRanges.size(), to == kFillInBlank ? 0u : 1u);
          // Carried-over choices never arrive marked correct.
          EXPECT_FALSE(dynamic_cast<TAnswerChoice*>(first) && dynamic_cast<TAnswerChoice*>(first)->Correct);
        } else {
          auto* pair = dynamic_cast<TAnswerPair*>(q->Answers[0].get());
          ASSERT_NE(pair, nullptr);
          // Text that becomes a pair leaves the choice side empty.
          EXPECT_EQ(pair->GetChoiceText(), "");
        }
      } else if (to == kTrueFalse && expected == 2) {
        EXPECT_EQ(dynamic_cast<TAnswerEx*>(q->Answers[0].get())->AnswerText.Text, "True");
        EXPECT_EQ(dynamic_cast<TAnswerEx*>(q->Answers[1].get())->AnswerText.Text, "False");
      }
      // The focus never stays on a released answer.
      if (has_answers) {
        EXPECT_EQ(Outline(*quiz).CurrentEdit, &zv::EditorOf(q->QuestionText));
      }
    }
  }
}

TEST_F(Questions, ApplySettingToCategory) {
  TCategory* c = AddCategoryWith(1, kSingleAnswer);
  TQuestion* source = c->Questions[0].get();
  TQuestion* multiple = c->AddQuestion();
  multiple->SetType(kMultipleAnswers);
  TQuestion* order = c->AddQuestion();
  order->SetType(kOrder);
  source->FeedbackMode = zv::TFeedbackMode::ByAnswer;
  // FeedbackByAnswer does not copy the mode; only FeedbackMode does.
  source->ApplySettingToCategory(zv::TQuestionSetting::FeedbackByAnswer);
  EXPECT_EQ(multiple->FeedbackMode, zv::TFeedbackMode::None);
  source->ApplySettingToCategory(zv::TQuestionSetting::FeedbackMode);
  EXPECT_EQ(multiple->FeedbackMode, zv::TFeedbackMode::ByAnswer);
  source->Shuffle = false;
  order->Shuffle = true;
  source->ApplySettingToCategory(zv::TQuestionSetting::Shuffle);
  EXPECT_FALSE(multiple->Shuffle);
  // The order question keeps its own Shuffle while the multiple-answer one takes the source's.
  EXPECT_TRUE(order->Shuffle);
  source->TimeLimited = true;
  source->TimeMinutes = 2;
  source->ShowTime = false;
  source->Attempts = 3;
  source->ApplySettingToCategory(zv::TQuestionSetting::TimeLimit);
  source->ApplySettingToCategory(zv::TQuestionSetting::Attempts);
  EXPECT_TRUE(order->TimeLimited);
  EXPECT_EQ(order->TimeMinutes, 2);
  EXPECT_FALSE(order->ShowTime);
  EXPECT_EQ(order->Attempts, 3);
}

TEST_F(Questions, MediaAndSoundNames) {
  TCategory* c = AddCategoryWith(1, kSingleAnswer);
  TQuestion* q = c->Questions[0].get();
  q->Id = 12;
  q->MediaType = zv::TMediaType::Video;
  // Names derive from the id: 12 gives 12.flv for video and the suffixes c, i and r for the
  // correct, wrong and review sounds.
  EXPECT_EQ(q->GetMediaFileName(), quiz->QuizFolder / "12.flv");
  EXPECT_EQ(q->GetCorrectAudioFileName(), quiz->QuizFolder / "12c.mp3");
  EXPECT_EQ(q->GetWrongAudioFileName(), quiz->QuizFolder / "12i.mp3");
  EXPECT_EQ(q->GetReviewAudioFileName(), quiz->QuizFolder / "12r.mp3");
  std::ofstream(quiz->QuizFolder / "12.flv") << "x";
  std::ofstream(quiz->QuizFolder / "12_thumb.jpg") << "x";
  EXPECT_TRUE(q->HasMedia());
  // DeleteMedia removes the thumbnail with the video and resets the type to picture.
  q->DeleteMedia();
  EXPECT_FALSE(std::filesystem::exists(quiz->QuizFolder / "12.flv"));
  EXPECT_FALSE(std::filesystem::exists(quiz->QuizFolder / "12_thumb.jpg"));
  EXPECT_EQ(q->MediaType, zv::TMediaType::Picture);
}

TEST_F(Questions, SpeechText) {
  TCategory* c = AddCategoryWith(1, kSingleAnswer, {"Yes", "No"});
  TQuestion* q = c->Questions[0].get();
  q->SetQuestionText("Sure?");
  // AddBold(1, 4) covers "Sure", the first four characters, which become the EMPH run inside the
  // VOLUME element.
  q->QuestionText.AddBold(1, 4);
  q->SetScenarioText("Story");
  EXPECT_EQ(q->GetSpeechText(false), "<VOLUME LEVEL=\"100\"><EMPH>Sure</EMPH></VOLUME>?");
  q->ScenarioIncluded = true;
  // With the scenario included it leads after a 500 ms silence, and passing true appends each
  // answer after an 800 ms silence.
  EXPECT_EQ(q->GetSpeechText(true),
            "Story<silence msec=\"500\"/><VOLUME LEVEL=\"100\"><EMPH>Sure</EMPH></VOLUME>?<silence msec=\"500\"/>"
            "<silence msec=\"800\"/>Yes<silence msec=\"800\"/>No");
  q->SetType(kOrder);
  // For the order type the answers are left out even when true is passed.
  EXPECT_EQ(q->GetSpeechText(true), "Story<silence msec=\"500\"/><VOLUME LEVEL=\"100\"><EMPH>Sure</EMPH></VOLUME>?");
}

}  // namespace
}  // namespace zv
