// The main window's speech commands over a small quiz: the job's order, captions and files; the batch with
// a failing item and with Cancel; removing every sound; the voice menu; the panels' text callbacks.
#include "audio/ui/speech_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "audio/audio_test_kit.h"
#include "audio/mp3_decoder.h"
#include "audio_ui/sound_test_kit.h"
#include "document/environment/settings_data.h"
#include "document/folders_sandbox.h"
#include "document/model/quiz.h"
#include "document/outline/outline_editor.h"
#include "document/settings_scope.h"

namespace fs = std::filesystem;
using zv::TQuiz;

namespace {


// Two categories: question 1 with a blank incorrect feedback and two answers, question 2 of
// multiple answers, and question 3 alone. The info message is blank, and grades are cleared so the
// job ends at OnFail.
class SpeechCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    zv::InitCommonFolders();
    quiz = std::make_unique<TQuiz>();
    quiz->Settings.IntroductionText = "Welcome";
    quiz->Settings.InfoMessage = "";
    quiz->Settings.PassMessage = "Passed";
    quiz->Settings.FailMessage = "Failed";
    quiz->Grades.Clear();
    zv::TCategory* c1 = quiz->AddCategory();
    q1 = c1->AddQuestion();
    q1->SetQuestionText("Two plus two?");
    q1->CorrectFeedback = "<b>Right</b> &amp; well done";
    q1->WrongFeedback = "";
    q1->ReviewText = "Review one";
    q1->AddAnswer()->Feedback = "Yes";
    q1->AddAnswer();
    q2 = c1->AddQuestion();
    q2->ChangeType(zv::kMultipleAnswers);
    q2->SetQuestionText("Pick some");
    q2->AddAnswer()->Feedback = "never spoken";
    zv::TQuestion* q3 = quiz->AddCategory()->AddQuestion();
    q3->SetQuestionText("Last one");
    folder = quiz->QuizFolder;
  }
  void TearDown() override { quiz.reset(); }

  // Every file of the job holds "old" at the start.
  void OldSounds() {
    for (const fs::path& f : zv::SpeechJobFiles(*quiz)) zvtest::WriteBytes(f, "old");
  }
  // The job's sounds are expected at 44100 Hz and 64 kbps.
  bool IsNewMp3(const fs::path& f) {
    zv::Mp3Info info;
    return zv::ReadMp3Info(f, info) && info.Rate == 44100 && info.Bitrate == 64;
  }

  zv_test::FoldersSandbox sandbox;
  zvtest::FakeSoundServices fakes;
  std::unique_ptr<TQuiz> quiz;
  zv::TQuestion *q1 = nullptr, *q2 = nullptr;
  fs::path folder;
};

}  // namespace

TEST_F(SpeechCommands, TheJobListsEveryTextInOutlineOrderWithItsFile) {
  // Blank texts (the info message, question 1's incorrect feedback) still get entries; they are
  // skipped only when spoken.
  const auto job = zv::BuildSpeechJob(*quiz, false);
  const std::vector<std::pair<std::string, std::string>> want = {
      {"Introduction", "quiz.mp3"},
      {"Category 1/Question 1", "1.mp3"},
      {"Category 1/Question 1/Correct", "1c.mp3"},
      {"Category 1/Question 1/Incorrect", "1i.mp3"},
      {"Category 1/Question 1/Review", "1r.mp3"},
      {"Category 1/Question 1/Answer 1", "1_1.mp3"},
      {"Category 1/Question 1/Answer 2", "1_2.mp3"},
      {"Category 1/Question 2", "2.mp3"},  // multiple answers: no answer sounds
      {"Category 1/Question 2/Correct", "2c.mp3"},
      {"Category 1/Question 2/Incorrect", "2i.mp3"},
      {"Category 1/Question 2/Review", "2r.mp3"},
      {"Category 2/Question 1", "3.mp3"},
      {"Category 2/Question 1/Correct", "3c.mp3"},
      {"Category 2/Question 1/Incorrect", "3i.mp3"},
      {"Category 2/Question 1/Review", "3r.mp3"},
      {"Info", "results_info.mp3"},
      {"OnPass", "results_pass.mp3"},
      {"OnFail", "results_fail.mp3"},  // no grades: the job ends here
  };
  ASSERT_EQ(job.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(job[i].Caption, want[i].first);
    EXPECT_EQ(job[i].File, folder / want[i].second);
  }
  EXPECT_EQ(job[1].Text, q1->GetSpeechText(false));
  EXPECT_EQ(job[2].Text, "Right & well done");  // the HTML feedback made plain
  EXPECT_EQ(job[5].Text, "Yes");

  // With a grade, its entry follows OnFail, captioned with the grade's name and speaking its text.
  quiz->Grades.AddGrade(0, 100, "All", "Done");
  const auto graded = zv::BuildSpeechJob(*quiz, true);
  EXPECT_EQ(graded.back().Caption, "All");
  EXPECT_EQ(graded.back().Text, "Done");
  EXPECT_EQ(graded.back().File, quiz->Grades.Items[0]->GetAudioFileName(folder));
  EXPECT_EQ(graded[1].Text, q1->GetSpeechText(true));  // "Convert Answers" speaks the answers too
}

TEST_F(SpeechCommands, ABatchStopsAtAFailingItemKeepingItsOldSoundAndNamingIt) {
  OldSounds();
  fakes.failAt = 3;  // the fourth text spoken: Question 1's review (its incorrect feedback is blank)
  zv::ApplySpeechToAll(*quiz, nullptr);
  // The confirmation first, then the message naming where the batch stopped.
  ASSERT_EQ(fakes.messages.size(), 2u);
  EXPECT_EQ(fakes.messages[0].text, "Do you want to apply Text-To-Speech to all audio clips ?");
  EXPECT_EQ(fakes.messages[1].text.toStdString(), "Text-to-Speech stopped at Category 1/Question 1/Review.");
  EXPECT_TRUE(IsNewMp3(folder / "quiz.mp3"));
  EXPECT_TRUE(IsNewMp3(folder / "1.mp3"));
  EXPECT_TRUE(IsNewMp3(folder / "1c.mp3"));
  // Skipped as blank, it is no Speak call, so call 3 falls on the review.
  EXPECT_EQ(zvtest::ReadBytes(folder / "1i.mp3"), "old");   // blank text: kept
  EXPECT_EQ(zvtest::ReadBytes(folder / "1r.mp3"), "old");   // failed: kept
  EXPECT_EQ(zvtest::ReadBytes(folder / "1_1.mp3"), "old");  // not reached
  EXPECT_FALSE(fs::exists(folder / "tts.wav"));
}

TEST_F(SpeechCommands, CancelStopsAfterTheItemBeingSpoken) {
  OldSounds();
  // IsCancelled returns false the first time and true the second.
  fakes.cancelAfter = 1;  // pressed while the second item is spoken
  const int refreshed = [&] {
    int n = 0;
    zv::ApplySpeechToAll(*quiz, [&] { ++n; });
    return n;
  }();
  EXPECT_EQ(refreshed, 1);
  // Two items were started before Cancel was seen.
  EXPECT_EQ(fakes.infos, (std::vector<QString>{"Introduction", "Category 1/Question 1"}));
  EXPECT_TRUE(IsNewMp3(folder / "quiz.mp3"));
  EXPECT_TRUE(IsNewMp3(folder / "1.mp3"));  // whole, not cut short
  zv::Mp3Info info;
  ASSERT_TRUE(zv::ReadMp3Info(folder / "1.mp3", info));
  // The fake's sample count divided by 48 samples per millisecond.
  const double spokenMs = (4800 + 480.0 * fakes.spoken[1].size()) / 48.0;
  EXPECT_NEAR(static_cast<double>(info.DurationMs), spokenMs, 60);
  EXPECT_EQ(zvtest::ReadBytes(folder / "1c.mp3"), "old");
  // A cancelled batch adds no stop message.
  EXPECT_EQ(fakes.messages.size(), 1u);  // only the question
}

TEST_F(SpeechCommands, RemoveAudioDeletesExactlyTheJobsFilesAfterAsking) {
  OldSounds();
  // Answers of a multiple-answers question are not in the job, so this file must survive.
  const fs::path multiAnswer = q2->Answers[0]->GetAudioFileName();
  zvtest::WriteBytes(multiAnswer, "kept");
  zvtest::WriteBytes(folder / "notes.mp3", "kept");
  // Answered No: nothing may be removed.
  fakes.answer = 0;
  zv::RemoveAllAudio(*quiz, nullptr);
  EXPECT_TRUE(fs::exists(folder / "quiz.mp3"));
  fakes.answer = 1;
  bool refreshed = false;
  zv::RemoveAllAudio(*quiz, [&] { refreshed = true; });
  EXPECT_EQ(fakes.messages.back().text, "Do you want to remove all audio clips ?");
  EXPECT_TRUE(refreshed);
  for (const fs::path& f : zv::SpeechJobFiles(*quiz)) EXPECT_FALSE(fs::exists(f)) << f;
  EXPECT_TRUE(fs::exists(multiAnswer));
  EXPECT_TRUE(fs::exists(folder / "notes.mp3"));
}

TEST_F(SpeechCommands, VoiceMenuListsNamedVoicesTicksTheChosenOneAndStoresAChoice) {
  zv::TSettingsData chosen;
  chosen.SpeechVoice = "English (America)";
  // The chosen voice is in place only for this test.
  const zv_test::SettingsScope settings(chosen);
  QMenu menu;
  // The blank "  " voice is expected to be dropped from the menu.
  zv::SetUpSpeechMenu(&menu, [](std::vector<std::string>& list) { list = {"English (America)", "  ", "German"}; });
  const auto texts = [&] {
    QStringList t;
    for (QAction* a : menu.actions()) t << (a->isSeparator() ? "-" : a->text() + (a->isChecked() ? "*" : ""));
    return t;
  };
  for (int open = 0; open < 2; ++open) {  // rebuilt each time, never doubled
    emit menu.aboutToShow();
    EXPECT_EQ(texts(), (QStringList{"Convert Answers", "-", "English (America)*", "German", "-", "More Voices..."}));
  }
  // Index 3 is "German" in the layout checked above.
  menu.actions()[3]->trigger();
  EXPECT_EQ(zv::SettingsData.SpeechVoice, "German");
  menu.actions()[0]->trigger();
  EXPECT_TRUE(zv::SettingsData.SpeechConvertAnswers);
  // The ampersand and surrounding spaces are stripped; a lone "&" leaves an empty name.
  EXPECT_EQ(zv::VoiceFromCaption(" &Voice One "), "Voice One");
  EXPECT_EQ(zv::VoiceFromCaption("&"), "");
}

TEST_F(SpeechCommands, PanelTextsComeFromTheCurrentItemOrStayAsTheyWere) {
  std::string text = "unchanged";
  // With no current editor the text stays as given.
  zv::GetCorrectFeedbackText(quiz.get(), text);
  EXPECT_EQ(text, "unchanged");
  // Makes question 1's text editor current, so the callbacks take their texts from question 1.
  Outline(*quiz).CurrentEdit = &zv::EditorOf(q1->QuestionText);
  zv::GetCorrectFeedbackText(quiz.get(), text);
  EXPECT_EQ(text, "Right & well done");
  zv::GetReviewText(quiz.get(), text);
  EXPECT_EQ(text, "Review one");
  // No answer text is found, so text keeps "Review one" from the call before.
  zv::GetAnswerFeedbackText(quiz.get(), text);
  EXPECT_EQ(text, "Review one");  // the question's text holds no answer
  Outline(*quiz).CurrentEdit = nullptr;
}
