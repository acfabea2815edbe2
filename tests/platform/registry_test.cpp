// The registry as a folder tree: round trips, private modes, value names and bad keys.
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/error.h"
#include "scratch_folder.h"

namespace {

// The key is written with backslashes, and each of its parts becomes one folder below the root, as
// the file path checked in the first test shows.
constexpr const char* kKey = "\\Software\\Zentrova\\Configuration";

TEST(Registry, BinaryValueRoundTripsInAPrivateFile) {
  zv_test::ScratchFolder dir("reg");
  zv::Registry reg(dir.str() + "Zentrova");
  EXPECT_FALSE(reg.KeyExists(kKey));
  EXPECT_FALSE(reg.ReadValue(kKey, "Data").has_value());

  // The length 12 is given so that the leading zero byte and what follows it stay in the value;
  // building from the literal alone would stop at that zero byte.
  const std::string data("\x00\x01\xFF binary\r\n", 12);
  reg.WriteValue(kKey, "Data", data);
  EXPECT_TRUE(reg.KeyExists(kKey));
  EXPECT_EQ(reg.ReadValue(kKey, "Data"), data);

  const std::string file = dir.str() + "Zentrova/Software/Zentrova/Configuration/Data";
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The value file is readable by its owner only (0600), and each key folder on the way is 0700.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((dir.str() + "Zentrova/Software").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A shorter value written over a longer one must leave no old bytes behind and no second name.
  reg.WriteValue(kKey, "Data", "short");  // replacing keeps one value
  EXPECT_EQ(reg.ReadValue(kKey, "Data"), "short");
  EXPECT_EQ(reg.ValueNames(kKey), std::vector<std::string>{"Data"});
}

TEST(Registry, ValueNamesAreAnyTextAndMatchIgnoringCase) {
  zv_test::ScratchFolder dir("reg");
  zv::Registry reg(dir.str());
  const char* key = "\\Software\\Zentrova\\Export\\FTP";
  // Server names become value names: slashes, dots and percent signs must not escape the key.
  const std::string names[] = {"ftp.example.com", "ftp://host/dir", "..", "100% sure", ".hidden"};
  for (const auto& n : names) reg.WriteValue(key, n, "v:" + n);
  for (const auto& n : names) EXPECT_EQ(reg.ReadValue(key, n), "v:" + n) << n;
  EXPECT_EQ(reg.ValueNames(key).size(), 5u);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "Software/Zentrova/Export/FTP")) {
    EXPECT_TRUE(entry.is_regular_file()) << entry.path();
  }

  EXPECT_EQ(reg.ReadValue(key, "FTP.Example.COM"), "v:ftp.example.com");
  reg.WriteValue(key, "FTP.EXAMPLE.COM", "new");  // the same value, as the registry has it
  EXPECT_EQ(reg.ValueNames(key).size(), 5u);
  EXPECT_EQ(reg.ReadValue(key, "ftp.example.com"), "new");

  EXPECT_TRUE(reg.DeleteValue(key, "Ftp.Example.Com"));
  // Once the value is gone, deleting it again under any spelling reports false.
  EXPECT_FALSE(reg.DeleteValue(key, "ftp.example.com"));
  EXPECT_EQ(reg.ValueNames(key).size(), 4u);
  // A key that was never written lists no values instead of failing.
  EXPECT_TRUE(reg.ValueNames("\\Software\\None").empty());
}

TEST(Registry, KeysCannotLeaveTheRoot) {
  zv_test::ScratchFolder dir("reg");
  zv::Registry reg(dir.str() + "root");
  // Keys with . or .. parts throw zv::Error, and the check below shows that nothing was made
  // beside the root.
  EXPECT_THROW(reg.WriteValue("\\Software\\..\\..\\x", "Data", "1"), zv::Error);
  EXPECT_THROW(reg.ReadValue("/Software/./x", "Data"), zv::Error);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "x"));
}

}  // namespace
