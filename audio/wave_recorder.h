#pragma once
// Records mono 16-bit 22050 Hz samples from a wave input into a WAV file, with a level report per 100 ms.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/wave_device.h"

namespace zv {

class WaveFileRecorder {
 public:
  explicit WaveFileRecorder(std::unique_ptr<WaveInput> input);
  // Level of each buffer in percent of full scale (largest absolute sample).
  std::function<void(int percent)> OnLevel;

  // False with ErrorText() when the input cannot start.
  bool Start(const std::filesystem::path& wav);
  // For the owner's timer.
  void Pump() { input_->Pump(); }
  // Stops and writes the file; false when it could not be written (the old file stays).
  bool Stop();
  bool Recording() const { return input_->Active(); }
  std::string ErrorText() const { return error_.empty() ? input_->ErrorText() : error_; }
  std::size_t RecordedSamples() const { return samples_.size(); }

  static constexpr int kRate = 22050;
  static constexpr std::size_t kBufferSamples = kRate / 10;

 private:
  std::unique_ptr<WaveInput> input_;
  std::filesystem::path file_;
  std::vector<std::int16_t> samples_;
  std::string error_;
};

}  // namespace zv
