/*
 * Collects every buffer the input delivers into samples_ and reports each buffer's level. On Stop
 * it writes a WAV header sized for the samples, followed by the samples, in one atomic file write.
 */
#include "audio/wave_recorder.h"

#include <algorithm>
#include <cstdlib>

#include "audio/riff_wave.h"
#include "platform/atomic_file.h"
#include "platform/error.h"

namespace zv {

WaveFileRecorder::WaveFileRecorder(std::unique_ptr<WaveInput> input) : input_(std::move(input)) {
  input_->OnData = [this](const std::int16_t* s, std::size_t n) {
    samples_.insert(samples_.end(), s, s + n);
    int peak = 0;
    // The sample is widened to int before abs, so −32768 gives 32768 and a level of 100; a peak of
    // 16384 gives 50.
    for (std::size_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(int(s[i])));
    if (OnLevel) OnLevel(peak * 100 / 32768);
  };
}

bool WaveFileRecorder::Start(const std::filesystem::path& wav) {
  error_.clear();
  // Cleared so that a new recording does not append to the last one.
  samples_.clear();
  file_ = wav;
  return input_->Start(kRate, kBufferSamples);
}

bool WaveFileRecorder::Stop() {
  input_->Stop();
  // Each mono 16-bit sample is 2 bytes, so 22050 samples give a data size of 44100.
  std::string bytes = WavHeader(kRate, static_cast<std::uint32_t>(samples_.size() * 2));
  AppendSamples(bytes, samples_.data(), samples_.size());
  try {
    WriteFileAtomic(file_, bytes);
  } catch (const Error& e) {
    error_ = e.what();
    return false;
  }
  return true;
}

}  // namespace zv
