// Speech: the markup translator, voices, and real synthesis into WAV files.
#include "audio/speech.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "audio/audio_test_kit.h"
#include "audio/riff_wave.h"
#include "audio/sample_engine.h"
#include "audio/speech_markup.h"

namespace {

struct Wav {
  int status;
  zv::WavFormat format;
  std::uint32_t bytes;
};

// Format and size are taken even when Open fails; callers check status before using them.
Wav ReadWav(const std::filesystem::path& p) {
  zv::WavReader r;
  const int st = r.Open(p);
  return {st, r.Format(), r.DataSize()};
}

// Voices whose reading of the test sentence is clearly longer than the default English one.
const std::string kOtherVoices[] = {"Welsh", "Hungarian"};

}  // namespace

// SILENCE, VOLUME and EMPH are matched regardless of case and become break, prosody and emphasis;
// a silence needs the self-closing form with its lone msec attribute, quoted or not, and a value
// the cases accept (250 and 500, not 12345678). Anything else, an author's own &amp; included, is
// escaped as text and so spoken.
TEST(SpeechMarkup, KnownTagsBecomeSsmlAndEverythingElseIsText) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Hello", "Hello"},
      {"", ""},
      {"a <silence msec=\"500\"/> b", "a <break time=\"500ms\"/> b"},
      {"<SILENCE MSEC=\"800\" />x", "<break time=\"800ms\"/>x"},
      {"<VOLUME LEVEL=\"100\"><EMPH>bold</EMPH></VOLUME> plain",
       "<prosody volume=\"100%\"><emphasis>bold</emphasis></prosody> plain"},
      {"a < b & c > d", "a &lt; b &amp; c &gt; d"},
      {"<b>typed</b>", "&lt;b&gt;typed&lt;/b&gt;"},
      {"<silence msec=\"500\">", "&lt;silence msec=\"500\"&gt;"},  // not the pause mark
      {"<silence msec=\"5\" onload=\"x\"/>", "&lt;silence msec=\"5\" onload=\"x\"/&gt;"},
      {"</EMPH>x<EMPH>y", "x<emphasis>y</emphasis>"},  // kept well formed
      {"<EMPH>a<VOLUME LEVEL=\"50\">b</EMPH>c</VOLUME>", "<emphasis>a<prosody volume=\"50%\">b</prosody></emphasis>c"},
      {"caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},  // Windows-1252 to UTF-8
      {"one\rtwo\r\nthree\x01", "one\ntwo\nthree "},
      {"&amp;", "&amp;amp;"},
      {"<silence msec=250/>", "<break time=\"250ms\"/>"},
      {"<silence msec=\"12345678\"/>", "&lt;silence msec=\"12345678\"/&gt;"},
      {"<silence msecs=\"5\"/>", "&lt;silence msecs=\"5\"/&gt;"},
      {"<silence/>", "&lt;silence/&gt;"},
      {"a <", "a &lt;"},
  };
  // Stray closing tags are dropped and open ones closed at the end; a closing EMPH also closes a
  // VOLUME opened inside it, whose own close then goes. Windows-1252 becomes UTF-8, CR and CR LF a
  // newline, control bytes a space.
  for (const auto& c : cases) EXPECT_EQ(zv::SpeechMarkupToSsml(c.in), "<speak>" + c.out + "</speak>") << c.in;
}

TEST(Speech, VoicesAreListedSorted) {
  // The stale entry shows the list is replaced, not appended to.
  std::vector<std::string> voices = {"stale"};
  zv::ListSpeechVoices(voices);
  ASSERT_FALSE(voices.empty());
  EXPECT_TRUE(std::is_sorted(voices.begin(), voices.end()));
  EXPECT_EQ(std::count(voices.begin(), voices.end(), "stale"), 0);
}

TEST(Speech, SpeaksMarkupIntoA48kHzMonoWav) {
  zvtest::TempDir dir;
  ASSERT_TRUE(zv::SpeakToWaveFile("Hello world", dir / "plain.wav", ""));
  ASSERT_TRUE(zv::SpeakToWaveFile("Hello <silence msec=\"500\"/> world", dir / "pause.wav", ""));
  const Wav plain = ReadWav(dir / "plain.wav"), pause = ReadWav(dir / "pause.wav");
  ASSERT_EQ(plain.status, 0);
  EXPECT_EQ(plain.format.Tag, 1);
  EXPECT_EQ(plain.format.Channels, 1);
  EXPECT_EQ(plain.format.Bits, 16);
  EXPECT_EQ(plain.format.Rate, 48000u);
  EXPECT_GT(plain.bytes, 48000u / 2);  // more than a quarter second of speech
  // The pause is made, not read out: about half a second longer.
  ASSERT_EQ(pause.status, 0);
  // At 96000 bytes a second for 16-bit mono at 48 kHz, the 500 ms pause must add between 0.3 and
  // 0.8 s of bytes.
  EXPECT_GT(double(pause.bytes) - plain.bytes, 0.3 * 96000);
  EXPECT_LT(double(pause.bytes) - plain.bytes, 0.8 * 96000);
  // A "<" typed by the author is spoken, so the words after it are not lost.
  ASSERT_TRUE(zv::SpeakToWaveFile("a <b", dir / "lt.wav", ""));
  ASSERT_TRUE(zv::SpeakToWaveFile("a", dir / "a.wav", ""));
  EXPECT_GT(ReadWav(dir / "lt.wav").bytes, ReadWav(dir / "a.wav").bytes);
}

TEST(Speech, UnknownVoiceFallsBackToTheDefaultEvenAfterAnotherVoice) {
  std::vector<std::string> voices;
  zv::ListSpeechVoices(voices);
  // The first installed voice that appears in the list of voices with longer readings.
  const auto other = std::find_first_of(voices.begin(), voices.end(), std::begin(kOtherVoices), std::end(kOtherVoices));
  if (other == voices.end()) GTEST_SKIP() << "none of the voices this test compares with is installed";
  // The synthesiser is not bit-exact between calls, so voices are told apart by the length of their speech.
  zvtest::TempDir dir;
  const char* text = "The quick brown fox jumps over the lazy dog";
  auto length = [&](const std::string& voice) {
    EXPECT_TRUE(zv::SpeakToWaveFile(text, dir / "v.wav", voice));
    return double(std::filesystem::file_size(dir / "v.wav"));
  };
  const double byDefault = length("");
  EXPECT_GT(std::abs(length(*other) - byDefault), 0.05 * byDefault) << *other;
  // The unknown voice is asked for after another voice was used and must come within 1 % of the
  // default, so no earlier choice stays in force.
  EXPECT_LT(std::abs(length("No Such Voice") - byDefault), 0.01 * byDefault);
}

TEST(Speech, VolumeAndEmphasisTagsChangeTheLevel) {
  zvtest::TempDir dir;
  auto peak = [&](const std::string& markup) {
    EXPECT_TRUE(zv::SpeakToWaveFile(markup, dir / "p.wav", ""));
    zv::AudioClip clip;
    std::uint16_t rate = 0;
    EXPECT_EQ(zv::memImportWav(dir / "p.wav", clip, rate, 0, false, false, 0), 0);
    int m = 0;
    // The peak is the largest absolute sample over the clip's Count, not over the whole buffer.
    for (std::int32_t i = 0; i < clip.Count; ++i) m = std::max(m, std::abs(int(clip.Samples[i])));
    return double(m);
  };
  const double plain = peak("Hello there");
  const double half = peak("<VOLUME LEVEL=\"50\">Hello there</VOLUME>");
  // A level of 50 must give a peak between 30 and 70 % of the plain one; full level with emphasis
  // must go above it.
  EXPECT_GT(half, 0.3 * plain);
  EXPECT_LT(half, 0.7 * plain);
  EXPECT_GT(peak("<VOLUME LEVEL=\"100\"><EMPH>Hello there</EMPH></VOLUME>"), plain);
}

TEST(Speech, UnwritableTargetFails) {
  zvtest::TempDir dir;
  // A folder that does not exist makes synthesis report failure.
  EXPECT_FALSE(zv::SpeakToWaveFile("Hello", dir / "no" / "x.wav", ""));
}

TEST(SpeechDeathTest, WithoutSpeechDataNothingIsSpokenAndNoVoiceListed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: the engine starts only once per process
  zvtest::TempDir dir;
  // In the child the speech data path points at an empty folder before the engine first starts,
  // and exit code 7 comes only when the voice list was emptied, nothing was spoken and no WAV was
  // created.
  EXPECT_EXIT(
      {
        setenv("ESPEAK_DATA_PATH", dir.path().c_str(), 1);
        std::vector<std::string> voices = {"x"};
        zv::ListSpeechVoices(voices);
        const bool spoke = zv::SpeakToWaveFile("Hello", dir / "x.wav", "");
        std::exit(voices.empty() && !spoke && !std::filesystem::exists(dir / "x.wav") ? 7 : 1);
      },
      ::testing::ExitedWithCode(7), "");
}
