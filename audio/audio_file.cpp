/*
 * Each reader opens one kind of sound file and hands out its sample bytes in pieces no larger than
 * asked. Position, Seek and DataSize all count bytes of that data. WAV reading goes through a
 * WavReader, raw clips read a six-byte header and then the file's bytes directly, and MP3 decodes
 * frame by frame into a pending buffer. SoundKindOf and ReaderForFile pick the reader by
 * extension, and FormatTime turns milliseconds into the status text.
 */
#include "audio/audio_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "audio/audio_status.h"
#include "platform/rounding.h"
#include "platform/strings.h"

namespace zv {

int KWavPcmAudioFile::Open(const std::filesystem::path& file) {
  const int st = reader_.Open(file);
  if (st != kStatusOk) {
    reader_.Close();
    // WAV reader failures are small negative codes, so adding 256 moves them into 255..248;
    // kWavNoFmt (-3) becomes 253.
    return 256 + st;
  }
  format_ = reader_.Format();
  data_size_ = reader_.DataSize();
  suggested_buffer_size_ = 0;
  duration_ms_ = 0;
  return kStatusOk;
}

bool KWavPcmAudioFile::Read(std::uint8_t* buffer, std::uint32_t& count) {
  count = static_cast<std::uint32_t>(reader_.Read(buffer, count));
  return count > 0;
}

int KRawAudioFile::Open(const std::filesystem::path& file) {
  std::error_code ec;
  const bool folder = std::filesystem::is_directory(file, ec);
  // errno is cleared so that a failed open which sets none reports ENOENT, and a folder reports
  // EISDIR without being opened.
  errno = 0;
  file_ = folder ? nullptr : OpenForReading(file);
  if (!file_) {
    error_text_ = std::strerror(folder ? EISDIR : (errno ? errno : ENOENT));
    return 255;
  }
  unsigned char head[6];
  const std::uint64_t size = std::filesystem::file_size(file, ec);
  // The header is the four-byte tag followed by the sample rate as a 16-bit little-endian value; a
  // short read, another tag or a rate below kMinSampleRate all close the file and give 254.
  if (std::fread(head, 1, 6, file_.get()) != 6 || std::memcmp(head, "AERF", 4) != 0 ||
      (std::uint32_t(head[4]) | std::uint32_t(head[5]) << 8) < kMinSampleRate) {
    file_.reset();
    error_text_ = Text(Msg::CorruptedAudioFile);
    return 254;
  }
  format_ = {};
  format_.Channels = 1;
  format_.Bits = 16;
  format_.Rate = std::uint32_t(head[4]) | std::uint32_t(head[5]) << 8;
  suggested_buffer_size_ = 8192;
  // Bytes after the header, capped and rounded down to a whole 16-bit sample, so a 1007-byte file
  // gives 1000.
  data_size_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(size - 6, 0xFFFFFFFEu)) & ~1u;
  return kStatusOk;
}

std::uint32_t KRawAudioFile::Position() {
  if (!file_) return 0;
  const off_t p = ftello(file_.get());
  // Byte offset after the header, kept even; at or before the header it is 0.
  return p > 6 ? static_cast<std::uint32_t>(p - 6) & ~1u : 0;
}

void KRawAudioFile::Seek(std::uint32_t position) {
  if (file_) fseeko(file_.get(), static_cast<off_t>(position & ~1u) + 6, SEEK_SET);
}

bool KRawAudioFile::Read(std::uint8_t* buffer, std::uint32_t& count) {
  // An odd last byte is no sample: reads end at the data size.
  const off_t at = file_ ? ftello(file_.get()) - 6 : 0;
  const std::uint32_t position = at > 0 ? static_cast<std::uint32_t>(at) : 0;
  // With data size 1000, position 990 and count 4096, count becomes 10; at or past the end it
  // becomes 0 and Read returns false.
  count = std::min(count, data_size_ > position ? data_size_ - position : 0u);
  count = file_ && count > 0 ? static_cast<std::uint32_t>(std::fread(buffer, 1, count, file_.get())) : 0;
  return count > 0;
}

int KMp3LameAudioFile::Open(const std::filesystem::path& file) {
  Close();
  if (const int st = decoder_.Open(file); st != kStatusOk) return st;
  format_ = {};
  format_.Channels = 1;
  format_.Bits = 16;
  format_.Rate = static_cast<std::uint32_t>(decoder_.Rate());
  suggested_buffer_size_ = 4608;
  const std::int64_t samples = decoder_.Length(true);
  // Two bytes per mono 16-bit sample; duration_ms_ rounds half to even, so 22050 samples at 22050
  // Hz give 1000.
  data_size_ = static_cast<std::uint32_t>(std::min<std::int64_t>(samples * 2, 0xFFFFFFFE));
  duration_ms_ = static_cast<std::uint32_t>(RoundHalfEven(double(samples) / decoder_.Rate() * 1000.0));
  return kStatusOk;
}

void KMp3LameAudioFile::Close() {
  decoder_.Close();
  pending_.clear();
  pending_at_ = 0;
  position_ = 0;
}

std::uint32_t KMp3LameAudioFile::Position() { return position_; }

void KMp3LameAudioFile::Seek(std::uint32_t position) {
  decoder_.Seek(position / 2);
  pending_.clear();
  pending_at_ = 0;
  // The position is taken back from the decoder, which may land on another sample than asked, and
  // any undelivered part of a frame is dropped.
  position_ = static_cast<std::uint32_t>(decoder_.Position() * 2);
}

bool KMp3LameAudioFile::Read(std::uint8_t* buffer, std::uint32_t& count) {
  // One frame per call as a rule, but never more than asked: the rest waits for the next call.
  if (pending_at_ >= pending_.size()) {
    pending_.clear();
    pending_at_ = 0;
    const std::span<const std::int16_t> frame = decoder_.ReadFrame();
    pending_.assign(frame.begin(), frame.end());
    if (pending_.empty()) {
      count = 0;
      return false;
    }
  }
  // Whole samples only: count 1000 with a fresh 1152-sample frame hands out 500 samples and keeps
  // 652 pending, and an odd count loses its last byte.
  const std::size_t n = std::min<std::size_t>(count / 2, pending_.size() - pending_at_);
  std::memcpy(buffer, pending_.data() + pending_at_, n * 2);
  pending_at_ += n;
  count = static_cast<std::uint32_t>(n * 2);
  position_ += count;
  return count > 0;
}

SoundFileKind SoundKindOf(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".mpg" || ext == ".mp1" || ext == ".mp2" || ext == ".mp3") return SoundFileKind::Mp3;
  if (ext == ".raw") return SoundFileKind::Raw;
  return SoundFileKind::Wav;
}

std::unique_ptr<KBaseAudioFile> ReaderForFile(const std::filesystem::path& file) {
  switch (SoundKindOf(file)) {
    case SoundFileKind::Mp3:
      return std::make_unique<KMp3LameAudioFile>();
    case SoundFileKind::Raw:
      return std::make_unique<KRawAudioFile>();
    case SoundFileKind::Wav:
      break;
  }
  return std::make_unique<KWavPcmAudioFile>();
}

std::string FormatTime(std::int64_t ms) {
  // Negative times show as zero, and minutes are not wrapped into hours, so 3725500 ms gives
  // 62:05.500.
  if (ms < 0) ms = 0;
  char text[48];
  // Minutes, then seconds with their milliseconds after a point: "00:02.038" cannot be read as two minutes.
  std::snprintf(text, sizeof text, "%.2d:%.2d.%.3d", static_cast<int>(ms / 60000), static_cast<int>(ms / 1000 % 60),
                static_cast<int>(ms % 1000));
  return text;
}

}  // namespace zv
