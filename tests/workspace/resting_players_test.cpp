// Players that cost nothing while nobody looks, over the real emulator: the start page's banner has its
// page frozen while the start page is hidden, and once its movie stands still keeps a picture and lets the
// page and its renderer go; a closed preview window lets go of its view, its page and the page's renderer.
#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <filesystem>
#include <memory>

#include "document/environment/folders.h"
#include "platform/data_tree.h"
#include "publish/ui/preview_command.h"
#include "publish/ui/preview_player_form.h"
#include "publish_ui/preview_fakes.h"
#include "widgets/flash/flash_runtime.h"
#include "widgets/flash/shockwave_flash_ex.h"
#include "workspace/banner.h"
#include "workspace/player_test_kit.h"

namespace {

namespace fs = std::filesystem;

class RestingPlayers : public ::testing::Test {
 protected:
  void SetUp() override {
    QString missing;
    if (!zv_test::EmulatorInstalled(&missing)) {
      GTEST_SKIP() << "the SWF emulator is not installed: " << missing.toStdString();
    }
    zv::InitCommonFolders();
    zv::AppFolders().DepotFolder = zv_test::BuildDepot();
    zv::AppFolders().IntroFolder = zv_test::BuildDepot() + "Intro/";
    overlay_ =
        fs::path(zv::AppFolders().TempRootFolder) / ("resting-" + std::to_string(QCoreApplication::applicationPid()));
    fs::create_directories(overlay_);
    zv::SetDataTreeRoots(zv_test::BuildDepot(), overlay_.string() + "/");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(overlay_, ec);
    zv::FinalizeCommonFolders();
  }
  fs::path overlay_;
};

TEST_F(RestingPlayers, TheBannersPageFreezesWhileHiddenAndGoesOnceItsMovieStandsStill) {
  QWidget start_page;
  auto* panel = new QWidget(&start_page);
  new QVBoxLayout(&start_page);
  start_page.layout()->addWidget(panel);
  zv::TBanner banner(panel);
  start_page.resize(600, 200);
  start_page.show();
  // The banner reuses the movie it made in the temporary folder, which outlives a test run (the program's
  // first instance clears it, this test does not): one made by an earlier run, from another build's data
  // tree, must not stand in for this build's.
  fs::remove(zv::AppFolders().TempRootFolder + "intro.swf");
  banner.LoadBanner(false);
  auto* player = qobject_cast<zv::TShockwaveFlashEx*>(banner.Control());
  ASSERT_NE(player, nullptr);
  QPointer<QWebEnginePage> page = player->Page();
  ASSERT_FALSE(page.isNull());

  // Hidden at once (the author opened a quiz): the page is frozen; shown again, it is woken.
  start_page.hide();
  EXPECT_TRUE(
      zv_test::PumpUntil([&] { return page && page->lifecycleState() == QWebEnginePage::LifecycleState::Frozen; },
                         10000, "the hidden page to freeze"));
  start_page.show();
  EXPECT_TRUE(
      zv_test::PumpUntil([&] { return page && page->lifecycleState() == QWebEnginePage::LifecycleState::Active; },
                         10000, "the shown page to wake"));
  ASSERT_TRUE(zv_test::PumpUntil([&] { return page && page->renderProcessPid() > 0; }, 60000, "the banner's renderer"));
  const qint64 renderer = page->renderProcessPid();

  // The banner stands on its one frame: a picture of it stays, the page and its renderer go.
  // The emulator starts and plays the banner's frame first, which takes most of a minute on a loaded machine.
  EXPECT_TRUE(zv_test::PumpUntil([&] { return page.isNull(); }, 120000, "the banner's page to go"))
      << "the banner's page is still there";
  EXPECT_EQ(player->Page(), nullptr);
  const auto* picture = player->findChild<QLabel*>();
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(picture->isVisible());
  EXPECT_FALSE(picture->pixmap().isNull());
  EXPECT_TRUE(
      zv_test::PumpUntil([&] { return ::kill(static_cast<pid_t>(renderer), 0) != 0; }, 10000, "the renderer to end"))
      << "renderer " << renderer << " still runs";
}

TEST_F(RestingPlayers, AClosedPreviewReleasesItsViewPageAndRenderer) {
  // The preview window plays a movie of its own folder; the banner's movie will do.
  const fs::path folder = overlay_ / "preview";
  fs::create_directories(folder);
  fs::copy_file(zv_test::BuildDepot() + "Intro/intro.swf", folder / "Quiz.swf");
  zv_test::RecordingPreviewHost host;
  QPointer<QWebEngineView> view;
  QPointer<QWebEnginePage> page;
  qint64 renderer = 0;
  const auto look = zv_test::StepUntil(
      [&] {
        auto* form = qobject_cast<zv::TFlashPlayerForm*>(QApplication::activeModalWidget());
        if (!form) return false;
        auto* player = qobject_cast<zv::TShockwaveFlashEx*>(form->Player());
        if (!player || !player->Page() || player->Page()->renderProcessPid() <= 0) return false;
        page = player->Page();
        view = player->findChild<QWebEngineView*>();
        renderer = page->renderProcessPid();
        form->CloseNormally();
        return true;
      },
      "the preview window's page to start its renderer", 120000);
  zv::TFlashPlayerForm::ShowPreview(nullptr, host, zv::DefaultFlashControlFactory(),
                                    QString::fromStdString((folder / "Quiz.swf").string()), 0xFFFFFF, 300, 100, {});
  ASSERT_GT(renderer, 0) << "the preview's page never started";
  zv_test::PumpUntil([&] { return view.isNull() && page.isNull(); }, 10000, "the closed preview's view and page to go");
  EXPECT_TRUE(view.isNull());
  EXPECT_TRUE(page.isNull());
  // No other page is left: the renderer process ends, and its memory with it.
  EXPECT_TRUE(
      zv_test::PumpUntil([&] { return ::kill(static_cast<pid_t>(renderer), 0) != 0; }, 10000, "the renderer to end"))
      << "renderer " << renderer << " still runs";
}

}  // namespace
