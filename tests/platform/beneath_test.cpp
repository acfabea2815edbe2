// Reaching files below a folder another user may write: links planted anywhere on the way (a folder
// link earlier in the path, a link as the last part, a hard link, a FIFO) never lead a read, delete
// or write out of the folder. Each case runs through the kernel's walk and through the walk by parts.

#include "platform/beneath.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using zv::UniqueFd;

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

std::string ReadFd(int fd) {
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  return out;
}

// base/ holds a.txt, sub/b.txt and plantings; outside/ beside it holds what must never be reached.
class Beneath : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    zv::UseComponentWalkForTesting(GetParam());
    base_ = box_.path() / "base";
    outside_ = box_.path() / "outside";
    Write(base_ / "a.txt", "mine");
    Write(base_ / "sub" / "b.txt", "mine too");
    Write(outside_ / "victim.txt", "not the program's");
    fs::create_directory_symlink("../outside", base_ / "link");               // a folder link
    fs::create_directory_symlink("../../outside", base_ / "sub" / "deeper");  // one further down
    fs::create_symlink("../outside/victim.txt", base_ / "file-link");         // a file link
    fs::create_hard_link(outside_ / "victim.txt", base_ / "hard.txt");        // the same file by a second name
    ASSERT_EQ(::mkfifo((base_ / "fifo").c_str(), 0600), 0);
    fd_ = zv::OpenBaseFolder(base_);
    ASSERT_TRUE(fd_);
  }
  void TearDown() override { zv::UseComponentWalkForTesting(false); }

  zv_test::ScratchFolder box_{"beneath"};
  fs::path base_, outside_;
  UniqueFd fd_;
};

TEST_P(Beneath, ReadsOnlyRegularFilesReachedWithoutALink) {
  struct Case {
    const char* path;
    bool single_link;
    const char* content;  // nullptr: refused
  };
  const Case cases[] = {
      {"a.txt", true, "mine"},
      {"sub/b.txt", true, "mine too"},
      {"./sub//b.txt", true, "mine too"},
      {"link/victim.txt", false, nullptr},
      {"sub/deeper/victim.txt", false, nullptr},
      {"file-link", false, nullptr},
      {"hard.txt", true, nullptr},
      {"hard.txt", false, "not the program's"},  // reached without a link: only the served folder refuses it
      {"fifo", false, nullptr},                  // refused at once, not waited on
      {"sub", false, nullptr},
      {"../outside/victim.txt", false, nullptr},
      {"sub/../../outside/victim.txt", false, nullptr},
      {"", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const UniqueFd fd = zv::OpenRegularFileBeneath(fd_.get(), c.path, c.single_link);
    if (c.content) {
      ASSERT_TRUE(fd);
      EXPECT_EQ(ReadFd(fd.get()), c.content);
    } else {
      EXPECT_FALSE(fd);
    }
  }
  EXPECT_LT(zv::OpenBeneath(fd_.get(), (outside_ / "victim.txt").string(), O_RDONLY), 0) << "an absolute path";
}

TEST_P(Beneath, RemovesNothingALinkLeadsTo) {
  for (const char* path :
       {"link/victim.txt", "sub/deeper/victim.txt", "file-link", "sub", "fifo", "../outside/victim.txt"}) {
    EXPECT_FALSE(zv::RemoveFileBeneath(fd_.get(), path)) << path;
  }
  EXPECT_FALSE(zv::RemoveEmptyFolderBeneath(fd_.get(), "link"));
  EXPECT_TRUE(zv::RemoveFileBeneath(fd_.get(), "sub/b.txt"));
  EXPECT_FALSE(fs::exists(base_ / "sub" / "b.txt"));
  EXPECT_TRUE(fs::is_symlink(base_ / "file-link"));

  // A whole tree: the links in it go, what they name stays.
  zv::RemoveTreeBeneath(fd_.get(), "link");  // the tree's own name a link: left alone
  EXPECT_TRUE(fs::is_symlink(base_ / "link"));
  zv::DeleteBelow(fd_.get(), {"a.txt"});
  EXPECT_EQ(std::distance(fs::directory_iterator(base_), fs::directory_iterator()), 1);
  EXPECT_EQ(Read(base_ / "a.txt"), "mine");
  EXPECT_EQ(Read(outside_ / "victim.txt"), "not the program's");
}

TEST_P(Beneath, WritesReplaceAPlantedLinkAndNeverPassThroughOne) {
  EXPECT_TRUE(zv::WriteFileBeneath(fd_.get(), "file-link", "new"));
  EXPECT_FALSE(fs::is_symlink(base_ / "file-link"));
  EXPECT_EQ(Read(base_ / "file-link"), "new");
  EXPECT_TRUE(zv::CopyFileBeneath(base_ / "a.txt", fd_.get(), "hard.txt"));
  EXPECT_EQ(Read(base_ / "hard.txt"), "mine");
  EXPECT_FALSE(zv::WriteFileBeneath(fd_.get(), "link/victim.txt", "new"));
  EXPECT_FALSE(zv::CopyFileBeneath(base_ / "a.txt", fd_.get(), "sub/deeper/victim.txt"));
  EXPECT_FALSE(zv::CopyFileBeneath(base_ / "fifo", fd_.get(), "copy.txt")) << "a source that is no file";
  EXPECT_EQ(Read(outside_ / "victim.txt"), "not the program's");
  EXPECT_EQ(fs::hard_link_count(outside_ / "victim.txt"), 1u);

  // Folders on the way are made, never through a link.
  EXPECT_TRUE(zv::OpenFolderBeneath(fd_.get(), "new/deep", true));
  EXPECT_TRUE(fs::is_directory(base_ / "new" / "deep"));
  EXPECT_FALSE(zv::OpenFolderBeneath(fd_.get(), "link/made", true));
  EXPECT_FALSE(fs::exists(outside_ / "made"));
  // No part file is left by any of it.
  for (const auto& e : fs::recursive_directory_iterator(base_)) {
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
  }
}

INSTANTIATE_TEST_SUITE_P(Walks, Beneath, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ByParts" : "Kernel"; });

}  // namespace
