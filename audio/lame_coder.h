#pragma once
// The MP3 encoder over libmp3lame: one stream per object, fed in chunks of the encoder's frame size.

#include <cstdint>
#include <span>
#include <string>

#include "audio/audio_status.h"

struct lame_global_struct;

namespace zv {

enum class TLameMode { STEREO = 0, JSTEREO = 1, DUALCHANNEL = 2, MONO = 3 };

class TLameCoder {
 public:
  TLameCoder();
  ~TLameCoder();
  TLameCoder(const TLameCoder&) = delete;
  TLameCoder& operator=(const TLameCoder&) = delete;

  int SampleRate = 44100;
  int Bitrate = 128;
  int MaxBitrate = 320;
  int Quality = 0;
  TLameMode Mode = TLameMode::STEREO;
  bool CRC = true;
  bool Private = false;
  bool Copyright = false;
  bool Original = false;
  // The Info tag (delay, padding, length) lets decoders return exactly the samples that went in.
  bool WriteVBRHeader = true;
  int VBRQuality = 4;
  std::string DefaultExt = ".mp3";

  void SetMode(TLameMode m) { Mode = m; }
  void SetSampleRate(int rate) { SampleRate = rate; }
  void SetBitrate(int kbps) { Bitrate = kbps; }
  void SetEnableVBR(bool on) { enable_vbr_ = WriteVBRHeader = on; }

  // 0, or an encoder status (EncoderStatus) when the library refuses the settings.
  int InitStream();
  // Samples per chunk (per channel) and the largest output of one chunk in bytes.
  int ChunkSize() const { return chunk_size_; }
  // Encodes up to ChunkSize() mono samples (a final chunk may be shorter) and appends the MP3 bytes.
  int EncodeChunk(std::span<const std::int16_t> samples, std::string& out);
  // Flushes the encoder and appends its last bytes.
  int DeinitStream(std::string& out);
  // After DeinitStream: the Info frame that replaces the stream's first frame (empty without one).
  std::string InfoFrame();
  void CloseStream();

 private:
  lame_global_struct* gfp_ = nullptr;
  bool enable_vbr_ = false;
  int chunk_size_ = 0;
  std::size_t out_size_ = 0;
  std::string buffer_;
};

// Encodes a whole mono stream at the coder's rate and bit rate into the bytes of an MP3 file, Info frame
// in place; progress gets (samples encoded, total) after each chunk. Returns 0 or an encoder status.
int EncodeMono(TLameCoder& coder, std::span<const std::int16_t> samples, std::string& mp3,
               const Progress& progress = {});

}  // namespace zv
