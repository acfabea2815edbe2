#include "audio/sample_engine.h"

// In this file, in order: range, peak and byte helpers with the progress of two-pass work; the clip
// written as 16-bit bytes; SamplePlacer, which puts imported samples at the insertion point; the
// imports (WAV, MP3, raw); the effects (normalize, volume, fades, silence); delete; the saves
// (WAV, raw, MP3).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>

#include "audio/audio_file.h"
#include "audio/lame_coder.h"
#include "audio/mp3_decoder.h"
#include "audio/resampler.h"
#include "audio/riff_wave.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/strings.h"

namespace zv {

namespace {

constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();

// The range clamped to the clip.
void Clamp(const AudioClip& clip, std::int32_t& start, std::int32_t& end) {
  start = std::clamp(start, 0, clip.Count);
  end = std::clamp(end, start, clip.Count);
}

std::int32_t Narrow(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, kMaxCount)); }

std::filesystem::path WithExtension(std::filesystem::path file, const char* ext) {
  if (file.filename().string().find('.') == std::string::npos) file += ext;
  return file;
}

// Two passes over a range of n samples report (i, 2n) at every (n div 300)-th sample, for n above 300.
class RangeProgress {
 public:
  RangeProgress(const Progress& p, std::int32_t n) : p_(p), n_(n), step_(n > 300 ? n / 300 : 0) {}
  void At(int pass, std::int32_t offset) const {
    if (p_ && step_ > 0 && offset % step_ == 0) p_(pass * n_ + offset + 1, 2 * n_);
  }

 private:
  const Progress& p_;
  std::int32_t n_, step_;
};

int Peak(const AudioClip& clip, std::int32_t start, std::int32_t end, const RangeProgress& rp) {
  int peak = 0;
  for (std::int32_t i = start; i < end; ++i) {
    peak = std::max(peak, std::abs(int(clip.Samples[i])));
    rp.At(0, i - start);
  }
  return peak;
}

void Scale(AudioClip& clip, std::int32_t start, std::int32_t end, double factor, const RangeProgress& rp) {
  for (std::int32_t i = start; i < end; ++i) {
    clip.Samples[i] = static_cast<std::int16_t>(std::clamp(double(clip.Samples[i]) * factor, -32768.0, 32767.0));
    rp.At(1, i - start);
  }
}

std::int16_t Le16(const char* p) {
  return static_cast<std::int16_t>(std::uint16_t(std::uint8_t(p[0])) | std::uint16_t(std::uint8_t(p[1])) << 8);
}

// Samples of a block of little-endian bytes.
void DecodeLe(const char* bytes, std::size_t n, std::vector<std::int16_t>& out) {
  out.resize(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = Le16(bytes + 2 * i);
}

int WriteWhole(const std::filesystem::path& file, const std::string& data, int failure) {
  try {
    WriteFileAtomic(file, data);
  } catch (const Error&) {
    return failure;
  }
  return kStatusOk;
}

// The clip's samples as 16-bit little-endian bytes, resampled to 22050 Hz when asked, in blocks of 512.
void AppendClip(std::string& out, const AudioClip& clip, std::uint16_t rate, bool convert_to_22050,
                const Progress& progress) {
  std::optional<KResampler> conv;
  if (convert_to_22050 && rate != 22050 && rate > 0) conv.emplace(rate, 22050);
  std::vector<std::int16_t> converted;
  const std::int32_t n = clip.Count;
  for (std::int32_t at = 0; at < n; at += 512) {
    const std::size_t len = static_cast<std::size_t>(std::min(512, n - at));
    std::span<const std::int16_t> block(clip.Samples.data() + at, len);
    if (conv) {
      converted.clear();
      conv->Process(block, converted);
      AppendSamples(out, converted.data(), converted.size());
    } else {
      AppendSamples(out, block.data(), block.size());
    }
    if (progress) progress(at + static_cast<std::int32_t>(len), n);
  }
}

// The samples a file of this many frames brings at the target rate (converted) or its own.
double Incoming(double frames, int file_rate, std::uint16_t target_rate, bool convert) {
  const bool converting = convert && target_rate > 0 && file_rate > 0 && target_rate != file_rate;
  return converting ? frames * target_rate / file_rate : frames;
}

double WavFrames(const WavReader& reader) { return double(reader.DataSize()) / std::max(1, reader.FrameBytes()); }

double RawFrames(std::int64_t file_size) { return static_cast<double>(std::max<std::int64_t>(file_size - 6, 0) / 2); }

// Room for the samples a file will add, so a long import does not copy the clip again and again.
void ReserveFor(AudioClip& clip, double added) {
  const double want = double(clip.Count) + added + 16;
  if (want <= double(clip.Samples.capacity()) || want > double(kMaxCount)) return;
  try {
    clip.Samples.reserve(static_cast<std::size_t>(want));
  } catch (const std::exception&) {
    // Growing step by step still works, or reports -30 when memory really runs out.
  }
}

// Puts new samples at the clip's insertion point: with insert on, the samples after it are set aside and
// written back behind the new ones; with it off they are overwritten (or, with append, the new ones go last).
class SamplePlacer {
 public:
  // Returns through Status() kStatusNoMemory when the samples after the point cannot be set aside.
  SamplePlacer(AudioClip& clip, std::int32_t position, bool insert, bool append);
  ~SamplePlacer() { Finish(); }
  int Status() const { return status_; }
  // From now on, samples given to Put are resampled first.
  void Convert(int from_rate, int to_rate) { conv_.emplace(from_rate, to_rate); }
  bool Converting() const { return conv_.has_value(); }
  // Adds samples (converted, when asked) at the current point; false (status -30) when the clip cannot grow.
  bool Put(std::span<const std::int16_t> samples) {
    if (!conv_) return Put(samples.data(), samples.size());
    converted_.clear();
    conv_->Process(samples, converted_);
    return Put(converted_.data(), converted_.size());
  }
  bool Put(const std::int16_t* s, std::size_t n);
  // Writes the samples set aside back after the new ones.
  void Finish();

 private:
  AudioClip& clip_;
  std::int32_t at_;
  std::int32_t origin_ = 0;
  std::vector<std::int16_t> tail_;
  bool finished_ = false;
  int status_ = kStatusOk;
  std::optional<KResampler> conv_;
  std::vector<std::int16_t> converted_;
};

}  // namespace

SamplePlacer::SamplePlacer(AudioClip& clip, std::int32_t position, bool insert, bool append) : clip_(clip) {
  at_ = std::clamp(position, 0, clip.Count);
  if (append && !insert) at_ = clip.Count;
  if (insert && at_ < clip.Count) {
    try {
      tail_.assign(clip.Samples.begin() + at_, clip.Samples.begin() + clip.Count);
    } catch (const std::bad_alloc&) {
      status_ = kStatusNoMemory;
      finished_ = true;
      return;
    }
    clip.Count = at_;
  }
  origin_ = at_;
}

bool SamplePlacer::Put(const std::int16_t* s, std::size_t n) {
  if (finished_ || n == 0) return !finished_;
  if (at_ + std::int64_t(n) + std::int64_t(tail_.size()) > kMaxClipSamples) {
    status_ = kStatusNoMemory;
    return false;
  }
  // Overwrite what the vector already holds, append the rest (no zero fill first).
  const std::size_t size = clip_.Samples.size();
  const std::size_t in_place = std::min(n, size > std::size_t(at_) ? size - std::size_t(at_) : 0);
  try {
    clip_.Samples.insert(clip_.Samples.end(), s + in_place, s + n);
  } catch (const std::exception&) {
    status_ = kStatusNoMemory;
    return false;
  }
  std::copy(s, s + in_place, clip_.Samples.begin() + at_);
  at_ += static_cast<std::int32_t>(n);
  clip_.Count = std::max(clip_.Count, at_);
  return true;
}

void SamplePlacer::Finish() {
  if (finished_) return;
  finished_ = true;
  if (tail_.empty()) return;
  const std::size_t need = static_cast<std::size_t>(at_) + tail_.size();
  try {
    if (clip_.Samples.size() < need) clip_.Samples.resize(need);
  } catch (const std::exception&) {
    // No room for the new samples and the old tail together: drop the new ones, keep the clip as it was
    // (the vector never shrinks, so the old layout still fits).
    std::copy(tail_.begin(), tail_.end(), clip_.Samples.begin() + origin_);
    clip_.Count = origin_ + static_cast<std::int32_t>(tail_.size());
    status_ = kStatusNoMemory;
    return;
  }
  std::copy(tail_.begin(), tail_.end(), clip_.Samples.begin() + at_);
  clip_.Count = at_ + static_cast<std::int32_t>(tail_.size());
  tail_.clear();
}

std::string ClipTooLongText(std::uint32_t rate) {
  const std::int64_t seconds = kMaxClipSamples / std::max<std::uint32_t>(rate, 1);
  char longest[32];
  std::snprintf(longest, sizeof longest, "%lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  return TextF(Msg::ClipTooLong, {longest, std::to_string(rate)});
}

std::int64_t SoundFileSamples(const std::filesystem::path& file, std::uint16_t target_rate, bool convert,
                              std::uint32_t* file_rate) {
  double frames = 0;
  int rate = 0;
  switch (SoundKindOf(file)) {
    case SoundFileKind::Wav: {
      WavReader reader;
      if (reader.Open(file) != kStatusOk) return -1;
      rate = static_cast<int>(reader.Format().Rate);
      frames = WavFrames(reader);
      break;
    }
    case SoundFileKind::Mp3: {
      Mp3Decoder dec;
      if (dec.Open(file) != kStatusOk) return -1;
      rate = dec.Rate();
      frames = static_cast<double>(dec.Length());
      break;
    }
    case SoundFileKind::Raw: {
      FilePtr f = OpenForReading(file);
      char head[6];
      if (!f || std::fread(head, 1, 6, f.get()) != 6 || std::memcmp(head, "AERF", 4) != 0) return -1;
      rate = static_cast<std::uint16_t>(Le16(head + 4));
      std::error_code ec;
      frames = RawFrames(static_cast<std::int64_t>(std::filesystem::file_size(file, ec)));
      if (ec) return -1;
      break;
    }
  }
  if (file_rate) *file_rate = static_cast<std::uint32_t>(rate);
  return static_cast<std::int64_t>(std::ceil(Incoming(frames, rate, target_rate, convert)));
}

int memImportWav(const std::filesystem::path& file, AudioClip& clip, std::uint16_t& source_rate,
                 std::uint16_t target_rate, bool convert, bool insert, std::int32_t position,
                 const Progress& progress) {
  WavReader reader;
  const int st = reader.Open(file);
  if (reader.Format().Rate > 0 && reader.Format().Rate <= 65535)
    source_rate = static_cast<std::uint16_t>(reader.Format().Rate);
  if (st != kStatusOk) return st;
  const int file_rate = static_cast<int>(reader.Format().Rate);
  const bool converting = convert && target_rate > 0 && target_rate != file_rate;
  const double incoming = Incoming(WavFrames(reader), file_rate, target_rate, convert);
  // As for raw files: samples the clip cannot hold are refused by the file's size, before a byte is
  // read, instead of after gigabytes were.
  if (double(insert ? clip.Count : std::max(0, position)) + incoming > double(kMaxClipSamples)) return kStatusNoMemory;
  SamplePlacer placer(clip, position, insert, false);
  if (placer.Status() != kStatusOk) return placer.Status();
  if (converting) placer.Convert(file_rate, target_rate);
  ReserveFor(clip, incoming);
  std::vector<std::int16_t> block;
  for (;;) {
    block.clear();
    const std::size_t frames = reader.ReadMono(block, 512);
    if (!placer.Put(block)) break;
    // Bytes of a data chunk past 2 GB are counted in halves, so the bar still moves to its end.
    const int shift = reader.DataSize() > std::uint32_t(kMaxCount) ? 1 : 0;
    if (progress) progress(Narrow(reader.Position() >> shift), Narrow(reader.DataSize() >> shift));
    if (frames < 512) break;
  }
  placer.Finish();
  return placer.Status();
}

int memImportMp3(const std::filesystem::path& file, AudioClip& clip, std::uint16_t& source_rate,
                 std::uint16_t target_rate, bool convert, bool insert, std::int32_t position,
                 const Progress& progress) {
  Mp3Decoder dec;
  if (const int st = dec.Open(file); st != kStatusOk) return st;
  source_rate = static_cast<std::uint16_t>(dec.Rate());
  // The decoder's estimate of the length refuses a file the clip cannot hold before it is decoded.
  const double incoming = Incoming(static_cast<double>(dec.Length()), dec.Rate(), target_rate, convert);
  if (double(insert ? clip.Count : std::max(0, position)) + incoming > double(kMaxClipSamples)) return kStatusNoMemory;
  SamplePlacer placer(clip, position, insert, false);
  if (placer.Status() != kStatusOk) return placer.Status();
  if (convert && target_rate > 0 && target_rate != dec.Rate()) placer.Convert(dec.Rate(), target_rate);
  const std::int32_t total = Narrow(dec.Length());
  ReserveFor(clip, placer.Converting() ? double(total) * target_rate / dec.Rate() : double(total));
  for (;;) {
    const std::span<const std::int16_t> frame = dec.ReadFrame();
    if (frame.empty() || !placer.Put(frame)) break;
    if (progress) progress(Narrow(dec.Position()), total);
  }
  placer.Finish();
  if (placer.Status() == kStatusOk && placer.Converting()) source_rate = target_rate;
  return placer.Status();
}

int memImportRaw(const std::filesystem::path& file, AudioClip& clip, std::uint16_t& source_rate,
                 std::uint16_t target_rate, bool convert, bool insert, std::int32_t position,
                 const Progress& progress) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) return kRawCannotOpen;
  FilePtr f = OpenForReading(file);
  if (!f) return kRawCannotOpen;
  const std::int64_t file_size = static_cast<std::int64_t>(std::filesystem::file_size(file, ec));
  char head[6];
  if (std::fread(head, 1, 6, f.get()) != 6 || std::memcmp(head, "AERF", 4) != 0) return kRawBadTag;
  const auto rate = static_cast<std::uint16_t>(Le16(head + 4));
  if (rate < kMinSampleRate) return kRawBadTag;
  source_rate = rate;
  const std::int32_t count0 = clip.Count;
  const std::int32_t pos0 = std::max(0, position);
  // The file's size tells how many samples it brings: one the clip cannot hold is refused before a
  // byte is read (a sparse file of gigabytes would otherwise fill the memory first).
  const double incoming = Incoming(RawFrames(file_size), rate, target_rate, convert);
  if (static_cast<double>(count0) + incoming > static_cast<double>(kMaxClipSamples)) return kStatusNoMemory;
  SamplePlacer placer(clip, position, insert, true);
  if (placer.Status() != kStatusOk) return placer.Status();
  if (convert && target_rate > 0 && target_rate != rate) placer.Convert(rate, target_rate);
  std::vector<char> bytes(2048);
  std::vector<std::int16_t> block;
  std::int64_t read = 0;
  for (;;) {
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f.get());
    read += static_cast<std::int64_t>(got);
    DecodeLe(bytes.data(), got / 2, block);
    if (!placer.Put(block)) break;
    if (progress) progress(Narrow(read), Narrow(file_size + count0 - pos0 - 6));
    if (got < bytes.size()) break;
  }
  placer.Finish();
  return placer.Status();
}

int memImportRawPcm(AudioClip& clip, std::istream& stream, const Progress& progress, std::int32_t position) {
  stream.clear();
  stream.seekg(0, std::ios::end);
  // A stream that is no regular file may report any end (a folder reports the largest offset).
  const std::int64_t size = std::clamp<std::int64_t>(static_cast<std::int64_t>(stream.tellg()), 0, 2 * kMaxCount);
  stream.seekg(0);
  const std::int32_t count0 = clip.Count;
  const std::int32_t pos0 = std::max(0, position);
  SamplePlacer placer(clip, position, true, false);
  if (placer.Status() != kStatusOk) return placer.Status();
  std::vector<char> bytes(2048);
  std::vector<std::int16_t> block;
  std::int64_t read = 0;
  while (stream) {
    stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const auto got = static_cast<std::size_t>(stream.gcount());
    read += static_cast<std::int64_t>(got);
    DecodeLe(bytes.data(), got / 2, block);
    if (!placer.Put(block)) break;
    if (progress) progress(Narrow(read), Narrow(size + count0 - pos0));
    if (got < bytes.size()) break;
  }
  placer.Finish();
  return placer.Status();
}

int memNormalize(AudioClip& clip, std::int32_t start, std::int32_t end, const Progress& progress) {
  Clamp(clip, start, end);
  if (start == end) return kStatusOk;
  const RangeProgress rp(progress, end - start);
  const int peak = Peak(clip, start, end, rp);
  Scale(clip, start, end, peak == 0 ? 0.0 : 32700.0 / peak, rp);
  return kStatusOk;
}

int memAdjustVolume(AudioClip& clip, std::int32_t start, std::int32_t end, int percent, const Progress& progress) {
  Clamp(clip, start, end);
  if (start == end) return kStatusOk;
  const RangeProgress rp(progress, end - start);
  const int peak = Peak(clip, start, end, rp);
  const double factor = std::int64_t(percent) * peak / 100 < 32701 ? percent / 100.0 : 32700.0 / peak;
  Scale(clip, start, end, factor, rp);
  return kStatusOk;
}

int memFade(AudioClip& clip, std::int32_t start, std::int32_t end, int start_percent, int end_percent,
            const Progress& progress) {
  Clamp(clip, start, end);
  if (start == end) return kStatusOk;
  const std::int32_t n = end - start;
  const RangeProgress rp(progress, n);
  for (std::int32_t i = 0; i < n; ++i) rp.At(0, i);  // the first pass of the shared progress scheme
  double gain = start_percent / 100.0;
  const double step = n > 1 ? (end_percent - start_percent) / 100.0 / (n - 1) : 0.0;
  for (std::int32_t i = start; i < end; ++i) {
    clip.Samples[i] = static_cast<std::int16_t>(std::clamp(clip.Samples[i] * gain, -32700.0, 32700.0));
    gain += step;
    rp.At(1, i - start);
  }
  return kStatusOk;
}

int memSilence(AudioClip& clip, std::int32_t start, std::int32_t end, const Progress&) {
  Clamp(clip, start, end);
  std::fill(clip.Samples.begin() + start, clip.Samples.begin() + end, std::int16_t(0));
  return kStatusOk;
}

int memInsertSilence(AudioClip& clip, std::int32_t position, std::int32_t milliseconds, std::uint16_t rate,
                     const Progress& progress) {
  if (milliseconds <= 0) return kStatusOk;
  const std::int64_t n = std::int64_t(milliseconds) * rate / 1000;
  if (n + clip.Count > kMaxClipSamples) return kStatusNoMemory;
  SamplePlacer placer(clip, position, true, false);
  if (placer.Status() != kStatusOk) return placer.Status();
  const std::vector<std::int16_t> zeros(4096, 0);
  for (std::int64_t done = 0; done < n;) {
    const std::size_t k = static_cast<std::size_t>(std::min<std::int64_t>(4096, n - done));
    if (!placer.Put(zeros.data(), k)) break;
    done += static_cast<std::int64_t>(k);
    if (progress) progress(Narrow(done), Narrow(n));
  }
  placer.Finish();
  return placer.Status();
}

int memDelete(AudioClip& clip, std::int32_t start, std::int32_t end, const Progress&) {
  Clamp(clip, start, end);
  std::copy(clip.Samples.begin() + end, clip.Samples.begin() + clip.Count, clip.Samples.begin() + start);
  clip.Count -= end - start;
  return kStatusOk;
}

int memSaveWav(const AudioClip& clip, std::filesystem::path file, std::uint16_t rate, bool convert_to_22050,
               const Progress& progress) {
  file = WithExtension(std::move(file), ".Wav");
  if (rate == 0) return kWavSaveFmt;
  std::string data;
  try {
    AppendClip(data, clip, rate, convert_to_22050, progress);
  } catch (const std::bad_alloc&) {
    return kWavSaveData;
  }
  const std::uint32_t out_rate = convert_to_22050 ? 22050 : rate;
  if (data.size() > 0xFFFFFFFFu - 38) return kWavSaveLeaveData;  // beyond what RIFF sizes can hold
  return WriteWhole(file, WavHeader(out_rate, static_cast<std::uint32_t>(data.size())) + data, kWavSaveCreate);
}

int memSaveRaw(const AudioClip& clip, std::filesystem::path file, std::uint16_t rate, bool convert_to_22050,
               const Progress& progress) {
  file = WithExtension(std::move(file), ".raw");
  if (rate == 0) return kRawCannotOpen;  // a clip file of rate 0 could never be read back
  std::string data = "AERF";
  PutU16(data, convert_to_22050 ? 22050 : rate);
  try {
    AppendClip(data, clip, rate, convert_to_22050, progress);
  } catch (const std::bad_alloc&) {
    return kRawCannotOpen;
  }
  return WriteWhole(file, data, kRawCannotOpen);
}

int memSaveMp3(const AudioClip& clip, std::filesystem::path file, std::uint16_t rate, int kbps,
               const Progress& progress) {
  file = WithExtension(std::move(file), ".mp3");
  TLameCoder coder;
  coder.SetSampleRate(rate);
  coder.SetBitrate(kbps);
  std::string mp3;
  const int st = EncodeMono(coder, std::span<const std::int16_t>(clip.Samples.data(), clip.Count), mp3, progress);
  if (st != kStatusOk) return st;
  if (progress) progress(clip.Count, clip.Count);
  return WriteWhole(file, mp3, kMp3CannotCreate);
}

}  // namespace zv
