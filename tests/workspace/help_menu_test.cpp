// The Help menu: its items, the pages they open through the desktop's opener, and a help page for
// every topic the program's windows open.
#include "workspace/help_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "document/environment/folders.h"
#include "platform/atomic_file.h"
#include "platform/data_tree.h"
#include "qt_test_app.h"
#include "recording_opener.h"
#include "tests/build_paths.h"
#include "tests/document/folders_sandbox.h"

namespace {

namespace fs = std::filesystem;

// Two folders above the fixtures folder is the root that holds depot/ and the source folders
// scanned by the second test.
const fs::path kSource = fs::path(ZV_FIXTURES) / ".." / "..";

using zv_test::RecordingOpener;

TEST(HelpMenu, ItemsOpenTheHelpPagesAndTheWebPages) {
  zv_test::FoldersSandbox box;
  RecordingOpener opener(box);
  // The folder ends with a slash because the expected page paths below are the folder and the page
  // name joined by plain concatenation.
  zv::AppFolders().HelpFolder = (kSource / "depot" / "Help").lexically_normal().string() + "/";
  QMenu menu;
  int abouts = 0;
  // The About item calls back instead of opening a page, so the count shows that it was triggered
  // exactly once.
  const zv::THelpMenu m = zv::BuildHelpMenu(&menu, [&abouts] { ++abouts; });

  QStringList captions;
  for (QAction* a : menu.actions()) {
    if (!a->isSeparator()) captions << a->text();
  }
  EXPECT_EQ(captions, (QStringList{"Index", "Samples", "Tutorials", "Hotkey list", "Customer Area",
                                   "Korvane Support Desk", "Korvane Online Forums", "Check for new version", "About"}));
  EXPECT_EQ(m.itIndex->shortcut(), QKeySequence(Qt::Key_F1));
  // Customer Area is still one of the menu's captions above; it is only hidden.
  EXPECT_FALSE(m.itCustomerArea->isVisible());

  m.itIndex->trigger();
  EXPECT_EQ(opener.Take(), zv::AppFolders().HelpFolder + "introduction.html");
  m.itHotkeys->trigger();
  EXPECT_EQ(opener.Take(), zv::AppFolders().HelpFolder + "hotkeys.htm");
  m.itCheckVersion->trigger();
  EXPECT_EQ(opener.Take(), zv::kVersionCheckPage);
  EXPECT_NE(std::string(zv::kVersionCheckPage).find("?version=2.00"), std::string::npos);
  m.itAbout->trigger();
  EXPECT_EQ(abouts, 1);
}

// Every literal page name in a source file that opens help topics must be a page of depot/Help/, and
// every page must link only to pages that exist.
TEST(HelpMenu, EveryTopicTheProgramOpensHasItsPage) {
  const fs::path help = kSource / "depot" / "Help";
  std::set<std::string> pages;
  for (const auto& e : fs::directory_iterator(help)) pages.insert(e.path().filename().string());

  // Only a bare file name right after a quote matches, with no folder, spaces or dashes, and only
  // .htm or .html; group 1 is the name without its quotes.
  const std::regex page_name("\"([A-Za-z0-9_]+\\.html?)\"");
  std::set<std::string> topics;
  for (const char* folder : {"workspace", "publish", "audio", "reports", "app"}) {
    for (const auto& e : fs::recursive_directory_iterator(kSource / folder)) {
      if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
      const std::string text = zv::ReadFileBytes(e.path());
      // Only files that mention HelpTopic are scanned, so a page name quoted anywhere else is not
      // required to exist.
      if (text.find("ShowHelpTopic") == std::string::npos && text.find("HelpTopic") == std::string::npos) continue;
      for (std::sregex_iterator it(text.begin(), text.end(), page_name), end; it != end; ++it) {
        topics.insert((*it)[1]);
      }
    }
  }
  // These two known topics prove the scan found something; with an empty set, the loop below would
  // pass without checking anything.
  EXPECT_TRUE(topics.count("introduction.html"));
  EXPECT_TRUE(topics.count("hotkeys.htm"));
  for (const std::string& topic : topics) EXPECT_TRUE(pages.count(topic)) << "no help page for " << topic;

  // A same-page anchor such as href="#top" gives no match, and page.html#top is checked as
  // page.html.
  const std::regex link("href=\"([^\"#:]+)");
  for (const std::string& page : pages) {
    const std::string text = zv::ReadFileBytes(help / page);
    for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
      EXPECT_TRUE(pages.count((*it)[1])) << page << " links to " << (*it)[1];
    }
  }
}

}  // namespace
