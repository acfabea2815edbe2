// File readers and the player, with a fake output and with SDL's disk driver.
#include "audio/audio_player.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "audio/audio_test_kit.h"
#include "audio/fake_wave_device.h"
#include "audio/sample_engine.h"
#include "audio/wave_recorder.h"
#include "test_time.h"

namespace fs = std::filesystem;
using zvtest::FakeWaveOutput;
using zvtest::TempDir;

namespace {

// Collects what the player reports: a pair of -1 values marks the end of playback, and every other
// pair is progress.
struct Played {
  std::vector<std::pair<std::int64_t, std::int64_t>> progress;
  int ends = 0;
  // The lambda captures this, so the Played object must outlive every call the player makes.
  zv::PlayProgress Callback() {
    return [this](std::int64_t p, std::int64_t t) {
      if (p == -1 && t == -1) {
        ++ends;
      } else {
        progress.emplace_back(p, t);
      }
    };
  }
};

// Plays through the fake output; returns the bytes it received.
std::string PlayAll(zv::KAudioPlayer& player, FakeWaveOutput& out, Played& played) {
  EXPECT_EQ(player.Play(played.Callback()), 0);
  // The cap on the loop keeps a player whose output never goes idle from hanging the test.
  for (int i = 0; i < 100000 && out.active; ++i) player.Pump();
  return out.played;
}

}  // namespace

TEST(AudioFile, ReaderByExtensionIgnoringCase) {
  struct Case {
    const char* name;
    const char* kind;
  } cases[] = {{"a.MP3", "mp3"}, {"a.mpg", "mp3"}, {"a.Mp2", "mp3"}, {"a.mp1", "mp3"},    {"a.Raw", "raw"},
               {"a.wav", "wav"}, {"a.xyz", "wav"}, {"noext", "wav"}, {"dir.mp3/a", "wav"}};
  for (const auto& c : cases) {
    // The reader is chosen from the extension, ignoring case. mpg, mp1 and mp2 go to the mp3
    // reader, and an unknown or missing extension falls back to WAV. An extension on a folder in
    // the path does not count.
    auto r = zv::ReaderForFile(c.name);
    const char* kind = dynamic_cast<zv::KMp3LameAudioFile*>(r.get()) ? "mp3"
                       : dynamic_cast<zv::KRawAudioFile*>(r.get())   ? "raw"
                                                                     : "wav";
    EXPECT_STREQ(kind, c.kind) << c.name;
  }
}

TEST(AudioFile, OpenCodes) {
  TempDir dir;
  for (const auto& f : zvtest::WavFixtures()) {
    SCOPED_TRACE(f.name);
    fs::remove(dir / "f.wav");
    if (!f.missing) zvtest::WriteBytes(dir / "f.wav", f.bytes);
    zv::KWavPcmAudioFile wav;
    // A failing fixture's status comes back from Open offset by 256, so 0 stays success and every
    // error lands above 255.
    EXPECT_EQ(wav.Open(dir / "f.wav"), f.status == 0 ? 0 : 256 + f.status);
  }
  zv::KRawAudioFile raw;
  // A missing raw file gives 255 and a header that is not a raw header gives 254, each with a text
  // set.
  EXPECT_EQ(raw.Open(dir / "none.raw"), 255);
  EXPECT_FALSE(raw.ErrorText().empty());
  zvtest::WriteBytes(dir / "bad.raw", "RIFF\x22\x56xxxx");
  EXPECT_EQ(raw.Open(dir / "bad.raw"), 254);
  EXPECT_EQ(raw.ErrorText(), "Corrupted file or wrong file format");
  zvtest::WriteBytes(dir / "slow.raw", std::string("AERF\x01\x00", 6) + zvtest::Le16({1, 2}));
  EXPECT_EQ(raw.Open(dir / "slow.raw"), 254);  // 1 Hz: no sound is that slow
  zv::KMp3LameAudioFile mp3;
  // Decoder failures from the mp3 reader are reported at or below kDecoderBase, keeping them apart
  // from the small positive codes above.
  EXPECT_LE(mp3.Open(dir / "bad.raw"), zv::kDecoderBase);
}

// A raw clip of an odd size: the last byte is no sample and is never handed out, however it is read.
TEST(AudioFile, RawReadsStopAtTheDataSize) {
  TempDir dir;
  // Seven bytes of data: three samples and one stray byte, so DataSize is 6.
  zvtest::WriteBytes(dir / "odd.raw", std::string("AERF\x22\x56", 6) + zvtest::Le16({1, 2, 3}) + "\x7F");
  zv::KRawAudioFile raw;
  ASSERT_EQ(raw.Open(dir / "odd.raw"), 0);
  EXPECT_EQ(raw.DataSize(), 6u);
  std::uint8_t buf[16];
  // n goes in as the buffer's capacity and comes out as the number of bytes actually read.
  std::uint32_t n = sizeof buf;
  ASSERT_TRUE(raw.Read(buf, n));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), n), zvtest::Le16({1, 2, 3}));
  n = sizeof buf;
  // Once the data is used up, Read returns false and sets n to 0.
  EXPECT_FALSE(raw.Read(buf, n));
  EXPECT_EQ(n, 0u);
  // Byte 4 is the start of the third sample.
  raw.Seek(4);
  n = sizeof buf;
  ASSERT_TRUE(raw.Read(buf, n));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), n), zvtest::Le16({3}));
}

// With two channels a frame is 4 bytes, so seeks are rounded down to a multiple of 4.
TEST(AudioFile, StereoWavSeeksToWholeFrames) {
  TempDir dir;
  zvtest::WriteBytes(dir / "s.wav", zvtest::WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) {
                       w.channels = 2;
                       w.data = zvtest::Le16({1, -1, 2, -2, 3, -3});
                     })));
  zv::KWavPcmAudioFile wav;
  ASSERT_EQ(wav.Open(dir / "s.wav"), 0);
  EXPECT_EQ(wav.Format().Channels, 2);
  EXPECT_EQ(wav.DataSize(), 12u);
  wav.Seek(6);  // inside the second frame: left and right must not swap
  EXPECT_EQ(wav.Position(), 4u);
  std::uint8_t buf[16];
  std::uint32_t n = sizeof buf;
  ASSERT_TRUE(wav.Read(buf, n));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), n), zvtest::Le16({2, -2, 3, -3}));
}

TEST(AudioPlayer, PlaysAWavFileToTheEndWithOneEndReport) {
  TempDir dir;
  std::vector<std::int16_t> s(3000);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::int16_t>(i * 11);
  const std::string data = zvtest::Le16(s);
  zvtest::WriteBytes(dir / "a.WAV", zvtest::WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) {
                       w.rate = 8000;
                       w.data = data;
                       // A chunk after the data must not be played, so the bytes played equal the
                       // data exactly.
                       w.after = std::string("LIST\x02\0\0\0zz", 10);
                     })));
  auto fake = std::make_unique<FakeWaveOutput>();
  FakeWaveOutput& out = *fake;
  zv::KAudioPlayer player(std::move(fake));
  ASSERT_EQ(player.Open(dir / "a.WAV"), 0);
  EXPECT_EQ(out.rate, 8000);
  EXPECT_EQ(out.channels, 1);
  EXPECT_EQ(out.bufferCount, 4);                   // rate div 2000
  EXPECT_EQ(out.bufferSize, 512u);                 // the WAV reader suggests none
  EXPECT_EQ(player.Open(dir / "missing.wav"), 0);  // ignored while open
  Played played;
  EXPECT_EQ(PlayAll(player, out, played), data);
  EXPECT_EQ(played.ends, 1);
  ASSERT_FALSE(played.progress.empty());
  // Progress counts bytes: 3000 samples are 6000 bytes, and the last report is the whole length.
  EXPECT_EQ(played.progress.back(), std::make_pair(std::int64_t(6000), std::int64_t(6000)));
  EXPECT_FALSE(player.Playing());
  // Stopping after a natural end sends no second end report, and it closes the file.
  player.Stop();
  EXPECT_EQ(played.ends, 1);
  EXPECT_FALSE(player.Opened());
}

TEST(AudioPlayer, SeekPlaysFromThereAndIgnoresPositionsPastTheEnd) {
  TempDir dir;
  zv::AudioClip clip;
  clip.Samples = {1, 2, 3, 4, 5, 6, 7, 8};
  clip.Count = 8;
  // Eight samples make a raw clip of 16 data bytes.
  ASSERT_EQ(zv::memSaveRaw(clip, dir / "c.raw", 11025, false), 0);
  auto fake = std::make_unique<FakeWaveOutput>();
  FakeWaveOutput& out = *fake;
  zv::KAudioPlayer player(std::move(fake));
  ASSERT_EQ(player.Open(dir / "c.raw"), 0);
  EXPECT_EQ(out.bufferSize, 8192u);
  player.Seek(17);  // past the 16 bytes: ignored
  // Byte 9 rounds down to 8, the fifth sample, so samples 5 to 8 are played.
  player.Seek(9);   // rounded down to a whole sample
  Played played;
  EXPECT_EQ(PlayAll(player, out, played), zvtest::Le16({5, 6, 7, 8}));
  EXPECT_EQ(played.ends, 1);
}

TEST(AudioPlayer, Mp3PlaysAsMonoAtItsRateAndAFailedStartIsReported) {
  TempDir dir;
  zv::AudioClip clip;
  // 16000 samples at 16000 Hz are one second, hence the duration text below.
  clip.Samples = zvtest::SpeechLike(16000, 16000);
  clip.Count = 16000;
  ASSERT_EQ(zv::memSaveMp3(clip, dir / "m.Mp3", 16000, 64), 0);
  auto fake = std::make_unique<FakeWaveOutput>();
  FakeWaveOutput& out = *fake;
  zv::KAudioPlayer player(std::move(fake));
  ASSERT_EQ(player.Open(dir / "m.Mp3"), 0);
  EXPECT_EQ(out.rate, 16000);
  EXPECT_EQ(out.channels, 1);
  EXPECT_EQ(player.DurationText(), "00:01.000");
  out.failStart = true;
  // A failed start of the output is reported as -1, and the player can still start afterwards.
  EXPECT_EQ(player.Play({}), -1);
  out.failStart = false;
  Played played;
  // 32000 bytes are the 16000 samples encoded, neither more nor fewer.
  EXPECT_EQ(PlayAll(player, out, played).size(), 32000u);
  EXPECT_EQ(played.ends, 1);
}

TEST(AudioPlayer, StereoMp3PlaysAsMono) {
  // Without sox there is no stereo source, so the test is skipped rather than failed.
  if (!zvtest::HaveProgram("sox")) GTEST_SKIP() << "sox makes the stereo source";
  TempDir dir;
  const auto src = dir / "s.mp3";
  ASSERT_EQ(zvtest::RunProgram({"sox", "-n", "-r", "44100", "-c", "2", src.string(), "synth", "0.5", "sine", "440"}),
            0);
  auto fake = std::make_unique<FakeWaveOutput>();
  FakeWaveOutput& out = *fake;
  zv::KAudioPlayer player(std::move(fake));
  ASSERT_EQ(player.Open(src), 0);
  EXPECT_EQ(out.rate, 44100);
  EXPECT_EQ(out.channels, 1);
  Played played;
  // sox writes no gapless information, so the encoder's delay and padding come out too.
  EXPECT_NEAR(double(PlayAll(player, out, played).size()) / 2, 22050.0, 2304.0);
}

TEST(WaveFileRecorder, WritesWhatWasHeardWithALevelPerBuffer) {
  TempDir dir;
  auto fake = std::make_unique<zvtest::FakeWaveInput>();
  zvtest::FakeWaveInput& in = *fake;
  // The first buffer is 2205 silent samples with a single full-scale one. The level is the peak as
  // a percentage of 32768, so the silence does not lower it from 100.
  in.script.assign(2205, 0);
  in.script[100] = -32768;                            // full scale in the first 100 ms
  // 3277 of 32768 rounds to a level of 10.
  in.script.insert(in.script.end(), 2205, 3277);      // 10 %
  // Three samples do not fill a buffer. Their level of 50 (16384 of 32768) is reported only when
  // Stop flushes them.
  in.script.insert(in.script.end(), {-16384, 5, 6});  // a last, partial buffer
  zv::WaveFileRecorder rec(std::move(fake));
  std::vector<int> levels;
  rec.OnLevel = [&](int p) { levels.push_back(p); };
  // The old content must be replaced completely, not appended to.
  zvtest::WriteBytes(dir / "rec.wav", "old");
  ASSERT_TRUE(rec.Start(dir / "rec.wav"));
  EXPECT_EQ(in.rate, 22050);
  // 2205 samples at 22050 Hz make one buffer every 100 ms.
  EXPECT_EQ(in.buffer, 2205u);
  rec.Pump();
  // A pump delivers only the full buffers. The partial one is still pending.
  EXPECT_EQ(levels, (std::vector<int>{100, 10}));
  ASSERT_TRUE(rec.Stop());
  EXPECT_EQ(levels, (std::vector<int>{100, 10, 50}));
  // The file is a WAV header sized for every sample, followed by all of them, including the last
  // partial buffer.
  EXPECT_EQ(zvtest::ReadBytes(dir / "rec.wav"),
            zv::WavHeader(22050, static_cast<std::uint32_t>(in.script.size() * 2)) + zvtest::Le16(in.script));
  // Without an input device nothing starts and the old file stays.
  auto none = std::make_unique<zvtest::FakeWaveInput>();
  none->available = false;
  zv::WaveFileRecorder off(std::move(none));
  EXPECT_FALSE(off.Start(dir / "rec.wav"));
  EXPECT_FALSE(off.ErrorText().empty());
}

TEST(FormatTime, MinutesThenSecondsWithTheirMilliseconds) {
  EXPECT_EQ(zv::FormatTime(0), "00:00.000");
  EXPECT_EQ(zv::FormatTime(61001), "01:01.001");
  // 1199999 ms are 19 minutes and 59.999 seconds.
  EXPECT_EQ(zv::FormatTime(600000 * 2 - 1), "19:59.999");
}

// SDL's disk driver writes what is played into a file and replays a file as the microphone.
class SdlDisk : public ::testing::Test {
 protected:
  // The variables must be set before a player or recorder opens an SDL device, so they are set
  // here and not in the tests.
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir / "out.raw").c_str(), 1);
    setenv("SDL_DISKAUDIOFILEIN", (dir / "in.raw").c_str(), 1);
  }
  TempDir dir;
};

TEST_F(SdlDisk, PlaysTheSamplesToTheDevice) {
  // A raw clip asks for large buffers, so the whole sound is queued at once and a busy machine cannot
  // starve the device between two pumps.
  zv::AudioClip clip;
  // 11025 samples at 22050 Hz are half a second.
  clip.Samples = zvtest::SpeechLike(11025, 22050);
  clip.Count = 11025;
  ASSERT_EQ(zv::memSaveRaw(clip, dir / "a.raw", 22050, false), 0);
  const std::string data = zvtest::Le16(clip.Samples);
  zv::KAudioPlayer player(zv::CreateSystemWaveOutput());
  ASSERT_EQ(player.Open(dir / "a.raw"), 0);
  Played played;
  ASSERT_EQ(player.Play(played.Callback()), 0) << player.Output().ErrorText();
  // The device plays in real time, so the test pumps until the end report arrives, with a generous
  // limit on the wait.
  EXPECT_TRUE(zv_test::PollUntil(
      [&] {
        player.Pump();
        return played.ends != 0;
      },
      60000, "the end of the played sound"));
  EXPECT_EQ(played.ends, 1);
  player.Stop();
  // The device (in real time) received the file's samples, whole and in order. SDL's device thread
  // writes silence while the device is still paused, so the samples may follow some zero bytes.
  const std::string written = zvtest::ReadBytes(dir / "out.raw");
  ASSERT_GE(written.size(), data.size());
  // find needs the whole sample string in one piece, so a gap, a reordering or a repeat inside it
  // fails.
  const std::size_t at = written.find(data);
  ASSERT_NE(at, std::string::npos) << "the samples are not in the device's output in one piece";
  EXPECT_EQ(written.substr(0, at).find_first_not_of('\0'), std::string::npos)
      << "something other than silence came before the samples";
}

TEST_F(SdlDisk, RecordsTheCaptureIntoAWavFile) {
  std::vector<std::int16_t> s(22050);
  // The first 2205 samples sit at 16384. The rest run from -100 to 99, so their peak of 100 is far
  // below one percent.
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::int16_t>(i < 2205 ? 16384 : (i % 200) - 100);
  zvtest::WriteBytes(dir / "in.raw", zvtest::Le16(s));
  zv::WaveFileRecorder rec(zv::CreateSystemWaveInput());
  std::vector<int> levels;
  rec.OnLevel = [&](int p) { levels.push_back(p); };
  ASSERT_TRUE(rec.Start(dir / "rec.wav")) << rec.ErrorText();
  EXPECT_TRUE(zv_test::PollUntil(
      [&] {
        rec.Pump();
        // The capture is read from a file, so recording ends only once every input sample has been
        // counted.
        return rec.RecordedSamples() >= s.size();
      },
      60000, "the whole capture to be recorded"));
  ASSERT_TRUE(rec.Stop());
  zv::AudioClip clip;
  std::uint16_t rate = 0;
  ASSERT_EQ(zv::memImportWav(dir / "rec.wav", clip, rate, 0, false, false, 0), 0);
  EXPECT_EQ(rate, 22050);
  // Capture goes on until Stop, so the file may hold more samples than the input. Only the first
  // 22050 are compared.
  ASSERT_GE(clip.Count, 22050);
  EXPECT_EQ(std::vector<std::int16_t>(clip.Samples.begin(), clip.Samples.begin() + 22050), s);
  ASSERT_GE(levels.size(), 2u);
  EXPECT_EQ(levels[0], 50);  // 16384 of 32768
  EXPECT_EQ(levels[1], 0);   // 100 of 32768
}

TEST(SdlDummy, PlaysToTheEndAndCountsThePlayedSamples) {
  // Even the dummy driver reports a capture device as available.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_TRUE(zv::WaveInputAvailable());
  TempDir dir;
  zvtest::WriteBytes(dir / "a.wav", zvtest::WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) {
                       w.data = zvtest::Le16(std::vector<std::int16_t>(4410, 7));  // 0.2 s
                     })));
  zv::KAudioPlayer player(zv::CreateSystemWaveOutput());
  ASSERT_EQ(player.Open(dir / "a.wav"), 0);
  Played played;
  ASSERT_EQ(player.Play(played.Callback()), 0) << player.Output().ErrorText();
  EXPECT_TRUE(player.Playing());
  EXPECT_TRUE(zv_test::PollUntil(
      [&] {
        player.Pump();
        return played.ends != 0;
      },
      60000, "the end of the played sound"));
  EXPECT_EQ(played.ends, 1);
  EXPECT_FALSE(player.Playing());
  // The count is in samples, not bytes: 4410 samples, not the 8820 bytes they fill.
  EXPECT_EQ(player.Output().SamplesPlayed(), 4410);
}

TEST(SdlWithoutDriver, OutputAndInputFailWithAText) {
  // With an unknown driver name, starting the output fails, no input is available and the recorder
  // cannot start, and each failure leaves an error text.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  auto out = zv::CreateSystemWaveOutput();
  EXPECT_FALSE(out->Start());
  EXPECT_FALSE(out->ErrorText().empty());
  EXPECT_FALSE(zv::WaveInputAvailable());
  zv::WaveFileRecorder rec(zv::CreateSystemWaveInput());
  TempDir dir;
  EXPECT_FALSE(rec.Start(dir / "r.wav"));
  EXPECT_FALSE(rec.ErrorText().empty());
}
