// The player's trust file gets each folder once; its settings are swapped and restored.
#include "document/environment/flash_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "document/environment/folders.h"
#include "folders_sandbox.h"
#include "platform/atomic_file.h"

namespace fs = std::filesystem;

namespace {

TEST(FlashSettings, TrustFileHoldsEachFolderOnce) {
  zv_test::FoldersSandbox box;
  const std::string file = zv::FlashPlayerTrustFolder() + "korvane.cfg";
  // The trust file lies below the sandbox's HOME.
  EXPECT_EQ(file, box.str() + "home/.macromedia/Flash_Player/#Security/FlashPlayerTrust/korvane.cfg");
  zv::TrustFolderForFlash("/home/a/");
  zv::TrustFolderForFlash("/home/b/");
  zv::TrustFolderForFlash("/home/a/");
  // Paths are compared with their case, so "/HOME/A/" is added as a new line.
  zv::TrustFolderForFlash("/HOME/A/");  // compared with its case
  EXPECT_EQ(zv::ReadFileBytes(file), "/home/a/\n/home/b/\n/HOME/A/\n");
}

TEST(FlashSettings, SwapKeepsThePlayersFileAndPutsItBack) {
  zv_test::FoldersSandbox box;
  zv::AppFolders().FlashFolder = box.str() + "Flash/";
  fs::create_directories(zv::AppFolders().FlashFolder);
  zv::WriteFileAtomic(zv::AppFolders().FlashFolder + "settings.sol", "ours");
  const std::string player = zv::FlashPlayerSettingsFolder();
  fs::create_directories(player);
  zv::WriteFileAtomic(player + "settings.sol", "theirs");

  // Swapping in copies our settings over the player's and keeps theirs as settings.old.
  zv::SwapFlashSettings(true);
  EXPECT_EQ(zv::ReadFileBytes(player + "settings.sol"), "ours");
  EXPECT_EQ(zv::ReadFileBytes(player + "settings.old"), "theirs");
  zv::SwapFlashSettings(true);  // a second swap must not lose the player's own file
  EXPECT_EQ(zv::ReadFileBytes(player + "settings.old"), "theirs");

  // Swapping back restores the player's file and removes settings.old.
  zv::SwapFlashSettings(false);
  EXPECT_EQ(zv::ReadFileBytes(player + "settings.sol"), "theirs");
  EXPECT_FALSE(fs::exists(player + "settings.old"));
}

}  // namespace
