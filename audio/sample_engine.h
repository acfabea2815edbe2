#pragma once
// The in-memory sample engine: a clip of signed 16-bit mono samples edited only through these functions.
// Each returns an integer status (audio_status.h), 0 for success. Ranges are [start, end) and are clamped to
// the clip, so no operation touches samples outside it.

#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <vector>

#include "audio/audio_status.h"

namespace zv {

// The samples and their count; the vector is at least Count long and only grows. The rate is the caller's.
struct AudioClip {
  std::vector<std::int16_t> Samples;
  std::int32_t Count = 0;
};

// The most samples a clip holds. The range operations count their progress as (done, 2 x samples) in 32
// bits, so a clip stays below 2^30 samples: 13 hours 31 minutes at 22050 Hz, 2 GB of memory.
inline constexpr std::int32_t kMaxClipSamples = (1 << 30) - 1;

// The message for a sound longer than a clip holds: the longest clip at this rate, in minutes and seconds.
std::string ClipTooLongText(std::uint32_t rate);

// How many samples a sound file would bring into a clip, at target_rate when convert is on and the
// rates differ, else at its own rate: told from the WAV header, the raw file's size or the MP3
// decoder's estimate, without reading a sample. file_rate receives the file's own rate. -1 when the
// file cannot be read as its kind (the import itself then says why).
std::int64_t SoundFileSamples(const std::filesystem::path& file, std::uint16_t target_rate, bool convert,
                              std::uint32_t* file_rate = nullptr);

// Imports into the clip at position: with insert on, the samples after position move behind the new ones;
// with it off, WAV and MP3 overwrite from position and raw files append. source_rate receives the file's rate
// (for MP3 after a conversion: the rate of the samples placed). With convert on and another rate the samples
// are resampled to target_rate.
int memImportWav(const std::filesystem::path& file, AudioClip& clip, std::uint16_t& source_rate,
                 std::uint16_t target_rate, bool convert, bool insert, std::int32_t position,
                 const Progress& progress = {});
int memImportMp3(const std::filesystem::path& file, AudioClip& clip, std::uint16_t& source_rate,
                 std::uint16_t target_rate, bool convert, bool insert, std::int32_t position,
                 const Progress& progress = {});
int memImportRaw(const std::filesystem::path& file, AudioClip& clip, std::uint16_t& source_rate,
                 std::uint16_t target_rate, bool convert, bool insert, std::int32_t position,
                 const Progress& progress = {});
// Inserts the stream's 16-bit samples (read from its start) at position.
int memImportRawPcm(AudioClip& clip, std::istream& stream, const Progress& progress, std::int32_t position);

int memNormalize(AudioClip& clip, std::int32_t start, std::int32_t end, const Progress& progress = {});
int memAdjustVolume(AudioClip& clip, std::int32_t start, std::int32_t end, int percent, const Progress& progress = {});
int memFade(AudioClip& clip, std::int32_t start, std::int32_t end, int start_percent, int end_percent,
            const Progress& progress = {});
int memSilence(AudioClip& clip, std::int32_t start, std::int32_t end, const Progress& progress = {});
int memInsertSilence(AudioClip& clip, std::int32_t position, std::int32_t milliseconds, std::uint16_t rate,
                     const Progress& progress = {});
int memDelete(AudioClip& clip, std::int32_t start, std::int32_t end, const Progress& progress = {});

// Saves replace the file only when the new one is whole. A name without an extension gets ".Wav", ".raw"
// or ".mp3". convert_to_22050 resamples to 22050 Hz and writes that rate.
int memSaveWav(const AudioClip& clip, std::filesystem::path file, std::uint16_t rate, bool convert_to_22050,
               const Progress& progress = {});
int memSaveRaw(const AudioClip& clip, std::filesystem::path file, std::uint16_t rate, bool convert_to_22050,
               const Progress& progress = {});
int memSaveMp3(const AudioClip& clip, std::filesystem::path file, std::uint16_t rate, int kbps,
               const Progress& progress = {});

}  // namespace zv
