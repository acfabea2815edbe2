// The 1292-byte FTP record and the named server profiles in the registry layer.

#include "publish/ftp_profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "document/environment/folders.h"
#include "platform/registry.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// Reads one length-prefixed text slot: the byte at `at` holds the count and the characters follow
// it. For example, when b[0] is 15, Field(b, 0) returns b.substr(1, 15).
std::string Field(const std::string& bytes, std::size_t at) {
  return bytes.substr(at + 1, static_cast<unsigned char>(bytes[at]));
}

// Each text slot takes 256 bytes, one length byte plus 255 characters. Server starts at 0, the
// port at 256, path at 260, the passive flag at 516, user at 517, password at 773 and proxy at
// 1029. Three zero bytes at 1285 bring the proxy port to 1288, and 1288 + 4 = 1292.
TEST(FtpRecord, LayoutAtItsOffsets) {
  const FtpRecord r{"ftp.example.org", 2121, "/www/quiz", true, "author", "pw", "proxy.lan", 3128};
  const std::string b = EncodeFtpRecord(r);
  ASSERT_EQ(b.size(), 1292u);
  EXPECT_EQ(Field(b, 0), "ftp.example.org");
  // 2121 is 0x0849, so the low byte 0x49 comes first.
  EXPECT_EQ(b.substr(256, 4), std::string("\x49\x08\x00\x00", 4));  // 2121 little-endian
  EXPECT_EQ(Field(b, 260), "/www/quiz");
  EXPECT_EQ(b[516], 1);
  EXPECT_EQ(Field(b, 517), "author");
  EXPECT_EQ(Field(b, 773), "pw");
  EXPECT_EQ(Field(b, 1029), "proxy.lan");
  EXPECT_EQ(b.substr(1285, 3), std::string(3, '\0'));
  EXPECT_EQ(b.substr(1288, 4), std::string("\x38\x0C\x00\x00", 4));  // 3128
  // Bytes after each string's characters are zero.
  EXPECT_EQ(b.substr(1 + 15, 240), std::string(240, '\0'));
  // Decoding must return every field unchanged, including the passive flag and both ports.
  EXPECT_EQ(DecodeFtpRecord(b), r);
}

// A 300-character server is cut to 255. The path is cut to 254 because keeping 255 bytes would
// split the two-byte character.
TEST(FtpRecord, LongTextsAreCutAndOtherSizesRefused) {
  FtpRecord r;
  r.Server = std::string(300, 'a');
  r.Path = std::string(254, 'p') + "\xC3\xA9";  // a two-byte character across the 255th byte
  const std::string b = EncodeFtpRecord(r);
  EXPECT_EQ(static_cast<unsigned char>(b[0]), 255);
  EXPECT_EQ(Field(b, 260), std::string(254, 'p'));
  // Decoding accepts only exactly 1292 bytes: one byte short and one byte long are both refused.
  EXPECT_FALSE(DecodeFtpRecord(b.substr(0, 1291)));
  EXPECT_FALSE(DecodeFtpRecord(b + '\0'));
}

TEST(FtpRecord, PortsAndLocations) {
  // Only 1 through 65535 are accepted, and leading zeros are allowed. Zero, out-of-range,
  // non-digit and empty text all give the fallback passed in.
  const std::pair<const char*, int> ports[] = {{"21", 21},    {"2121", 2121}, {"65535", 65535}, {"0", -1},
                                               {"65536", -1}, {"abc", -1},    {"", -1},         {"0021", 21}};
  for (const auto& [text, value] : ports) EXPECT_EQ(ParsePort(text, -1), value) << text;
  // Surrounding spaces are trimmed and one trailing slash is added only when missing. Blank input
  // becomes empty with no slash.
  EXPECT_EQ(NormalizeLocation("  /home/a/Out "), "/home/a/Out/");
  EXPECT_EQ(NormalizeLocation("/out/"), "/out/");
  EXPECT_EQ(NormalizeLocation("  "), "");
}

class FtpProfilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix gives each test its own registry folder, which TearDown removes.
    root_ = fs::temp_directory_path() / ("zv-profiles-" + std::to_string(std::random_device{}()));
    registry_ = std::make_unique<Registry>(root_.string());
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
  std::unique_ptr<Registry> registry_;
};

TEST_F(FtpProfilesTest, SaveReplacesAndKeepsThePasswordOutOfTheRecord) {
  FtpProfiles profiles(*registry_);
  // The padded name is trimmed and used as the key, so the second save replaces this one. The
  // blank-named third save stores nothing.
  profiles.Save({" host.org ", 21, "/", false, "a", "first", "", 0});
  profiles.Save({"host.org", 2121, "/www", true, "b", "second", "", 0, TFtpTls::Never});
  profiles.Save({"   ", 21, "/", false, "", "", "", 0});
  EXPECT_EQ(profiles.Names(), std::vector<std::string>{"host.org"});

  const auto stored = registry_->ReadValue(kFtpProfilesKey, "host.org");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->size(), 1292u);
  // The stored value lacks the password, yet Load returns it, so the password is held apart from
  // the 1292-byte record.
  EXPECT_EQ(stored->find("second"), std::string::npos);
  const auto loaded = profiles.Load("host.org");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, (FtpRecord{"host.org", 2121, "/www", true, "b", "second", "", 0, TFtpTls::Never}));

  EXPECT_TRUE(profiles.Delete("host.org"));
  EXPECT_TRUE(profiles.Names().empty());
  EXPECT_FALSE(profiles.Load("host.org"));
}

TEST_F(FtpProfilesTest, OlderRecordsAreReadAndDamagedOnesIgnored) {
  // This record carries no TLS choice. Load still returns the password inside it and defaults the
  // choice to WhenOffered.
  registry_->WriteValue(kFtpProfilesKey, "old", EncodeFtpRecord({"old", 21, "/", false, "u", "kept", "", 0}));
  // A value one byte short fails decoding, so Load gives nothing, just as for a missing name.
  registry_->WriteValue(kFtpProfilesKey, "short", std::string(1291, '\0'));
  FtpProfiles profiles(*registry_);
  ASSERT_TRUE(profiles.Load("old"));
  EXPECT_EQ(profiles.Load("old")->Password, "kept");
  EXPECT_EQ(profiles.Load("old")->Tls, TFtpTls::WhenOffered);
  EXPECT_FALSE(profiles.Load("short"));
  EXPECT_FALSE(profiles.Load("missing"));
}

}  // namespace
}  // namespace zv
