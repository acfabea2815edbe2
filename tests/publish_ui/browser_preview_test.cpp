// "Preview in Web Browser" (F12) on the real road: the Preview command builds the player movie, the preview
// window opens, F12 hands the page's address to the desktop (a stand-in xdg-open that notes it), and headless
// Chromium, given that address, must play the movie: the emulator takes over the page and loads the movie.
// The address's token works once: it leaves the browser a session cookie and the token-free address, and
// the same address used again, or a request without the cookie, is refused; so are requests leading out of
// the preview folder and files a browser does not load (server scripts, the results store's folder). Big
// files stream from the server's own thread with their real length. A desktop that cannot open the address
// is told to the author, and the window stays.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>

#include "document/environment/folders.h"
#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "platform/data_tree.h"
#include "publish/build_context.h"
#include "publish/ui/preview_command.h"
#include "publish/ui/preview_player_form.h"
#include "publish_ui/preview_fakes.h"
#include "tests/build_paths.h"
#include "workspace/player_test_kit.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

const std::string kBuildDepot = zv_test::BuildDepot();

std::string ToolsDir() {
  if (const char* d = std::getenv("ZV_TEST_TOOLS_DIR"); d && *d) return d;
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) return std::string(x) + "/zentrova-test-tools";
  const char* home = std::getenv("HOME");
  return home && *home ? std::string(home) + "/.cache/zentrova-test-tools"
                       : std::string(ZV_FIXTURES) + "../../.cache/zentrova-test-tools";
}

// One HTTP exchange on a connection of its own, read to its end. Each read waits at most a minute for
// data: the limit to the wait for the server's next answer.
struct Exchange {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::uint64_t body = 0;                      // bytes received after the headers
  std::string failure;
};

Exchange Fetch(std::uint16_t port, const std::string& method, const std::string& path, const std::string& cookie = {}) {
  Exchange x;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const timeval limit{60, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
  if (!cookie.empty()) request += "Cookie: " + cookie + "\r\n";
  request += "\r\n";
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 ||
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
    x.failure = "cannot send " + method + " " + path;
    ::close(fd);
    return x;
  }
  std::string head;
  std::vector<char> buffer(1 << 16);
  bool in_body = false;
  for (;;) {
    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (n == 0) break;
    if (n < 0) {
      x.failure = "no answer within a minute to " + method + " " + path;
      break;
    }
    if (in_body) {
      x.body += static_cast<std::uint64_t>(n);
      continue;
    }
    head.append(buffer.data(), static_cast<std::size_t>(n));
    const std::size_t end = head.find("\r\n\r\n");
    if (end == std::string::npos) continue;
    in_body = true;
    x.body = head.size() - end - 4;
    std::istringstream lines(head.substr(0, end));
    std::string line;
    std::getline(lines, line);
    if (line.size() > 12) x.status = std::atoi(line.c_str() + 9);  // "HTTP/1.1 200 OK"
    while (std::getline(lines, line)) {
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string name = line.substr(0, colon);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      if (!value.empty() && value.back() == '\r') value.pop_back();
      x.headers[name] = value;
    }
  }
  ::close(fd);
  return x;
}

// The highest resident memory of this process so far, in KiB.
long PeakMemoryKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
  }
  return -1;
}

class BrowserPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kBuildDepot + "Flash/ruffle/ruffle.js")) GTEST_SKIP() << "the SWF emulator is not installed";
    InitCommonFolders();
    zv_test::UseBuildDepotFolders();
    scratch_ = fs::path(AppFolders().TempRootFolder) /
               ("browser-preview-" + std::to_string(QCoreApplication::applicationPid()));
    fs::create_directories(scratch_ / "bin");
    SetDataTreeRoots(kBuildDepot, (scratch_ / "overlay").string() + "/");
    quiz_ = std::make_unique<TQuiz>();
    quiz_->FileTitle = "My Quiz";
    quiz_->Design.EmbedFont = false;
    TQuestion* q = quiz_->AddCategory()->AddQuestion();
    q->SetType(1);
    q->SetQuestionText("Pick one.");
    for (const char* text : {"first", "second"}) {
      if (auto* a = dynamic_cast<TAnswerEx*>(q->AddAnswer())) a->AnswerText.SetText(text);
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
    const auto f12 = zv_test::StepUntil(
        [&] {
          auto* form = qobject_cast<TFlashPlayerForm*>(QApplication::activeModalWidget());
          if (!form) return false;
          // F12 is a shortcut of the window: it works once the window is the active one.
          if (zv_test::AwaitActiveWindow(form)) {
            QTest::keyClick(form, Qt::Key_F12);
            zv_test::PumpUntil([&] { return !form->isVisible() || !host_.errors.isEmpty(); }, 10000,
                               "the preview window to close or say what failed");
          }
          open_after = form->isVisible();
          tag = form->Tag();
          if (open_after) form->CloseNormally();
          return true;
        },
        "the preview window to open");
    ShowQuizPreview(nullptr, *quiz_, host_, factory_.Make());
    return {tag, open_after};
  }

  // The address the desktop was given; the opener is started, not waited for.
  std::string OpenedAddress() {
    zv_test::PumpUntil([&] { return fs::exists(scratch_ / "opened") && fs::file_size(scratch_ / "opened") > 0; },
                       10000);
    std::ifstream in(scratch_ / "opened");
    std::string address;
    std::getline(in, address);
    return address;
  }

  fs::path scratch_;
  QByteArray path_;
  std::unique_ptr<TQuiz> quiz_;
  zv_test::RecordingPreviewHost host_;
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
  const std::string address = OpenedAddress();
  ASSERT_TRUE(address.starts_with("http://127.0.0.1:")) << address;

  // What a browser must never get, though it lies in the served folder: server scripts, the results
  // store's folder with its key, hidden files; and a file it may get, with its real length.
  const fs::path folder = BuildFolder(*quiz_) / "preview";
  fs::create_directories(folder / "storage");
  for (const char* planted :
       {"planted.php", "storage/pipe.php", "storage/readkey-1.php", "storage/notes.xml", ".zentrova-export"}) {
    std::ofstream(folder / planted) << "<?php $key = 'secret';";
  }
  const std::string page = "My%20Quiz.html";
  const std::map<std::string, int> probes = {
      {"planted.php", 404},       {"storage/pipe.php", 404}, {"storage/readkey-1.php", 404},
      {"storage/notes.xml", 404}, {".zentrova-export", 404}, {"data.swf", 200},
  };

  // The server answers on its own thread; the event loop turns while Chromium runs beside it.
  QProcess driver;
  driver.setProcessChannelMode(QProcess::MergedChannels);
  QStringList arguments = {QString::fromUtf8(ZV_FIXTURES) + QStringLiteral("../publish_ui/browser_preview_driver.js"),
                           QString::fromStdString(ToolsDir()), QStringLiteral("/usr/bin/chromium"),
                           QString::fromStdString(address)};
  for (const auto& probe : probes) arguments << QString::fromStdString(probe.first);
  driver.start(QStringLiteral("node"), arguments);
  ASSERT_TRUE(driver.waitForStarted(zv_test::ScaledMs(30000))) << "the browser driver did not start";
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
            QStringLiteral("{\"width\":%1,\"height\":%2}").arg(quiz_->Settings.Width).arg(quiz_->Settings.Height))
      << output.toStdString();
  EXPECT_FALSE(values[QStringLiteral("errors")].contains(QStringLiteral("file:"))) << output.toStdString();
  // The browser ends at the address without the token, holding a cookie its scripts cannot read.
  const std::string origin = address.substr(0, address.find('/', 7));
  EXPECT_EQ(values[QStringLiteral("landed")].toStdString(), "\"" + origin + "/" + page + "\"");
  EXPECT_EQ(values[QStringLiteral("cookies")].toStdString(),
            "[{\"name\":\"zv-preview-" + origin.substr(origin.rfind(':') + 1) +
                "\",\"path\":\"/\",\"httpOnly\":true,\"sameSite\":\"Strict\"}]");
  // HEAD tells the page's real length.
  EXPECT_EQ(values[QStringLiteral("page_head")], QStringLiteral("200"));
  EXPECT_EQ(values[QStringLiteral("page_head_length")].toStdString(),
            "\"" + std::to_string(fs::file_size(folder / "My Quiz.html")) + "\"");
  for (const char* refused : {"token_again", "without_cookie", "wrong_token", "outside", "outside_plain"}) {
    EXPECT_EQ(values[QString::fromLatin1(refused)].toStdString(), "404") << refused << "\n" << output.toStdString();
  }
  for (const auto& [probe, status] : probes) {
    EXPECT_EQ(values[QString::fromStdString("status:" + probe)].toInt(), status) << probe;
  }
  EXPECT_EQ(values[QStringLiteral("length:data.swf")].toStdString(),
            "\"" + std::to_string(fs::file_size(folder / "data.swf")) + "\"");
}

TEST_F(BrowserPreview, BigFilesStreamWithTheirLengthWhileTheWindowsWait) {
  Desktop(true);
  PreviewAndPressF12();
  qputenv("PATH", path_);
  ASSERT_TRUE(host_.errors.isEmpty()) << host_.errors.join(u'\n').toStdString();
  const std::string address = OpenedAddress();
  ASSERT_TRUE(address.starts_with("http://127.0.0.1:")) << address;
  const auto port = static_cast<std::uint16_t>(std::stoi(address.substr(17)));
  const std::string token_path = address.substr(address.find('/', 7));
  // A 300 MiB video beside the movie, sparse so that it costs no disk.
  const std::uint64_t size = 300ull << 20;
  const fs::path big = BuildFolder(*quiz_) / "preview" / "big.flv";
  std::ofstream(big).close();
  fs::resize_file(big, size);

  // The client runs on a thread of its own while this (the windows') thread waits for it without
  // turning its event loop: every answer must come from the server's own thread. Four readers at once
  // must not bring the file into memory.
  const long peak_before = PeakMemoryKiB();
  auto client = std::async(std::launch::async, [&] {
    std::vector<Exchange> got;
    got.push_back(Fetch(port, "GET", token_path));
    const std::string set_cookie = got[0].headers["set-cookie"];
    if (got[0].status != 302) return got;
    const std::string cookie = set_cookie.substr(0, set_cookie.find(';'));
    got.push_back(Fetch(port, "HEAD", "/big.flv", cookie));
    std::vector<std::future<Exchange>> readers;
    for (int i = 0; i < 4; ++i)
      readers.push_back(std::async(std::launch::async, Fetch, port, "GET", "/big.flv", cookie));
    for (auto& r : readers) got.push_back(r.get());
    return got;
  });
  const std::vector<Exchange> got = client.get();
  const long peak_after = PeakMemoryKiB();

  ASSERT_EQ(got.size(), 6u) << got[0].failure << " status " << got[0].status;
  EXPECT_EQ(got[1].status, 200) << got[1].failure;
  EXPECT_EQ(got[1].headers.at("content-length"), std::to_string(size));
  EXPECT_EQ(got[1].body, 0u);
  for (std::size_t i = 2; i < got.size(); ++i) {
    EXPECT_EQ(got[i].failure, "");
    EXPECT_EQ(got[i].status, 200);
    EXPECT_EQ(got[i].headers.at("content-length"), std::to_string(size));
    EXPECT_EQ(got[i].body, size);
  }
  EXPECT_LT(peak_after - peak_before, 100 * 1024) << "KiB more at the peak while the file was served";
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
