/*
 * Wraps one libmp3lame encoding stream per object. InitStream turns the public settings into
 * library parameters and sizes an output buffer for one frame. EncodeChunk and DeinitStream append
 * encoded bytes to a caller's string, and InfoFrame returns the tag frame that replaces the
 * stream's first frame. The calls must come in the order InitStream, EncodeChunk as often as
 * needed, DeinitStream, InfoFrame and CloseStream. EncodeMono runs that whole sequence over one
 * buffer of samples.
 */
#include "audio/lame_coder.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstring>

#include "audio/audio_status.h"

namespace zv {

namespace {
// The sample rates MPEG-1, MPEG-2 and MPEG-2.5 audio can carry. For any other rate, the library's
// own output-rate choice is left in place.
bool IsMp3Rate(int r) {
  for (int v : {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000})
    if (r == v) return true;
  return false;
}
}  // namespace

TLameCoder::TLameCoder() = default;

TLameCoder::~TLameCoder() { CloseStream(); }

int TLameCoder::InitStream() {
  // Any earlier stream is closed first, so calling InitStream twice does not leave the old handle
  // behind.
  CloseStream();
  gfp_ = lame_init();
  if (!gfp_) return EncoderStatus(-1);
  const bool mono = Mode == TLameMode::MONO;
  lame_set_num_channels(gfp_, mono ? 1 : 2);
  lame_set_in_samplerate(gfp_, SampleRate);
  // Keep the input rate where MP3 can carry it; the callers decide on conversions by the file's rate.
  if (IsMp3Rate(SampleRate)) lame_set_out_samplerate(gfp_, SampleRate);
  static constexpr MPEG_mode kModes[] = {STEREO, JOINT_STEREO, DUAL_CHANNEL, MONO};
  // The masked enum value indexes the table, so TLameMode::JSTEREO (1) selects JOINT_STEREO.
  lame_set_mode(gfp_, kModes[static_cast<int>(Mode) & 3]);
  lame_set_brate(gfp_, Bitrate);
  if (enable_vbr_) {
    lame_set_VBR(gfp_, vbr_default);
    lame_set_VBR_q(gfp_, VBRQuality);
    lame_set_VBR_max_bitrate_kbps(gfp_, MaxBitrate);
  } else {
    lame_set_VBR(gfp_, vbr_off);
  }
  lame_set_error_protection(gfp_, CRC ? 1 : 0);
  lame_set_extension(gfp_, Private ? 1 : 0);
  lame_set_copyright(gfp_, Copyright ? 1 : 0);
  lame_set_original(gfp_, Original ? 1 : 0);
  lame_set_bWriteVbrTag(gfp_, WriteVBRHeader ? 1 : 0);
  const int r = lame_init_params(gfp_);
  if (r < 0) {
    CloseStream();
    return EncoderStatus(r);
  }
  chunk_size_ = lame_get_framesize(gfp_);
  // This is the library's worst-case output bound for one frame. With a frame of 1152 mono samples
  // it gives 1.25 × 1152 + 7200 = 8640 bytes.
  out_size_ = static_cast<std::size_t>(1.25 * chunk_size_ * (mono ? 1 : 2)) + 7200;
  buffer_.resize(out_size_);
  return kStatusOk;
}

int TLameCoder::EncodeChunk(std::span<const std::int16_t> samples, std::string& out) {
  if (!gfp_) return EncoderStatus(-1);
  std::size_t done = 0;
  // Larger calls are split so the output never outgrows the buffer.
  while (done < samples.size() || samples.empty()) {
    const std::size_t n = std::min<std::size_t>(samples.size() - done, static_cast<std::size_t>(chunk_size_));
    const int bytes =
        lame_encode_buffer(gfp_, samples.data() + done, samples.data() + done, static_cast<int>(n),
                           reinterpret_cast<unsigned char*>(buffer_.data()), static_cast<int>(buffer_.size()));
    if (bytes < 0) return EncoderStatus(bytes);
    out.append(buffer_.data(), static_cast<std::size_t>(bytes));
    done += n;
    if (samples.empty()) break;
  }
  return kStatusOk;
}

int TLameCoder::DeinitStream(std::string& out) {
  if (!gfp_) return EncoderStatus(-1);
  const int bytes =
      lame_encode_flush(gfp_, reinterpret_cast<unsigned char*>(buffer_.data()), static_cast<int>(buffer_.size()));
  if (bytes < 0) return EncoderStatus(bytes);
  out.append(buffer_.data(), static_cast<std::size_t>(bytes));
  return kStatusOk;
}

std::string TLameCoder::InfoFrame() {
  if (!gfp_ || !WriteVBRHeader) return {};
  std::string tag(8192, '\0');
  const std::size_t n = lame_get_lametag_frame(gfp_, reinterpret_cast<unsigned char*>(tag.data()), tag.size());
  // The library reports the size it needs even when the buffer is too small and nothing was
  // written. A larger size therefore yields an empty tag.
  tag.resize(n <= tag.size() ? n : 0);
  return tag;
}

void TLameCoder::CloseStream() {
  if (gfp_) lame_close(gfp_);
  gfp_ = nullptr;
  buffer_.clear();
  // shrink_to_fit gives the buffer's memory back between streams.
  buffer_.shrink_to_fit();
}

int EncodeMono(TLameCoder& coder, std::span<const std::int16_t> samples, std::string& mp3, const Progress& progress) {
  coder.SetMode(TLameMode::MONO);
  if (int r = coder.InitStream(); r != kStatusOk) return r;
  const std::size_t chunk = static_cast<std::size_t>(coder.ChunkSize());
  // With 2500 samples and a 1152-sample chunk, progress reports 1152, 2304 and then 2500, capped
  // at the total.
  for (std::size_t at = 0; at < samples.size(); at += chunk) {
    if (int r = coder.EncodeChunk(samples.subspan(at, std::min(chunk, samples.size() - at)), mp3); r != kStatusOk)
      return r;
    if (progress)
      progress(static_cast<std::int32_t>(std::min(at + chunk, samples.size())),
               static_cast<std::int32_t>(samples.size()));
  }
  if (int r = coder.DeinitStream(mp3); r != kStatusOk) return r;
  const std::string tag = coder.InfoFrame();
  // The tag overwrites the placeholder frame at the start of the output. It is skipped when the
  // output is shorter than the tag.
  if (!tag.empty() && tag.size() <= mp3.size()) mp3.replace(0, tag.size(), tag);
  coder.CloseStream();
  return kStatusOk;
}

}  // namespace zv
