// The Windows-1252 codec, half-even rounding and the atomic file writer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/percent_encode.h"
#include "platform/rounding.h"
#include "platform/text_codec.h"

namespace fs = std::filesystem;

TEST(TextCodec, Cp1252ToUtf8Table) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"abc", "abc"},
      {"\x80", "\xE2\x82\xAC"},          // euro sign
      {"\x92", "\xE2\x80\x99"},          // right single quote
      {"\x9F", "\xC5\xB8"},              // Y with diaeresis
      {"\xE9", "\xC3\xA9"},              // e acute (Latin-1 range)
      {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // undefined bytes as C1
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zv::Cp1252ToUtf8(c.in), c.out);
    EXPECT_EQ(zv::Utf8ToCp1252(c.out), c.in);
  }
}

TEST(TextCodec, EveryByteRoundTrips) {
  std::string all;
  for (int i = 1; i < 256; ++i) all.push_back(static_cast<char>(i));
  EXPECT_EQ(zv::Utf8ToCp1252(zv::Cp1252ToUtf8(all)), all);
}

TEST(TextCodec, UnmappableAndMalformedUtf8) {
  EXPECT_EQ(zv::Utf8ToCp1252("\xE4\xB8\xAD"), "?");        // a CJK character has no 8-bit form
  EXPECT_EQ(zv::Utf8ToCp1252("\xF0\x9F\x98\x80x"), "?x");  // nor has an emoji
  EXPECT_EQ(zv::Utf8ToCp1252("a\xE9z"), "a\xE9z");         // a stray Latin-1 byte is kept as it is
  EXPECT_EQ(zv::Utf8ToCp1252("\xC3"), "\xC3");             // a cut sequence likewise
}

TEST(PercentEncode, KeepsOnlyUnreservedBytes) {
  EXPECT_EQ(zv::PercentEncode("aZ09-._~"), "aZ09-._~");
  EXPECT_EQ(zv::PercentEncode("a b&c=d/e?"), "a%20b%26c%3Dd%2Fe%3F");
  EXPECT_EQ(zv::PercentEncode("\xC3\xA9"), "%C3%A9");  // UTF-8 bytes one by one, upper-case digits
  EXPECT_EQ(zv::PercentEncode("my quiz/page 1.html", true), "my%20quiz/page%201.html");
}

TEST(Rounding, HalvesGoToEven) {
  const std::pair<double, long> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2},
                                           {2.4999, 2}, {2.5001, 3}, {99.5, 100}, {100.5, 100}};
  for (auto [in, out] : cases) EXPECT_EQ(zv::RoundHalfEven(in), out) << in;
}

class AtomicFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zv_atomic_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(AtomicFile, RegularFileExistsFollowsLinksAndRefusesFolders) {
  zv::WriteFileAtomic(dir_ / "a.txt", "a");
  fs::create_directory(dir_ / "folder");
  fs::create_symlink(dir_ / "a.txt", dir_ / "link");
  fs::create_symlink(dir_ / "gone.txt", dir_ / "dangling");
  EXPECT_TRUE(zv::RegularFileExists(dir_ / "a.txt"));
  EXPECT_TRUE(zv::RegularFileExists(dir_ / "link"));
  EXPECT_FALSE(zv::RegularFileExists(dir_ / "folder"));
  EXPECT_FALSE(zv::RegularFileExists(dir_ / "dangling"));
  EXPECT_FALSE(zv::RegularFileExists(dir_ / "missing.txt"));
  EXPECT_FALSE(zv::RegularFileExists(dir_ / "a.txt" / "below"));  // a file is no folder: no error escapes
}

TEST_F(AtomicFile, ReplacesContentAndLeavesNoTemporary) {
  const auto f = dir_ / "a.txt";
  zv::WriteFileAtomic(f, "first");
  zv::WriteFileAtomic(f, std::string("second\0x", 8));
  EXPECT_EQ(zv::ReadFileBytes(f), std::string("second\0x", 8));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(AtomicFile, FailedRenameIsReportedAndLeavesNoTemporary) {
  // A folder in the way makes the final rename fail, for root too.
  const auto target = dir_ / "a.txt";
  fs::create_directories(target / "inner");
  EXPECT_THROW(zv::WriteFileAtomic(target, "new"), zv::Error);
  EXPECT_TRUE(fs::is_directory(target / "inner"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// A replacement whose content another library writes: left uncommitted it leaves the old file and
// no part file; committed it takes the mode the old file had.
TEST_F(AtomicFile, ReplacementCommitsWithTheOldModeOrLeavesNothing) {
  const auto target = dir_ / "p.bin";
  zv::WriteFileAtomic(target, "old");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  {
    zv::FileReplacement abandoned(target, ".p.bin.part");
    std::ofstream(abandoned.PartPath()) << "half";
  }
  EXPECT_EQ(zv::ReadFileBytes(target), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

  EXPECT_EQ(zv::ModeForReplacing(target), 0640u);
  zv::FileReplacement replacement(target, ".p.bin.part");
  std::ofstream(replacement.PartPath()) << "new";
  EXPECT_NO_THROW(replacement.Commit(zv::ModeForReplacing(target)));
  EXPECT_EQ(zv::ReadFileBytes(target), "new");
  EXPECT_EQ(static_cast<unsigned>(fs::status(target).permissions()) & 0777u, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

  const mode_t mask = ::umask(027);
  ::umask(mask);
  EXPECT_EQ(zv::ModeForReplacing(dir_ / "new.bin"), 0666u & ~mask);
}

// A file of a group's shared folder stays the group's after a save: the replacement takes the old
// file's group where the user may give it (a group of theirs; any group for root), and its mode.
TEST_F(AtomicFile, ReplacementKeepsTheOldFilesGroup) {
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
  if (!groups.empty())
    groups.resize(static_cast<std::size_t>(::getgroups(static_cast<int>(groups.size()), groups.data())));
  gid_t other = ::getegid();
  if (::geteuid() == 0) {
    other = ::getegid() + 1;
  } else {
    for (gid_t g : groups) other = g != ::getegid() ? g : other;
  }
  if (other == ::getegid()) GTEST_SKIP() << "the user belongs to one group only";
  const auto target = dir_ / "shared.pzv";
  zv::WriteFileAtomic(target, "old");
  ASSERT_EQ(::chown(target.c_str(), static_cast<uid_t>(-1), other), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0664), 0);

  zv::FileReplacement replacement(target);
  std::ofstream(replacement.PartPath()) << "new";
  EXPECT_NO_THROW(replacement.Commit(zv::ModeForReplacing(target)));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(zv::ReadFileBytes(target), "new");
  EXPECT_EQ(st.st_gid, other);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
}

TEST_F(AtomicFile, MissingFolderAndMissingFileAreErrors) {
  EXPECT_THROW(zv::WriteFileAtomic(dir_ / "no" / "a.txt", "x"), zv::Error);
  try {
    zv::ReadFileBytes(dir_ / "none.bin");
    FAIL();
  } catch (const zv::Error& e) {
    EXPECT_EQ(e.id(), zv::Msg::CannotReadFile);
    EXPECT_NE(std::string(e.what()).find("none.bin"), std::string::npos);
  }
}

// Files whose size says nothing of their content: empty, a folder, a kernel file of size 0 that
// still has text, and one larger than a read at once.
TEST_F(AtomicFile, ReadTakesWhatTheFileHoldsWhateverItsSizeSays) {
  zv::WriteFileAtomic(dir_ / "empty", "");
  EXPECT_EQ(zv::ReadFileBytes(dir_ / "empty"), "");
  EXPECT_THROW(zv::ReadFileBytes(dir_), zv::Error);
  EXPECT_EQ(zv::ReadFileBytes("/proc/self/cmdline").empty(), false);
  std::string big(300000, 'a');
  for (std::size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>(i % 251);
  zv::WriteFileAtomic(dir_ / "big", big);
  EXPECT_EQ(zv::ReadFileBytes(dir_ / "big"), big);
}
