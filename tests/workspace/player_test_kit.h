#pragma once
// What the window tests that play movies in the real emulator share: an application object made after the
// player runtime is prepared, the data tree the build laid out, and the wait that keeps the event loop turning
// (qt_wait.h).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "document/environment/folders.h"
#include "document/model/quiz.h"
#include "publish/build_context.h"
#include "publish/export_quiz.h"
#include "qt_wait.h"
#include "tests/build_paths.h"
#include "tests/publish/publish_fixture.h"
#include "widgets/flash/flash_runtime.h"
#include "workspace/qt_test_app.h"

namespace zv_test {

// The player runtime must be prepared before the application exists.
class PlayerTestApp : public QtTestApp {
 public:
  void SetUp() override {
    zv::PrepareFlashRuntime();
    QtTestApp::SetUp();
  }
};

// The data tree the build laid out beside the program: the emulator, the player template and its objects.
inline std::string BuildDepot() { return ZV_APP_DEPOT; }

// The program's data folders pointed at the build's data tree, where the program finds them beside itself.
inline void UseBuildDepotFolders() {
  const std::string depot = BuildDepot();
  zv::AppFolders().DepotFolder = depot;
  zv::AppFolders().TemplatesFolder = depot + "Templates/";
  zv::AppFolders().ObjectsFolder = depot + "Objects/";
  zv::AppFolders().RadioButtonsFolder = zv::AppFolders().ObjectsFolder + "Radio Buttons/";
  zv::AppFolders().CheckBoxesFolder = zv::AppFolders().ObjectsFolder + "Check Boxes/";
  zv::AppFolders().PatternsFolder = depot + "Patterns/";
  zv::AppFolders().TexturesFolder = depot + "Textures/";
  zv::AppFolders().FontsFolder = depot + "Fonts/";
  zv::AppFolders().DesignFolder = depot + "Design/";
  zv::AppFolders().CaptionsFolder = depot + "Captions/";
}

// The quiz exported into the folder `out` as the export writes it, opening no browser and no folder window; the
// export's errors fail the test.
inline bool ExportQuizInto(zv::TQuiz& quiz, const std::filesystem::path& out) {
  std::filesystem::create_directories(out);
  quiz.Settings.OutputFolder = out.string() + "/";
  quiz.Settings.ViewOutput = false;
  quiz.Settings.OpenFolder = false;
  zv::testing::QuietExportHost host;
  const bool done = zv::ExportQuiz(quiz, host, zv::BuildContext());
  EXPECT_TRUE(done) << ::testing::PrintToString(host.errors);
  return done;
}

// Whether the emulator is there to play movies; `missing` says what is not.
inline bool EmulatorInstalled(QString* missing) {
  return !zv::FlashRuntimeFolder(missing).empty() || std::filesystem::exists(BuildDepot() + "Flash/ruffle/ruffle.js");
}

}  // namespace zv_test
