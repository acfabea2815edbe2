// The sample engine: WAV and raw files, range operations, insertion and deletion, saves.
#include "audio/sample_engine.h"

#include <gtest/gtest.h>

#include <sstream>

#include "audio/audio_test_kit.h"
#include "audio/riff_wave.h"

using zv::AudioClip;
using zvtest::TempDir;

// What a reader reports reading goes into `most`; one that reads past 16 M samples is stopped there, so a
// test of a refused file never reads the whole of it.
struct ReadTooMuch {};
// The returned callback holds a reference to `most`, so that counter must outlive every call of
// it; the total passed second is not looked at.
zv::Progress RecordReading(std::int32_t& most) {
  return [&most](std::int32_t done, std::int32_t) {
    most = std::max(most, done);
    // Throwing ends the import from inside the reader, so a test that wraps the call in
    // EXPECT_NO_THROW fails instead of reading gigabytes.
    if (done > (16 << 20)) throw ReadTooMuch{};
  };
}

// Each fixture names the status it expects; a fixture marked missing is not written, so the import
// runs on a path with no file.
TEST(WavImport, StatusOfEveryFixture) {
  TempDir dir;
  for (const auto& f : zvtest::WavFixtures()) {
    SCOPED_TRACE(f.name);
    const auto path = dir / "f.wav";
    // Removes the previous fixture's file, which a missing fixture would otherwise find.
    std::filesystem::remove(path);
    if (!f.missing) zvtest::WriteBytes(path, f.bytes);
    AudioClip clip = zvtest::ClipOf({7, 8});
    std::uint16_t rate = 0;
    // Target rate 22050 with conversion off, overwriting rather than inserting, from position 0:
    // the four samples read replace both old ones and the clip grows to four.
    const int st = zv::memImportWav(path, clip, rate, 22050, false, false, 0);
    EXPECT_EQ(st, f.status);
    if (st == 0) {
      EXPECT_EQ(zvtest::Samples(clip), (std::vector<std::int16_t>{100, -200, 300, -400}));  // nothing of LIST read
      EXPECT_EQ(rate, 22050);
    } else {
      EXPECT_EQ(zvtest::Samples(clip), (std::vector<std::int16_t>{7, 8}));
    }
  }
}

// 8-bit bytes are unsigned around 0x80 and scaled by 256: 0x00 gives -32768, 0x80 gives 0, 0xFF
// gives 127 x 256 = 32512. Stereo frames are averaged without wrapping and truncated toward zero:
// 32767 and -32768 give 0, 3 and 4 give 3, -3 and -4 give -3, and the 8-bit pair 0xFF, 0x00 gives
// (32512 - 32768) / 2 = -128.
TEST(WavImport, FramesBecomeMonoWithoutWrapping) {
  struct Case {
    const char* name;
    std::uint16_t channels, bits;
    std::string data;
    std::vector<std::int16_t> expected;
  } cases[] = {
      {"8-bit mono", 1, 8, std::string("\x00\x80\xFF", 3), {-32768, 0, 32512}},
      {"8-bit stereo full scale", 2, 8, std::string("\xFF\xFF\x00\x00\x80\x80\xFF\x00", 8), {32512, -32768, 0, -128}},
      {"16-bit stereo", 2, 16, zvtest::Le16({32767, -32768, 3, 4, -3, -4}), {0, 3, -3}},
      {"16-bit mono", 1, 16, zvtest::Le16({-1, 32767}), {-1, 32767}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::WriteBytes(dir / "x.wav", zvtest::WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) {
                         w.channels = c.channels;
                         w.rate = 8000;
                         w.bits = c.bits;
                         w.data = c.data;
                       })));
    AudioClip clip;
    std::uint16_t rate = 0;
    // Conversion is off, so the 22050 target is ignored and the file's own rate, 8000, comes back.
    ASSERT_EQ(zv::memImportWav(dir / "x.wav", clip, rate, 22050, false, false, 0), 0);
    EXPECT_EQ(zvtest::Samples(clip), c.expected);
    EXPECT_EQ(rate, 8000);
  }
}

TEST(WavImport, DataSizeBeyondTheFileReadsWhatIsThere) {
  TempDir dir;
  std::string bytes = zvtest::WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) { w.data = zvtest::Le16({1, 2, 3}); }));
  // With six data bytes last in the file, index size - 10 is the first, lowest byte of the
  // little-endian size field, which now says 127 instead of 6.
  bytes[bytes.size() - 10] = '\x7F';  // "data" size field claims far more than the file holds
  zvtest::WriteBytes(dir / "x.wav", bytes);
  AudioClip clip;
  std::uint16_t rate = 0;
  // The reader stops at the end of the file instead of failing, and keeps the three whole samples
  // there.
  ASSERT_EQ(zv::memImportWav(dir / "x.wav", clip, rate, 0, false, false, 0), 0);
  EXPECT_EQ(zvtest::Samples(clip), (std::vector<std::int16_t>{1, 2, 3}));
}

// Sparse WAV files of gigabytes that bring more samples than a clip can hold (as they are, or once
// converted to the clip's rate): refused from their size, before any reading.
TEST(WavImport, TooLargeFileIsRefusedBeforeReading) {
  struct Case {
    const char* name;
    std::uint16_t bits;
    std::uint32_t data_bytes;
    std::uint16_t target_rate;  // 0: no conversion
  } cases[] = {
      {"8-bit, 4 GB", 8, 0xFFFFFF00u, 0},
      {"16-bit, 3 GB, converted up", 16, 3u << 30, 44100},
      // 1.5 G samples as they stand: within 32 bits, beyond the 2^30 a clip holds.
      {"16-bit, 3 GB", 16, 3u << 30, 0},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir / "huge.wav";
    // Every case declares its samples at 11025 Hz, so the 44100 target quadruples them: 1.5 G
    // samples would become 6 G.
    zvtest::WriteSparseWav(file, 11025, c.bits, c.data_bytes);
    AudioClip clip;
    std::uint16_t rate = 0;
    std::int32_t most = 0;
    const zv::Progress progress = RecordReading(most);
    int status = 0;
    // Conversion is on only where a target rate is given; insert is off at position 0. A throw
    // here would mean the reader had started.
    EXPECT_NO_THROW(status = zv::memImportWav(file, clip, rate, c.target_rate, c.target_rate != 0, false, 0, progress));
    EXPECT_EQ(status, zv::kStatusNoMemory);
    // No progress above zero was ever reported: nothing was read.
    EXPECT_EQ(most, 0);
    EXPECT_EQ(clip.Count, 0);
  }
}

TEST(WavImport, ConvertsTheRateAndPlacesByInsertAndOverwrite) {
  TempDir dir;
  zvtest::WriteBytes(dir / "x.wav", zvtest::WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) {
                       w.rate = 11025;
                       w.data = zvtest::Le16({100, 200});
                     })));
  std::uint16_t rate = 0;
  // Doubling the rate interpolates from silence: 0, 50, 100, 150, 200.
  AudioClip a = zvtest::ClipOf({1, 2, 3});
  // Target 22050 with conversion and insert on, at position 1: the two file samples become five,
  // placed between the clip's 1 and 2.
  ASSERT_EQ(zv::memImportWav(dir / "x.wav", a, rate, 22050, true, true, 1), 0);
  EXPECT_EQ(zvtest::Samples(a), (std::vector<std::int16_t>{1, 0, 50, 100, 150, 200, 2, 3}));
  // `rate` reports the file's own rate, 11025, not the target it was converted to.
  EXPECT_EQ(rate, 11025);
  // Overwrite from a position grows the clip past its end.
  AudioClip b = zvtest::ClipOf({1, 2, 3});
  // Conversion and insert off, position 2: 100 and 200 overwrite the 3 and fill one sample past
  // the old end, so three samples become four.
  ASSERT_EQ(zv::memImportWav(dir / "x.wav", b, rate, 22050, false, false, 2), 0);
  EXPECT_EQ(zvtest::Samples(b), (std::vector<std::int16_t>{1, 2, 100, 200}));
  // A negative position is 0; insert past the end appends.
  AudioClip c = zvtest::ClipOf({1});
  // -5 is taken as 0, so the file goes in front, giving {100, 200, 1}; the next call's 99 lies
  // past those three samples and appends.
  ASSERT_EQ(zv::memImportWav(dir / "x.wav", c, rate, 0, false, true, -5), 0);
  ASSERT_EQ(zv::memImportWav(dir / "x.wav", c, rate, 0, false, true, 99), 0);
  EXPECT_EQ(zvtest::Samples(c), (std::vector<std::int16_t>{100, 200, 1, 100, 200}));
}

// Ranges are half open: memSilence(1, 3) zeroes indices 1 and 2, memDelete(1, 3) removes them, and
// ranges beyond the clip are clamped to it. Normalize scales the range so its peak becomes 32700.
// A volume that would push the peak past 32700 is lowered for the whole range: 200 % on a peak of
// 20000 becomes 32700 / 20000, so 10000 gives 16350.
TEST(RangeOperations, ExactSamples) {
  using Op = std::function<int(AudioClip&)>;
  struct Case {
    const char* name;
    std::vector<std::int16_t> in;
    Op op;
    std::vector<std::int16_t> out;
  } cases[] = {
      {"normalize doubles a peak of 16350",
       {16350, -8000, 1, -1},
       [](AudioClip& c) { return zv::memNormalize(c, 0, 4); },
       {32700, -16000, 2, -2}},
      {"normalize keeps silence", {0, 0, 0}, [](AudioClip& c) { return zv::memNormalize(c, 0, 3); }, {0, 0, 0}},
      {"normalize of an empty range", {5, 6}, [](AudioClip& c) { return zv::memNormalize(c, 1, 1); }, {5, 6}},
      {"normalize only inside the range",
       {100, 200, 300},
       [](AudioClip& c) { return zv::memNormalize(c, 1, 2); },
       {100, 32700, 300}},
      {"volume 200% at peak 20000 stops at 32700",
       {20000, 10000, -1},
       [](AudioClip& c) { return zv::memAdjustVolume(c, 0, 3, 200); },
       {32700, 16350, -1}},
      {"volume 150% below the limit",
       {20000, -2},
       [](AudioClip& c) { return zv::memAdjustVolume(c, 0, 2, 150); },
       {30000, -3}},
      {"volume 50%", {20001, -3}, [](AudioClip& c) { return zv::memAdjustVolume(c, 0, 2, 50); }, {10000, -1}},
      {"fade in over 3 samples",
       {1000, 1000, 1000},
       [](AudioClip& c) { return zv::memFade(c, 0, 3, 0, 100); },
       {0, 500, 1000}},
      {"fade of one sample keeps the start gain",
       {1000},
       [](AudioClip& c) { return zv::memFade(c, 0, 1, 100, 0); },
       {1000}},
      {"fade is limited to 32700",
       {20000, -20000},
       [](AudioClip& c) { return zv::memFade(c, 0, 2, 200, 200); },
       {32700, -32700}},
      {"silence", {1, 2, 3, 4}, [](AudioClip& c) { return zv::memSilence(c, 1, 3); }, {1, 0, 0, 4}},
      {"ranges past the clip are clamped", {100, 200}, [](AudioClip& c) { return zv::memSilence(c, -5, 100); }, {0, 0}},
      {"delete in the middle", {1, 2, 3, 4, 5}, [](AudioClip& c) { return zv::memDelete(c, 1, 3); }, {1, 4, 5}},
      {"delete past the end takes only the tail",
       {1, 2, 3, 4},
       [](AudioClip& c) { return zv::memDelete(c, 2, 200); },
       {1, 2}},
      {"insert silence", {1, 2}, [](AudioClip& c) { return zv::memInsertSilence(c, 1, 1, 3000); }, {1, 0, 0, 0, 2}},
      {"insert 0 ms changes nothing",
       {1, 2},
       [](AudioClip& c) { return zv::memInsertSilence(c, 1, 0, 22050); },
       {1, 2}},
      {"insert silence before the start",
       {1},
       [](AudioClip& c) { return zv::memInsertSilence(c, -4, 1, 2000); },
       {0, 0, 1}},
      {"insert silence past the end appends",
       {1},
       [](AudioClip& c) { return zv::memInsertSilence(c, 9, 1, 2000); },
       {1, 0, 0}},
  };
  // Results are truncated toward zero: 50 % of 20001 is 10000, of -3 is -1. Fades step the gain
  // linearly from the first sample to the last, 0, 50, 100 % over three, and a single sample keeps
  // the start gain. Inserted silence is rate x milliseconds / 1000 samples: 1 ms at 3000 Hz is 3.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    AudioClip clip = zvtest::ClipOf(c.in);
    clip.Samples.push_back(999);  // beyond the count: no operation may touch it
    EXPECT_EQ(c.op(clip), 0);
    EXPECT_EQ(zvtest::Samples(clip), c.out);
    // Only when the count is unchanged is the last element still known to be the guard; insertions
    // and deletions may resize or shift the storage.
    if (clip.Count == static_cast<std::int32_t>(c.in.size())) {
      EXPECT_EQ(clip.Samples.back(), 999);
    }
  }
}

// The gain falls from 100 % at index 0 to 0 % at index 100, one percent a sample, so index 50 is
// at 50 %, 5000 give or take one for rounding.
TEST(RangeOperations, FadeOutOver101SamplesEndsAtZero) {
  AudioClip clip = zvtest::ClipOf(std::vector<std::int16_t>(101, 10000));
  ASSERT_EQ(zv::memFade(clip, 0, 101, 100, 0), 0);
  EXPECT_EQ(clip.Samples[0], 10000);
  EXPECT_NEAR(clip.Samples[50], 5000, 1);
  EXPECT_EQ(clip.Samples[100], 0);
}

TEST(RangeOperations, InsertSilenceOf500msAt22050) {
  AudioClip clip = zvtest::ClipOf({5, 6});
  // 500 ms at 22050 Hz is 22050 x 500 / 1000 = 11025 zero samples inserted at index 1, which moves
  // the 6 to 2 + 11025 - 1 = 11026.
  ASSERT_EQ(zv::memInsertSilence(clip, 1, 500, 22050), 0);
  ASSERT_EQ(clip.Count, 2 + 11025);
  EXPECT_EQ(clip.Samples[0], 5);
  EXPECT_EQ(clip.Samples[11026], 6);
  for (int i = 1; i <= 11025; ++i) ASSERT_EQ(clip.Samples[i], 0);
}

TEST(RangeOperations, ProgressOverTwoPassesOnlyAbove300Samples) {
  std::vector<std::pair<int, int>> calls;
  zv::Progress p = [&](std::int32_t d, std::int32_t t) { calls.emplace_back(d, t); };
  AudioClip small = zvtest::ClipOf(std::vector<std::int16_t>(300, 5));
  zv::memNormalize(small, 0, 300, p);
  EXPECT_TRUE(calls.empty());
  AudioClip clip = zvtest::ClipOf(std::vector<std::int16_t>(600, 5));
  // Two passes over 600 samples make a total of 1200; reports come at every second sample, done =
  // 1, 3 ... 1199, and the second pass begins with report 300 at 601.
  zv::memAdjustVolume(clip, 0, 600, 50, p);
  ASSERT_EQ(calls.size(), 600u);  // every second sample, in both passes
  EXPECT_EQ(calls.front(), std::make_pair(1, 1200));
  EXPECT_EQ(calls[300], std::make_pair(601, 1200));
  EXPECT_EQ(calls.back(), std::make_pair(1199, 1200));
}

TEST(RawPcm, InsertsTheStreamFromItsStart) {
  std::stringstream s(zvtest::Le16({10, 20, 30}) + "\x01");  // the odd byte is no sample
  // Moving the read position forward shows the import rewinds: all three samples are taken from
  // byte 0.
  s.seekg(4);
  AudioClip clip = zvtest::ClipOf({1, 2});
  std::vector<std::pair<int, int>> calls;
  // The stream's samples go in at position 1, between the clip's 1 and 2; the lone seventh byte is
  // dropped.
  ASSERT_EQ(zv::memImportRawPcm(
                clip, s, [&](std::int32_t d, std::int32_t t) { calls.emplace_back(d, t); }, 1),
            0);
  EXPECT_EQ(zvtest::Samples(clip), (std::vector<std::int16_t>{1, 10, 20, 30, 2}));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::make_pair(7, 7 + 2 - 1));
}

// 1000 samples of 16 bits make 2000 data bytes after a 46-byte header; the RIFF size counts
// everything after its own eight bytes, 2046 - 8 = 2038.
TEST(WavSave, HeaderIsByteExactAndTheLastPartialBlockIsWritten) {
  TempDir dir;
  std::vector<std::int16_t> s(1000);
  for (int i = 0; i < 1000; ++i) s[i] = static_cast<std::int16_t>(i * 37 - 18000);
  AudioClip clip = zvtest::ClipOf(s);
  ASSERT_EQ(zv::memSaveWav(clip, dir / "take", 16000, false), 0);  // no dot: ".Wav" is added
  const std::string bytes = zvtest::ReadBytes(dir / "take.Wav");
  ASSERT_EQ(bytes.size(), 46u + 2000u);
  std::string head = "RIFF";
  head += std::string("\xF6\x07\0\0", 4);  // 38 + 2000
  head += "WAVEfmt ";
  head += std::string("\x12\0\0\0\x01\0\x01\0\x80\x3E\0\0\0\x7D\0\0\x02\0\x10\0\0\0", 22);
  head += "data";
  head += std::string("\xD0\x07\0\0", 4);
  EXPECT_EQ(bytes.substr(0, 46), head);
  AudioClip back;
  std::uint16_t rate = 0;
  ASSERT_EQ(zv::memImportWav(dir / "take.Wav", back, rate, 0, false, false, 0), 0);
  EXPECT_EQ(rate, 16000);
  EXPECT_EQ(zvtest::Samples(back), s);
}

TEST(WavSave, ConvertingWritesHalfTheSamplesAt22050) {
  TempDir dir;
  AudioClip clip = zvtest::ClipOf(std::vector<std::int16_t>(44100, 1000));
  // With conversion on, a 44100 Hz clip is written at 22050 Hz with about half the samples; a
  // constant signal stays 1000 away from the edges.
  ASSERT_EQ(zv::memSaveWav(clip, dir / "a.wav", 44100, true), 0);
  AudioClip back;
  std::uint16_t rate = 0;
  ASSERT_EQ(zv::memImportWav(dir / "a.wav", back, rate, 0, false, false, 0), 0);
  EXPECT_EQ(rate, 22050);
  EXPECT_NEAR(back.Count, 22050, 1);
  EXPECT_EQ(back.Samples[100], 1000);
}

TEST(WavSave, FailureKeepsTheOldFile) {
  TempDir dir;
  AudioClip clip = zvtest::ClipOf({1, 2, 3});
  // A missing folder fails both saves, with -2 from the WAV writer and -1 from the raw one.
  EXPECT_EQ(zv::memSaveWav(clip, dir / "missing" / "a.wav", 22050, false), -2);
  EXPECT_EQ(zv::memSaveRaw(clip, dir / "missing" / "a.raw", 22050, false), -1);
  // The target is a folder holding a file: nothing replaces it.
  std::filesystem::create_directories(dir / "busy.wav");
  zvtest::WriteBytes(dir / "busy.wav" / "keep", "x");
  EXPECT_EQ(zv::memSaveWav(clip, dir / "busy.wav", 22050, false), -2);
  EXPECT_EQ(zvtest::ReadBytes(dir / "busy.wav" / "keep"), "x");
}

TEST(RawClip, SaveAndReadBackAndBrokenFiles) {
  TempDir dir;
  AudioClip clip = zvtest::ClipOf({-5, 6, 32767, -32768, 0});
  // The raw file is the four-byte tag, the rate as a little-endian 16-bit value, then the samples
  // in the same form.
  ASSERT_EQ(zv::memSaveRaw(clip, dir / "c", 30000, false), 0);  // ".raw" is added
  EXPECT_EQ(zvtest::ReadBytes(dir / "c.raw"), std::string("AERF\x30\x75", 6) + zvtest::Le16(zvtest::Samples(clip)));

  struct Case {
    const char* name;
    std::string bytes;
    int status;
    std::vector<std::int16_t> samples;
  } cases[] = {
      {"whole", zvtest::ReadBytes(dir / "c.raw"), 0, zvtest::Samples(clip)},
      {"odd size ignores the last byte", std::string("AERF\x22\x56", 6) + zvtest::Le16({9, 8}) + "\x07", 0, {9, 8}},
      {"another tag", std::string("RIFF\x22\x56", 6) + zvtest::Le16({9}), -2, {}},
      {"shorter than the header", "AER", -2, {}},
      {"rate 0", std::string("AERF\0\0", 6) + zvtest::Le16({9}), -2, {}},
      {"rate 1 Hz", std::string("AERF\x01\0", 6) + zvtest::Le16({9}), -2, {}},
      {"rate 999 Hz", std::string("AERF\xE7\x03", 6) + zvtest::Le16({9}), -2, {}},
      {"rate 1000 Hz", std::string("AERF\xE8\x03", 6) + zvtest::Le16({9}), 0, {9}},
  };
  // Rates below 1000 Hz are refused with -2 and 1000 is taken; another tag or a file shorter than
  // the header is refused too, and an odd trailing byte is dropped.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::WriteBytes(dir / "in.raw", c.bytes);
    AudioClip back;
    std::uint16_t rate = 0;
    EXPECT_EQ(zv::memImportRaw(dir / "in.raw", back, rate, 0, false, false, 0), c.status);
    EXPECT_EQ(zvtest::Samples(back), c.samples);
  }
  AudioClip none;
  std::uint16_t rate = 0;
  // A file that is not there gives -1, unlike the -2 of a broken one.
  EXPECT_EQ(zv::memImportRaw(dir / "nothing.raw", none, rate, 0, false, false, 0), -1);
  // With insert off a raw file appends.
  AudioClip app = zvtest::ClipOf({1});
  // Insert off does not overwrite from position 0 as a WAV import does: the five samples follow
  // the one already there, 1 + 5 = 6.
  ASSERT_EQ(zv::memImportRaw(dir / "c.raw", app, rate, 0, false, false, 0), 0);
  EXPECT_EQ(app.Count, 6);
  EXPECT_EQ(app.Samples[0], 1);
  EXPECT_EQ(rate, 30000);
}

// A sparse raw file of 5 GB holds more samples than a clip can: refused from its size, before any reading.
TEST(RawClip, TooLargeFileIsRefusedBeforeReading) {
  TempDir dir;
  const auto file = dir / "huge.raw";
  zvtest::WriteBytes(file, std::string("AERF\x22\x56", 6));
  // 5 GB of 16-bit samples is about 2.5 x 2^30 samples, beyond the 2^30 a clip holds.
  std::filesystem::resize_file(file, 5LL << 30);
  AudioClip clip;
  std::uint16_t rate = 0;
  std::int32_t most = 0;
  const zv::Progress progress = RecordReading(most);
  int status = 0;
  EXPECT_NO_THROW(status = zv::memImportRaw(file, clip, rate, 0, false, false, 0, progress));
  EXPECT_EQ(status, zv::kStatusNoMemory);
  EXPECT_EQ(most, 0);
  EXPECT_EQ(clip.Count, 0);
}
