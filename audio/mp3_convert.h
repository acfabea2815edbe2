#pragma once
// Whole-file conversions into mono MP3: a PCM WAV file, or any MP3 file re-encoded.

#include <cstdint>
#include <filesystem>
#include <functional>

namespace zv {

// Percent done; setting cancel stops after the current chunk and keeps what was encoded (status 0).
using ConvertProgress = std::function<void(std::uint16_t percent, bool& cancel)>;

// 0; the WAV reader's -1 .. -8 (checked before anything is written); an encoder status; or
// kMp3CannotCreate. The MP3 file is replaced only when it is whole. With convert on, the samples are
// resampled to target_rate; with it off they keep the file's rate.
int WaveToMp3(const std::filesystem::path& wav, const std::filesystem::path& mp3, std::uint16_t kbps, bool convert,
              std::uint16_t target_rate, const ConvertProgress& progress = {});
// 0; a decoder status; an encoder status; or kMp3CannotCreate.
int Mp3ToMp3(const std::filesystem::path& source, const std::filesystem::path& destination, std::uint16_t kbps,
             bool convert, std::uint16_t target_rate, const ConvertProgress& progress = {});

}  // namespace zv
