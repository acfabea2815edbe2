// "Preview in Web Browser" (F12) on the real road: the Preview command builds the player movie, the preview
// window opens, F12 hands the page's address to the desktop (a stand-in xdg-open that notes it), and headless
// Chromium, given that address, must play the movie: the emulator takes over the page and loads the movie.
// Requests without the address's token or leading out of the preview folder are refused. A desktop that
// cannot open the address is told to the author, and the window stays.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "document/answers.h"
#include "document/category.h"
#include "document/folders.h"
#include "document/question.h"
#include "document/quiz.h"
#include "platform/data_tree.h"
#include "publish/ui/preview_command.h"
#include "publish/ui/preview_player_form.h"
#include "publish_ui/preview_fakes.h"
#include "workspace/player_test_kit.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

const bool kRegistered = [] {
  ::testing::AddGlobalTestEnvironment(new zv_test::QtTestApp);
  return true;
}();

const std::string kBuildDepot = zv_test::BuildDepot();

std::string ToolsDir() {
  if (const char* d = std::getenv("ZV_TEST_TOOLS_DIR"); d && *d) return d;
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) return std::string(x) + "/zentrova-test-tools";
  const char* home = std::getenv("HOME");
  return home && *home ? std::string(home) + "/.cache/zentrova-test-tools"
                       : std::string(ZV_FIXTURES) + "../../.cache/zentrova-test-tools";
}

class BrowserPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kBuildDepot + "Flash/ruffle/ruffle.js")) GTEST_SKIP() << "the SWF emulator is not installed";
    InitCommonFolders();
    zv_test::UseBuildDepotFolders();
    scratch_ = fs::path(TempRootFolder) / ("browser-preview-" + std::to_string(QCoreApplication::applicationPid()));
    fs::create_directories(scratch_ / "bin");
    SetDataTreeRoots(kBuildDepot, (scratch_ / "overlay").string() + "/");
    quiz_ = std::make_unique<TQuiz>();
    quiz_->FileTitle = "My Quiz";
    quiz_->Design.EmbedFont = false;
    TQuestion* q = quiz_->AddCategory()->AddQuestion();
    q->SetType(1);
    q->SetQuestionText("Pick one.");
    for (const char* text : {"first", "second"}) {
      if (auto* a = dynamic_cast<TAnswerEx*>(q->AddAnswer())) a->TextEdit->SetText(text);
    }
    dynamic_cast<TAnswerChoice*>(q->Answers[0].get())->SetCorrect(true);
    path_ = qgetenv("PATH");
  }
  void TearDown() override {
    qputenv("PATH", path_);
    quiz_.reset();
    std::error_code ec;
    fs::remove_all(scratch_, ec);
    FinalizeCommonFolders();
  }

  // The desktop: an xdg-open that notes its argument, or none at all.
  void Desktop(bool with_opener) {
    const fs::path opener = scratch_ / "bin" / "xdg-open";
    fs::remove(opener);
    if (with_opener) {
      std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << (scratch_ / "opened").string() << "'\n";
      ::chmod(opener.c_str(), 0755);
    }
    qputenv("PATH", QByteArray::fromStdString((scratch_ / "bin").string()));
  }

  // Runs the Preview command; once its window is up, F12 is pressed in it. Returns the window's tag and
  // whether it was still open after F12.
  std::pair<int, bool> PreviewAndPressF12() {
    int tag = -1;
    bool open_after = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* form = qobject_cast<TFlashPlayerForm*>(QApplication::activeModalWidget());
      if (!form) return;
      // F12 is a shortcut of the window: it works once the window is the active one.
      if (!form->isActiveWindow()) {
        form->activateWindow();
        return;
      }
      poll.stop();
      QTest::keyClick(form, Qt::Key_F12);
      zv_test::PumpUntil([&] { return !form->isVisible() || !host_.errors.isEmpty(); }, 10000);
      open_after = form->isVisible();
      tag = form->Tag();
      if (open_after) form->CloseNormally();
    });
    poll.start();
    ShowQuizPreview(nullptr, *quiz_, host_, factory_.Make());
    return {tag, open_after};
  }

  fs::path scratch_;
  QByteArray path_;
  std::unique_ptr<TQuiz> quiz_;
  zv_test::RecordingHost host_;
  zv_test::FakeFactory factory_;
};

TEST_F(BrowserPreview, TheOpenedAddressPlaysInChromiumAndServesNothingElse) {
  ASSERT_TRUE(fs::exists("/usr/bin/chromium")) << "Install Debian's chromium (scripts/install-deps.sh).";
  ASSERT_TRUE(fs::exists(ToolsDir() + "/node_modules/playwright-core/package.json"))
      << "Install playwright-core into " << ToolsDir() << " (scripts/install-deps.sh).";
  Desktop(true);
  const auto [tag, open_after] = PreviewAndPressF12();
  qputenv("PATH", path_);
  ASSERT_TRUE(host_.errors.isEmpty()) << host_.errors.join(u'\n').toStdString();
  EXPECT_EQ(tag, 2);
  EXPECT_FALSE(open_after);
  // The desktop's opener is started, not waited for.
  zv_test::PumpUntil([&] { return fs::exists(scratch_ / "opened") && fs::file_size(scratch_ / "opened") > 0; }, 10000);
  std::ifstream in(scratch_ / "opened");
  std::string address;
  std::getline(in, address);
  ASSERT_TRUE(address.starts_with("http://127.0.0.1:")) << address;

  // The server answers inside this program: Chromium runs beside it while the event loop turns.
  QProcess driver;
  driver.setProcessChannelMode(QProcess::MergedChannels);
  driver.start(
      QStringLiteral("node"),
      {QString::fromUtf8(ZV_FIXTURES) + QStringLiteral("../publish_ui/browser_preview_driver.js"),
       QString::fromStdString(ToolsDir()), QStringLiteral("/usr/bin/chromium"), QString::fromStdString(address)});
  ASSERT_TRUE(driver.waitForStarted());
  // The driver's own waits (the page's load, the emulator's start) end before this one.
  ASSERT_TRUE(zv_test::PumpUntil([&] { return driver.state() == QProcess::NotRunning; }, 240000,
                                 "the browser driver to finish"))
      << QString::fromUtf8(driver.readAll()).toStdString();
  const QString output = QString::fromUtf8(driver.readAll());
  std::map<QString, QString> values;
  for (const QString& line : output.split(u'\n')) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq > 0) values[line.left(eq)] = line.mid(eq + 1);
  }
  EXPECT_EQ(driver.exitCode(), 0) << output.toStdString();
  // The movie's stage: the quiz's size.
  EXPECT_EQ(values[QStringLiteral("movie")],
            QStringLiteral("{\"width\":%1,\"height\":%2}").arg(quiz_->Width).arg(quiz_->Height))
      << output.toStdString();
  EXPECT_FALSE(values[QStringLiteral("errors")].contains(QStringLiteral("file:"))) << output.toStdString();
  for (const char* refused : {"without_token", "wrong_token", "outside", "outside_plain"}) {
    EXPECT_EQ(values[QString::fromLatin1(refused)], QStringLiteral("404")) << refused << "\n" << output.toStdString();
  }
}

TEST_F(BrowserPreview, ADesktopThatCannotOpenTheAddressIsReportedAndTheWindowStays) {
  Desktop(false);
  const auto [tag, open_after] = PreviewAndPressF12();
  EXPECT_TRUE(open_after);
  EXPECT_EQ(tag, 0);
  ASSERT_EQ(host_.errors.size(), 1);
  EXPECT_TRUE(host_.errors[0].startsWith(
      QStringLiteral("Cannot open the web browser.|Open this address in a web browser: http://127.0.0.1:")))
      << host_.errors[0].toStdString();
}

}  // namespace
}  // namespace zv
