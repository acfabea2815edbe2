#pragma once
// Wave output and input behind small interfaces. Nothing here runs on a thread of ours: the owner calls
// Pump() from its user-interface timer, and every event (start, fill-buffer, stop, data) arrives inside
// those calls or inside Start/Stop, on the caller's thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zv {

struct WaveOutEvents {
  std::function<void()> OnStart;
  std::function<void()> OnStop;
  // Fill the buffer; size is its capacity on entry and the bytes filled on return. False: nothing is
  // left, the output plays what it holds and then stops.
  std::function<bool(std::uint8_t* buffer, std::uint32_t& size)> OnFillBuffer;
};

class WaveOutput {
 public:
  virtual ~WaveOutput() = default;
  WaveOutEvents Events;

  virtual void SetFormat(int rate, int bits, int channels) = 0;
  // Buffer size in bytes (at least 512) and count (2 to 64).
  virtual void SetBuffers(std::uint32_t size, int count) = 0;
  // Starts the device and queues the first buffers; false with ErrorText() when it cannot start.
  virtual bool Start() = 0;
  // Stops at once, dropping what is queued; the stop event arrives before it returns.
  virtual void StopNow() = 0;
  virtual bool Active() const = 0;
  // Sample frames the device has taken since Start.
  virtual std::int64_t SamplesPlayed() const = 0;
  virtual std::string ErrorText() const = 0;
  // Tops the queue up through OnFillBuffer and reports the end once everything was played.
  virtual void Pump() = 0;
};

class WaveInput {
 public:
  virtual ~WaveInput() = default;
  // Each full buffer of recorded 16-bit samples; after Stop, the last partial one.
  std::function<void(const std::int16_t* samples, std::size_t count)> OnData;

  virtual bool Available() const = 0;
  // Mono 16-bit samples at rate, delivered in buffers of buffer_samples.
  virtual bool Start(int rate, std::size_t buffer_samples) = 0;
  virtual void Stop() = 0;
  virtual bool Active() const = 0;
  virtual std::string ErrorText() const = 0;
  virtual void Pump() = 0;
};

// The sound devices of the system (SDL audio; SDL_AUDIODRIVER chooses the driver).
std::unique_ptr<WaveOutput> CreateSystemWaveOutput();
std::unique_ptr<WaveInput> CreateSystemWaveInput();
// Whether a wave input device exists.
bool WaveInputAvailable();

}  // namespace zv
