// Help pages open from the help folder only.
#include "document/environment/help_topic.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "document/environment/folders.h"
#include "folders_sandbox.h"
#include "test_time.h"

namespace fs = std::filesystem;

namespace {

TEST(HelpTopic, OpensThePageOfTheTopic) {
  zv_test::FoldersSandbox box;
  const std::string bin = box.str() + "bin/";
  const std::string out = box.str() + "opened.txt";
  fs::create_directories(bin);
  // A stand-in for the desktop opener that records its argument.
  std::ofstream(bin + "xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > '" << out << ".tmp'; mv '" << out << ".tmp' '"
                                  << out << "'\n";
  ::chmod((bin + "xdg-open").c_str(), 0755);
  // PATH is saved so it can be restored at the end. The test's bin folder goes first so its
  // xdg-open is found, and /usr/bin:/bin still supply the sh, printf and mv the script calls.
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);

  zv::AppFolders().HelpFolder = box.str() + "Help/";
  fs::create_directories(zv::AppFolders().HelpFolder);
  std::ofstream(zv::AppFolders().HelpFolder + "Introduction.html") << "<html></html>";
  std::ofstream(box.str() + "secret.html") << "x";

  // A missing page, a name climbing out with "..", and an empty name are all refused before the
  // opener runs, so the output file must not appear.
  EXPECT_FALSE(zv::ShowHelpTopic("missing.html"));
  EXPECT_FALSE(zv::ShowHelpTopic("../secret.html"));
  EXPECT_FALSE(zv::ShowHelpTopic(""));
  EXPECT_FALSE(fs::exists(out));

  ASSERT_TRUE(zv::ShowHelpTopic("introduction.html#start"));  // found ignoring case, anchor dropped
  // The opener may finish after ShowHelpTopic returns, so the test waits up to 30000 ms. The
  // script writes to a temporary file and renames it, so once the output file exists its contents
  // are complete.
  ASSERT_TRUE(zv_test::PollUntil([&] { return fs::exists(out); }, 30000, "the opener to be given the help page"));
  std::stringstream opened;
  opened << std::ifstream(out).rdbuf();
  // The opener receives the full path with the on-disk spelling of the name, not the requested
  // one.
  EXPECT_EQ(opened.str(), zv::AppFolders().HelpFolder + "Introduction.html");
  ::setenv("PATH", old_path.c_str(), 1);
}

}  // namespace
