// The item sound panel driven through its buttons with fake devices, synthesiser and dialogs: every way a
// sound comes in (import, recording, speech), playing with seeking, editing and removing, and that every
// failure keeps the item's old sound and says which item it was.
#include <gtest/gtest.h>

#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "audio/audio_test_kit.h"
#include "audio/mp3_convert.h"
#include "audio/mp3_decoder.h"
#include "audio/ui/mng_audio_frame.h"
#include "audio_ui/sound_test_kit.h"

namespace fs = std::filesystem;
using zv::TMngAudioFrame;

namespace {


// Members are built in declaration order and destroyed in reverse, so item can be built from dir,
// and the panel exists only while the fake services are installed.
class SoundPanel : public ::testing::Test {
 protected:
  // Every error message these tests check quotes the caption "Question 1"; the item file need not
  // exist yet.
  void SetUp() override {
    panel.SetWorkFolder(dir.path());
    panel.SetItemCaption("Question 1");
    panel.SetAudioFile(item);
  }
  // A 16-bit mono WAV of speech-like sound.
  fs::path MakeWav(const std::string& name, int samples, int rate = 22050) {
    // The sound lasts samples / rate seconds; for example, 11025 samples at 22050 Hz is half a
    // second.
    const fs::path f = dir / name;
    zvtest::WriteBytes(f, zvtest::WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) {
                         w.rate = rate;
                         w.data = zvtest::Le16(zvtest::SpeechLike(samples, rate));
                       })));
    return f;
  }
  // seconds10 counts tenths of a second, giving rate * seconds10 / 10 samples: the default 5 at
  // 22050 Hz is 11025 samples (0.5 s), and 30 is 66150 samples (3 s).
  fs::path MakeMp3(const std::string& name, int rate, int seconds10 = 5) {
    const fs::path wav = MakeWav(name + ".wav", rate * seconds10 / 10, rate);
    const fs::path mp3 = dir / name;
    // EXPECT rather than ASSERT, because ASSERT_* can only be used in functions returning void; on
    // a failed conversion the path is still returned and later checks fail.
    EXPECT_EQ(zv::WaveToMp3(wav, mp3, 64, false, static_cast<std::uint16_t>(rate)), 0);
    return mp3;
  }
  // Reads the header of the item's current file, whichever way it was produced.
  zv::Mp3Info Info() {
    zv::Mp3Info info;
    EXPECT_TRUE(zv::ReadMp3Info(item, info));
    return info;
  }

  zvtest::TempDir dir;
  zvtest::FakeSoundServices fakes;
  fs::path item = dir / "12.mp3";
  TMngAudioFrame panel;
};

}  // namespace

TEST_F(SoundPanel, ImportingConvertsOrCopiesAndAFailureKeepsTheOldSound) {
  const fs::path oldSound = MakeMp3("old.mp3", 22050);
  const std::string oldBytes = zvtest::ReadBytes(oldSound);
  // replaced: the item must hold a new sound. byteCopy: the item must equal the source byte for
  // byte.
  struct Case {
    const char* name;
    fs::path source;
    bool replaced;
    bool byteCopy;
  };
  // A WAV written without its format chunk, so it cannot be read as sound.
  zvtest::WriteBytes(dir / "broken.wav", zvtest::WavBytes(zvtest::Wav([](zvtest::WavSpec& w) { w.withFmt = false; })));
  zvtest::WriteBytes(dir / "notes.txt", "not a sound");
  // The 22050 Hz MP3 is expected to be taken as it is, while the 11025 Hz WAV and the 44100 Hz MP3
  // must be re-encoded.
  const std::vector<Case> cases = {
      {"wav", MakeWav("in.wav", 11025), true, false},
      {"mp3 that fits", MakeMp3("fits.mp3", 22050), true, true},
      {"mp3 at 44100", MakeMp3("fast.mp3", 44100), true, false},
      {"broken wav", dir / "broken.wav", false, false},
      {"other file type", dir / "notes.txt", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same old sound, so a refused import can be compared with oldBytes.
    fs::copy_file(oldSound, item, fs::copy_options::overwrite_existing);
    // The file was replaced behind the panel's back, so the panel re-reads it before the click.
    panel.UpdatePage();
    // Cleared so the message count belongs to this case alone.
    fakes.messages.clear();
    // The fake file chooser answers the Open button with this path.
    fakes.chosen = QString::fromStdString(c.source.string());
    panel.btOpen->click();
    if (!c.replaced) {
      EXPECT_EQ(zvtest::ReadBytes(item), oldBytes);
      ASSERT_EQ(fakes.messages.size(), 1u);
      EXPECT_EQ(fakes.messages[0].kind, zv::kMsgError);
      EXPECT_EQ(fakes.messages[0].text, "Cannot import the sound of Question 1.");
      continue;
    }
    EXPECT_TRUE(fakes.messages.empty());
    if (c.byteCopy) {
      EXPECT_EQ(zvtest::ReadBytes(item), zvtest::ReadBytes(c.source));
    }
    // Whatever the source's rate, every accepted import is expected to end as MPEG layer 3 mono at
    // 22050 Hz and 64 kbps.
    const zv::Mp3Info info = Info();
    EXPECT_EQ(info.Layer, 3);
    EXPECT_EQ(info.Rate, 22050);
    EXPECT_EQ(info.Bitrate, 64);
    EXPECT_EQ(info.Channels, 1);
    EXPECT_EQ(panel.CurrentPage(), TMngAudioFrame::kPlay);
  }
}

// A WAV the converter cannot read (32-bit samples, as sound tools often write) says which WAV files
// can be brought in, not just a number.
TEST_F(SoundPanel, AWavOfAnUnreadableKindSaysWhichWavFilesCanBeImported) {
  // 4 * 2205 bytes of silence: 2205 samples of four bytes each.
  zvtest::WriteBytes(dir / "deep.wav", zvtest::WavBytes(zvtest::Wav([](zvtest::WavSpec& w) {
                       w.bits = 32;
                       w.data = std::string(4 * 2205, '\0');
                     })));
  fakes.chosen = QString::fromStdString((dir / "deep.wav").string());
  panel.btOpen->click();
  ASSERT_EQ(fakes.messages.size(), 1u);
  EXPECT_EQ(fakes.messages[0].text, "Cannot import the sound of Question 1.");
  EXPECT_EQ(fakes.messages[0].text2,
            "Only uncompressed (PCM) WAV files with 8 or 16 bits per sample and one or two channels can be "
            "imported.");
  // The item had no sound before, so a refused import must not create one.
  EXPECT_FALSE(fs::exists(item));
}

// A sparse WAV of 3 GB of 16-bit mono samples at the item's 22050 Hz: 1.5 G samples, more than the
// 2^30 - 1 the sound editor holds ((2^30 - 1) / 22050 Hz = 48695 s = 811:35). Refused before the
// conversion starts (its progress window would be asked first); the item keeps its old sound.
TEST_F(SoundPanel, AWavLongerThanTheEditorHoldsIsRefusedBeforeReading) {
  const fs::path oldSound = MakeMp3("old.mp3", 22050);
  fs::copy_file(oldSound, item);
  panel.UpdatePage();
  zvtest::WriteSparseWav(dir / "huge.wav", 22050, 16, 3u << 30);
  // With cancelAfter 0 the first IsCancelled call of any progress window cancels, and that call is
  // counted in cancelAsks.
  fakes.cancelAfter = 0;  // a conversion that starts stops at once
  fakes.chosen = QString::fromStdString((dir / "huge.wav").string());
  panel.btOpen->click();
  // Zero asks means no conversion ever checked for Cancel.
  EXPECT_EQ(fakes.cancelAsks, 0);
  EXPECT_TRUE(zvtest::ReadBytes(item) == zvtest::ReadBytes(oldSound)) << "the item's sound was replaced";
  ASSERT_EQ(fakes.messages.size(), 1u);
  EXPECT_EQ(fakes.messages[0].kind, zv::kMsgError);
  EXPECT_EQ(fakes.messages[0].text, "Cannot import the sound of Question 1.");
  EXPECT_EQ(fakes.messages[0].text2,
            "The sound is too long for the sound editor, which holds at most 811:35 (minutes:seconds) at 22050 Hz.");
}

TEST_F(SoundPanel, CancelWhileConvertingKeepsThePartConvertedSoFar) {
  // The first IsCancelled call returns true, so conversion stops after its first check.
  fakes.cancelAfter = 0;
  // 22050 * 4 samples at 22050 Hz is a 4 s WAV.
  fakes.chosen = QString::fromStdString(MakeWav("long.wav", 22050 * 4).string());
  panel.btOpen->click();
  ASSERT_TRUE(fs::exists(item));
  // A file exists, but it is expected to be at least half a second shorter than the 4 s source.
  EXPECT_LT(Info().DurationMs, 4000 - 500);
}

TEST_F(SoundPanel, SpeechFillsTheFileAndAFailureOrBlankTextChangesNothing) {
  std::string text = "Hello";
  // The panel asks this callback for the text to speak; it captures text by reference, so changing
  // text changes the next click's input.
  panel.TextProvider = [&](std::string& t) { t = text; };
  panel.btTTS->click();
  ASSERT_EQ(fakes.spoken, std::vector<std::string>{"Hello"});
  // The fake speaks at 48000 Hz, yet the item is expected at 44100 Hz.
  EXPECT_EQ(Info().Rate, 44100);
  EXPECT_EQ(panel.CurrentPage(), TMngAudioFrame::kPlay);
  // The intermediate speech WAV must not be left in the work folder.
  EXPECT_FALSE(fs::exists(dir / "tts.wav"));
  const std::string spokenBytes = zvtest::ReadBytes(item);

  // Whitespace only counts as blank: spoken stays at one entry, so the synthesiser is never
  // called.
  text = "  \t ";
  TMngAudioFrame blank;  // a panel without a sound: blank text leaves it on "No Audio"
  blank.SetWorkFolder(dir.path());
  blank.SetAudioFile(dir / "none.mp3");
  blank.TextProvider = panel.TextProvider;
  blank.btTTS->click();
  EXPECT_EQ(fakes.spoken.size(), 1u);
  EXPECT_EQ(blank.CurrentPage(), TMngAudioFrame::kNoAudio);

  text = "Again";
  // failAt counts Speak calls from 0. "Hello" was call 0 and the blank text made no call, so
  // "Again" is call 1 and fails.
  fakes.failAt = 1;
  panel.btTTS->click();
  EXPECT_EQ(zvtest::ReadBytes(item), spokenBytes);
  EXPECT_EQ(panel.CurrentPage(), TMngAudioFrame::kPlay);
  ASSERT_EQ(fakes.messages.size(), 1u);
  EXPECT_EQ(fakes.messages[0].text, "Cannot speak the text of Question 1.");
}

TEST_F(SoundPanel, RecordingBecomesTheItemsSoundAndNeedsAnInput) {
  // One second of input: 22050 samples at 22050 Hz, hence the 1000 ms expected below.
  fakes.microphone = zvtest::SpeechLike(22050, 22050);
  panel.btStartRec->click();
  ASSERT_TRUE(panel.Recording());
  EXPECT_EQ(panel.CurrentPage(), TMngAudioFrame::kRecording);
  ASSERT_NE(panel.FloatingWindow(), nullptr);
  EXPECT_TRUE(panel.FloatingWindow()->isVisible());
  EXPECT_EQ(panel.FloatingWindow()->windowModality(), Qt::ApplicationModal);
  // The input device is expected to be opened at the item's rate.
  EXPECT_EQ(fakes.lastInput->rate, 22050);
  panel.btEndRec->click();  // the Stop button sits in the floating window
  EXPECT_FALSE(panel.Recording());
  EXPECT_EQ(panel.FloatingWindow(), nullptr);
  EXPECT_EQ(panel.CurrentPage(), TMngAudioFrame::kPlay);
  const zv::Mp3Info info = Info();
  EXPECT_EQ(info.Rate, 22050);
  EXPECT_NEAR(info.DurationMs, 1000, 60);
  EXPECT_FALSE(fs::exists(dir / "rec.wav"));

  // Later input devices report no input.
  fakes.inputAvailable = false;
  const std::string before = zvtest::ReadBytes(item);
  // A real mouse click, not click(), because the panel is no longer covered by the modal floating
  // window.
  QTest::mouseClick(panel.btStartRec, Qt::LeftButton);
  EXPECT_FALSE(panel.Recording());
  EXPECT_EQ(panel.FloatingWindow(), nullptr);
  ASSERT_EQ(fakes.messages.size(), 1u);
  EXPECT_EQ(fakes.messages[0].text, "Cannot record the sound of Question 1.");
  // The failed recording must leave the previous recording untouched.
  EXPECT_EQ(zvtest::ReadBytes(item), before);
}

TEST_F(SoundPanel, PlayingShowsProgressSeeksOnClickAndEndsByItself) {
  // 3 s at 22050 Hz: 66150 samples.
  fs::copy_file(MakeMp3("long.mp3", 22050, 30), item);
  panel.UpdatePage();
  panel.btPlay->click();
  ASSERT_TRUE(panel.Playing());
  EXPECT_EQ(panel.CurrentPage(), TMngAudioFrame::kPlaying);
  ASSERT_NE(panel.FloatingWindow(), nullptr);
  EXPECT_GT(panel.shPlayOutline->BarWidth, 0);
  const std::size_t before = fakes.lastOutput->played.size();
  // A click at the right end of the outline seeks to the end: nothing much is left to play.
  zvtest::Click(panel.shPlayOutline, QPoint(panel.shPlayOutline->width() - 2, 5));
  // Pump feeds the fake output from the player once more, after the seek.
  fakes.lastOutput->Pump();
  const std::size_t after = fakes.lastOutput->played.size();  // the output goes with the player
  // After seeking to the end, less than 4608 * 2 more entries are played, and the total stays
  // under half of 66150 * 2.
  EXPECT_LT(after - before, 4608u * 2);
  EXPECT_LT(after, 66150u * 2 / 2);
  // The end of playing arrives through queued events, which Settle lets run.
  zvtest::Settle();
  EXPECT_FALSE(panel.Playing());
  EXPECT_EQ(panel.CurrentPage(), TMngAudioFrame::kPlay);
  EXPECT_EQ(panel.FloatingWindow(), nullptr);
}

TEST_F(SoundPanel, APlayerThatCannotStartIsReportedAndEverythingIsUsableAgain) {
  fs::copy_file(MakeMp3("a.mp3", 22050), item);
  panel.UpdatePage();
  // The next output device fails to start.
  fakes.outputFails = true;
  panel.btPlay->click();
  EXPECT_FALSE(panel.Playing());
  EXPECT_EQ(panel.FloatingWindow(), nullptr);
  EXPECT_EQ(panel.CurrentPage(), TMngAudioFrame::kPlay);
  ASSERT_EQ(fakes.messages.size(), 1u);
  EXPECT_EQ(fakes.messages[0].text, "Cannot play the sound of Question 1.");

  fakes.messages.clear();
  // Not MP3 data, so the next play attempt must fail at the decoding stage, with the device
  // working again.
  zvtest::WriteBytes(item, "damaged");
  fakes.outputFails = false;
  panel.btPlay->click();
  EXPECT_FALSE(panel.Playing());
  EXPECT_EQ(fakes.messages.size(), 1u);
}

TEST_F(SoundPanel, RemoveAsksFirstAndEditReReadsASavedClip) {
  fs::copy_file(MakeMp3("a.mp3", 22050), item);
  panel.UpdatePage();
  // The fake message box answers No.
  fakes.answer = 0;
  panel.btRemove->click();
  ASSERT_EQ(fakes.messages.size(), 1u);
  EXPECT_EQ(fakes.messages[0].kind, zv::kMsgQuestion);
  EXPECT_EQ(fakes.messages[0].text, "Do you want to remove the audio clip ?");
  EXPECT_TRUE(fs::exists(item));

  // The fake editor reports that it saved the file.
  fakes.editSaves = true;
  panel.btEdit->click();
  ASSERT_EQ(fakes.edited, std::vector<fs::path>{item});
  // After a saved edit the panel's timer is expected to be running.
  EXPECT_TRUE(panel.TimerTime->isActive());

  // Yes this time, so the file is deleted and the panel returns to "No Audio".
  fakes.answer = 1;
  panel.btRemove->click();
  EXPECT_FALSE(fs::exists(item));
  EXPECT_EQ(panel.CurrentPage(), TMngAudioFrame::kNoAudio);
}
