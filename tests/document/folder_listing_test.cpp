// The working folder's listing: files only, and answers only for paths directly inside the folder.
#include "document/environment/folder_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "folders_sandbox.h"

namespace fs = std::filesystem;

namespace {

TEST(FolderListing, ListsFilesAndAnswersOnlyForItsOwnFolder) {
  zv_test::FoldersSandbox box;
  const fs::path folder = fs::path(box.str()) / "work";
  fs::create_directories(folder / "sub");
  std::ofstream(folder / "b.mp3") << "b";
  std::ofstream(folder / "a.jpg") << "a";
  std::ofstream(folder / "sub" / "c.mp3") << "c";

  const zv::FolderListing listing(folder);
  EXPECT_EQ(listing.names(), (std::vector<std::string>{"a.jpg", "b.mp3"}));  // the sub-folder is no file
  EXPECT_TRUE(listing.Has("a.jpg"));
  EXPECT_FALSE(listing.Has("sub"));
  EXPECT_EQ(listing.HasFile(folder / "b.mp3"), true);
  EXPECT_EQ(listing.HasFile(folder / "missing.mp3"), false);
  EXPECT_EQ(listing.HasFile(folder / "sub" / "c.mp3"), std::nullopt);  // not directly inside
  EXPECT_EQ(listing.HasFile(fs::path(box.str()) / "b.mp3"), std::nullopt);
  EXPECT_EQ(listing.HasFile(fs::path(folder.string() + "x") / "b.mp3"), std::nullopt);  // a longer name
  // A folder named with its closing slash lists the same.
  EXPECT_EQ(zv::FolderListing(folder.string() + "/").HasFile(folder / "a.jpg"), true);

  EXPECT_TRUE(zv::FolderListing(folder / "missing").names().empty());
}

}  // namespace
