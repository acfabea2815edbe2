#pragma once
// Our own RIFF WAVE reader and writer. The reader distinguishes every way a file can fail (the engine's
// status codes -1 to -8) and never reads past the "data" chunk, so chunks after the samples (LIST, id3)
// are not taken for audio.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zv {

// The lowest sample rate a sound file is read with: slower "sound" is a damaged or hostile file.
constexpr std::uint32_t kMinSampleRate = 1000;

struct WavFormat {
  std::uint16_t Tag = 0;
  std::uint16_t Channels = 0;
  std::uint32_t Rate = 0;
  std::uint32_t BytesPerSecond = 0;
  std::uint16_t BlockAlign = 0;
  std::uint16_t Bits = 0;
  std::uint16_t ExtraSize = 0;
};

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens a file for reading only; empty when it cannot be opened.
FilePtr OpenForReading(const std::filesystem::path& path);

class WavReader {
 public:
  // Opens the file read-only, reads and checks its format and moves to the start of the samples.
  // 0, or kWavCannotOpen .. kWavNoData. The format is filled as far as it was read.
  int Open(const std::filesystem::path& path);
  void Close() { file_.reset(); }
  bool IsOpen() const { return file_ != nullptr; }

  const WavFormat& Format() const { return format_; }
  // Bytes in one sample frame (all channels).
  int FrameBytes() const { return format_.Channels * (format_.Bits / 8); }
  // Bytes of sample data, limited to what the file really holds.
  std::uint32_t DataSize() const { return data_size_; }
  // Read position in bytes from the first sample.
  std::uint32_t Position() const { return position_; }
  // Moves to a byte offset in the samples (rounded down to a whole frame, at most the data size).
  void Seek(std::uint32_t offset);

  // Reads up to n bytes of sample data; returns the bytes read.
  std::size_t Read(void* buffer, std::size_t n);
  // Reads up to max_frames frames and appends them to out as mono 16-bit samples; returns the frames read.
  std::size_t ReadMono(std::vector<std::int16_t>& out, std::size_t max_frames);

 private:
  FilePtr file_;
  WavFormat format_;
  std::int64_t data_start_ = 0;
  std::uint32_t data_size_ = 0;
  std::uint32_t position_ = 0;
  std::vector<std::uint8_t> block_;
};

// Frames of 8- or 16-bit PCM with 1 or 2 channels as mono 16-bit samples: 8-bit (b - 128) x 256,
// 8-bit stereo ((L - 128) + (R - 128)) x 128, 16-bit stereo L / 2 + R / 2 truncated.
void FramesToMono(const std::uint8_t* bytes, std::size_t frames, int channels, int bits, std::int16_t* out);

// Two channels as one: first / 2 + second / 2 in floating point, truncated toward zero.
inline std::int16_t FoldStereo(std::int16_t a, std::int16_t b) {
  return static_cast<std::int16_t>(static_cast<double>(a) / 2.0 + static_cast<double>(b) / 2.0);
}

// The 46-byte header of a mono 16-bit PCM file (18-byte format with extra size 0) for data_bytes of samples.
std::string WavHeader(std::uint32_t rate, std::uint32_t data_bytes);

// Little-endian helpers shared by the writers.
void PutU16(std::string& s, std::uint16_t v);
void PutU32(std::string& s, std::uint32_t v);
void AppendSamples(std::string& s, const std::int16_t* samples, std::size_t n);

}  // namespace zv
