// Wave output and input over SDL's queue functions: SDL's own thread moves the queued bytes to the device,
// while filling and draining happen in Pump() on the caller's thread.
#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

#include "audio/wave_device.h"

namespace zv {

namespace {

// Holds the SDL audio subsystem for as long as the object lives; each output, input and
// availability check owns one, and Quit is called only when its own Init succeeded.
class SdlAudio {
 public:
  SdlAudio() { ok_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; }
  ~SdlAudio() {
    if (ok_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  bool Ok() const { return ok_; }

 private:
  bool ok_;
};

// Device buffer in frames: a power of two close to the wanted size.
Uint16 DeviceFrames(std::uint32_t frames) {
  // Doubles from 256 until it reaches the wanted count or 8192, so the result is at least the
  // wanted size up to that cap: 2205 gives 4096, 100 gives 256, 20000 gives 8192.
  Uint16 n = 256;
  while (n < frames && n < 8192) n = static_cast<Uint16>(n * 2);
  return n;
}

class SdlWaveOutput final : public WaveOutput {
 public:
  ~SdlWaveOutput() override { Close(); }

  void SetFormat(int rate, int bits, int channels) override {
    rate_ = rate;
    bits_ = bits;
    channels_ = channels;
  }
  void SetBuffers(std::uint32_t size, int count) override {
    // At least 512 bytes per buffer and 2 to 64 buffers, so the queue limit in Fill is never zero.
    size_ = std::max<std::uint32_t>(size, 512);
    count_ = std::clamp(count, 2, 64);
  }

  bool Start() override {
    if (dev_ != 0) return true;
    error_.clear();
    if (!sdl_.Ok()) return Fail();
    SDL_AudioSpec want{};
    want.freq = rate_;
    want.format = bits_ == 8 ? AUDIO_U8 : AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(channels_);
    // size_ is in bytes, the device wants frames: 512 bytes of 16-bit mono are 256 frames.
    want.samples = DeviceFrames(size_ / FrameBytes());
    // No obtained spec and no allowed changes, so SDL converts to the device itself and the byte
    // counts here stay in the requested format.
    dev_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (dev_ == 0) return Fail();
    queued_ = 0;
    finished_ = false;
    if (Events.OnStart) Events.OnStart();
    // Filled before unpausing, so the device starts with queued data instead of silence.
    Fill();
    SDL_PauseAudioDevice(dev_, 0);
    return true;
  }

  void StopNow() override {
    if (dev_ == 0) return;
    SDL_ClearQueuedAudio(dev_);
    Close();
    if (Events.OnStop) Events.OnStop();
  }

  bool Active() const override { return dev_ != 0; }

  std::int64_t SamplesPlayed() const override {
    // After closing, everything that was queued counts as played.
    if (dev_ == 0) return queued_ / FrameBytes();
    // Played frames are bytes ever queued minus bytes still in SDL's queue: 10000 queued and 2000
    // left at 16-bit mono give 4000.
    return (queued_ - static_cast<std::int64_t>(SDL_GetQueuedAudioSize(dev_))) / FrameBytes();
  }

  std::string ErrorText() const override { return error_; }

  void Pump() override {
    if (dev_ == 0) return;
    Fill();
    // Stops only once the source has said it has no more and SDL has played all that was queued;
    // StopNow then sends OnStop.
    if (finished_ && SDL_GetQueuedAudioSize(dev_) == 0) StopNow();
  }

 private:
  int FrameBytes() const { return std::max(1, channels_ * bits_ / 8); }

  bool Fail() {
    error_ = SDL_GetError();
    if (error_.empty()) error_ = "no audio device";
    return false;
  }

  void Fill() {
    buffer_.resize(size_);
    // Keeps up to size_ × count_ bytes queued, 32768 with the defaults; a source that returns
    // false ends filling for good.
    while (!finished_ && SDL_GetQueuedAudioSize(dev_) < size_ * static_cast<std::uint32_t>(count_)) {
      std::uint32_t n = size_;
      const bool more = Events.OnFillBuffer && Events.OnFillBuffer(buffer_.data(), n);
      // The callback may report a smaller count; a larger one is cut to the buffer so no bytes
      // past it are queued.
      n = std::min(n, size_);
      if (n > 0 && SDL_QueueAudio(dev_, buffer_.data(), n) == 0) queued_ += n;
      if (!more) finished_ = true;
    }
  }

  void Close() {
    if (dev_ != 0) SDL_CloseAudioDevice(dev_);
    dev_ = 0;
  }

  SdlAudio sdl_;
  SDL_AudioDeviceID dev_ = 0;
  int rate_ = 22050, bits_ = 16, channels_ = 1;
  std::uint32_t size_ = 512;
  int count_ = 64;
  std::int64_t queued_ = 0;
  bool finished_ = false;
  std::string error_;
  std::vector<std::uint8_t> buffer_;
};

class SdlWaveInput final : public WaveInput {
 public:
  ~SdlWaveInput() override {
    if (dev_ != 0) SDL_CloseAudioDevice(dev_);
  }

  bool Available() const override { return sdl_.Ok() && SDL_GetNumAudioDevices(1) > 0; }

  bool Start(int rate, std::size_t buffer_samples) override {
    if (dev_ != 0) return true;
    error_.clear();
    if (!sdl_.Ok()) return Fail();
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = DeviceFrames(static_cast<std::uint32_t>(buffer_samples));
    dev_ = SDL_OpenAudioDevice(nullptr, 1, &want, nullptr, 0);
    if (dev_ == 0) return Fail();
    buffer_ = std::max<std::size_t>(buffer_samples, 1);
    pending_.clear();
    SDL_PauseAudioDevice(dev_, 0);
    return true;
  }

  void Stop() override {
    if (dev_ == 0) return;
    // Paused first so no new samples arrive, then Pump hands out the last whole buffers and the
    // remainder goes out in one final shorter call.
    SDL_PauseAudioDevice(dev_, 1);
    Pump();
    SDL_CloseAudioDevice(dev_);
    dev_ = 0;
    if (!pending_.empty() && OnData) OnData(pending_.data(), pending_.size());
    pending_.clear();
  }

  bool Active() const override { return dev_ != 0; }
  std::string ErrorText() const override { return error_; }

  void Pump() override {
    if (dev_ == 0) return;
    std::int16_t chunk[4096];
    for (Uint32 got; (got = SDL_DequeueAudio(dev_, chunk, sizeof chunk)) > 0;) {
      pending_.insert(pending_.end(), chunk, chunk + got / 2);
      // A short dequeue means SDL's queue is empty.
      if (got < sizeof chunk) break;
    }
    std::size_t at = 0;
    // Only whole buffers of buffer_ samples go out: 5000 pending with 2205 per buffer give two
    // calls and keep 590.
    for (; pending_.size() - at >= buffer_; at += buffer_)
      if (OnData) OnData(pending_.data() + at, buffer_);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
  }

 private:
  bool Fail() {
    error_ = SDL_GetError();
    if (error_.empty()) error_ = "no audio input device";
    return false;
  }

  SdlAudio sdl_;
  SDL_AudioDeviceID dev_ = 0;
  std::size_t buffer_ = 2205;
  std::vector<std::int16_t> pending_;
  std::string error_;
};

}  // namespace

std::unique_ptr<WaveOutput> CreateSystemWaveOutput() { return std::make_unique<SdlWaveOutput>(); }
std::unique_ptr<WaveInput> CreateSystemWaveInput() { return std::make_unique<SdlWaveInput>(); }

bool WaveInputAvailable() {
  SdlAudio sdl;
  return sdl.Ok() && SDL_GetNumAudioDevices(1) > 0;
}

}  // namespace zv
