#pragma once
// Plays a sound file through a wave output, reporting (position, data size) per buffer and (-1, -1) once
// at the end.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "audio/audio_file.h"
#include "audio/wave_device.h"

namespace zv {

using PlayProgress = std::function<void(std::int64_t position, std::int64_t total)>;

class KAudioPlayer {
 public:
  explicit KAudioPlayer(std::unique_ptr<WaveOutput> output);
  ~KAudioPlayer();
  KAudioPlayer(const KAudioPlayer&) = delete;
  KAudioPlayer& operator=(const KAudioPlayer&) = delete;

  // 0, or the reader's open code. Does nothing (0) while a file is open.
  int Open(const std::filesystem::path& file);
  // 0, or -1 when the output did not start (its text in Output().ErrorText()).
  int Play(PlayProgress progress);
  // Stops at once and closes the file; the end report arrives before it returns.
  void Stop();
  // Ignored past the data size.
  void Seek(std::uint32_t position);

  bool Playing() const { return playing_; }
  bool Opened() const { return opened_; }
  const std::string& DurationText() const { return duration_text_; }
  WaveOutput& Output() { return *output_; }
  // For the owner's timer: keeps the output fed.
  void Pump() { output_->Pump(); }

 private:
  bool FillBuffer(std::uint8_t* buffer, std::uint32_t& size);
  void OnStop();

  std::unique_ptr<WaveOutput> output_;
  std::unique_ptr<KBaseAudioFile> reader_;
  PlayProgress progress_;
  bool playing_ = false;
  bool opened_ = false;
  std::string duration_text_;
};

}  // namespace zv
