/*
 * Locates the Flash Player's trust and settings folders under the user's home folder and edits
 * them. TrustFolderForFlash adds a folder to a trust list file, and SwapFlashSettings puts the
 * application's settings.sol in place of the user's and later back. With no home folder each
 * function returns an empty path or does nothing, and failed reads and writes end quietly.
 */
#include "document/environment/flash_settings.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "document/environment/folders.h"
#include "platform/atomic_file.h"
#include "platform/data_tree.h"
#include "platform/error.h"
#include "platform/user_folders.h"

namespace zv {

namespace fs = std::filesystem;

namespace {
constexpr const char* kPlayerBase = ".macromedia/Flash_Player/";
}

std::string FlashPlayerTrustFolder() {
  const std::string home = HomeFolder();
  return home.empty() ? home : home + kPlayerBase + "#Security/FlashPlayerTrust/";
}

std::string FlashPlayerSettingsFolder() {
  const std::string home = HomeFolder();
  return home.empty() ? home : home + kPlayerBase + "macromedia.com/support/flashplayer/sys/";
}

void TrustFolderForFlash(std::string_view folder) {
  const std::string home = HomeFolder();
  if (home.empty()) return;
  const std::string trust = FlashPlayerTrustFolder();
  std::error_code ec;
  if (!fs::is_directory(trust, ec)) CreateFolderChain(home, std::string(kPlayerBase) + "#Security/FlashPlayerTrust/");
  const std::string file = trust + "korvane.cfg";

  std::vector<std::string> lines;
  if (fs::exists(file, ec)) {
    std::string text;
    try {
      text = ReadFileBytes(file);
    } catch (const Error&) {
      return;  // an unreadable trust file is not replaced by a shorter one
    }
    std::size_t i = 0;
    while (i < text.size()) {
      std::size_t end = text.find_first_of("\r\n", i);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(i, end - i));
      if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
      i = end + 1;
    }
  }
  for (const std::string& line : lines) {
    // The comparison is exact and case-sensitive; a folder already listed leaves the file
    // untouched.
    if (line == folder) return;
  }
  lines.emplace_back(folder);
  std::string out;
  // Lines are written back with LF endings, whatever endings they had before.
  for (const std::string& line : lines) out += line + "\n";
  try {
    WriteFileAtomic(file, out);
  } catch (const Error&) {
  }
}

void SwapFlashSettings(bool on) {
  const std::string player = FlashPlayerSettingsFolder();
  if (player.empty()) return;
  const std::string sol = player + "settings.sol";
  const std::string old = player + "settings.old";
  std::error_code ec;
  if (on) {
    // The user's file is backed up only when no backup exists, so a second call with `on` keeps
    // the first backup instead of saving the application's copy over it.
    if (fs::exists(sol, ec) && !fs::exists(old, ec)) fs::rename(sol, old, ec);
    try {
      WriteFileAtomic(sol, ReadFileBytes(ResolveDataPath(AppFolders().FlashFolder + "settings.sol")));
    } catch (const Error&) {
    }
  } else if (fs::exists(old, ec)) {
    fs::remove(sol, ec);
    fs::rename(old, sol, ec);
  }
}

}  // namespace zv
