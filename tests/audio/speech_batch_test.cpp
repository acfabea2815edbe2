// Speaking texts into item sounds: what plain and HTML texts become before they are spoken, and one real
// run of the synthesiser through to the MP3 file.
#include "audio/speech_batch.h"

#include <gtest/gtest.h>

#include "audio/audio_test_kit.h"
#include "audio/mp3_decoder.h"
#include "audio/riff_wave.h"
#include "audio/speech.h"

namespace fs = std::filesystem;

// Tags are dropped, and paragraph and line breaks become one space; &amp;, &lt; and numeric
// entities become single Windows-1252 bytes (233 as 0xE9, 8364 as 0x80), a named entity it does
// not know stays as typed, and CR LF becomes one space.
TEST(PlainSpeechText, HtmlTagsAndEntitiesGoWhatTheAuthorTypedStays) {
  struct Case {
    const char* in;
    const char* out;
  };
  const std::vector<Case> cases = {
      {"Well done", "Well done"},
      {"<b>Well</b> done", "Well done"},
      {"<p>One</p><p>Two</p>", "One Two"},
      {"Line<br/>break", "Line break"},
      {"<font color=\"#ff0000\">Red</font>", "Red"},
      {"Salt &amp; pepper &lt;3 &#233;t&eacute;", "Salt & pepper <3 \xE9t&eacute;"},  // unknown entity kept
      {"x<y and y>z", "x<y and y>z"},                                                 // not a tag
      {"a <b", "a <b"},
      {"Caf\xE9\r\nnext", "Caf\xE9 next"},
      {"&#8364; 5", "\x80 5"},  // the euro sign in Windows-1252
  };
  for (const Case& c : cases) EXPECT_EQ(zv::PlainSpeechText(c.in), c.out) << c.in;
}

TEST(SpeakIntoMp3, BlankTextLeavesTheFileAndAFailedVoiceKeepsTheOldSound) {
  zvtest::TempDir dir;
  zvtest::WriteBytes(dir / "1.mp3", "old");
  int calls = 0;
  // The comma operator counts the call and still returns false, as a voice that fails.
  const zv::Speaker failing = [&](std::string_view, const fs::path&) { return ++calls, false; };
  // Whitespace-only text comes back Blank before the speaker is asked at all.
  EXPECT_EQ(zv::SpeakIntoMp3(" \t ", dir / "tts.wav", dir / "1.mp3", failing, {}), zv::SpeakResult::Blank);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(zv::SpeakIntoMp3("Hi", dir / "tts.wav", dir / "1.mp3", failing, {}), zv::SpeakResult::SpeechFailed);
  EXPECT_EQ(zvtest::ReadBytes(dir / "1.mp3"), "old");
  // A WAV the encoder cannot read: the old sound stays too.
  const zv::Speaker broken = [](std::string_view, const fs::path& wav) {
    zvtest::WriteBytes(wav, "RIFF....WAVEjunk");
    return true;
  };
  int status = 0;
  // The optional last argument receives a nonzero status from the failed encoding.
  EXPECT_EQ(zv::SpeakIntoMp3("Hi", dir / "tts.wav", dir / "1.mp3", broken, {}, &status), zv::SpeakResult::EncodeFailed);
  EXPECT_NE(status, 0);
  EXPECT_EQ(zvtest::ReadBytes(dir / "1.mp3"), "old");
  // The temporary WAV is removed after a failed encoding.
  EXPECT_FALSE(fs::exists(dir / "tts.wav"));
}

TEST(SpeakIntoMp3, RealSpeechBecomesA44100HzMp3OfTheSpokenLength) {
  std::vector<std::string> voices;
  zv::ListSpeechVoices(voices);
  if (voices.empty()) GTEST_SKIP() << "no speech voices installed";
  zvtest::TempDir dir;
  const fs::path kept = dir / "kept.wav";
  // SpeakIntoMp3 takes the speech through the temporary WAV; the copy keeps it for the length
  // check below.
  const zv::Speaker speak = [&](std::string_view markup, const fs::path& wav) {
    if (!zv::SpeakToWaveFile(markup, wav, "")) return false;
    fs::copy_file(wav, kept);
    return true;
  };
  ASSERT_EQ(zv::SpeakIntoMp3("Hello, this is a test.", dir / "tts.wav", dir / "q.mp3", speak, {}),
            zv::SpeakResult::Done);
  zv::WavReader wav;
  ASSERT_EQ(wav.Open(kept), 0);
  ASSERT_EQ(wav.Format().Rate, 48000u);
  // DataSize / 2 counts 16-bit mono samples at 48000 Hz; scaled by 44100 / 48000 it gives the
  // count expected at the MP3's rate, so 96000 bytes give 44100.
  const double spoken = wav.DataSize() / 2.0 * 44100 / 48000;  // the same speech at 44100 Hz
  zv::Mp3Decoder mp3;
  ASSERT_EQ(mp3.Open(dir / "q.mp3"), 0);
  EXPECT_EQ(mp3.Rate(), 44100);
  EXPECT_EQ(mp3.Channels(), 1);
  // A tolerance of one MP3 frame, 1152 samples.
  EXPECT_NEAR(static_cast<double>(mp3.Length(true)), spoken, 1152);
}
