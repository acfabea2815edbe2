#pragma once
// Brings a sound file into an item's MP3 file: an MP3 that is already layer III, mono-or-not, at the
// wanted rate and 64 kbit/s is copied as it stands; any other MP3 and every WAV is converted to a 64 kbit/s
// mono MP3 at that rate. The item's file is replaced only by a whole new file; on any failure it stays.

#include <filesystem>

#include "audio/mp3_convert.h"

namespace zv {

// TooLong: the sound would not fit a clip of the sound editor (kMaxClipSamples at the item's rate), told
// before its samples are read.
enum class SoundImportResult { Done, Missing, Unsupported, TooLong, Failed };

struct SoundImport {
  SoundImportResult Result = SoundImportResult::Done;
  int Status = 0;  // the converter's status when Failed
};

// The rates of the item sounds: imports and recordings, and speech.
inline constexpr std::uint16_t kImportRate = 22050;
inline constexpr std::uint16_t kSpeechRate = 44100;

// Whether a conversion is needed (an MP3 with another layer, rate or bit rate, or one that cannot be read).
bool Mp3NeedsConversion(const std::filesystem::path& mp3, std::uint16_t rate);

SoundImport ImportSoundFile(const std::filesystem::path& source, const std::filesystem::path& target,
                            std::uint16_t rate, const ConvertProgress& progress = {});

}  // namespace zv
