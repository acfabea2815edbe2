// Data-tree listings, whole-file writes and the autorun file.
#include "document/environment/file_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "document/environment/folders.h"
#include "folders_sandbox.h"
#include "platform/atomic_file.h"
#include "platform/data_tree.h"

namespace fs = std::filesystem;

namespace {

// Parent folders are made first. Binary mode writes the text bytes exactly as given.
void Write(const fs::path& p, const std::string& text = "x") {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

using Names = std::vector<std::string>;

TEST(FileHelpers, ListFolderNamesByExtensionOrFolder) {
  zv_test::FoldersSandbox box;
  const fs::path dir = box.path() / "Patterns";
  Write(dir / "Wood.jpg");
  Write(dir / "grass.JPG");
  Write(dir / "Stone.png");
  Write(dir / "noext");
  fs::create_directories(dir / "Sub Folder");
  fs::create_directories(dir / "other.jpg");  // a folder, not a picture

  // The extension matches without case, the folder "other.jpg" is left out and names come back
  // sorted without extension. With false they come back lower-case.
  EXPECT_EQ(zv::ListFolderNames(dir.string() + "/", zv::ListMode::kFiles, ".jpg", false), (Names{"grass", "wood"}));
  // With true the first letter is raised, so "grass.JPG" lists as "Grass".
  EXPECT_EQ(zv::ListFolderNames(dir.string() + "/", zv::ListMode::kFiles, ".JPG", true), (Names{"Grass", "Wood"}));
  EXPECT_EQ(zv::ListFolderNames(dir.string() + "/", zv::ListMode::kFolders, "", false),
            (Names{"other.jpg", "sub folder"}));
  EXPECT_TRUE(zv::ListFolderNames(box.str() + "missing/", zv::ListMode::kFiles, ".jpg", false).empty());
}

TEST(FileHelpers, ListingsOfTheDataTreeIncludeTheOverlay) {
  zv_test::FoldersSandbox box;
  const std::string installed = box.str() + "Depot/";
  const std::string overlay = box.str() + "data/Zentrova/Depot/";
  Write(installed + "Design/Blue.zvdesign");
  Write(installed + "Design/Default.zvdesign");
  Write(overlay + "design/default.zvdesign");
  Write(overlay + "design/Mine.zvdesign");
  // The overlay is merged into the installed listing. The overlay's "design/default" matches
  // "Design/Default" without case and is listed once.
  zv::SetDataTreeRoots(installed, overlay);
  EXPECT_EQ(zv::ListFolderNames(installed + "Design/", zv::ListMode::kFiles, ".zvdesign", true),
            (Names{"Blue", "Default", "Mine"}));
}

TEST(FileHelpers, CheckedImageStyles) {
  zv_test::FoldersSandbox box;
  for (const char* f : {"round.png", "round_checked.png", "Square.png", "square_checked.png", "lonely.png"}) {
    Write(box.path() / "Radio Buttons" / f);
  }
  // A style counts only when both x.png and x_checked.png exist, matched without case. "lonely"
  // has no checked picture.
  EXPECT_EQ(zv::ListCheckedImageStyles(box.str() + "Radio Buttons/", zv::ListMode::kFiles, ".png", false),
            (Names{"round", "square"}));
}

TEST(FileHelpers, AutorunFileFromTheTemplate) {
  zv_test::FoldersSandbox box;
  zv::AppFolders().MiscFolder = box.str() + "Misc/";
  zv::SetDataTreeRoots(box.str(), box.str() + "overlay/");
  std::string folder = box.str() + "out/";
  fs::create_directories(folder);
  // A missing template throws and leaves both the folder argument and the output folder unchanged.
  EXPECT_THROW(zv::WriteAutorunInf("Quiz.exe", folder), zv::Error);  // no template
  EXPECT_EQ(folder, box.str() + "out/");
  EXPECT_FALSE(fs::exists(folder + "autorun.inf"));

  Write(box.path() / "Misc/autorun.inf", "[autorun]\nopen=<%FileName%>\nicon=<%FILENAME%>,0");
  // The placeholder is replaced in either case, and every line, the last too, ends in CRLF. The
  // folder argument comes back as the written file's path.
  zv::WriteAutorunInf("My Quiz.exe", folder);
  EXPECT_EQ(folder, box.str() + "out/autorun.inf");
  EXPECT_EQ(zv::ReadFileBytes(folder), "[autorun]\r\nopen=My Quiz.exe\r\nicon=My Quiz.exe,0\r\n");
}

}  // namespace
