/*
 * Simulates wave devices synchronously. The output's Start pumps up to bufferCount buffers through
 * OnFillBuffer straight into played, and it stops itself once the callback reports no more. The
 * input delivers its script in whole buffers on each Pump, and Stop flushes the partial rest.
 */
#include "audio/fake_wave_device.h"

#include <vector>

namespace zvtest {

bool FakeWaveOutput::Start() {
  if (failStart) return false;
  active = true;
  finished = false;
  // Marks where this run's bytes begin in played, so SamplesPlayed counts only frames taken since
  // this Start.
  startedAt = played.size();
  ++starts;
  if (Events.OnStart) Events.OnStart();
  Pump();
  return true;
}

void FakeWaveOutput::StopNow() {
  if (!active) return;
  active = false;
  ++stops;
  if (Events.OnStop) Events.OnStop();
}

void FakeWaveOutput::Pump() {
  std::vector<std::uint8_t> buffer(bufferSize);
  for (int i = 0; active && !finished && i < bufferCount; ++i) {
    std::uint32_t n = bufferSize;
    const bool more = Events.OnFillBuffer(buffer.data(), n);
    // Appends only the n bytes the callback reported, so a short last buffer adds no zero tail.
    played.append(reinterpret_cast<const char*>(buffer.data()), n);
    if (!more) finished = true;
  }
  if (finished) StopNow();
}

bool FakeWaveInput::Start(int r, std::size_t bufferSamples) {
  if (!available) return false;
  rate = r;
  buffer = bufferSamples;
  at = 0;
  active = true;
  return true;
}

void FakeWaveInput::Pump() {
  for (; active && buffer > 0 && script.size() - at >= buffer; at += buffer)
    if (OnData) OnData(script.data() + at, buffer);
}

void FakeWaveInput::Stop() {
  if (!active) return;
  Pump();
  active = false;
  if (at < script.size() && OnData) OnData(script.data() + at, script.size() - at);
  at = script.size();
}

}  // namespace zvtest
