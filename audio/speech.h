#pragma once
// Speech synthesis into WAV files (espeak-ng). All calls block and belong on the user-interface thread:
// the synthesiser is one global engine.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Clears the list and fills it with the names (UTF-8) of all installed voices, sorted. Stays empty when
// the speech system is missing.
void ListSpeechVoices(std::vector<std::string>& list);

// Speaks the speech markup (8-bit, system code page, see speech_markup.h) into a 48 kHz 16-bit mono WAV file with the
// voice of that name (the last of equal names), or the default voice when the name is empty or unknown.
// False when nothing could be spoken or written.
bool SpeakToWaveFile(std::string_view markup, const std::filesystem::path& wav, std::string_view voice_name);

}  // namespace zv
