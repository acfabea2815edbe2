#pragma once
// Wave devices for tests: an output that plays instantly, keeping every byte it was given, and an input
// that delivers a scripted recording.

#include <algorithm>
#include <string>
#include <vector>

#include "audio/wave_device.h"

namespace zvtest {

class FakeWaveOutput final : public zv::WaveOutput {
 public:
  void SetFormat(int rate, int bits, int channels) override {
    this->rate = rate;
    this->bits = bits;
    this->channels = channels;
  }
  void SetBuffers(std::uint32_t size, int count) override {
    bufferSize = size;
    bufferCount = count;
  }
  bool Start() override;
  void StopNow() override;
  bool Active() const override { return active; }
  // Frames taken since the last Start.
  std::int64_t SamplesPlayed() const override {
    return static_cast<std::int64_t>(played.size() - startedAt) / std::max(1, channels * bits / 8);
  }
  std::string ErrorText() const override { return failStart ? "fake device missing" : ""; }
  void Pump() override;

  int rate = 0, bits = 0, channels = 0, bufferCount = 0;
  std::uint32_t bufferSize = 0;
  bool failStart = false;
  bool active = false;
  bool finished = false;
  int starts = 0, stops = 0;
  std::string played;
  std::size_t startedAt = 0;
};

class FakeWaveInput final : public zv::WaveInput {
 public:
  bool Available() const override { return available; }
  bool Start(int rate, std::size_t bufferSamples) override;
  void Stop() override;
  bool Active() const override { return active; }
  std::string ErrorText() const override { return available ? "" : "fake input missing"; }
  // Delivers every whole buffer of the script not yet delivered.
  void Pump() override;

  std::vector<std::int16_t> script;  // what the microphone hears
  bool available = true;
  bool active = false;
  int rate = 0;
  std::size_t buffer = 0, at = 0;
};

}  // namespace zvtest
