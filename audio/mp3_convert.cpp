/*
 * Converts a whole WAV or MP3 file into a mono MP3 file. Each converter opens its source, sets up
 * a TLameCoder at either the target rate or the source rate, and feeds the samples through
 * ChunkedEncoder. ChunkedEncoder resamples when needed and regroups the samples into the coder's
 * fixed chunk size. Finish encodes the tail, puts the Info frame in place and writes the file in
 * one atomic step. Any error before Finish therefore leaves the destination untouched.
 */
#include "audio/mp3_convert.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/audio_status.h"
#include "audio/lame_coder.h"
#include "audio/mp3_decoder.h"
#include "audio/resampler.h"
#include "audio/riff_wave.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/rounding.h"

namespace zv {

namespace {

// Converted samples in, whole encoder chunks out; the tail is encoded at the end so nothing is lost.
class ChunkedEncoder {
 public:
  ChunkedEncoder(TLameCoder& coder, int source_rate, int target_rate, bool convert)
      : coder_(coder), ring_(static_cast<std::size_t>(coder.ChunkSize())) {
    if (convert && target_rate != source_rate) conv_.emplace(source_rate, target_rate);
  }

  int Add(std::span<const std::int16_t> samples) {
    if (conv_) {
      // converted_ is reused between calls. Process appends, so the buffer is emptied first.
      converted_.clear();
      conv_->Process(samples, converted_);
      samples = converted_;
    }
    ring_.Write(samples);
    // Only whole blocks are encoded here, and any remainder waits in the ring for the next Add or
    // for Finish.
    for (auto block = ring_.NextBlock(); !block.empty(); block = ring_.NextBlock())
      if (int r = coder_.EncodeChunk(block, mp3_); r != kStatusOk) return r;
    return kStatusOk;
  }

  // Encodes the rest, flushes and writes the file with its Info frame.
  int Finish(const std::filesystem::path& path) {
    if (auto rest = ring_.TakeRest(); !rest.empty())
      if (int r = coder_.EncodeChunk(rest, mp3_); r != kStatusOk) return r;
    if (int r = coder_.DeinitStream(mp3_); r != kStatusOk) return r;
    const std::string tag = coder_.InfoFrame();
    if (!tag.empty() && tag.size() <= mp3_.size()) mp3_.replace(0, tag.size(), tag);
    coder_.CloseStream();
    try {
      WriteFileAtomic(path, mp3_);
    } catch (const Error&) {
      // Any Error from the atomic write becomes this one status, and the destination keeps its old
      // content.
      return kMp3CannotCreate;
    }
    return kStatusOk;
  }

 private:
  TLameCoder& coder_;
  KBlockBuffer ring_;
  std::optional<KResampler> conv_;
  std::vector<std::int16_t> converted_;
  std::string mp3_;
};

std::uint16_t Percent(std::int64_t done, std::int64_t total) {
  // Rounds half to even: 1 of 3 gives 33.33, so 33, and 1 of 8 gives 12.5, so 12. Callers only
  // call it with a total above 0.
  return static_cast<std::uint16_t>(RoundHalfEven(double(done) * 100.0 / double(total)));
}

}  // namespace

int WaveToMp3(const std::filesystem::path& wav, const std::filesystem::path& mp3, std::uint16_t kbps, bool convert,
              std::uint16_t target_rate, const ConvertProgress& progress) {
  WavReader reader;
  if (int st = reader.Open(wav); st != kStatusOk) return st;
  const int file_rate = static_cast<int>(reader.Format().Rate);
  // A target equal to the file's rate needs no resampler, even with convert on.
  const bool resample = convert && target_rate > 0 && target_rate != file_rate;
  TLameCoder coder;
  coder.SetMode(TLameMode::MONO);
  coder.SetSampleRate(convert && target_rate > 0 ? target_rate : file_rate);
  coder.SetBitrate(kbps);
  // InitStream must succeed before the ChunkedEncoder is built, because the encoder's ring takes
  // its block size from ChunkSize().
  if (int st = coder.InitStream(); st != kStatusOk) return st;
  ChunkedEncoder enc(coder, file_rate, coder.SampleRate, resample);
  const std::size_t chunk = static_cast<std::size_t>(coder.ChunkSize());
  const std::uint32_t data_size = reader.DataSize();
  std::vector<std::int16_t> block;
  bool cancel = false;
  for (;;) {
    block.clear();
    // Reads at most one chunk of frames at the file's rate. After resampling, the count may
    // differ, and the ring regroups it.
    const std::size_t frames = reader.ReadMono(block, chunk);
    if (int st = enc.Add(block); st != kStatusOk) return st;
    // Position and DataSize both count data bytes, so the percent reflects how much of the data
    // chunk has been read.
    if (progress && data_size != 0) progress(Percent(reader.Position(), data_size), cancel);
    // A short read marks the end of the data. A cancel stops here, but Finish still writes what
    // was encoded.
    if (frames < chunk || cancel) break;
  }
  reader.Close();
  if (int st = enc.Finish(mp3); st != kStatusOk) return st;
  // 100 is reported only on a full run, because a cancelled run has already had its last report.
  if (!cancel && progress && data_size != 0) progress(100, cancel);
  return kStatusOk;
}

int Mp3ToMp3(const std::filesystem::path& source, const std::filesystem::path& destination, std::uint16_t kbps,
             bool convert, std::uint16_t target_rate, const ConvertProgress& progress) {
  Mp3Decoder dec;
  if (int st = dec.Open(source); st != kStatusOk) return st;
  const bool resample = convert && target_rate > 0 && target_rate != dec.Rate();
  TLameCoder coder;
  coder.SetMode(TLameMode::MONO);
  coder.SetSampleRate(convert && target_rate > 0 ? target_rate : dec.Rate());
  coder.SetBitrate(kbps);
  if (int st = coder.InitStream(); st != kStatusOk) return st;
  ChunkedEncoder enc(coder, dec.Rate(), coder.SampleRate, resample);
  const std::int64_t total = dec.Length();
  bool cancel = false;
  while (!cancel) {
    const std::span<const std::int16_t> frame = dec.ReadFrame();
    if (frame.empty()) break;
    if (int st = enc.Add(frame); st != kStatusOk) return st;
    // Length() is an estimate and the position can pass it, so the position is capped to keep the
    // percent at 100 or below.
    if (progress && total > 0) progress(Percent(std::min(dec.Position(), total), total), cancel);
  }
  dec.Close();
  // The decoder is closed before the file is written, so a destination that names the source is
  // only replaced after reading ends.
  return enc.Finish(destination);
}

}  // namespace zv
