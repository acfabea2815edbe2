// The player's trust file gets each folder once; its settings are swapped and restored.
#include "document/flash_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "document/file_helpers.h"
#include "document/folders.h"
#include "folders_sandbox.h"

namespace fs = std::filesystem;

namespace {

TEST(FlashSettings, TrustFileHoldsEachFolderOnce) {
  zv_test::FoldersSandbox box;
  const std::string file = zv::FlashPlayerTrustFolder() + "korvane.cfg";
  EXPECT_EQ(file, box.str() + "home/.macromedia/Flash_Player/#Security/FlashPlayerTrust/korvane.cfg");
  zv::TrustFolderForFlash("/home/a/");
  zv::TrustFolderForFlash("/home/b/");
  zv::TrustFolderForFlash("/home/a/");
  zv::TrustFolderForFlash("/HOME/A/");  // compared with its case
  EXPECT_EQ(zv::LoadStringFromFile(file), "/home/a/\n/home/b/\n/HOME/A/\n");
}

TEST(FlashSettings, SwapKeepsThePlayersFileAndPutsItBack) {
  zv_test::FoldersSandbox box;
  zv::AppFolders().FlashFolder = box.str() + "Flash/";
  fs::create_directories(zv::AppFolders().FlashFolder);
  zv::SaveStringToFile("ours", zv::AppFolders().FlashFolder + "settings.sol");
  const std::string player = zv::FlashPlayerSettingsFolder();
  fs::create_directories(player);
  zv::SaveStringToFile("theirs", player + "settings.sol");

  zv::SwapFlashSettings(true);
  EXPECT_EQ(zv::LoadStringFromFile(player + "settings.sol"), "ours");
  EXPECT_EQ(zv::LoadStringFromFile(player + "settings.old"), "theirs");
  zv::SwapFlashSettings(true);  // a second swap must not lose the player's own file
  EXPECT_EQ(zv::LoadStringFromFile(player + "settings.old"), "theirs");

  zv::SwapFlashSettings(false);
  EXPECT_EQ(zv::LoadStringFromFile(player + "settings.sol"), "theirs");
  EXPECT_FALSE(fs::exists(player + "settings.old"));
}

}  // namespace
