// The settings record: byte layout, wrong sizes, defaults and the recent-file list.
#include "document/environment/settings_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "document/environment/folders.h"
#include "folders_sandbox.h"
#include "platform/registry.h"

namespace fs = std::filesystem;

namespace {

// Reads a short string: the byte at `at` holds its length and the text follows it. The cast keeps
// lengths above 127 from turning negative.
std::string ShortStringAt(const std::string& rec, std::size_t at) {
  return rec.substr(at + 1, static_cast<unsigned char>(rec[at]));
}

// Gives every field a non-default value, so a field written to the wrong offset or dropped shows
// up in the byte checks.
zv::TSettingsData Distinct() {
  zv::TSettingsData d;
  d.WindowBounds = {-25, 30, 825, 730};
  d.WindowState = zv::TWindowState::Maximized;
  d.CapitalizeFirstLetter = true;
  for (int i = 0; i < 10; ++i) d.RecentFiles[i] = "/q/recent" + std::to_string(i) + ".pzv";
  d.LastFolder = "/home/u/My Quizzes/";
  d.CheckForUpdate = false;
  d.SpeechConvertAnswers = true;
  d.SpeechVoice = "English (America)";
  return d;
}

// Record layout: bounds take 16 bytes, then two 1-byte fields at 16 and 17. Ten 256-byte recent
// slots follow, 18 + 2560 = 2578, which is where LastFolder starts. Two flags sit at 2834 and
// 2835, and SpeechVoice runs from 2836 to 3092.
TEST(SettingsData, GoldenOffsets) {
  const std::string rec = zv::EncodeSettings(Distinct());
  ASSERT_EQ(rec.size(), 3092u);
  // WindowBounds at 0: four little-endian signed 32-bit values.
  EXPECT_EQ(rec.substr(0, 16), std::string("\xE7\xFF\xFF\xFF\x1E\x00\x00\x00\x39\x03\x00\x00\xDA\x02\x00\x00", 16));
  EXPECT_EQ(rec[16], 2);  // WindowState
  EXPECT_EQ(rec[17], 1);  // CapitalizeFirstLetter
  // RecentFiles: ten 256-byte short strings from 18.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(ShortStringAt(rec, 18 + 256 * i), "/q/recent" + std::to_string(i) + ".pzv");
  }
  EXPECT_EQ(ShortStringAt(rec, 2578), "/home/u/My Quizzes/");  // LastFolder
  EXPECT_EQ(rec[2834], 0);                                     // CheckForUpdate
  EXPECT_EQ(rec[2835], 1);                                     // SpeechConvertAnswers
  EXPECT_EQ(ShortStringAt(rec, 2836), "English (America)");    // SpeechVoice
  // Zeros behind short strings, so equal records give equal bytes.
  EXPECT_EQ(rec.substr(18 + 1 + 16, 256 - 17), std::string(256 - 17, '\0'));
  // The last byte is padding in SpeechVoice's slot, since "English (America)" fills only 18 of its
  // 256 bytes.
  EXPECT_EQ(rec.back(), '\0');

  // Decoding then encoding again must give the same bytes.
  zv::TSettingsData back;
  ASSERT_TRUE(zv::DecodeSettings(rec, back));
  EXPECT_EQ(zv::EncodeSettings(back), rec);
  EXPECT_EQ(back.WindowBounds.Left, -25);
  EXPECT_EQ(back.SpeechVoice, "English (America)");
}

// A slot holds at most 255 text bytes. Here the path is 260 bytes: "/" plus 253 letters, then the
// two bytes of "é" at text bytes 254 and 255. Cutting at 255 would keep half of "é", so the text
// is cut to 254.
TEST(SettingsData, LongTextsAreCutWithoutSplittingACharacter) {
  zv::TSettingsData d = Distinct();
  d.RecentFiles[0] = "/" + std::string(253, 'a') + "\xC3\xA9.pzv";  // "é" straddles byte 255
  const std::string rec = zv::EncodeSettings(d);
  EXPECT_EQ(static_cast<unsigned char>(rec[18]), 254);
  EXPECT_EQ(ShortStringAt(rec, 18), "/" + std::string(253, 'a'));
}

// Each test gets sandboxed folders and a registry inside them. The samples folder holds three
// projects, whose name and extension case differ, plus one file that is not a project.
class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    zv::InitCommonFolders();
    zv::AppFolders().SamplesFolder = box_.str() + "Samples/";
    fs::create_directories(zv::AppFolders().SamplesFolder);
    for (const char* f : {"Beta.pzv", "alpha.PZV", "gamma.pzv", "notes.txt"}) {
      std::ofstream(zv::AppFolders().SamplesFolder + f) << "x";
    }
  }
  zv_test::FoldersSandbox box_;
  zv::Registry reg_{box_.str() + "config/Zentrova/"};
};

TEST_F(SettingsStore, RoundTripThroughTheRegistry) {
  zv::TSettingsData d = Distinct();
  d.LastFolder = box_.str() + "home/";
  zv::SaveSettings(reg_, d);
  // The record is stored as one value under the configuration key, exactly the record size.
  const auto stored = reg_.ReadValue("\\Software\\Zentrova\\Configuration", "Data");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->size(), 3092u);

  zv::TSettingsData back;
  ASSERT_TRUE(zv::LoadSettings(reg_, back));
  EXPECT_EQ(zv::EncodeSettings(back), zv::EncodeSettings(d));
}

TEST_F(SettingsStore, WrongSizeOrMissingValueGivesDefaults) {
  // Empty, one byte short and one byte long are all rejected, and each leaves the defaults in
  // place.
  for (std::size_t size : {0u, 3091u, 3093u}) {
    reg_.WriteValue("\\Software\\Zentrova\\Configuration", "Data", std::string(size, '\x01'));
    zv::TSettingsData d;
    EXPECT_FALSE(zv::LoadSettings(reg_, d)) << size;
    EXPECT_EQ(d.LastFolder, zv::AppFolders().MyQuizzesFolder);
  }
  // A registry with no stored value also fails the load.
  zv::Registry empty(box_.str() + "nothing/");
  zv::TSettingsData d = Distinct();
  EXPECT_FALSE(zv::LoadSettings(empty, d));

  // With a 1024-wide screen the 850-wide window is centred: left = (1024 - 850) / 2 = 87 and right
  // = 87 + 850 = 937.
  zv::SetDefaultSettings(1024, d);
  EXPECT_EQ(d.LastFolder, zv::AppFolders().MyQuizzesFolder);
  EXPECT_EQ(d.WindowState, zv::TWindowState::Normal);
  EXPECT_EQ(d.WindowBounds.Left, 87);
  EXPECT_EQ(d.WindowBounds.Top, 30);
  EXPECT_EQ(d.WindowBounds.Right, 937);
  EXPECT_EQ(d.WindowBounds.Bottom, 730);
  EXPECT_TRUE(d.CapitalizeFirstLetter);
  EXPECT_TRUE(d.CheckForUpdate);
  EXPECT_FALSE(d.SpeechConvertAnswers);
  EXPECT_EQ(d.SpeechVoice, "");
  // The samples, the last in name order first; other files are not projects.
  EXPECT_EQ(d.RecentFiles[0], zv::AppFolders().SamplesFolder + "gamma.pzv");
  EXPECT_EQ(d.RecentFiles[1], zv::AppFolders().SamplesFolder + "Beta.pzv");
  EXPECT_EQ(d.RecentFiles[2], zv::AppFolders().SamplesFolder + "alpha.PZV");
  EXPECT_EQ(d.RecentFiles[3], "");

  // Left is (width - 850) / 2: 851 gives 0 (0.5 cut), 850 gives 0, and 800 gives -25.
  for (auto [width, left] : {std::pair{851, 0}, {850, 0}, {800, -25}}) {
    zv::SetDefaultSettings(width, d);
    EXPECT_EQ(d.WindowBounds.Left, left) << width;  // the division rounds towards zero
    EXPECT_EQ(d.WindowBounds.Right, left + 850);
  }
}

// Loading still succeeds when the saved folder no longer exists, but LastFolder falls back to My
// Quizzes.
TEST_F(SettingsStore, DeletedLastFolderBecomesMyQuizzes) {
  zv::TSettingsData d = Distinct();
  d.LastFolder = box_.str() + "gone/";
  zv::SaveSettings(reg_, d);
  zv::TSettingsData back;
  ASSERT_TRUE(zv::LoadSettings(reg_, back));
  EXPECT_EQ(back.LastFolder, zv::AppFolders().MyQuizzesFolder);
}

// All ten slots that Distinct filled are cleared, not just the first few.
TEST_F(SettingsStore, SamplesFolderWithoutProjectsGivesAnEmptyList) {
  fs::remove_all(zv::AppFolders().SamplesFolder);
  fs::create_directories(zv::AppFolders().SamplesFolder);
  zv::TSettingsData d = Distinct();
  zv::FillRecentFromSamples(d);
  for (const auto& s : d.RecentFiles) EXPECT_EQ(s, "");
}

TEST(SettingsData, RecentFileList) {
  using List = std::vector<std::string>;
  // Fills the first slots from the list and leaves the rest empty.
  auto make = [](const List& paths) {
    zv::TSettingsData d;
    for (std::size_t i = 0; i < paths.size(); ++i) d.RecentFiles[i] = paths[i];
    return d;
  };
  // Collects only the non-empty slots, so the comparison ignores trailing blanks.
  auto list = [](const zv::TSettingsData& d) {
    List out;
    for (const auto& s : d.RecentFiles) {
      if (!s.empty()) out.push_back(s);
    }
    return out;
  };
  const List ten = {"/0", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9"};
  const struct {
    List before;
    std::string add;
    List after;
  } cases[] = {
      {{}, "/a", {"/a"}},
      {{"/a", "/b", "/c", "/d"}, "/a", {"/a", "/b", "/c", "/d"}},  // the head again: unchanged
      {{"/a", "/b", "/c", "/d"}, "/d", {"/d", "/a", "/b", "/c"}},  // moved up, the rest in order
      {{"/a", "/b"}, "/A", {"/A", "/a", "/b"}},                    // case counts
      {ten, "/new", {"/new", "/0", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"}},
      {ten, "/5", {"/5", "/0", "/1", "/2", "/3", "/4", "/6", "/7", "/8", "/9"}},
  };
  // With a full list, a new path drops the tenth entry. A path already in the list moves to the
  // head and nothing is dropped.
  for (const auto& c : cases) {
    zv::TSettingsData d = make(c.before);
    zv::AddRecentFile(c.add, d);
    EXPECT_EQ(list(d), c.after) << c.add;
  }

  // A path too long for its slot is stored cut, and adding it again is recognised.
  const std::string long_path = "/" + std::string(300, 'x') + ".pzv";
  zv::TSettingsData d = make({"/a"});
  zv::AddRecentFile(long_path, d);
  zv::AddRecentFile(long_path, d);
  EXPECT_EQ(list(d), (List{long_path.substr(0, 255), "/a"}));
}

}  // namespace
