// The start page's banner: the movie built from a template written by the test, its size on a second
// instance, the commands the movie sends, and "halt" going through the main window's normal close.
#include "workspace/banner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QToolButton>
#include <QVBoxLayout>

#include "main_form_fixture.h"
#include "platform/atomic_file.h"
#include "platform/data_tree.h"
#include "qt_test_app.h"
#include "swf/swf_control.h"
#include "swf/swf_movie.h"
#include "swf/zix_parser.h"
#include "workspace/banner_movie.h"
#include "workspace/intro_frame.h"

namespace {


namespace fs = std::filesystem;

// A player that records what it is asked.
class FakePlayer : public zv::FlashControl {
 public:
  using FlashControl::FlashControl;
  void SetMovie(const QString& file) override { movie = file; }
  QString Movie() const override { return movie; }
  void SetBackgroundColor(quint32 rgb) override { background = rgb; }
  void SetScaleMode(int) override {}
  void SetMenu(bool on) override { menu = on; }
  void Stop() override {}
  void SetVariable(const QString&, const QString&) override {}
  void GetVariable(const QString&, ResultCallback) override {}
  void CallFunction(const QString&, ResultCallback) override {}
  void SetReturnValue(const QString&) override {}
  void RecreateWindow() override {}
  // These fields record the last values asked for; menu starts true so a test can see the banner
  // turn the menu off.
  QString movie;
  quint32 background = 0;
  bool menu = true;
};

// A template of 300 x 80 pixels: one empty sprite placed on the stage, one frame.
void WriteTemplate(const fs::path& file) {
  zv::FObjCollection movie;
  movie.Version = 7;
  auto sprite = std::make_unique<zv::FDTSprite>();
  sprite->AddTag(std::make_unique<zv::FCTShowFrame>());
  // The id is read before the sprite is moved into the movie.
  const std::uint16_t id = sprite->CharacterId();
  movie.Add(std::move(sprite));
  movie.Add(std::make_unique<zv::FCTPlaceObject2>(false, false, true, false, 1, id, std::nullopt, nullptr, 0, "", 0));
  movie.Add(std::make_unique<zv::FCTShowFrame>());
  fs::create_directories(file.parent_path());
  // SWF sizes are in twips, twenty to the pixel, so 6000 by 1600 twips is the 300 by 80 pixel
  // stage.
  movie.SaveToFile(file, 300 * 20, 80 * 20, 30, false);
}

// Lists the parsed tags' codes in file order.
std::vector<int> TagCodes(const zv::Zix_Parser& parser) {
  std::vector<int> codes;
  for (const auto& tag : parser.Tags) codes.push_back(tag->Code);
  return codes;
}

class Banner : public ::testing::Test {
 protected:
  // Each test gets its own banner folder inside the sandbox.
  void SetUp() override {
    folder = box.path() / "banner";
    fs::create_directories(folder);
  }
  zv_test::FoldersSandbox box;
  fs::path folder;
};

TEST_F(Banner, MovieSetsItsVariablesThenPlaysTheTemplate) {
  WriteTemplate(folder / "intro.swf");
  const std::string movie = (folder / "built.swf").string();
  const zv::BannerSize size =
      zv::LoadBannerMovie((folder / "intro.swf").string(), movie, true, "http://a/b?version=2.00");
  EXPECT_EQ(size.Width, 300);
  EXPECT_EQ(size.Height, 80);

  zv::Zix_Parser built;
  ASSERT_TRUE(built.LoadFromFile(movie));
  // 'C' marks a zlib-compressed movie; Header[3] carries the template's version 7.
  EXPECT_EQ(built.Header[0], 'C');  // compressed
  EXPECT_EQ(built.Header[3], 7);
  EXPECT_EQ(built.GetMovieWidth(), 300);
  EXPECT_EQ(built.GetMovieHeight(), 80);
  EXPECT_EQ(built.FrameCount, 1);
  // DoAction, then the template's sprite, placement and frame.
  ASSERT_EQ(TagCodes(built), (std::vector<int>{12, 39, 26, 1}));
  // Push "CFU", push true, SetVariable, push "URL", push the address, SetVariable, End.
  std::vector<std::uint8_t> expected = {0x96, 5, 0,    0,    'C', 'F', 'U', 0,   0x96, 2,   0,
                                        5,    1, 0x1D, 0x96, 5,   0,   0,   'U', 'R',  'L', 0};
  // The first push has length 5: one type byte (0, a string), the three letters and the null. The
  // boolean push has length 2: type 5 and the value 1.
  const std::string url = "http://a/b?version=2.00";
  // The record length is a 16-bit little-endian value, hence the zero high byte. For this
  // 23-character address it is 25: the type byte, 23 characters and the null.
  expected.insert(expected.end(), {0x96, static_cast<std::uint8_t>(url.size() + 2), 0, 0});
  expected.insert(expected.end(), url.begin(), url.end());
  // The string's null, then SetVariable (0x1D), then End.
  expected.insert(expected.end(), {0, 0x1D, 0});
  EXPECT_EQ(built.Tags[0]->Data, expected);
}

TEST_F(Banner, SecondInstanceTakesTheSizeOfTheMovieAlreadyBuilt) {
  WriteTemplate(folder / "intro.swf");
  const std::string movie = (folder / "built.swf").string();
  zv::LoadBannerMovie((folder / "intro.swf").string(), movie, false);
  const std::string bytes = zv::ReadFileBytes(movie);
  // With the template gone, 300 by 80 can only come from the movie built by the first call.
  fs::remove(folder / "intro.swf");  // a second build would now give 0 x 0
  const zv::BannerSize again = zv::LoadBannerMovie((folder / "intro.swf").string(), movie, true);
  EXPECT_EQ(again.Width, 300);
  EXPECT_EQ(again.Height, 80);
  EXPECT_EQ(zv::ReadFileBytes(movie), bytes);  // loaded unchanged
}

TEST_F(Banner, MissingOrDamagedTemplateGivesTheVariableFrameOnly) {
  // Two damaged cases: no template at all, and a file with the SWF signature but too short to hold
  // a header.
  for (const char* content : {"", "FWS\x07 short"}) {
    SCOPED_TRACE(content);
    const fs::path templ = folder / "intro.swf";
    fs::remove(templ);
    // The empty case writes no file, so the template is missing.
    if (*content) zv::WriteFileAtomic(templ, content);
    const std::string movie = (folder / "built.swf").string();
    fs::remove(movie);
    const zv::BannerSize size = zv::LoadBannerMovie(templ.string(), movie, true);
    EXPECT_EQ(size.Width, 0);
    EXPECT_EQ(size.Height, 0);
    zv::Zix_Parser built;
    ASSERT_TRUE(built.LoadFromFile(movie));
    // Only the DoAction that sets the variables and a single ShowFrame remain.
    EXPECT_EQ(TagCodes(built), (std::vector<int>{12, 1}));
  }
}

TEST(BannerCommands, FlashVersionMessageHaltAndOthers) {
  struct Case {
    const char* command;
    const char* arguments;
    bool swap;
    const char* message;
    bool close;
  };
  // FlashVersion swaps settings for "WIN 9,0,115,0" and "10,1", but not for version 7, a
  // non-numeric version or the LNX platform. "message" forwards its text, and "halt" closes with
  // its text. Names are compared exactly, so "Halt" and unknown commands do nothing.
  const Case cases[] = {
      {"FlashVersion", "WIN 9,0,115,0", true, "", false},
      {"FlashVersion", "WIN 7,0,19,0", false, "", false},
      {"FlashVersion", "WIN x,0,0,0", false, "", false},
      {"FlashVersion", "LNX 32,0,0,0", false, "", false},
      {"FlashVersion", "10,1", true, "", false},
      {"message", "News!", false, "News!", false},
      {"message", "", false, "", false},
      {"halt", "Bye", false, "Bye", true},
      {"halt", "", false, "", true},
      {"Halt", "x", false, "", false},  // compared exactly
      {"quit", "x", false, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.arguments);
    const zv::BannerReaction r = zv::BannerCommand(c.command, c.arguments);
    EXPECT_EQ(r.SwapSettings, c.swap);
    EXPECT_EQ(r.Message, c.message);
    EXPECT_EQ(r.Close, c.close);
  }
}

using zv_test::MainFormFixture;

TEST_F(MainFormFixture, BannerHaltAsksToSaveAModifiedQuizAndCanBeCancelled) {
  zv::TMainForm& f = MakeForm();
  zv::AppFolders().IntroFolder = box.str() + "depot/Intro/";
  WriteTemplate(zv::AppFolders().IntroFolder + "intro.swf");
  // The window built its own banner movie at start, before the template was there.
  fs::remove(zv::AppFolders().TempRootFolder + "intro.swf");
  FakePlayer* player = nullptr;
  // The factory keeps the player it creates, so the test can inspect what the banner asked of it.
  zv::TBanner banner(f.IntroFrame()->pFlashIntro, [&player](QWidget* parent) {
    player = new FakePlayer(parent);
    return player;
  });
  QStringList shown;
  banner.ShowText = [&shown](const QString& text) { shown << text; };
  int swaps = 0;
  banner.SwapSettings = [&swaps] { ++swaps; };
  banner.LoadBanner(true);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->movie.toStdString(), zv::AppFolders().TempRootFolder + "intro.swf");
  // The player takes the template's stage size.
  EXPECT_EQ(player->size(), QSize(300, 80));
  EXPECT_FALSE(player->menu);

  f.IntroFrame()->btCreateNewMovie->click();
  ASSERT_NE(f.Quiz(), nullptr);
  // A modified quiz makes the close that "halt" requests ask whether to save.
  f.Quiz()->SetModified(true);
  f.show();
  emit player->OnFSCommand("message", "");
  emit player->OnFSCommand("FlashVersion", "WIN 9,0,115,0");
  // "halt" shows its text, then goes through the main window's normal close. That close is where
  // the save question comes from.
  emit player->OnFSCommand("halt", "Closing now");
  EXPECT_EQ(shown, QStringList{"Closing now"});
  EXPECT_EQ(swaps, 1);
  EXPECT_EQ(dialogs->save_questions, 1);  // answered Cancel
  // Cancel on the save question stops the close, so the window and its quiz stay.
  EXPECT_TRUE(f.isVisible());
  EXPECT_NE(f.Quiz(), nullptr);
}

}  // namespace
