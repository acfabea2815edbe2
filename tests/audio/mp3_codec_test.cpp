// Resampler, block FIFO, MP3 encoder and decoder wrappers and the two MP3 converters.
#include <gtest/gtest.h>

#include <random>

#include "audio/audio_status.h"
#include "audio/audio_test_kit.h"
#include "audio/lame_coder.h"
#include "audio/mp3_convert.h"
#include "audio/mp3_decoder.h"
#include "audio/resampler.h"
#include "audio/sample_engine.h"

namespace fs = std::filesystem;
using zvtest::TempDir;

namespace {

// A fresh resampler with its history reset to 0, so each output starts by interpolating from
// silence; this is why every expected output below begins with 0.
std::vector<std::int16_t> Resample(int from, int to, const std::vector<std::int16_t>& in) {
  zv::KResampler r(from, to);
  r.Reset(0);
  std::vector<std::int16_t> out;
  r.Process(in, out);
  return out;
}

// Concatenates every decoded frame. If the file cannot be opened, the result is empty and *rate is
// left untouched.
std::vector<std::int16_t> DecodeAll(const fs::path& mp3, int* rate = nullptr) {
  zv::Mp3Decoder d;
  std::vector<std::int16_t> out;
  if (d.Open(mp3) != 0) return out;
  if (rate) *rate = d.Rate();
  for (auto frame = d.ReadFrame(); !frame.empty(); frame = d.ReadFrame())
    out.insert(out.end(), frame.begin(), frame.end());
  return out;
}

struct FrameHeader {
  int version;  // 3 MPEG-1, 2 MPEG-2
  int layer;    // 1 = layer III
  bool crc;
  int bitrateIndex, rateIndex, mode, copyright, original, emphasis;
  int size;
};

// Parses the header at p; the frame size in bytes from the format's own tables (layer III only).
bool ParseHeader(const unsigned char* p, FrameHeader& h) {
  // Frame sync is 11 set bits: 0xFF, then the top three bits of the second byte.
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
  h.version = (p[1] >> 3) & 3;
  h.layer = (p[1] >> 1) & 3;
  // The protection bit is 0 when a 16-bit CRC follows the header, so crc is true for a cleared
  // bit.
  h.crc = (p[1] & 1) == 0;
  h.bitrateIndex = p[2] >> 4;
  h.rateIndex = (p[2] >> 2) & 3;
  const int padding = (p[2] >> 1) & 1;
  h.mode = p[3] >> 6;
  h.copyright = (p[3] >> 3) & 1;
  h.original = (p[3] >> 2) & 1;
  h.emphasis = p[3] & 3;
  static const int kRates1[] = {44100, 48000, 32000}, kRates2[] = {22050, 24000, 16000};
  static const int kBr1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static const int kBr2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  // Accepts layer III only, and rejects the reserved rate index 3 and the bitrate indexes 0 (free
  // format) and 15.
  if (h.layer != 1 || h.rateIndex == 3 || h.bitrateIndex == 0 || h.bitrateIndex == 15) return false;
  const bool mpeg1 = h.version == 3;
  const int rate = mpeg1 ? kRates1[h.rateIndex] : kRates2[h.rateIndex];
  const int br = (mpeg1 ? kBr1 : kBr2)[h.bitrateIndex] * 1000;
  // A layer III frame holds 144*bitrate/rate bytes for MPEG-1 and 72 for MPEG-2, plus the padding
  // byte. For MPEG-2 at index 8 and 22050 Hz: 72*64000/22050 = 208.98, truncated to 208.
  h.size = (mpeg1 ? 144 : 72) * br / rate + padding;
  return true;
}

}  // namespace

TEST(Resampler, InterpolatesLinearlyFromSilence) {
  // Doubling the rate inserts midpoints, so 0,100,200 becomes 0,50,100,150,200; halving keeps
  // every other point of 0,10,20, which gives 0,20.
  struct Case {
    int from, to;
    std::vector<std::int16_t> in, out;
  } cases[] = {
      {22050, 44100, {100, 200}, {0, 50, 100, 150, 200}},
      {22050, 44100, {-3}, {0, -1, -2}},                              // -2.5 truncates toward zero
      {11025, 22050, {32767, -32768}, {0, 16384, 32767, 0, -32767}},  // -32767.5 truncates too
      {44100, 22050, {10, 20}, {0, 20}},
  };
  for (const auto& c : cases) EXPECT_EQ(Resample(c.from, c.to, c.in), c.out) << c.from << "->" << c.to;
}

// Random block sizes from 0 to 700, empty ones included, must give exactly the one-call output, so
// the resampler has to carry its position and last sample across Process calls.
TEST(Resampler, BlockwiseEqualsWhole) {
  std::mt19937 gen(3);
  std::uniform_int_distribution<int> v(-32768, 32767), cut(0, 700);
  std::vector<std::int16_t> in(5000);
  for (auto& s : in) s = static_cast<std::int16_t>(v(gen));
  for (auto [from, to] : {std::pair{22050, 44100}, {48000, 22050}, {8000, 22050}, {44100, 11025}}) {
    const auto whole = Resample(from, to, in);
    zv::KResampler r(from, to);
    r.Reset(0);
    std::vector<std::int16_t> parts;
    for (std::size_t at = 0; at < in.size();) {
      const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(cut(gen)), in.size() - at);
      r.Process(std::span<const std::int16_t>(in.data() + at, n), parts);
      at += n;
    }
    EXPECT_EQ(parts, whole) << from << "->" << to;
    // The length must be within 2 of in*to/from; 5000 samples from 22050 to 44100 Hz should give
    // about 10000.
    EXPECT_NEAR(double(whole.size()), double(in.size()) * to / from, 2.0);
  }
}

TEST(BlockBuffer, HandsOutWholeBlocksOnlyAndNeverOverruns) {
  zv::KBlockBuffer b(4);
  EXPECT_TRUE(b.NextBlock().empty());
  const std::vector<std::int16_t> three = {1, 2, 3};
  b.Write(three);
  EXPECT_TRUE(b.NextBlock().empty());  // less than one block
  b.Write(three);
  auto first = b.NextBlock();
  // The first block takes all three samples of the first write and one of the second; two samples
  // stay buffered.
  EXPECT_EQ(std::vector<std::int16_t>(first.begin(), first.end()), (std::vector<std::int16_t>{1, 2, 3, 1}));
  EXPECT_TRUE(b.NextBlock().empty());
  // One write far larger than any fixed ring (a large rate ratio).
  std::vector<std::int16_t> big(4 * 1000 + 2, 9);
  // The two buffered samples plus 4002 make 4004, exactly 1001 blocks of 4, so TakeRest finds
  // nothing.
  b.Write(big);
  int blocks = 0;
  while (!b.NextBlock().empty()) ++blocks;
  EXPECT_EQ(blocks, 1001);
  auto rest = b.TakeRest();
  EXPECT_EQ(rest.size(), 0u);
}

TEST(WaveToMp3, StatusOfEveryFixtureAndNoFileOnFailure) {
  TempDir dir;
  for (const auto& f : zvtest::WavFixtures()) {
    SCOPED_TRACE(f.name);
    const auto wav = dir / "in.wav", mp3 = dir / "out.mp3";
    // Both files are removed first, so nothing from the previous fixture carries over and a
    // missing fixture leaves no input at all.
    fs::remove(wav);
    fs::remove(mp3);
    if (!f.missing) zvtest::WriteBytes(wav, f.bytes);
    EXPECT_EQ(zv::WaveToMp3(wav, mp3, 64, true, 22050), f.status);
    // The output file must exist exactly when the status is 0.
    EXPECT_EQ(fs::exists(mp3), f.status == 0);
  }
}

TEST(WaveToMp3, FrameHeadersCarryTheAskedSettings) {
  TempDir dir;
  const auto signal = zvtest::SpeechLike(22050, 22050);
  zvtest::WriteBytes(dir / "in.wav", zvtest::WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) {
                       w.rate = 22050;
                       w.data = zvtest::Le16(signal);
                     })));
  struct Case {
    std::uint16_t rate;
    int version, bitrateIndex;  // 64 kbit/s is index 8 in MPEG-2, 5 in MPEG-1
  } cases[] = {{22050, 2, 8}, {44100, 3, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    ASSERT_EQ(zv::WaveToMp3(dir / "in.wav", dir / "out.mp3", 64, true, c.rate), 0);
    const std::string bytes = zvtest::ReadBytes(dir / "out.mp3");
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t at = 0;
    int frames = 0;
    // Each parsed size must land exactly on the next header, and the last one on the end of the
    // file, so every frame's length must match its own header, padding bit included.
    while (at + 4 <= bytes.size()) {
      FrameHeader h{};
      ASSERT_TRUE(ParseHeader(p + at, h)) << "frame " << frames << " at " << at;
      EXPECT_EQ(h.version, c.version);
      EXPECT_TRUE(h.crc);
      EXPECT_EQ(h.bitrateIndex, c.bitrateIndex);
      EXPECT_EQ(h.rateIndex, 0);  // 22050 in MPEG-2, 44100 in MPEG-1
      EXPECT_EQ(h.mode, 3);       // mono
      EXPECT_EQ(h.copyright, 0);
      EXPECT_EQ(h.original, 0);
      EXPECT_EQ(h.emphasis, 0);
      at += static_cast<std::size_t>(h.size);
      ++frames;
    }
    EXPECT_EQ(at, bytes.size());  // frames only, back to back
    EXPECT_GT(frames, 10);
  }
}

TEST(WaveToMp3, KeepsTheLengthAndStopsAtTheDataChunk) {
  TempDir dir;
  const std::size_t n = 22050 + 333;  // not a whole number of chunks
  std::string list = "LIST";
  // A LIST chunk of 16 bytes of 0x7F after the data; reading past the data chunk would add 8
  // samples and break the length check below.
  list += std::string("\x10\0\0\0", 4) + std::string(16, '\x7F');  // loud bytes after the samples
  zvtest::WriteBytes(dir / "in.wav", zvtest::WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) {
                       w.data = zvtest::Le16(zvtest::SpeechLike(n, 22050));
                       w.after = list;
                     })));
  ASSERT_EQ(zv::WaveToMp3(dir / "in.wav", dir / "out.mp3", 64, true, 22050), 0);
  int rate = 0;
  EXPECT_EQ(DecodeAll(dir / "out.mp3", &rate).size(), n);
  EXPECT_EQ(rate, 22050);
  // An independent decoder agrees within one frame; it ignores the Info tag, so it also returns the
  // encoder's delay (576 samples with the decoder's own) in front of the samples.
  if (zvtest::HaveProgram("sox")) {
    ASSERT_EQ(zvtest::RunProgram({"sox", (dir / "out.mp3").string(), "-b", "16", "-e", "signed-integer", "-t", "raw",
                                  (dir / "sox.raw").string()}),
              0);
    // Raw 16-bit output, so the byte count divided by 2 is the number of samples.
    const double soxSamples = double(fs::file_size(dir / "sox.raw")) / 2;
    EXPECT_NEAR(soxSamples, double(n + 576), 1152.0);
  }
}

TEST(WaveToMp3, StereoAndRateConversionAndCancel) {
  TempDir dir;
  const auto mono = zvtest::SpeechLike(11025, 11025);
  std::vector<std::int16_t> stereo;
  for (auto s : mono) {
    stereo.push_back(s);
    // The right channel is the left inverted at half size; the output is checked below to be mono.
    stereo.push_back(static_cast<std::int16_t>(-s / 2));
  }
  zvtest::WriteBytes(dir / "in.wav", zvtest::WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) {
                       w.channels = 2;
                       w.rate = 11025;
                       w.data = zvtest::Le16(stereo);
                     })));
  std::vector<int> seen;
  ASSERT_EQ(zv::WaveToMp3(dir / "in.wav", dir / "full.mp3", 64, true, 44100,
                          [&](std::uint16_t p, bool&) { seen.push_back(p); }),
            0);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 100);
  zv::Mp3Info info;
  ASSERT_TRUE(zv::ReadMp3Info(dir / "full.mp3", info));
  EXPECT_EQ(info.Rate, 44100);
  EXPECT_EQ(info.Channels, 1);
  EXPECT_EQ(info.Layer, 3);
  EXPECT_EQ(info.Bitrate, 64);
  // 11025 samples at 11025 Hz make one second, about 44100 samples after conversion to 44100 Hz.
  EXPECT_NEAR(double(info.DurationMs), 1000.0, 30.0);
  const auto full = DecodeAll(dir / "full.mp3");
  EXPECT_NEAR(double(full.size()), 44100.0, 4.0);

  std::vector<int> cancelled;
  ASSERT_EQ(zv::WaveToMp3(dir / "in.wav", dir / "part.mp3", 64, true, 44100,
                          [&](std::uint16_t p, bool& cancel) {
                            cancelled.push_back(p);
                            // Cancelling on the first progress call still returns 0 and leaves a
                            // decodable file holding fewer than half the samples.
                            cancel = true;
                          }),
            0);
  EXPECT_EQ(cancelled.size(), 1u);  // no 100 after a cancel
  const auto part = DecodeAll(dir / "part.mp3");
  EXPECT_GT(part.size(), 0u);
  EXPECT_LT(part.size(), full.size() / 2);
}

TEST(Mp3ToMp3, ReencodesAStereoFileAsMono) {
  if (!zvtest::HaveProgram("sox")) GTEST_SKIP() << "sox makes the stereo source";
  TempDir dir;
  const auto src = dir / "stereo.mp3";
  // sox synthesises one second of two sine tones, 440 Hz and 660 Hz, as a 44100 Hz stereo file at
  // 128 kbit/s.
  ASSERT_EQ(zvtest::RunProgram({"sox", "-n", "-r", "44100", "-c", "2", "-C", "128", src.string(), "synth", "1", "sine",
                                "440", "sine", "660"}),
            0);
  zv::Mp3Info in;
  ASSERT_TRUE(zv::ReadMp3Info(src, in));
  ASSERT_EQ(in.Channels, 2);
  std::vector<int> seen;
  ASSERT_EQ(zv::Mp3ToMp3(src, dir / "out.mp3", 64, true, 22050, [&](std::uint16_t p, bool&) { seen.push_back(p); }), 0);
  zv::Mp3Info out;
  ASSERT_TRUE(zv::ReadMp3Info(dir / "out.mp3", out));
  EXPECT_EQ(out.Channels, 1);
  EXPECT_EQ(out.Rate, 22050);
  EXPECT_EQ(out.Bitrate, 64);
  EXPECT_EQ(out.Layer, 3);
  EXPECT_FALSE(seen.empty());
  const auto decoded = DecodeAll(dir / "out.mp3");
  // One second at 22050 Hz, within one 1152-sample frame.
  EXPECT_NEAR(double(decoded.size()), 22050.0, 1152.0);
}

TEST(Mp3Codec, DamagedOrMissingInputGivesDecoderStatus) {
  TempDir dir;
  // 5000 'a' bytes contain no 0xFF sync byte, so no frame can be found; the loop also tries a file
  // that does not exist.
  zvtest::WriteBytes(dir / "text.mp3", std::string(5000, 'a'));
  for (const auto& p : {dir / "text.mp3", dir / "missing.mp3"}) {
    zv::AudioClip clip;
    std::uint16_t rate = 0;
    const int st = zv::memImportMp3(p, clip, rate, 22050, true, false, 0);
    EXPECT_TRUE(zv::IsDecoderStatus(st)) << st;
    EXPECT_TRUE(zv::IsDecoderStatus(zv::Mp3ToMp3(p, dir / "o.mp3", 64, true, 22050)));
    EXPECT_FALSE(fs::exists(dir / "o.mp3"));
    zv::Mp3Info info;
    EXPECT_FALSE(zv::ReadMp3Info(p, info));
  }
  // An encoder refusal is an encoder status, never a file status.
  zv::AudioClip clip;
  clip.Samples = {1, 2, 3};
  clip.Count = 3;
  const int st = zv::memSaveMp3(clip, dir / "x.mp3", 22050, 7);  // no such bit rate
  // The encoder may accept the rate and return 0, or refuse it with an encoder status.
  EXPECT_TRUE(st == 0 || zv::IsEncoderStatus(st)) << st;
}

// An Info frame in front of a short file that claims three million frames (1.7 billion samples): the
// length estimate and the room an import reserves follow the file's size, not the claim.
TEST(Mp3Codec, InfoFrameClaimingMillionsOfFramesReservesByTheFileSize) {
  TempDir dir;
  zv::AudioClip clip;
  clip.Samples = zvtest::SpeechLike(22050, 22050);
  clip.Count = static_cast<std::int32_t>(clip.Samples.size());
  ASSERT_EQ(zv::memSaveMp3(clip, dir / "s", 22050, 64), 0);
  const std::string audio = zvtest::ReadBytes(dir / "s.mp3");
  ASSERT_EQ(static_cast<unsigned char>(audio[0]), 0xFF);
  // MPEG-2 Layer III mono, 64 kbit/s at 22050 Hz: 208 bytes a frame without padding; the tag follows
  // the 4-byte header and 9 bytes of side information.
  std::string info = audio.substr(0, 4);
  // Clears the padding bit so the frame built here is exactly 208 bytes.
  info[2] = static_cast<char>(info[2] & ~0x02);
  // After the "Xing" id, the flags word 00 00 00 01 says that a frame count follows.
  info += std::string(9, '\0') + "Xing" + std::string("\0\0\0\x01", 4);
  const std::uint32_t frames = 3000000;
  // Writes the frame count big-endian, most significant byte first.
  for (int shift = 24; shift >= 0; shift -= 8) info += static_cast<char>((frames >> shift) & 0xFF);
  info.resize(208, '\0');
  zvtest::WriteBytes(dir / "liar.mp3", info + audio);
  const auto size = static_cast<std::int64_t>(fs::file_size(dir / "liar.mp3"));

  zv::Mp3Decoder dec;
  ASSERT_EQ(dec.Open(dir / "liar.mp3"), 0);
  EXPECT_GT(dec.Length(), 0);
  // 64 kbit/s is 8000 bytes a second against 22050 samples, about 2.8 samples a byte; 24 a byte is
  // a loose ceiling far below 3000000*576, about 1.7 billion.
  EXPECT_LE(dec.Length(), size * 24 + 1152);
  zv::AudioClip back;
  std::uint16_t rate = 0;
  ASSERT_EQ(zv::memImportMp3(dir / "liar.mp3", back, rate, 22050, false, false, 0), 0);
  EXPECT_LE(static_cast<std::int64_t>(back.Samples.capacity()), size * 24 + 1152 + 16);
  // At least 20000 of the 22050 saved samples must still be decoded.
  EXPECT_GT(back.Count, 20000);
}

TEST(Mp3Codec, SaveAndReopenKeepsLengthRateAndMono) {
  TempDir dir;
  for (std::uint16_t rate : {22050, 44100, 16000}) {
    SCOPED_TRACE(rate);
    zv::AudioClip clip;
    // rate+1000 samples, so the length is not a whole number of 1152- or 576-sample frames.
    clip.Samples = zvtest::SpeechLike(rate + 1000, rate);
    clip.Count = static_cast<std::int32_t>(clip.Samples.size());
    std::vector<std::pair<int, int>> calls;
    ASSERT_EQ(
        zv::memSaveMp3(clip, dir / "s", rate, 64, [&](std::int32_t d, std::int32_t t) { calls.emplace_back(d, t); }),
        0);
    ASSERT_FALSE(calls.empty());
    // The last progress call must report the whole clip, with both values equal to Count.
    EXPECT_EQ(calls.back(), std::make_pair(clip.Count, clip.Count));
    zv::AudioClip back;
    std::uint16_t source = 0;
    // source receives the file's own rate, which must be the rate the clip was saved at.
    ASSERT_EQ(zv::memImportMp3(dir / "s.mp3", back, source, rate, true, false, 0), 0);
    EXPECT_EQ(source, rate);
    EXPECT_EQ(back.Count, clip.Count);
    // Saved again and reopened, nothing drifts.
    ASSERT_EQ(zv::memSaveMp3(back, dir / "s.mp3", rate, 64), 0);
    zv::AudioClip again;
    ASSERT_EQ(zv::memImportMp3(dir / "s.mp3", again, source, rate, true, false, 0), 0);
    EXPECT_EQ(again.Count, clip.Count);
  }
}
