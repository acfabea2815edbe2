#pragma once
// Readers that stream a sound file's samples to the player: WAV, MP3 and our raw "AERF" clips.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/mp3_decoder.h"
#include "audio/riff_wave.h"

namespace zv {

class KBaseAudioFile {
 public:
  virtual ~KBaseAudioFile() = default;
  // The read position, in the units of DataSize().
  virtual std::uint32_t Position() = 0;
  virtual void Seek(std::uint32_t position) = 0;
  // 0, or a code of the reader (255 .. 248 for WAV, 255 or 254 for raw, a decoder status for MP3).
  virtual int Open(const std::filesystem::path& file) = 0;
  virtual void Close() = 0;
  virtual const WavFormat& Format() const { return format_; }
  // Reads up to count bytes of samples in the file's format; count becomes what was read, never more than asked.
  virtual bool Read(std::uint8_t* buffer, std::uint32_t& count) = 0;

  std::uint32_t SuggestedBufferSize() const { return suggested_buffer_size_; }
  std::uint32_t DataSize() const { return data_size_; }
  std::uint32_t DurationMs() const { return duration_ms_; }
  const std::string& ErrorText() const { return error_text_; }

 protected:
  std::uint32_t suggested_buffer_size_ = 0;
  std::uint32_t data_size_ = 0;
  std::uint32_t duration_ms_ = 0;
  std::string error_text_;
  WavFormat format_;
};

class KWavPcmAudioFile final : public KBaseAudioFile {
 public:
  std::uint32_t Position() override { return reader_.Position(); }
  void Seek(std::uint32_t position) override { reader_.Seek(position); }  // to a whole frame
  int Open(const std::filesystem::path& file) override;
  void Close() override { reader_.Close(); }
  bool Read(std::uint8_t* buffer, std::uint32_t& count) override;

 private:
  WavReader reader_;
};

class KRawAudioFile final : public KBaseAudioFile {
 public:
  std::uint32_t Position() override;
  void Seek(std::uint32_t position) override;
  int Open(const std::filesystem::path& file) override;
  void Close() override { file_.reset(); }
  bool Read(std::uint8_t* buffer, std::uint32_t& count) override;

 private:
  FilePtr file_;
};

// Positions and the data size count bytes of the mono 16-bit output.
class KMp3LameAudioFile final : public KBaseAudioFile {
 public:
  std::uint32_t Position() override;
  void Seek(std::uint32_t position) override;
  int Open(const std::filesystem::path& file) override;
  void Close() override;
  bool Read(std::uint8_t* buffer, std::uint32_t& count) override;

 private:
  Mp3Decoder decoder_;
  std::vector<std::int16_t> pending_;  // decoded, not yet handed out
  std::size_t pending_at_ = 0;
  std::uint32_t position_ = 0;
};

// A sound file's kind by its lower-cased extension: ".mpg", ".mp1", ".mp2", ".mp3" MP3; ".raw" our raw
// clips; anything else WAV.
enum class SoundFileKind { Mp3, Raw, Wav };
SoundFileKind SoundKindOf(const std::filesystem::path& file);

// The reader for a file by its lower-cased extension: ".mpg", ".mp1", ".mp2", ".mp3" MP3; ".raw" raw; else WAV.
std::unique_ptr<KBaseAudioFile> ReaderForFile(const std::filesystem::path& file);

// "%.2d:%.2d.%.3d": minutes, then seconds and milliseconds ("01:02.038").
std::string FormatTime(std::int64_t ms);

}  // namespace zv
