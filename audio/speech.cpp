/*
 * Runs espeak-ng synchronously under one process-wide mutex. The engine is initialised once, and
 * its synthesis callback appends samples to whatever vector g_sink points at. Speaking selects a
 * voice, turns the markup into SSML and synthesises into a local vector. It then resamples from
 * the engine's rate to 48 kHz and writes the header and samples as one atomic file write. Listing
 * voices takes the same mutex, because the engine and g_sink are global.
 */
#include "audio/speech.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "audio/resampler.h"
#include "audio/riff_wave.h"
#include "audio/speech_markup.h"
#include "platform/atomic_file.h"
#include "platform/error.h"

namespace zv {

namespace {

constexpr int kOutputRate = 48000;
constexpr int kVolume = 90;

// Points at a live vector only while SpeakToWaveFile holds g_engine and synthesises. Otherwise it
// is null, and the callback drops any samples.
std::vector<std::int16_t>* g_sink = nullptr;

int CollectSamples(short* wav, int count, espeak_EVENT*) {
  if (wav && count > 0 && g_sink) g_sink->insert(g_sink->end(), wav, wav + count);
  // Returning 0 lets synthesis go on.
  return 0;
}

// The synthesiser's sample rate, or 0 when it cannot start (no data files): asked once per process.
int EngineRate() {
  static int rate = 0;
  static std::once_flag once;
  std::call_once(once, [] {
    // On success the engine returns its sample rate. A result of 0 or less leaves rate at 0, and
    // every later caller then sees that there is no engine.
    const int r = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (r > 0) {
      espeak_SetSynthCallback(CollectSamples);
      rate = r;
    }
  });
  return rate;
}

std::mutex g_engine;

}  // namespace

void ListSpeechVoices(std::vector<std::string>& list) {
  list.clear();
  std::lock_guard lock(g_engine);
  if (EngineRate() == 0) return;
  const espeak_VOICE** voices = espeak_ListVoices(nullptr);
  for (std::size_t i = 0; voices && voices[i]; ++i)
    if (voices[i]->name) list.emplace_back(voices[i]->name);
  std::sort(list.begin(), list.end());
}

bool SpeakToWaveFile(std::string_view markup, const std::filesystem::path& wav, std::string_view voice_name) {
  std::lock_guard lock(g_engine);
  const int rate = EngineRate();
  if (rate == 0) return false;
  // The engine keeps its voice between calls: choose one every time, the default when the name is unknown.
  const char* identifier = nullptr;
  if (!voice_name.empty()) {
    const espeak_VOICE** voices = espeak_ListVoices(nullptr);
    for (std::size_t i = 0; voices && voices[i]; ++i)
      if (voices[i]->name && voice_name == voices[i]->name) identifier = voices[i]->identifier;
  }
  if (!identifier || espeak_SetVoiceByName(identifier) != EE_OK) {
    if (espeak_SetVoiceByName(ESPEAKNG_DEFAULT_VOICE) != EE_OK) return false;
  }
  espeak_SetParameter(espeakVOLUME, kVolume, 0);

  const std::string ssml = SpeechMarkupToSsml(markup);
  std::vector<std::int16_t> samples;
  g_sink = &samples;
  const espeak_ERROR err =
      espeak_Synth(ssml.c_str(), ssml.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8 | espeakSSML, nullptr, nullptr);
  const bool synced = err == EE_OK && espeak_Synchronize() == EE_OK;
  // g_sink is cleared before any return, because samples dies with this call and must not be
  // written through afterwards.
  g_sink = nullptr;
  if (!synced) return false;

  std::vector<std::int16_t> out;
  KResampler conv(rate, kOutputRate);
  conv.Reset(0);
  conv.Process(samples, out);
  // The data size is two bytes per 16-bit mono sample: 1 s at 48000 Hz gives 96000 bytes.
  std::string bytes = WavHeader(kOutputRate, static_cast<std::uint32_t>(out.size() * 2));
  AppendSamples(bytes, out.data(), out.size());
  try {
    WriteFileAtomic(wav, bytes);
  } catch (const Error&) {
    return false;
  }
  return true;
}

}  // namespace zv
