/*
 * Reads PCM WAV files and writes the pieces of a 16-bit mono WAV file. WavReader::Open walks the
 * RIFF chunks to find "fmt " and "data", checks the format and leaves the file positioned at the
 * first sample. Read, ReadMono and Seek keep position_ inside the data chunk. FramesToMono turns
 * 8-bit or 16-bit, mono or stereo frames into 16-bit mono, and the writer helpers build the header
 * and little-endian sample bytes.
 */
#include "audio/riff_wave.h"

#include <algorithm>
#include <cstring>

#include "audio/audio_status.h"

namespace zv {

namespace {

std::uint32_t U32(const std::uint8_t* p) {
  // Assembles bytes little-endian, whatever the host's byte order.
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

bool SeekTo(std::FILE* f, std::int64_t pos) { return fseeko(f, static_cast<off_t>(pos), SEEK_SET) == 0; }

// Looks for a chunk with the given id from pos up to end; fills its data offset and size.
bool FindChunk(std::FILE* f, std::int64_t pos, std::int64_t end, const char* id, std::int64_t& data_pos,
               std::uint32_t& size) {
  // A chunk is only considered when its full 8-byte header lies before end.
  while (pos + 8 <= end) {
    std::uint8_t head[8];
    if (!SeekTo(f, pos) || std::fread(head, 1, 8, f) != 8) return false;
    const std::uint32_t n = U32(head + 4);
    if (std::memcmp(head, id, 4) == 0) {
      data_pos = pos + 8;
      size = n;
      return true;
    }
    // Odd-sized chunks carry one pad byte: a chunk of 5 bytes at pos leaves the next header at pos
    // + 14.
    pos += 8 + std::int64_t(n) + (n & 1);
  }
  return false;
}

}  // namespace

FilePtr OpenForReading(const std::filesystem::path& path) { return FilePtr(std::fopen(path.c_str(), "rb")); }

int WavReader::Open(const std::filesystem::path& path) {
  file_ = OpenForReading(path);
  format_ = {};
  data_start_ = 0;
  data_size_ = 0;
  position_ = 0;
  if (!file_) return kWavCannotOpen;
  std::FILE* f = file_.get();
  std::error_code ec;
  // Opening a directory can succeed, so it is rejected here before any read is tried.
  if (std::filesystem::is_directory(path, ec)) {
    file_.reset();
    return kWavCannotOpen;
  }
  if (fseeko(f, 0, SEEK_END) != 0) return kWavCannotOpen;
  const std::int64_t file_size = ftello(f);

  std::uint8_t riff[12];
  if (!SeekTo(f, 0) || std::fread(riff, 1, 12, f) != 12 || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0)
    return kWavNoWaveForm;
  const std::uint32_t riff_size = U32(riff + 4);
  // A RIFF size too small to hold anything (streamed files) means "to the end of the file".
  const std::int64_t end = riff_size >= 4 ? std::min<std::int64_t>(8 + std::int64_t(riff_size), file_size) : file_size;

  std::int64_t fmt_pos = 0;
  std::uint32_t fmt_size = 0;
  if (!FindChunk(f, 12, end, "fmt ", fmt_pos, fmt_size)) return kWavNoFmt;
  if (fmt_size < 16) return kWavFmtTooShort;
  // The whole fmt chunk must lie inside the file, even though at most 18 bytes of it are read.
  if (fmt_pos + std::int64_t(fmt_size) > file_size) return kWavFmtShortRead;
  std::uint8_t fmt[18] = {};
  // Bytes 16 and 17 hold the extra-size field, which only exists when the chunk is 18 bytes or
  // longer.
  const std::size_t want = std::min<std::uint32_t>(fmt_size, 18);
  if (!SeekTo(f, fmt_pos) || std::fread(fmt, 1, want, f) != want) return kWavFmtShortRead;
  format_.Tag = U16(fmt);
  format_.Channels = U16(fmt + 2);
  format_.Rate = U32(fmt + 4);
  format_.BytesPerSecond = U32(fmt + 8);
  format_.BlockAlign = U16(fmt + 12);
  format_.Bits = U16(fmt + 14);
  format_.ExtraSize = fmt_size >= 18 ? U16(fmt + 16) : 0;
  // Rates must fit the clip's 16-bit field; below kMinSampleRate no file is sound, and converting one
  // would blow a few bytes up to gigabytes.
  if (format_.Tag != 1 || (format_.Channels != 1 && format_.Channels != 2) ||
      (format_.Bits != 8 && format_.Bits != 16) || format_.Rate < kMinSampleRate || format_.Rate > 65535)
    return kWavNotSupported;
  // The data chunk is searched from after the fmt chunk and its pad byte.
  const std::int64_t after_fmt = fmt_pos + std::int64_t(fmt_size) + (fmt_size & 1);
  if (!SeekTo(f, after_fmt)) return kWavCannotLeaveFmt;

  std::uint32_t size = 0;
  if (!FindChunk(f, after_fmt, end, "data", data_start_, size)) return kWavNoData;
  // The size is clamped to the bytes actually in the file: a header claiming 1,000,000 bytes with
  // only 500 left gives 500.
  data_size_ = static_cast<std::uint32_t>(std::clamp<std::int64_t>(file_size - data_start_, 0, size));
  if (!SeekTo(f, data_start_)) return kWavNoData;
  return kStatusOk;
}

void WavReader::Seek(std::uint32_t offset) {
  if (!file_) return;
  const std::uint32_t fb = static_cast<std::uint32_t>(std::max(1, FrameBytes()));
  offset = std::min(offset, data_size_);
  // Offsets are clamped to the data and rounded down to a whole frame: with 4-byte frames, 10
  // becomes 8.
  offset -= offset % fb;
  if (SeekTo(file_.get(), data_start_ + offset)) position_ = offset;
}

std::size_t WavReader::Read(void* buffer, std::size_t n) {
  if (!file_) return 0;
  // Reads are limited to the data chunk, so chunks after it are never taken as samples.
  n = std::min<std::size_t>(n, data_size_ - position_);
  const std::size_t got = std::fread(buffer, 1, n, file_.get());
  position_ += static_cast<std::uint32_t>(got);
  return got;
}

std::size_t WavReader::ReadMono(std::vector<std::int16_t>& out, std::size_t max_frames) {
  const int fb = FrameBytes();
  if (fb <= 0) return 0;
  block_.resize(max_frames * fb);
  // A partial frame at the end is dropped from the count. A return below max_frames means the data
  // is exhausted.
  const std::size_t frames = Read(block_.data(), block_.size()) / fb;
  const std::size_t at = out.size();
  out.resize(at + frames);
  FramesToMono(block_.data(), frames, format_.Channels, format_.Bits, out.data() + at);
  return frames;
}

void FramesToMono(const std::uint8_t* b, std::size_t frames, int channels, int bits, std::int16_t* out) {
  if (bits == 8 && channels == 1) {
    // 8-bit samples are unsigned around 128. For example, 255 becomes 127 × 256 = 32512 and 0
    // becomes -32768.
    for (std::size_t i = 0; i < frames; ++i) out[i] = static_cast<std::int16_t>((int(b[i]) - 128) * 256);
  } else if (bits == 8) {
    for (std::size_t i = 0; i < frames; ++i)
      out[i] = static_cast<std::int16_t>(((int(b[2 * i]) - 128) + (int(b[2 * i + 1]) - 128)) * 128);
  } else if (channels == 1) {
    // 16-bit samples are little-endian and signed, so the unsigned value is reinterpreted as
    // signed.
    for (std::size_t i = 0; i < frames; ++i) out[i] = static_cast<std::int16_t>(U16(b + 2 * i));
  } else {
    for (std::size_t i = 0; i < frames; ++i)
      out[i] = FoldStereo(static_cast<std::int16_t>(U16(b + 4 * i)), static_cast<std::int16_t>(U16(b + 4 * i + 2)));
  }
}

void PutU16(std::string& s, std::uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}

void PutU32(std::string& s, std::uint32_t v) {
  PutU16(s, static_cast<std::uint16_t>(v & 0xFFFF));
  PutU16(s, static_cast<std::uint16_t>(v >> 16));
}

void AppendSamples(std::string& s, const std::int16_t* samples, std::size_t n) {
  const std::size_t at = s.size();
  // The string is resized once and filled in place, with low byte first whatever the host order.
  s.resize(at + 2 * n);
  char* p = s.data() + at;
  for (std::size_t i = 0; i < n; ++i) {
    const auto v = static_cast<std::uint16_t>(samples[i]);
    p[2 * i] = static_cast<char>(v & 0xFF);
    p[2 * i + 1] = static_cast<char>(v >> 8);
  }
}

std::string WavHeader(std::uint32_t rate, std::uint32_t data_bytes) {
  std::string h;
  // The header is 46 bytes: 12 for RIFF and WAVE, 26 for the 18-byte fmt chunk and its header, and
  // 8 for the data header.
  h.reserve(46);
  h += "RIFF";
  // The RIFF size counts everything after its own 8 bytes: 46 − 8 = 38, plus the data.
  PutU32(h, 38 + data_bytes);
  h += "WAVEfmt ";
  PutU32(h, 18);
  PutU16(h, 1);  // PCM
  PutU16(h, 1);  // mono
  PutU32(h, rate);
  // Mono 16-bit means 2 bytes per frame: 22050 Hz gives 44100 bytes per second and a block align
  // of 2.
  PutU32(h, 2 * rate);
  PutU16(h, 2);
  PutU16(h, 16);
  // This is the extra-size field, which makes the fmt chunk 18 bytes.
  PutU16(h, 0);
  h += "data";
  PutU32(h, data_bytes);
  return h;
}

}  // namespace zv
