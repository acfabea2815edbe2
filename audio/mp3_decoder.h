#pragma once
// MP3 decoding and MP3 file information over libmpg123. Positions and lengths count samples per channel.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

struct mpg123_handle_struct;

namespace zv {

struct Mp3Info {
  int Version = 0;  // 0 MPEG-1, 1 MPEG-2, 2 MPEG-2.5
  int Layer = 0;
  int Rate = 0;
  int Bitrate = 0;  // kbit/s of the first frame
  int Channels = 0;
  bool Vbr = false;
  std::int64_t DurationMs = 0;
};

class Mp3Decoder {
 public:
  Mp3Decoder() = default;
  ~Mp3Decoder();
  Mp3Decoder(const Mp3Decoder&) = delete;
  Mp3Decoder& operator=(const Mp3Decoder&) = delete;

  // 0, or a decoder status (DecoderStatus) when the file cannot be opened or holds no MPEG audio.
  int Open(const std::filesystem::path& path);
  void Close();
  int Channels() const { return channels_; }
  int Rate() const { return rate_; }
  // Decodes the next frame as mono samples (two channels folded to their mean), valid until the next call.
  // Empty at the end of the stream (or at a damaged stretch the library cannot get past).
  std::span<const std::int16_t> ReadFrame();
  // Total samples; the estimate from the header or Info tag, or with exact the count from one scan of
  // the whole file. 0 when unknown. The estimate never exceeds what the file's size can hold, whatever
  // an Info tag claims, so callers may reserve room by it.
  std::int64_t Length(bool exact = false);
  std::int64_t Position() const;
  // The first frame's header and the exact duration (scans the file).
  bool ReadInfo(Mp3Info& info);
  void Seek(std::int64_t sample);

 private:
  mpg123_handle_struct* h_ = nullptr;
  int channels_ = 0;
  int rate_ = 0;
  std::int64_t length_ = -1;
  std::int64_t max_samples_ = 0;  // the most samples a file of this size can decode to
  std::vector<std::int16_t> folded_;
};

// Layer, rate, bit rate and duration of an MP3 file; false when it cannot be read.
bool ReadMp3Info(const std::filesystem::path& path, Mp3Info& info);

}  // namespace zv
