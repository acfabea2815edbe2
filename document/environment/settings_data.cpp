/*
 * Turns the main window's preferences into one fixed-size record and back, and reads, writes and
 * defaults them through the registry. EncodeSettings writes each field at a fixed offset into a
 * zero-filled string, and DecodeSettings reads them back only from a record of exactly that size.
 * LoadSettings and SaveSettings wrap these in registry calls and catch zv::Error. AddRecentFile
 * keeps the recent list ordered and without repeats, and FillRecentFromSamples rebuilds the list
 * from the samples folder through it. Every function works on the global SettingsData unless given
 * another record.
 */
#include "document/environment/settings_data.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "document/environment/folders.h"
#include "document/text/text_helpers.h"
#include "platform/error.h"
#include "platform/registry.h"

namespace zv {

namespace fs = std::filesystem;

TSettingsData SettingsData;

namespace {

// Offsets of the stored record.
constexpr std::size_t kOffBounds = 0;
// The bounds fill bytes 0 to 15 as four 4-byte integers, and state and capitalize take one byte
// each. Ten 256-byte slots from 18 end at 18 + 10 * 256 = 2578, and LastFolder's slot ends at
// 2834. The voice slot at 2836 ends at 3092, which the asserts check.
constexpr std::size_t kOffState = 16;
constexpr std::size_t kOffCapitalize = 17;
constexpr std::size_t kOffRecent = 18;
constexpr std::size_t kOffLastFolder = 2578;
constexpr std::size_t kOffCheckUpdate = 2834;
constexpr std::size_t kOffSpeechAnswers = 2835;
constexpr std::size_t kOffSpeechVoice = 2836;
constexpr std::size_t kShortString = 256;
static_assert(kOffRecent + kRecentFileCount * kShortString == kOffLastFolder);
static_assert(kOffSpeechVoice + kShortString == kSettingsRecordSize);

// The shift is done on the unsigned copy, so negative values are written the same way on any host:
// -1 gives FF FF FF FF, and 0x01020304 gives 04 03 02 01.
void PutInt32(std::string& out, std::size_t at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

std::int32_t GetInt32(std::string_view in, std::size_t at) {
  std::uint32_t u = 0;
  // Each byte goes through unsigned char before it is widened, so a byte like 0xFF adds only its
  // own eight bits and never sign-extends over the higher ones.
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return static_cast<std::int32_t>(u);
}

// The text is cut to 255 bytes so that its length fits the one length byte and, with that byte,
// the 256-byte slot. The rest of the slot keeps the zeros the record was made with.
void PutShortString(std::string& out, std::size_t at, std::string_view text) {
  const std::string cut = CutToBytes(text, 255);
  out[at] = static_cast<char>(cut.size());
  std::copy(cut.begin(), cut.end(), out.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

std::string GetShortString(std::string_view in, std::size_t at) {
  const std::size_t len = static_cast<unsigned char>(in[at]);
  return std::string(in.substr(at + 1, len));
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  // The error_code form makes an unreadable path give false instead of throwing.
  return !path.empty() && fs::is_directory(path, ec);
}

}  // namespace

std::string CutToBytes(std::string_view text, std::size_t max) {
  if (text.size() <= max) return std::string(text);
  std::size_t end = max;
  // Step back over continuation bytes so that no character is split.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

std::string EncodeSettings(const TSettingsData& data) {
  std::string out(kSettingsRecordSize, '\0');
  PutInt32(out, kOffBounds, data.WindowBounds.Left);
  PutInt32(out, kOffBounds + 4, data.WindowBounds.Top);
  PutInt32(out, kOffBounds + 8, data.WindowBounds.Right);
  PutInt32(out, kOffBounds + 12, data.WindowBounds.Bottom);
  out[kOffState] = static_cast<char>(data.WindowState);
  out[kOffCapitalize] = data.CapitalizeFirstLetter ? 1 : 0;
  for (int i = 0; i < kRecentFileCount; ++i) PutShortString(out, kOffRecent + i * kShortString, data.RecentFiles[i]);
  PutShortString(out, kOffLastFolder, data.LastFolder);
  out[kOffCheckUpdate] = data.CheckForUpdate ? 1 : 0;
  out[kOffSpeechAnswers] = data.SpeechConvertAnswers ? 1 : 0;
  PutShortString(out, kOffSpeechVoice, data.SpeechVoice);
  return out;
}

bool DecodeSettings(std::string_view in, TSettingsData& data) {
  if (in.size() != kSettingsRecordSize) return false;
  data.WindowBounds.Left = GetInt32(in, kOffBounds);
  data.WindowBounds.Top = GetInt32(in, kOffBounds + 4);
  data.WindowBounds.Right = GetInt32(in, kOffBounds + 8);
  data.WindowBounds.Bottom = GetInt32(in, kOffBounds + 12);
  data.WindowState = static_cast<TWindowState>(in[kOffState]);
  data.CapitalizeFirstLetter = in[kOffCapitalize] != 0;
  for (int i = 0; i < kRecentFileCount; ++i) data.RecentFiles[i] = GetShortString(in, kOffRecent + i * kShortString);
  data.LastFolder = GetShortString(in, kOffLastFolder);
  data.CheckForUpdate = in[kOffCheckUpdate] != 0;
  data.SpeechConvertAnswers = in[kOffSpeechAnswers] != 0;
  data.SpeechVoice = GetShortString(in, kOffSpeechVoice);
  return true;
}

bool LoadSettings(const Registry& registry, TSettingsData& data) {
  bool ok = false;
  try {
    const auto value = registry.ReadValue(kSettingsKey, kSettingsValue);
    ok = value && DecodeSettings(*value, data);
  } catch (const Error&) {
    ok = false;
  }
  // This runs even when reading failed, so a missing or short value still leaves a usable
  // LastFolder. The other fields then keep what `data` held before.
  if (!IsFolder(data.LastFolder)) data.LastFolder = AppFolders().MyQuizzesFolder;
  return ok;
}

void SetDefaultSettings(int screen_width, TSettingsData& data) {
  data.LastFolder = AppFolders().MyQuizzesFolder;
  data.WindowState = TWindowState::Normal;
  // For example, a 1920-pixel screen gives Left 535 and Right 1385, and the window spans 700
  // pixels from 30 to 730.
  data.WindowBounds.Left = (screen_width - 850) / 2;
  data.WindowBounds.Top = 30;
  data.WindowBounds.Right = data.WindowBounds.Left + 850;
  data.WindowBounds.Bottom = 730;
  data.CapitalizeFirstLetter = true;
  data.CheckForUpdate = true;
  data.SpeechConvertAnswers = false;
  data.SpeechVoice.clear();
  FillRecentFromSamples(data);
}

void SaveSettings(Registry& registry, const TSettingsData& data) {
  try {
    registry.WriteValue(kSettingsKey, kSettingsValue, EncodeSettings(data));
  } catch (const Error&) {
  }
}

void AddRecentFile(std::string_view path, TSettingsData& data) {
  // Cut before comparing: the stored entries are cut, and an uncut long path would otherwise never
  // match its own entry and fill the list with copies.
  const std::string entry = CutToBytes(path, 255);
  if (entry == data.RecentFiles[0]) return;
  std::array<std::string, kRecentFileCount> list;
  int n = 0;
  list[n++] = entry;
  // Old entries follow the new one in their order, with empties and the entry's earlier copy
  // skipped. For example, with list A,B,C and entry B, the result is B,A,C.
  for (const std::string& old : data.RecentFiles) {
    if (n == kRecentFileCount) break;
    if (!old.empty() && old != entry) list[n++] = old;
  }
  data.RecentFiles = std::move(list);
}

void FillRecentFromSamples(TSettingsData& data) {
  for (std::string& s : data.RecentFiles) s.clear();
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(AppFolders().SamplesFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (AsciiLower(it->path().extension().string()) == ".pzv") names.push_back(name);
  }
  // Directory order is arbitrary here; name order makes the list the same on every machine.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return AsciiLower(a) < AsciiLower(b); });
  for (const std::string& name : names) AddRecentFile(AppFolders().SamplesFolder + name, data);
}

}  // namespace zv
