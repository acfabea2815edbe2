// The sound of the Text page in the main window: the five sound panels follow the focused question or
// answer, speak that item's text, and a sound they change marks the quiz modified and is saved with it;
// the toolbar's Text-to-Speech commands ask first; the Edit menu offers the voices.
#include <gtest/gtest.h>

#include <QMenu>
#include <QToolButton>
#include <functional>
#include <map>

#include "audio/audio_test_kit.h"
#include "audio/mp3_convert.h"
#include "audio/mp3_decoder.h"
#include "audio/ui/mng_audio_frame.h"
#include "audio_ui/sound_test_kit.h"
#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/outline/outline_editor.h"
#include "main_form_fixture.h"
#include "qt_test_app.h"
#include "widgets/new_notebook.h"
#include "widgets/new_tab_set.h"
#include "widgets/tool_btn.h"
#include "workspace/property_panels.h"

namespace fs = std::filesystem;
using zv::TMngAudioFrame;

namespace {


// Each test starts from the main window made by MakeForm. sounds is a temporary folder for source
// files. fakes records what speech is asked to say and which messages appear, and supplies the
// file a dialog picks, the answer to a question and the microphone's samples.
class TextPageSound : public zv_test::MainFormFixture {
 protected:
  void SetUp() override {
    MainFormFixture::SetUp();
    MakeForm();
  }
  zv::TPropertyPanels& Panels() { return *form->TextPage()->Panels; }
  // Clicks into the editor and checks that it became the outline's current edit, which is what the
  // panels follow. An ASSERT inside a void helper ends only the helper, so the caller goes on
  // after a failure.
  void Focus(zv::TQEdit* edit) {
    ClickText(edit);
    ASSERT_EQ(Outline(Quiz()).CurrentEdit, edit);
  }
  void Focus(zv::TQuestion* q) { Focus(&zv::EditorOf(q->QuestionText)); }
  // Focusing an answer means focusing the editor of its first text.
  void FocusAnswer(zv::TQuestion* q, int i) { Focus(&zv::EditorOf(*q->Answers[i]->Texts()[0])); }
  void OpenTab(zv::TNewTabSet* tabs, const QString& caption) {
    // indexOf gives -1 for a caption that is not there, which the ASSERT catches. The click lands
    // at the centre of that tab's rectangle.
    const int index = static_cast<int>(tabs->Tabs().indexOf(caption));
    ASSERT_GE(index, 0) << caption.toStdString();
    zvtest::Click(tabs, tabs->TabRect(index).center());
  }
  // Half a second of speech-like sound as a 16-bit mono WAV file.
  fs::path MakeWav(const std::string& name) {
    const fs::path file = sounds / name;
    // 11025 samples at a rate of 22050 per second make the half second.
    zvtest::WriteBytes(file, zvtest::WavBytes(zvtest::Wav([](zvtest::WavSpec& w) {
                         w.rate = 22050;
                         w.data = zvtest::Le16(zvtest::SpeechLike(11025, 22050));
                       })));
    return file;
  }
  static bool IsMp3(const fs::path& file) {
    zv::Mp3Info info;
    // The file counts as MP3 only when ReadMp3Info succeeds and reports layer 3.
    return zv::ReadMp3Info(file, info) && info.Layer == 3;
  }
  // An asterisk after the name marks unsaved changes, as the tests below check.
  QString Title() const { return form->windowTitle(); }

  zvtest::TempDir sounds;
  zvtest::FakeSoundServices fakes;
};

TEST_F(TextPageSound, SoundPanelsFollowTheFocusedQuestionOnTheirTabs) {
  form->NewProject();
  zv::TCategory& c = *Quiz().Categories[0];
  zv::TQuestion* q1 = c.Questions[0].get();
  q1->FeedbackMode = zv::TFeedbackMode::ByQuestion;
  zv::TQuestion* q2 = c.AddQuestion();
  q2->FeedbackMode = zv::TFeedbackMode::ByQuestion;
  // q2 already has a correct-feedback sound.
  ASSERT_EQ(zv::WaveToMp3(MakeWav("c.wav"), q2->GetCorrectAudioFileName(), 64, true, 22050), 0);
  // Cleared so that the check after the loop shows that moving focus alone leaves the quiz
  // unmodified.
  Quiz().SetModified(false);

  zv::TPropertyPanels& p = Panels();
  // Pairs each panel with the member function that names its question's file, so one loop checks
  // all four.
  struct Expect {
    TMngAudioFrame* panel;
    fs::path (zv::TQuestion::*file)() const;
  };
  const Expect panels[] = {{p.pSound, &zv::TQuestion::GetAudioFileName},
                           {p.pCorrectSound, &zv::TQuestion::GetCorrectAudioFileName},
                           {p.pIncorrectSound, &zv::TQuestion::GetWrongAudioFileName},
                           {p.pReviewSound, &zv::TQuestion::GetReviewAudioFileName}};
  // q1 is visited again after q2, so a panel that kept q2's file or page would be caught.
  for (zv::TQuestion* q : {q1, q2, q1}) {
    Focus(q);
    for (const Expect& e : panels) {
      EXPECT_EQ(e.panel->AudioFile(), (q->*e.file)());
      // Only q2's correct-feedback panel has a file, so only that panel shows its play page.
      const bool has_sound = q == q2 && e.panel == p.pCorrectSound;
      EXPECT_EQ(e.panel->CurrentPage(), has_sound ? TMngAudioFrame::kPlay : TMngAudioFrame::kNoAudio);
    }
  }
  EXPECT_FALSE(Quiz().Modified);  // showing the sounds changes nothing

  // Each sound sits on its own tab page: only the open tab's panel shows.
  Focus(q2);
  const std::pair<QString, TMngAudioFrame*> tabs[] = {
      {"Media", p.pSound}, {"Correct", p.pCorrectSound}, {"Wrong", p.pIncorrectSound}, {"Review", p.pReviewSound}};
  std::map<QString, int> heights;
  for (const auto& [caption, shown] : tabs) {
    OpenTab(p.tsQProperties, caption);
    for (const Expect& e : panels) EXPECT_EQ(e.panel->isVisible(), e.panel == shown) << caption.toStdString();
    // The notebook's maximum height is noted for each tab, for the comparison below.
    heights[caption] = p.NotebookProperties->maximumHeight();
  }
  // The answer's panel stays hidden while a question has the focus.
  EXPECT_FALSE(p.pAnswerSound->isVisible());
  // The Media page holds only the sound panel: it takes less room from the outline than a feedback page.
  EXPECT_LT(heights["Media"], heights["Correct"]);
}

TEST_F(TextPageSound, AnswerSoundShowsWithFeedbackByAnswerAndSpeaksTheAnswersFeedback) {
  form->NewProject();
  zv::TQuestion* q = Quiz().Categories[0]->Questions[0].get();
  ASSERT_EQ(q->Type, zv::kSingleAnswer);
  q->AddAnswer();
  q->AddAnswer();
  q->Answers[1]->Feedback = "Paris it is";
  Quiz().SetModified(false);
  zv::TPropertyPanels& p = Panels();

  FocusAnswer(q, 1);  // no feedback by answer yet: the question panel
  // Page 1 holds the question panels; page 2, reached below once feedback is by answer, holds the
  // answer's.
  EXPECT_EQ(p.NotebookProperties->ActivePageIndex(), 1);
  Focus(q);
  // The question's button switches it to feedback by answer, which the ASSERT checks before the
  // answer is focused again.
  p.btQFeedbackByAnswer->click();
  ASSERT_EQ(q->FeedbackMode, zv::TFeedbackMode::ByAnswer);
  FocusAnswer(q, 1);
  ASSERT_EQ(p.NotebookProperties->ActivePageIndex(), 2);
  // The answer page opens on another tab, so its sound panel shows only once the Feedback tab is
  // opened.
  EXPECT_FALSE(p.pAnswerSound->isVisible());
  OpenTab(p.tsAFeedback, "Feedback");
  EXPECT_TRUE(p.pAnswerSound->isVisible());
  EXPECT_EQ(p.pAnswerSound->AudioFile(), q->Answers[1]->GetAudioFileName());

  Quiz().SetModified(false);
  // The spoken text includes the answer's feedback. The result is an MP3 in the answer's own file,
  // the panel turns to its play page, and the quiz is marked modified.
  p.pAnswerSound->btTTS->click();
  ASSERT_EQ(fakes.spoken.size(), 1u);
  EXPECT_NE(fakes.spoken[0].find("Paris it is"), std::string::npos) << fakes.spoken[0];
  EXPECT_TRUE(IsMp3(q->Answers[1]->GetAudioFileName()));
  EXPECT_EQ(p.pAnswerSound->CurrentPage(), TMngAudioFrame::kPlay);
  EXPECT_TRUE(Quiz().Modified);

  // The other answer's panel has its own file, and a failure names the answer.
  FocusAnswer(q, 0);
  EXPECT_EQ(p.pAnswerSound->AudioFile(), q->Answers[0]->GetAudioFileName());
  // A text file picked in the open dialog cannot be imported. The message numbers items from 1, so
  // answer index 0 shows as Answer 1.
  zvtest::WriteBytes(sounds / "notes.txt", "not a sound");
  fakes.chosen = QString::fromStdString((sounds / "notes.txt").string());
  p.pAnswerSound->btOpen->click();
  ASSERT_FALSE(fakes.messages.empty());
  EXPECT_EQ(fakes.messages.back().text, "Cannot import the sound of Category 1/Question 1/Answer 1.");
}

TEST_F(TextPageSound, QuestionSoundSpeaksTheQuestionAndAnImportIsSavedWithTheQuiz) {
  NewSavedQuiz("sounds", "What is two and two");
  zv::TPropertyPanels& p = Panels();
  Focus(Quiz().Categories[0]->Questions[0].get());
  // The question's sound file, whose bytes each case compares before and after.
  const fs::path item = Quiz().Categories[0]->Questions[0]->GetAudioFileName();

  p.pSound->btTTS->click();
  ASSERT_EQ(fakes.spoken.size(), 1u);
  EXPECT_NE(fakes.spoken[0].find("What is two and two"), std::string::npos) << fakes.spoken[0];
  // Speaking marks the quiz modified, which shows as the asterisk in the title, and saving then
  // clears it.
  EXPECT_EQ(Title(), "sounds*");
  form->SaveCommand();
  ASSERT_FALSE(Quiz().Modified);

  // Every way the panel changes the sound marks the quiz modified; what leaves it as it was does not.
  const QString notes = QString::fromStdString((sounds / "notes.txt").string());
  zvtest::WriteBytes(sounds / "notes.txt", "not a sound");
  bool editor_saves = false;
  // The editor hook writes a new MP3 into the file only when editor_saves is set, and returns
  // whether it did. With the flag clear it acts as an editor closed without saving.
  zv::AudioServices().EditFile = [&](const fs::path& file) {
    return editor_saves && zv::WaveToMp3(MakeWav("edited.wav"), file, 64, true, 22050) == 0;
  };
  // For each case the Modified flag and a change in the file's bytes must both match changed.
  struct Case {
    const char* name;
    std::function<void()> act;
    bool changed;
  };
  const Case cases[] = {
      {"import cancelled",
       [&] {
         fakes.chosen.clear();
         p.pSound->btOpen->click();
       },
       false},
      {"import of a file that is no sound",
       [&] {
         fakes.chosen = notes;
         p.pSound->btOpen->click();
       },
       false},
      {"editor closed without saving",
       [&] {
         editor_saves = false;
         p.pSound->btEdit->click();
       },
       false},
      {"editor saved",
       [&] {
         editor_saves = true;
         p.pSound->btEdit->click();
       },
       true},
      {"recording",
       [&] {
         // The edited sound and the imported WAV are both made by MakeWav with the same length and
         // rate. The 16000-sample recording between them makes each of the three write bytes that
         // differ from the ones before.
         fakes.microphone = zvtest::SpeechLike(16000, 22050);  // unlike the WAV files
         p.pSound->btStartRec->click();
         p.pSound->btEndRec->click();
       },
       true},
      {"import of a WAV file",
       [&] {
         fakes.chosen = QString::fromStdString(MakeWav("voice.wav").string());
         p.pSound->btOpen->click();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a saved quiz, so Modified is false and the bytes are read fresh.
    form->SaveCommand();
    ASSERT_FALSE(Quiz().Modified);
    const std::string before = zvtest::ReadBytes(item);
    c.act();
    EXPECT_EQ(Quiz().Modified, c.changed);
    EXPECT_EQ(zvtest::ReadBytes(item) != before, c.changed);
  }
  // Across all the cases, only the import of a file that is not a sound shows a message.
  EXPECT_TRUE(fakes.messages.size() == 1 && fakes.messages[0].text.startsWith("Cannot import the sound of "));
  EXPECT_EQ(Title(), "sounds*");
  form->SaveCommand();
  EXPECT_EQ(Title(), "sounds");

  // The saved project carries the imported sound: mono MP3 at 22050 Hz, 64 kbit/s.
  const std::string imported = zvtest::ReadBytes(item);
  // Closing and reopening the project shows that the sound was saved in it: the reopened
  // question's file has the same bytes.
  form->itClose->trigger();
  ASSERT_TRUE(form->OpenProjectFile(InMyQuizzes("sounds.pzv")));
  zv::TQuestion* q = Quiz().Categories[0]->Questions[0].get();
  const fs::path reopened = q->GetAudioFileName();
  EXPECT_EQ(zvtest::ReadBytes(reopened), imported);
  zv::Mp3Info info;
  ASSERT_TRUE(zv::ReadMp3Info(reopened, info));
  EXPECT_EQ(info.Rate, 22050);
  EXPECT_EQ(info.Bitrate, 64);
  EXPECT_EQ(info.Channels, 1);
  Focus(q);
  EXPECT_EQ(p.pSound->AudioFile(), reopened);
  EXPECT_EQ(p.pSound->CurrentPage(), TMngAudioFrame::kPlay);

  // Removing asks; No keeps the sound and the quiz as they were.
  fakes.answer = 0;
  p.pSound->btRemove->click();
  EXPECT_TRUE(fs::exists(reopened));
  EXPECT_FALSE(Quiz().Modified);
  fakes.answer = 1;
  p.pSound->btRemove->click();
  EXPECT_FALSE(fs::exists(reopened));
  EXPECT_TRUE(Quiz().Modified);
}

TEST_F(TextPageSound, ToolbarSpeechCommandsAskFirstThenRefreshThePanels) {
  NewSavedQuiz("batch", "Name a planet");
  zv::TTextPage& page = *form->TextPage();
  zv::TQuestion* q = Quiz().Categories[0]->Questions[0].get();
  Focus(q);
  ASSERT_NE(page.btTTS->menu(), nullptr);
  QStringList captions;
  for (QAction* a : page.btTTS->menu()->actions()) captions << a->text();
  // The button's menu holds exactly these two commands, in this order.
  EXPECT_EQ(captions, (QStringList{"Apply To All", "Remove Audio"}));
  EXPECT_EQ(page.btTTS->toolTip(), "Text-to-Speech");

  // No: nothing spoken, nothing removed, nothing modified.
  zvtest::WriteBytes(q->GetReviewAudioFileName(), "old");
  // Refreshed so that the panels take in the file written directly above.
  Panels().RefreshSoundPanels();
  fakes.answer = 0;
  page.itTTSApplyToAll->trigger();
  page.itTTSRemoveAudio->trigger();
  // Each command asks once; answered No, neither goes further.
  ASSERT_EQ(fakes.messages.size(), 2u);
  EXPECT_EQ(fakes.messages[0].text, "Do you want to apply Text-To-Speech to all audio clips ?");
  EXPECT_EQ(fakes.messages[1].text, "Do you want to remove all audio clips ?");
  EXPECT_TRUE(fakes.spoken.empty());
  EXPECT_EQ(zvtest::ReadBytes(q->GetReviewAudioFileName()), "old");
  EXPECT_FALSE(Quiz().Modified);

  // Yes: the question's text is spoken into its sound, the panel shows it at once.
  fakes.answer = 1;
  page.itTTSApplyToAll->trigger();
  EXPECT_TRUE(IsMp3(q->GetAudioFileName()));
  EXPECT_EQ(Panels().pSound->CurrentPage(), TMngAudioFrame::kPlay);
  // Apply To All leaves the review file as it was, because there is no review text to speak.
  EXPECT_EQ(zvtest::ReadBytes(q->GetReviewAudioFileName()), "old");  // no review text: kept
  EXPECT_TRUE(Quiz().Modified);
  form->SaveCommand();
  ASSERT_FALSE(Quiz().Modified);

  // fakes.answer is still 1, so the question is answered Yes. Remove Audio deletes both the
  // question's sound and the review file, and both panels go back to no audio.
  page.itTTSRemoveAudio->trigger();
  EXPECT_FALSE(fs::exists(q->GetAudioFileName()));
  EXPECT_FALSE(fs::exists(q->GetReviewAudioFileName()));
  EXPECT_EQ(Panels().pSound->CurrentPage(), TMngAudioFrame::kNoAudio);
  EXPECT_EQ(Panels().pReviewSound->CurrentPage(), TMngAudioFrame::kNoAudio);
  EXPECT_TRUE(Quiz().Modified);
}

TEST_F(TextPageSound, EditMenuSpeechSubmenuOffersConvertAnswersAndTheVoices) {
  form->NewProject();
  QMenu* speech = form->TextPage()->itTTS;
  ASSERT_NE(speech, nullptr);
  EXPECT_EQ(speech->menuAction()->text(), "Text-to-Speech");
  EXPECT_TRUE(form->TextPage()->EditMenu()->actions().contains(speech->menuAction()));
  qsizetype entries = -1;
  for (int open = 0; open < 2; ++open) {  // built anew at each opening, never doubled
    // Emitted by hand, as opening the menu would, so that the submenu is filled.
    emit speech->aboutToShow();
    const QList<QAction*> items = speech->actions();
    // At least four entries: Convert Answers, a separator, at least one more, and More Voices...
    // last.
    ASSERT_GE(items.size(), 4);
    EXPECT_EQ(items.front()->text(), "Convert Answers");
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items.back()->text(), "More Voices...");
    // From the second opening on, the count must equal the first one's; a menu filled again
    // without being cleared would grow.
    if (entries >= 0) {
      EXPECT_EQ(items.size(), entries);
    }
    entries = items.size();
  }
  // Convert Answers toggles the setting, so triggering it once turns whatever value it had into
  // its opposite.
  const bool before = zv::SettingsData.SpeechConvertAnswers;
  speech->actions().front()->trigger();
  EXPECT_EQ(zv::SettingsData.SpeechConvertAnswers, !before);
}

}  // namespace
