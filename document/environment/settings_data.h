#pragma once
// The main window's preferences: one fixed 3092-byte record kept as the registry value
// "\Software\Zentrova\Configuration" "Data", read once at start, written at close and each time
// the recent list changes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zv {

class Registry;

inline constexpr std::size_t kSettingsRecordSize = 3092;
inline constexpr int kRecentFileCount = 10;
inline constexpr const char* kSettingsKey = "\\Software\\Zentrova\\Configuration";
inline constexpr const char* kSettingsValue = "Data";

// How the main window was left; the values are the numbers of the settings record.
enum class TWindowState : std::uint8_t { Normal = 0, Maximized = 2 };

struct TSettingsData {
  struct Bounds {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
  };
  Bounds WindowBounds;
  TWindowState WindowState = TWindowState::Normal;
  bool CapitalizeFirstLetter = false;
  // Full project paths, most recent first; an empty entry ends the used part.
  std::array<std::string, kRecentFileCount> RecentFiles;
  std::string LastFolder;
  bool CheckForUpdate = false;
  bool SpeechConvertAnswers = false;
  std::string SpeechVoice;  // empty: the default voice
};

// The record of the run.
extern TSettingsData SettingsData;

// The stored form: little-endian, short strings as a length byte and up to 255 bytes in a 256-byte
// slot, zeros behind the text. Longer strings are cut at a character boundary.
std::string EncodeSettings(const TSettingsData& data);
// False, leaving `data` as it was, unless `bytes` is exactly one record.
bool DecodeSettings(std::string_view bytes, TSettingsData& data);

// Reads the record; true only for a value of exactly 3092 bytes. In every case a LastFolder that
// names no existing folder becomes MyQuizzesFolder.
bool LoadSettings(const Registry& registry, TSettingsData& data = SettingsData);
// The defaults; `screen_width` centres the 850-pixel-wide window.
void SetDefaultSettings(int screen_width, TSettingsData& data = SettingsData);
// Writes the record; failures are ignored (the user is never bothered about preferences).
void SaveSettings(Registry& registry, const TSettingsData& data = SettingsData);

// Puts a path at the head of the recent list (cut to 255 bytes first); the same path already at
// the head changes nothing, elsewhere it moves up; the oldest of ten drops out. Case counts.
void AddRecentFile(std::string_view path, TSettingsData& data = SettingsData);
// The recent list := the ".pzv" files of SamplesFolder, added in name order, so the last ends first.
void FillRecentFromSamples(TSettingsData& data = SettingsData);

// `text` cut to at most `max` bytes without splitting a UTF-8 sequence.
std::string CutToBytes(std::string_view text, std::size_t max);

}  // namespace zv
