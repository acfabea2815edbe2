// Data-tree lookups: the overlay wins, names match ignoring case, nothing escapes the tree.
#include "platform/data_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scratch_folder.h"

namespace {

void Touch(const std::filesystem::path& p) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

TEST(DataTree, OverlayFirstThenInstalledIgnoringCase) {
  zv_test::ScratchFolder dir("depot");
  const std::string installed = dir.str() + "Depot/";
  const std::string overlay = dir.str() + "overlay/";
  Touch(installed + "Patterns/Wood.jpg");
  Touch(installed + "Design/Default.zvdesign");
  Touch(overlay + "design/default.zvdesign");
  zv::SetDataTreeRoots(installed, overlay);

  // Listings give lower-case names; the lookup finds the file as installed.
  EXPECT_EQ(zv::ResolveDataPath(installed + "Patterns/wood.jpg"), installed + "Patterns/Wood.jpg");
  EXPECT_EQ(zv::ResolveDataPath("patterns/WOOD.JPG"), installed + "Patterns/Wood.jpg");
  EXPECT_EQ(zv::ResolveDataPath(installed + "Design/Default.zvdesign"), overlay + "design/default.zvdesign");
  EXPECT_EQ(zv::ResolveDataPath(installed + "Patterns/"), installed + "Patterns/");

  // Missing files keep their name, so a message can say what was looked for.
  EXPECT_EQ(zv::ResolveDataPath(installed + "Patterns/Grass.jpg"), installed + "Patterns/Grass.jpg");
  EXPECT_EQ(zv::ResolveDataPath("/elsewhere/file"), "/elsewhere/file");

  EXPECT_EQ(zv::DataOverlayPath(installed + "Captions/default.xml"), overlay + "Captions/default.xml");
}

TEST(DataTree, DotDotNeverLeavesTheTree) {
  zv_test::ScratchFolder dir("depot");
  Touch(dir.path() / "secret.txt");
  Touch(dir.path() / "Depot/a.txt");
  EXPECT_EQ(zv::FindIgnoringCase(dir.str() + "Depot/", "a.txt"), dir.str() + "Depot/a.txt");
  EXPECT_EQ(zv::FindIgnoringCase(dir.str() + "Depot/", "../secret.txt"), "");
  EXPECT_EQ(zv::FindIgnoringCase(dir.str() + "Depot/", "A.TXT/.."), "");
}

}  // namespace
