/*
 * Decodes MP3 files through libmpg123 into 16-bit mono samples and reads their header information.
 * Open creates a handle that accepts every rate at 16 bits, checks the first format and sets a
 * ceiling on sample count from the file size. ReadFrame then returns one decoded frame at a time,
 * folding stereo into a per-object buffer. Length, Position and Seek all work in samples per
 * channel on the same handle, and Close resets everything so the object can be reopened.
 */
#include "audio/mp3_decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <mutex>
#include <system_error>

#include "audio/audio_status.h"
#include "audio/riff_wave.h"
#include "platform/rounding.h"

namespace zv {

namespace {

mpg123_handle* NewHandle(int& err) {
  static std::once_flag once;
  // The library's global init runs once per process, even when decoders are created from several
  // threads.
  std::call_once(once, [] { mpg123_init(); });
  err = MPG123_OK;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (!h) return nullptr;
  // MPG123_QUIET stops the library from printing its own messages.
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Every rate as 16-bit samples with the file's own channel count; the fold to mono is ours.
  mpg123_format_none(h);
  const long* rates = nullptr;
  std::size_t n = 0;
  mpg123_rates(&rates, &n);
  for (std::size_t i = 0; i < n; ++i) mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  return h;
}

}  // namespace

Mp3Decoder::~Mp3Decoder() { Close(); }

int Mp3Decoder::Open(const std::filesystem::path& path) {
  Close();
  int err = 0;
  h_ = NewHandle(err);
  // When the library gives no error code, MPG123_ERR is reported so the caller never sees a
  // failure as status 0.
  if (!h_) return DecoderStatus(err == MPG123_OK ? MPG123_ERR : err);
  if (mpg123_open(h_, path.c_str()) != MPG123_OK) {
    err = mpg123_errcode(h_);
    Close();
    return DecoderStatus(err == MPG123_OK ? MPG123_ERR : err);
  }
  long rate = 0;
  int ch = 0, enc = 0;
  // Getting the format reads the stream up to its first frame. Files with no audio, or with a
  // channel count other than 1 or 2, are rejected here.
  if (mpg123_getformat(h_, &rate, &ch, &enc) != MPG123_OK || rate <= 0 || (ch != 1 && ch != 2)) {
    err = mpg123_errcode(h_);
    Close();
    return DecoderStatus(err == MPG123_OK ? MPG123_ERR : err);
  }
  rate_ = static_cast<int>(rate);
  channels_ = ch;
  // The densest MPEG audio (8 kbit/s at 24 kHz) holds 24 samples per byte; one frame more for the
  // decoder's delay.
  std::error_code ec;
  const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
  max_samples_ =
      ec ? 0 : static_cast<std::int64_t>(std::min<std::uintmax_t>(bytes, std::uintmax_t{1} << 40)) * 24 + 1152;
  return kStatusOk;
}

void Mp3Decoder::Close() {
  if (h_) {
    mpg123_close(h_);
    mpg123_delete(h_);
  }
  h_ = nullptr;
  channels_ = rate_ = 0;
  // length_ is set to -1 so an exact length is scanned again for the next file.
  length_ = -1;
}

std::span<const std::int16_t> Mp3Decoder::ReadFrame() {
  if (!h_) return {};
  for (;;) {
    off_t num = 0;
    unsigned char* audio = nullptr;
    std::size_t bytes = 0;
    const int r = mpg123_decode_frame(h_, &num, &audio, &bytes);
    if (r == MPG123_NEW_FORMAT) {
      long rate = 0;
      int ch = 0, enc = 0;
      mpg123_getformat(h_, &rate, &ch, &enc);
      // A format change mid-stream can switch between mono and stereo, so the fold below follows
      // the new channel count.
      channels_ = ch;
      continue;
    }
    // The end of the stream and any error both end reading with an empty span.
    if (r != MPG123_OK) return {};
    if (bytes == 0) continue;
    const auto* s = reinterpret_cast<const std::int16_t*>(audio);
    // Mono output is the library's own buffer, which is only valid until the next decode call.
    if (channels_ != 2) return {s, bytes / 2};
    // Each stereo frame is 4 bytes, two 16-bit samples, so 4608 bytes give 1152 folded samples.
    const std::size_t frames = bytes / 4;
    folded_.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) folded_[i] = FoldStereo(s[2 * i], s[2 * i + 1]);
    return folded_;
  }
}

std::int64_t Mp3Decoder::Length(bool exact) {
  if (!h_) return 0;
  if (!exact) {
    const off_t n = mpg123_length(h_);
    if (n > 0) return max_samples_ > 0 ? std::min<std::int64_t>(n, max_samples_) : n;
  }
  if (length_ < 0) {
    const off_t pos = mpg123_tell(h_);
    // A failed scan caches 0, so a file that cannot be scanned is not scanned again on every call.
    if (mpg123_scan(h_) != MPG123_OK) {
      length_ = 0;
    } else {
      const off_t n = mpg123_length(h_);
      length_ = n > 0 ? n : 0;
    }
    // The scan moves the read position, so the earlier position is restored before returning.
    mpg123_seek(h_, pos > 0 ? pos : 0, SEEK_SET);
  }
  return length_;
}

std::int64_t Mp3Decoder::Position() const {
  if (!h_) return 0;
  const off_t p = mpg123_tell(h_);
  return p > 0 ? p : 0;
}

void Mp3Decoder::Seek(std::int64_t sample) {
  if (h_) mpg123_seek(h_, static_cast<off_t>(sample < 0 ? 0 : sample), SEEK_SET);
}

bool Mp3Decoder::ReadInfo(Mp3Info& info) {
  info = {};
  mpg123_frameinfo fi{};
  if (!h_ || mpg123_info(h_, &fi) != MPG123_OK) return false;
  info.Version = static_cast<int>(fi.version);
  info.Layer = fi.layer;
  info.Rate = static_cast<int>(fi.rate);
  info.Bitrate = fi.bitrate;
  // Every mode other than mono, including joint stereo and dual channel, counts as two channels.
  info.Channels = fi.mode == MPG123_M_MONO ? 1 : 2;
  info.Vbr = fi.vbr != MPG123_CBR;
  // Example: 44100 samples at 44100 Hz gives 1000 ms.
  if (info.Rate > 0) info.DurationMs = RoundHalfEven(double(Length(true)) * 1000.0 / info.Rate);
  return true;
}

bool ReadMp3Info(const std::filesystem::path& path, Mp3Info& info) {
  // info is cleared first, so a file that cannot be read leaves all fields zero.
  info = {};
  Mp3Decoder d;
  return d.Open(path) == kStatusOk && d.ReadInfo(info);
}

}  // namespace zv
