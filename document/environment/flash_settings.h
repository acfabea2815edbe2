#pragma once
// The Flash Player's own files in the user's home folder: the trust file that lets local movies
// talk to the page, and the player's global settings, which the program swaps for its own copy.

#include <string>
#include <string_view>

namespace zv {

// "~/.macromedia/Flash_Player/#Security/FlashPlayerTrust/"
std::string FlashPlayerTrustFolder();
// "~/.macromedia/Flash_Player/macromedia.com/support/flashplayer/sys/"
std::string FlashPlayerSettingsFolder();

// Adds `folder` as a line of the trust file "korvane.cfg" unless a line equals it already. A trust
// file that cannot be written is left as it was.
void TrustFolderForFlash(std::string_view folder);

// on: keeps the player's "settings.sol" as "settings.old" (once) and puts the program's copy from
// FlashFolder in its place; off: puts "settings.old" back. Failures are ignored.
void SwapFlashSettings(bool on);

}  // namespace zv
