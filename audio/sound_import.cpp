/*
 * Checks that the source is an existing file ending in .mp3 or .wav, in any case, and refuses one
 * longer than the clip limit before anything is written. It then either copies an MP3 that already
 * has the wanted layer, rate and bit rate, or has the converter write a 64 kbit/s MP3 at the
 * wanted rate. Each outcome becomes one SoundImportResult, and a failure carries the converter's
 * status.
 */
#include "audio/sound_import.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "audio/audio_status.h"
#include "audio/mp3_decoder.h"
#include "audio/sample_engine.h"
#include "platform/atomic_file.h"
#include "platform/error.h"

namespace zv {

namespace {

// The extension is lowercased so that "Song.MP3" matches ".mp3". The cast to unsigned char keeps
// tolower defined for bytes above 0x7F.
std::string LowerExtension(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

}  // namespace

bool Mp3NeedsConversion(const std::filesystem::path& mp3, std::uint16_t rate) {
  Mp3Info info;
  // A file whose header cannot be read counts as needing conversion, so such a file goes to the
  // converter rather than being copied.
  return !ReadMp3Info(mp3, info) || info.Layer != 3 || info.Rate != rate || info.Bitrate != 64;
}

SoundImport ImportSoundFile(const std::filesystem::path& source, const std::filesystem::path& target,
                            std::uint16_t rate, const ConvertProgress& progress) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(source, ec)) return {SoundImportResult::Missing, 0};
  const std::string ext = LowerExtension(source);
  if (ext != ".mp3" && ext != ".wav") return {SoundImportResult::Unsupported, 0};
  // The length check comes before both branches, so a sound that is too long leaves the target
  // untouched.
  if (SoundFileSamples(source, rate, true) > kMaxClipSamples) return {SoundImportResult::TooLong, 0};
  int st = 0;
  if (ext == ".mp3") {
    if (Mp3NeedsConversion(source, rate)) {
      st = Mp3ToMp3(source, target, 64, true, rate, progress);
    } else {
      // The copy is written whole and renamed, so it is ours and writable whatever the source was.
      try {
        WriteFileAtomic(target, ReadFileBytes(source));
      } catch (const Error&) {
        st = kMp3CannotCreate;
      }
    }
  } else {
    st = WaveToMp3(source, target, 64, true, rate, progress);
  }
  // A nonzero status from either branch, the converter's or kMp3CannotCreate from the copy,
  // becomes Failed with that status.
  if (st != 0) return {SoundImportResult::Failed, st};
  return {SoundImportResult::Done, 0};
}

}  // namespace zv
