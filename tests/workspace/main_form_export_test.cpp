// Export and Export Options from the main window: the quiz arrives in the chosen folder behind the
// wait window, a quiz with syntax errors is refused, the options dialog's OK and Export buttons,
// a missing folder that leads to the options dialog once the export has ended, the revisions the
// Reports page stores for a quiz that collects results, the document and upload outputs, and the
// movie builder's notices.
#include <arpa/inet.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QHostAddress>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "main_form_fixture.h"
#include "player_templates.h"
#include "publish/build_context.h"
#include "publish/export_data.h"
#include "publish/ui/options_form.h"
#include "publish/ui/upload_form.h"
#include "qt_test_app.h"
#include "qt_wait.h"
#include "recording_opener.h"
#include "reports/ui/reports_frame.h"
#include "test_time.h"
#include "widgets/wait_form.h"

namespace {

namespace fs = std::filesystem;
using zv_test::MainFormFixture;

const QString kSyntaxErrors = "There are syntax errors, please see 'Syntax Check' window for errors.";

std::set<std::string> FilesBelow(const fs::path& root) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(root, ec)) {
    if (e.is_regular_file()) names.insert(fs::relative(e.path(), root).generic_string());
  }
  return names;
}

// Notes every wait window that appears: its text, and whether the main window was usable then.
class WaitWindowWatch : public QObject {
 public:
  struct Seen {
    QString text;
    bool main_enabled;
  };
  explicit WaitWindowWatch(QWidget* main) : main_(main) { qApp->installEventFilter(this); }
  ~WaitWindowWatch() override { qApp->removeEventFilter(this); }
  std::vector<Seen> seen;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* wait = qobject_cast<zv::TWaitForm*>(watched)) seen.push_back({wait->Info->text(), main_->isEnabled()});
    }
    return false;
  }

 private:
  QWidget* main_;
};

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An HTTP GET answered inside this program (the event loop turns while waiting): status and body. The
// manager is the browser: it follows redirects and keeps the cookies it is given.
std::pair<int, std::string> HttpGet(QNetworkAccessManager& browser, const std::string& address) {
  QNetworkReply* reply = browser.get(QNetworkRequest(QUrl(QString::fromStdString(address))));
  zv_test::PumpUntil([&] { return reply->isFinished(); }, 30000, "the answer to GET " + address);
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QByteArray body = reply->readAll();
  delete reply;
  return {status, body.toStdString()};
}

// A request of its own written on a plain connection, with the Host header given (none when empty)
// and a cookie: the status and the session cookie set, if any. The server answers on its own thread,
// so this thread may block on it.
std::pair<int, std::string> RawGet(const std::string& host_port, const std::string& path, const std::string& host,
                                   const std::string& cookie = {}) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost,
                       static_cast<quint16>(std::stoi(host_port.substr(host_port.find(':') + 1))));
  if (!socket.waitForConnected(zv_test::ScaledMs(10000))) return {0, "no connection"};
  std::string request = "GET " + path + " HTTP/1.1\r\n";
  if (!host.empty()) request += "Host: " + host + "\r\n";
  if (!cookie.empty()) request += "Cookie: " + cookie + "\r\n";
  socket.write(QByteArray::fromStdString(request + "\r\n"));
  QByteArray answer;
  while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(zv_test::ScaledMs(10000))) {
    answer += socket.readAll();
  }
  answer += socket.readAll();
  const int status = answer.size() > 12 ? answer.mid(9, 3).toInt() : 0;
  std::string set_cookie;
  if (const qsizetype at = answer.indexOf("Set-Cookie: "); at >= 0) {
    const qsizetype from = at + 12;
    set_cookie = answer.mid(from, answer.indexOf(';', from) - from).toStdString();
  }
  return {status, set_cookie};
}

// Another local user's program in a process of its own: runs `work` there, which reports a number, and holds
// what it opened until the test ends it. `work` makes system calls only: the child of a threaded program.
class HeldChild {
 public:
  explicit HeldChild(const std::function<int()>& work) {
    int report[2], hold[2];
    if (::pipe(report) != 0 || ::pipe(hold) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(report[0]);
      ::close(hold[1]);
      const int reported = work();
      (void)!::write(report[1], &reported, sizeof reported);
      char end;
      (void)!::read(hold[0], &end, 1);  // until the test closes its end
      ::_exit(0);
    }
    ::close(report[1]);
    ::close(hold[0]);
    hold_ = hold[1];
    pollfd wait{report[0], POLLIN, 0};
    started_ = pid_ > 0 && ::poll(&wait, 1, zv_test::ScaledMs(120000)) == 1 &&
               ::read(report[0], &reported_, sizeof reported_) == sizeof reported_;
    ::close(report[0]);
  }
  ~HeldChild() {
    if (hold_ >= 0) ::close(hold_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  HeldChild(const HeldChild&) = delete;
  HeldChild& operator=(const HeldChild&) = delete;
  bool Started() const { return started_; }
  int Reported() const { return reported_; }

 private:
  pid_t pid_ = -1;
  int hold_ = -1;
  bool started_ = false;
  int reported_ = 0;
};

sockaddr_in Loopback(int port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return to;
}

// Another local user's program: opens `count` connections to the port and sends nothing on them. It has
// `limit` open files of its own.
class IdleClient : public HeldChild {
 public:
  IdleClient(int port, int count, const rlimit& limit)
      : HeldChild([port, count, limit] {
          ::setrlimit(RLIMIT_NOFILE, &limit);
          const sockaddr_in to = Loopback(port);
          for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (fd < 0) break;
            ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            pollfd wait{fd, POLLOUT, 0};
            ::poll(&wait, 1, 50);  // made, or given up: the backlog of a server that no longer accepts is full
          }
          return 1;
        }) {}
};

// Another local user ("nobody") racing the author's browser: asks for `token_path` first, then opens `count`
// requests of `file` with the cookie it got (if any) and reads none of the answers. It reports the status its
// request of the token got (2 when it could not become that user). Needs root.
class OtherUser : public HeldChild {
 public:
  OtherUser(int port, const std::string& host, const std::string& token_path, const std::string& file, int count)
      : HeldChild([port, count, token_request = "GET " + token_path + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n",
                   file_request = "GET " + file + " HTTP/1.1\r\nHost: " + host + "\r\nCookie: "] {
          constexpr uid_t kNobody = 65534;
          if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) return 2;
          const sockaddr_in to = Loopback(port);
          char answer[4096] = {};
          std::size_t got = 0;
          const int first = ::socket(AF_INET, SOCK_STREAM, 0);
          if (first < 0 || ::connect(first, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 ||
              ::write(first, token_request.data(), token_request.size()) !=
                  static_cast<ssize_t>(token_request.size())) {
            return 3;
          }
          for (ssize_t n; got + 1 < sizeof answer && (n = ::read(first, answer + got, sizeof answer - 1 - got)) > 0;) {
            got += static_cast<std::size_t>(n);
          }
          ::close(first);
          // The cookie it was given: from "Set-Cookie: " to the first ';'.
          char cookie[256] = {};
          if (const char* at = std::strstr(answer, "Set-Cookie: ")) {
            at += 12;
            for (std::size_t i = 0; i + 1 < sizeof cookie && at[i] != ';' && at[i] != '\0'; ++i) cookie[i] = at[i];
          }
          for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            const int small = 4096;
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
            if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) break;
            (void)!::write(fd, file_request.data(), file_request.size());
            (void)!::write(fd, cookie, std::strlen(cookie));
            (void)!::write(fd, "\r\n\r\n", 4);
          }
          return got > 12 ? std::atoi(answer + 9) : 0;
        }) {}
};

bool WaitWindowOpen() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<zv::TWaitForm*>(w) && w->isVisible()) return true;
  }
  return false;
}

class ExportFromMainWindow : public MainFormFixture {
 protected:
  void SetUp() override {
    MainFormFixture::SetUp();
    zv_test::WritePlayerTemplates(box.path() / "templates");
    out = box.path() / "out";
    fs::create_directories(out);
  }

  // A new quiz with one answerable question, exported into `out` without opening anything.
  zv::TMainForm& NewExportableQuiz() {
    zv::TMainForm& f = form ? *form : MakeForm();
    f.NewProject();
    Type("What is two and two?");
    zv::TQuestion& question = *Quiz().Categories[0]->Questions[0];
    zv::TAnswer* answer = question.AddAnswer();
    answer->Texts()[0]->SetText("Four");
    dynamic_cast<zv::TAnswerChoice&>(*answer).SetCorrect(true);
    zv::TQuiz& quiz = Quiz();
    zv_test::UseTemplatePlayer(quiz);
    quiz.Settings.OutputFolder = out.string() + "/";
    quiz.Settings.ViewOutput = false;
    quiz.Settings.OpenFolder = false;
    // Results go to the author's own server, so the export asks nothing about it.
    quiz.Settings.ScorevaultPreset = false;
    return f;
  }

  // A new quiz whose results go to a store deployed beside it, exported with its output shown: the
  // address the desktop was given.
  std::string ExportStoreQuizAndViewIt(zv_test::RecordingOpener& opener) {
    zv::TMainForm& f = NewExportableQuiz();
    Quiz().Settings.ReportingEnabled = true;
    Quiz().Settings.ReportingMethod = zv::TReportingMethod::Scorevault;
    Quiz().Settings.ViewOutput = true;
    f.itExport->trigger();
    return dialogs->messages.empty() ? opener.Take() : std::string();
  }

  // Runs `act` on the modal window of type Form once it is up.
  template <typename Form>
  void WhenShown(std::function<void(Form&)> act, const zv_test::SourcePlace where = zv_test::SourcePlace::current()) {
    watches_.push_back(zv_test::StepUntil(
        [act] {
          auto* window = qobject_cast<Form*>(QApplication::activeModalWidget());
          if (window) act(*window);
          return window != nullptr;
        },
        std::string("the modal ") + Form::staticMetaObject.className() + " to open", 30000, where));
  }
  std::vector<std::unique_ptr<QObject>> watches_;  // what WhenShown waits for, until the test ends

  fs::path out;
};

TEST_F(ExportFromMainWindow, MenuExportDeliversTheQuizBehindTheWaitWindow) {
  zv::TMainForm& f = MakeForm();
  EXPECT_FALSE(f.itExport->isEnabled());
  EXPECT_FALSE(f.itExportOptions->isEnabled());
  NewExportableQuiz();
  EXPECT_TRUE(f.itExport->isEnabled());
  EXPECT_TRUE(f.itExportOptions->isEnabled());

  WaitWindowWatch watch(&f);
  f.itExport->trigger();
  ASSERT_TRUE(dialogs->messages.empty()) << dialogs->messages[0].text1.toStdString() << " / "
                                         << dialogs->messages[0].text2.toStdString();
  const auto files = FilesBelow(out);
  for (const char* file : {"Untitled.html", "Untitled/Untitled.swf", "Untitled/data.swf", "Untitled/ieupdate.js"}) {
    EXPECT_EQ(files.count(file), 1u) << file;
  }
  ASSERT_EQ(watch.seen.size(), 1u);
  EXPECT_EQ(watch.seen[0].text, "Exporting...");
  EXPECT_FALSE(watch.seen[0].main_enabled);
  EXPECT_FALSE(WaitWindowOpen());
  EXPECT_TRUE(f.isEnabled());
}

// The end of an export shows in the main window's status line: what was written, where, and a button
// that shows it in the file manager; the next export and closing the project clear it.
TEST_F(ExportFromMainWindow, StatusLineSaysWhatWasWrittenWhereAndOpensTheFolder) {
  zv_test::RecordingOpener opener(box);
  zv::TMainForm& f = NewExportableQuiz();
  EXPECT_FALSE(f.lbExportFinished->isVisible());
  const std::string folder = (out / "").string();
  struct Case {
    bool zip;
    std::string written;
  };
  for (const Case& c : {Case{false, "Untitled.html and Untitled/"}, Case{true, "Untitled.zip"}}) {
    SCOPED_TRACE(c.written);
    Quiz().Settings.ZipFlash = c.zip;
    f.itExport->trigger();
    ASSERT_TRUE(dialogs->messages.empty()) << dialogs->messages[0].text2.toStdString();
    ASSERT_TRUE(f.lbExportFinished->isVisible());
    EXPECT_EQ(f.lbExportFinished->toolTip().toStdString(), "Export finished: " + c.written + " written to " + folder);
    ASSERT_TRUE(f.btExportFolder->isVisible());
    QTest::mouseClick(f.btExportFolder, Qt::LeftButton);
    // No file manager answers here: the folder itself is opened.
    EXPECT_EQ(opener.Take() + "/", folder);
  }
  // A refused export leaves no word of the earlier one.
  Quiz().Settings.OutputFolder = (out / "missing/").string();
  WhenShown<zv::TExportOptionsForm>([](zv::TExportOptionsForm& options) { options.btCancel->click(); });
  f.itExport->trigger();
  EXPECT_FALSE(f.lbExportFinished->isVisible());
  EXPECT_FALSE(f.btExportFolder->isVisible());
}

TEST_F(ExportFromMainWindow, PresetResultsStoreAsksForTheAuthorsServer) {
  zv::TMainForm& f = NewExportableQuiz();
  Quiz().Settings.ScorevaultPreset = true;
  Quiz().Settings.ReportingEnabled = true;
  Quiz().Settings.ReportingMethod = zv::TReportingMethod::Scorevault;
  struct Case {
    QString answer;  // empty: cancelled
    bool exported;
    QString error;
  };
  const Case cases[] = {
      {"", false,
       "The quiz sends its results to a results store. Choose one in Properties > Reporting, or turn "
       "reporting off."},
      {"ftp://school.example.net/storage/pipe.php", false, "The address must begin with http:// or https://."},
      {" https://school.example.net/q/storage/pipe.php ", true, ""},
  };
  for (const Case& c : cases) {
    dialogs->messages.clear();
    QString asked;
    WhenShown<QInputDialog>([&asked, c](QInputDialog& dialog) {
      asked = dialog.textValue();
      if (c.answer.isEmpty()) {
        dialog.reject();
      } else {
        dialog.setTextValue(c.answer);
        dialog.accept();
      }
    });
    f.itExport->trigger();
    EXPECT_EQ(asked.toStdString(), "http://www.example.com/Untitled/storage/pipe.php") << c.answer.toStdString();
    // An export that stops at the question leaves the output folder as it was: no file, no folder.
    if (!c.exported) {
      EXPECT_TRUE(fs::is_empty(out)) << c.answer.toStdString();
    }
    const auto files = FilesBelow(out);
    EXPECT_EQ(files.count("Untitled/storage/pipe.php"), c.exported ? 1u : 0u) << c.answer.toStdString();
    EXPECT_EQ(files.count("Untitled/storage/readkey-" + Quiz().Settings.QuizId + ".php"), c.exported ? 1u : 0u);
    EXPECT_EQ(Quiz().Settings.ScorevaultPreset, !c.exported);
    if (c.error.isEmpty()) {
      EXPECT_TRUE(dialogs->messages.empty()) << c.answer.toStdString();
    } else {
      ASSERT_EQ(dialogs->messages.size(), 1u);
      EXPECT_EQ(dialogs->messages[0].text2, c.error);
    }
  }
  EXPECT_EQ(Quiz().Settings.ScorevaultUrl, "https://school.example.net/q/storage/pipe.php");
  EXPECT_TRUE(f.isEnabled());
}

// A new quiz as the program makes it, with one question typed and answered; its export settings untouched.
class FirstExport : public ExportFromMainWindow {
 protected:
  zv::TMainForm& NewQuizWithAQuestion() {
    zv::TMainForm& f = MakeForm();
    f.NewProject();
    Type("What is two and two?");
    zv::TQuestion& question = *Quiz().Categories[0]->Questions[0];
    zv::TAnswer* answer = question.AddAnswer();
    answer->Texts()[0]->SetText("Four");
    dynamic_cast<zv::TAnswerChoice&>(*answer).SetCorrect(true);
    zv_test::UseTemplatePlayer(Quiz());
    return f;
  }
  // Lets the program's events run until a message has been shown, at most five seconds.
  void WaitForMessage() {
    zv_test::PumpUntil([&] { return !dialogs->messages.empty(); }, 30000, "a message to the author");
  }
  // Answers a results-store question, should one come, with Cancel, and tells whether it came.
  std::shared_ptr<bool> CancelAnyQuestion() {
    auto asked = std::make_shared<bool>(false);
    WhenShown<QInputDialog>([asked](QInputDialog& dialog) {
      *asked = true;
      dialog.reject();
    });
    return asked;
  }
  // The author's "My Quizzes" folder, where a new quiz is exported, without the closing "/".
  std::string MyQuizzes() const { return fs::path(zv::AppFolders().MyQuizzesFolder).parent_path().string(); }
};

TEST_F(FirstExport, NewQuizIsExportedWithoutAQuestionAndItsPageOpened) {
  zv_test::RecordingOpener opener(box);
  zv::TMainForm& f = NewQuizWithAQuestion();
  // What else the author keeps in the folder the quiz goes to.
  fs::create_directories(MyQuizzes() + "/Other");
  std::ofstream(MyQuizzes() + "/Untitled.pzv") << "project";
  std::ofstream(MyQuizzes() + "/Other/notes.txt") << "notes";
  const auto asked = CancelAnyQuestion();
  f.itExport->trigger();
  EXPECT_FALSE(*asked) << "asked for a results store";
  EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messages[0].text2.toStdString();
  const auto files = FilesBelow(MyQuizzes());
  for (const char* file : {"Untitled.html", "Untitled/Untitled.swf", "Untitled/data.swf", "Untitled/ieupdate.js"}) {
    EXPECT_EQ(files.count(file), 1u) << file;
  }
  // A new quiz views its output. Browsers refuse the SWF emulator on a file page, so the desktop gets
  // the page from a server of the program on 127.0.0.1, which serves the page and its content folder.
  const std::string address = opener.Take();
  ASSERT_TRUE(address.starts_with("http://127.0.0.1:") && address.ends_with("/Untitled.html")) << address;
  const std::string base = address.substr(0, address.size() - std::string("Untitled.html").size());
  QNetworkAccessManager browser;
  EXPECT_EQ(HttpGet(browser, address), std::make_pair(200, FileText(MyQuizzes() + "/Untitled.html")));
  for (const char* file : {"Untitled/Untitled.swf", "Untitled/data.swf", "Untitled/ieupdate.js"}) {
    EXPECT_EQ(HttpGet(browser, base + file), std::make_pair(200, FileText(MyQuizzes() + "/" + file))) << file;
  }
  // Nothing else of the folder is served.
  for (const char* file : {"Untitled.pzv", "Other/notes.txt"}) {
    EXPECT_EQ(HttpGet(browser, base + file).first, 404) << file;
  }
}

TEST_F(ExportFromMainWindow, ViewOutputNeverServesTheResultsStoresFiles) {
  zv_test::RecordingOpener opener(box);
  const std::string address = ExportStoreQuizAndViewIt(opener);
  ASSERT_TRUE(dialogs->messages.empty()) << dialogs->messages[0].text2.toStdString();
  const std::string key = "Untitled/storage/readkey-" + Quiz().Settings.QuizId + ".php";
  ASSERT_TRUE(fs::exists(out / key));
  ASSERT_TRUE(fs::exists(out / "Untitled/storage/pipe.php"));
  std::ofstream(out / "Untitled/planted.php") << "<?php";
  const std::string base = address.substr(0, address.rfind('/') + 1);
  QNetworkAccessManager browser;
  EXPECT_EQ(HttpGet(browser, address), std::make_pair(200, FileText(out / "Untitled.html")));
  EXPECT_EQ(HttpGet(browser, base + "Untitled/Untitled.swf"),
            std::make_pair(200, FileText(out / "Untitled/Untitled.swf")));
  for (const std::string& file : {std::string("Untitled/storage/pipe.php"), key, std::string("Untitled/planted.php")}) {
    EXPECT_EQ(HttpGet(browser, base + file).first, 404) << file;
  }
  // The address the opener was given, used again by anyone else, opens nothing.
  QNetworkAccessManager other;
  EXPECT_EQ(HttpGet(other, address).first, 404);
}

// The View-output server answers only requests that name its own address and port (a page of another
// site whose name was pointed at 127.0.0.1 names its own), and serves no file reached through a link
// or that has a second name: another user may plant either in the export folder, leading to the
// results store's read key.
TEST_F(ExportFromMainWindow, ViewOutputServesItsOwnHostAndNoPlantedLink) {
  zv_test::RecordingOpener opener(box);
  const std::string address = ExportStoreQuizAndViewIt(opener);
  ASSERT_TRUE(dialogs->messages.empty()) << dialogs->messages[0].text2.toStdString();
  const std::string origin = address.substr(0, address.find('/', 7));  // http://127.0.0.1:<port>
  const std::string host = origin.substr(7);
  const std::string token_path = address.substr(origin.size());
  const std::string key = "storage/readkey-" + Quiz().Settings.QuizId + ".php";
  ASSERT_TRUE(fs::exists(out / "Untitled" / key));
  fs::create_symlink(key, out / "Untitled" / "key.js");
  fs::create_hard_link(out / "Untitled" / key, out / "Untitled" / "key2.js");
  fs::create_directory_symlink("storage", out / "Untitled" / "lib");
  std::ofstream(out / "Untitled" / "storage" / "key3.js") << "a script";

  // Another host name: refused, and the handed-out token stays unused.
  for (const std::string& other :
       {"rebound.example:" + host.substr(host.find(':') + 1), std::string("127.0.0.1"), std::string()}) {
    EXPECT_EQ(RawGet(host, token_path, other).first, 421) << other;
  }
  const auto [status, cookie] = RawGet(host, token_path, host);
  ASSERT_EQ(status, 302);
  for (const char* planted : {"key.js", "key2.js", "lib/key3.js"}) {
    EXPECT_EQ(RawGet(host, "/Untitled/" + std::string(planted), host, cookie).first, 404) << planted;
  }
  EXPECT_EQ(RawGet(host, "/Untitled/Untitled.swf", host, cookie).first, 200);

  // A connection whose request never ends is closed by the server after a while.
  QTcpSocket idle;
  idle.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(std::stoi(host.substr(host.find(':') + 1))));
  ASSERT_TRUE(idle.waitForConnected(zv_test::ScaledMs(10000)));
  idle.write("GET /Untitled/Untitled.swf HTTP/1.1\r\n");
  EXPECT_TRUE(idle.state() == QAbstractSocket::UnconnectedState || idle.waitForDisconnected(zv_test::ScaledMs(60000)))
      << "gave up waiting for the server to close a connection whose headers never ended";
}

// Another local user holds many idle connections to the View-output server: the program still answers
// the author's browser and can still save, the connections it keeps open being bounded.
TEST_F(ExportFromMainWindow, IdleConnectionsNeitherStarveTheBrowserNorTheSave) {
  zv_test::RecordingOpener opener(box);
  zv::TMainForm& f = NewExportableQuiz();
  Quiz().Settings.ViewOutput = true;
  f.itExport->trigger();
  ASSERT_TRUE(dialogs->messages.empty()) << dialogs->messages[0].text2.toStdString();
  const std::string address = opener.Take();
  const int port = std::stoi(address.substr(std::string("http://127.0.0.1:").size()));

  // This process may open 150 more files than it has open now; the other user opens 400 connections.
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  const auto open_now = std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
  rlimit lowered = before;
  lowered.rlim_cur = static_cast<rlim_t>(open_now + 150);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  struct Restore {
    rlimit limit;
    ~Restore() { ::setrlimit(RLIMIT_NOFILE, &limit); }
  } restore{before};
  IdleClient client(port, 400, before);
  ASSERT_TRUE(client.Started()) << "the idle connections were not opened";

  // Each connection was made before the author's: its answer comes after the server took them all.
  QNetworkAccessManager browser;
  EXPECT_EQ(HttpGet(browser, address), std::make_pair(200, FileText(out / "Untitled.html")));
  dialogs->save_names.push_back(InMyQuizzes("Kept.pzv"));
  f.itSave->trigger();
  EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messages[0].text1.toStdString() << " "
                                         << dialogs->messages[0].text2.toStdString();
  EXPECT_FALSE(Quiz().Modified);
  EXPECT_GT(fs::file_size(InMyQuizzes("Kept.pzv").toStdString()), 0u);
}

// Another local user reads the View-output address from the opener's command line, asks for it before the
// author's browser does, then opens many transfers of the movie that it never reads: the address opens nothing
// for another user, so the author's browser still gets its session, the page and the movie whole.
TEST_F(ExportFromMainWindow, ViewOutputTokenAndSlotsStayWithTheAuthorsOwnUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "becoming another local user needs root";
  zv_test::RecordingOpener opener(box);
  const std::string address = ExportStoreQuizAndViewIt(opener);
  ASSERT_TRUE(dialogs->messages.empty()) << dialogs->messages[0].text2.toStdString();
  const std::string origin = address.substr(0, address.find('/', 7));  // http://127.0.0.1:<port>
  const std::string host = origin.substr(7);
  const OtherUser racer(std::stoi(host.substr(host.find(':') + 1)), host, address.substr(origin.size()),
                        "/Untitled/Untitled.swf", 40);
  ASSERT_TRUE(racer.Started()) << "the other user's process did not report";
  EXPECT_EQ(racer.Reported(), 404) << "the status of the other user's request of the token";
  QNetworkAccessManager browser;
  EXPECT_EQ(HttpGet(browser, address), std::make_pair(200, FileText(out / "Untitled.html")));
  EXPECT_EQ(HttpGet(browser, origin + "/Untitled/Untitled.swf"),
            std::make_pair(200, FileText(out / "Untitled/Untitled.swf")));
}

TEST_F(FirstExport, OutputTheDesktopCannotOpenIsReportedWithItsFolder) {
  zv_test::RecordingOpener opener(box, 3);  // xdg-open: no program for it
  zv::TMainForm& f = NewQuizWithAQuestion();
  const auto asked = CancelAnyQuestion();
  struct Case {
    bool view, open_folder;
    std::string opened;
    std::size_t runs;  // of the opener, all told
  };
  const Case cases[] = {
      {true, false, "/Untitled.html", 1},  // the page's address, which ends so
      {false, true, MyQuizzes(), 2},       // no file manager answers here: the folder itself is opened
      {true, true, "", 4},                 // both fail, and the author is told once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opened);
    Quiz().Settings.ViewOutput = c.view;
    Quiz().Settings.OpenFolder = c.open_folder;
    dialogs->messages.clear();
    f.itExport->trigger();
    WaitForMessage();
    if (!c.opened.empty()) {
      const std::string opened = opener.Take();
      if (c.view) {
        EXPECT_TRUE(opened.starts_with("http://127.0.0.1:") && opened.ends_with(c.opened)) << opened;
      } else {
        EXPECT_EQ(opened, c.opened);
      }
    }
    // Every opening has failed and been heard of by the program: a second message would have come by now.
    ASSERT_TRUE(zv_test::PumpUntil([&] { return opener.RunsEnded(c.runs); }, 30000, "the desktop openers to end"));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text1.toStdString(),
              "The quiz was exported, but the desktop could not open it. It is in this folder:");
    EXPECT_EQ(dialogs->messages[0].text2.toStdString(), MyQuizzes());
    EXPECT_TRUE(fs::exists(MyQuizzes() + "/Untitled.html"));
  }
  EXPECT_FALSE(*asked);
}

TEST_F(ExportFromMainWindow, QuizWithSyntaxErrorsIsRefused) {
  zv::TMainForm& f = MakeForm();
  f.NewProject();  // its question has neither text nor answers
  Quiz().Settings.OutputFolder = out.string() + "/";
  WaitWindowWatch watch(&f);
  f.itExport->trigger();
  ASSERT_EQ(dialogs->messages.size(), 1u);
  EXPECT_EQ(dialogs->messages[0].kind, 1);
  EXPECT_EQ(dialogs->messages[0].text1, "Cannot export quiz");
  EXPECT_EQ(dialogs->messages[0].text2, kSyntaxErrors);
  EXPECT_TRUE(f.TextPage()->SyntaxLogShown());
  EXPECT_TRUE(watch.seen.empty());
  EXPECT_TRUE(FilesBelow(out).empty());
}

TEST_F(ExportFromMainWindow, OptionsDialogSavesWithOkAndExportsWithExport) {
  zv::TMainForm& f = NewExportableQuiz();
  Quiz().SetModified(false);

  // OK keeps the choice and exports nothing.
  WhenShown<zv::TExportOptionsForm>([](zv::TExportOptionsForm& options) {
    options.cbFormat->setCurrentIndex(2);  // the document
    options.btOK->click();
  });
  f.itExportOptions->trigger();
  EXPECT_EQ(Quiz().Settings.ExportFormat, zv::TExportFormat::Document);
  EXPECT_TRUE(Quiz().Modified);
  EXPECT_TRUE(FilesBelow(out).empty());

  // Cancel changes nothing.
  WhenShown<zv::TExportOptionsForm>([](zv::TExportOptionsForm& options) {
    options.cbFormat->setCurrentIndex(0);
    options.btCancel->click();
  });
  f.itExportOptions->trigger();
  EXPECT_EQ(Quiz().Settings.ExportFormat, zv::TExportFormat::Document);
  EXPECT_TRUE(FilesBelow(out).empty());

  // Export saves and exports.
  WhenShown<zv::TExportOptionsForm>([](zv::TExportOptionsForm& options) { options.btExport->click(); });
  f.itExportOptions->trigger();
  EXPECT_EQ(FilesBelow(out), std::set<std::string>{"Untitled.doc"});
  EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(ExportFromMainWindow, MissingFolderLeadsToTheOptionsOnceTheExportHasEnded) {
  zv::TMainForm& f = NewExportableQuiz();
  const fs::path missing = out / "gone";
  Quiz().Settings.OutputFolder = missing.string() + "/";
  std::size_t messages_when_shown = 0, builds_when_shown = 1;
  bool waiting_when_shown = true, files_pending_when_shown = true;
  WaitWindowWatch watch(&f);
  WhenShown<zv::TExportOptionsForm>([&](zv::TExportOptionsForm& options) {
    messages_when_shown = dialogs->messages.size();
    builds_when_shown = watch.seen.size();
    waiting_when_shown = WaitWindowOpen();
    files_pending_when_shown = !zv::ExportData().Root.empty() || !zv::ExportData().Content.empty();
    EXPECT_EQ(options.edLocation->text().toStdString(), missing.string() + "/");
    options.edLocation->setText(QString::fromStdString(out.string()));
    options.btExport->click();
  });
  f.itExport->trigger();
  ASSERT_EQ(messages_when_shown, 1u);
  EXPECT_EQ(dialogs->messages[0].text1, "Cannot export quiz");
  EXPECT_TRUE(dialogs->messages[0].text2.startsWith("Location does not exist"))
      << dialogs->messages[0].text2.toStdString();
  EXPECT_TRUE(dialogs->messages[0].text2.contains(QString::fromStdString(missing.string())));
  EXPECT_FALSE(waiting_when_shown);
  EXPECT_EQ(builds_when_shown, 0u) << "the quiz was built for a folder that does not exist";
  EXPECT_FALSE(files_pending_when_shown) << "the dialog opened inside the export";
  // The second export went into the folder chosen in the dialog.
  EXPECT_EQ(dialogs->messages.size(), 1u);
  EXPECT_EQ(FilesBelow(out).count("Untitled.html"), 1u);
  EXPECT_EQ(Quiz().Settings.OutputFolder, out.string() + "/");
}

// Two quizzes of one name exported as SCORM packages into one folder, each from the menu: the first
// goes into a folder of its own, the second is refused before it is built and replaces nothing.
TEST_F(ExportFromMainWindow, ScormPackageOfAnotherQuizIsNeverReplaced) {
  zv::TMainForm& f = NewExportableQuiz();
  auto make_scorm = [&] {
    Quiz().Settings.ReportingEnabled = true;
    Quiz().Settings.ReportingMethod = zv::TReportingMethod::Scorm;
    Quiz().Settings.ScoVersion = zv::TScoVersion::Scorm2004;
  };
  make_scorm();
  f.itExport->trigger();
  ASSERT_TRUE(dialogs->messages.empty()) << dialogs->messages[0].text2.toStdString();
  const fs::path package = out / "Untitled_scorm2004";
  const std::string manifest = FileText(package / "imsmanifest.xml");
  ASSERT_FALSE(manifest.empty());
  EXPECT_FALSE(fs::exists(out / "imsmanifest.xml"));

  dialogs->save_answers.push_back(zv::MainFormDialogs::SaveAnswer::No);
  NewExportableQuiz();  // another quiz, untitled as well
  make_scorm();
  WaitWindowWatch watch(&f);
  f.itExport->trigger();
  ASSERT_EQ(dialogs->messages.size(), 1u);
  EXPECT_EQ(dialogs->messages[0].text1, "Cannot export quiz");
  EXPECT_TRUE(dialogs->messages[0].text2.contains("holds the course package of another quiz"))
      << dialogs->messages[0].text2.toStdString();
  EXPECT_TRUE(watch.seen.empty()) << "built although it could not be delivered";
  EXPECT_EQ(FileText(package / "imsmanifest.xml"), manifest);
}

// Another user who may write the output folder plants a folder link in the content folder and names
// files through it in the export's list: in a whole planted package the author agrees to replace, in
// the list of a genuine earlier package export, and in that of a plain folder export. The export's
// clean-up removes only regular files of the content folder reached without a link: neither the file
// outside nor the author's own notes beside the quiz go.
TEST_F(ExportFromMainWindow, PlantedFolderLinksLeadTheCleanUpNowhereOutside) {
  enum class Planting { WholePackage, LineInPackageList, LineInFolderList };
  const fs::path outside = box.path() / "outside";
  for (const Planting planting : {Planting::WholePackage, Planting::LineInPackageList, Planting::LineInFolderList}) {
    SCOPED_TRACE(static_cast<int>(planting));
    fs::remove_all(out);
    fs::create_directories(out);
    fs::remove_all(outside);
    fs::create_directories(outside);
    std::ofstream(outside / "victim.txt") << "another folder's file";
    zv::TMainForm& f = NewExportableQuiz();
    const bool package = planting != Planting::LineInFolderList;
    if (package) {
      Quiz().Settings.ReportingEnabled = true;
      Quiz().Settings.ReportingMethod = zv::TReportingMethod::Scorm;
      Quiz().Settings.ScoVersion = zv::TScoVersion::Scorm2004;
    }
    const fs::path target = package ? out / "Untitled_scorm2004" : out;
    const fs::path content = target / "Untitled";
    if (planting == Planting::WholePackage) {
      fs::create_directories(content);
      std::ofstream(target / ".zentrova-package") << Quiz().Settings.QuizId << "\n";
    } else {
      f.itExport->trigger();
      ASSERT_TRUE(dialogs->messages.empty()) << dialogs->messages[0].text2.toStdString();
      ASSERT_TRUE(fs::exists(content / ".zentrova-export"));
    }
    std::ofstream(content / "notes.txt") << "the author's";
    // From the content folder three levels up is the output folder's parent, where "outside" lies.
    fs::create_directory_symlink(package ? "../../../outside" : "../../outside", content / "link");
    fs::create_directory_symlink(".", content / "here");
    std::ofstream(content / ".zentrova-export", std::ios::app) << "link/victim.txt\nhere/notes.txt\n";

    dialogs->messages.clear();
    f.itExport->trigger();
    if (package) {  // the package is this quiz's: the author is asked, and answers Yes
      ASSERT_FALSE(dialogs->messages.empty());
      EXPECT_TRUE(dialogs->messages[0].text1.endsWith("Replace it?")) << dialogs->messages[0].text1.toStdString();
      dialogs->messages.erase(dialogs->messages.begin());
    }
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messages[0].text2.toStdString();
    EXPECT_EQ(FileText(outside / "victim.txt"), "another folder's file");
    EXPECT_EQ(FileText(content / "notes.txt"), "the author's");
    EXPECT_TRUE(fs::exists(content / "Untitled.swf"));
    dialogs->save_answers.push_back(zv::MainFormDialogs::SaveAnswer::No);
  }

  // The content folder itself a link: nothing is written where it leads, and the author is told.
  fs::remove_all(out / "Untitled");
  fs::create_directory_symlink(outside, out / "Untitled");
  dialogs->messages.clear();
  form->itExport->trigger();
  ASSERT_EQ(dialogs->messages.size(), 1u);
  EXPECT_EQ(dialogs->messages[0].text2, "Cannot create quiz content folder");
  EXPECT_EQ(FilesBelow(outside), std::set<std::string>{"victim.txt"});
}

// A quiz that collects results through a server script is stored as a revision on the Reports
// page, and the revision files go out with it; an unchanged quiz stores no second revision.
TEST_F(ExportFromMainWindow, QuizCollectingResultsGoesOutWithItsRevisions) {
  zv::TMainForm& f = NewExportableQuiz();
  Quiz().Settings.ReportingEnabled = true;
  Quiz().Settings.ReportingMethod = zv::TReportingMethod::ServerScript;
  zv::TReportsFrame& frame = *f.ReportsFrame();
  EXPECT_EQ(frame.GetLastRevision(), 0);
  f.itExport->trigger();
  ASSERT_TRUE(dialogs->messages.empty()) << dialogs->messages[0].text2.toStdString();
  EXPECT_EQ(frame.GetLastRevision(), 1);
  EXPECT_EQ(frame.RevisionLabel()->text(), "Current Revision : 1  ");
  const auto files = FilesBelow(out);
  EXPECT_EQ(files.count("Untitled/revisions/revision1.xml"), 1u);
  f.itExport->trigger();
  EXPECT_EQ(frame.GetLastRevision(), 1);
  Type("!");  // the question text changes
  f.itExport->trigger();
  EXPECT_EQ(frame.GetLastRevision(), 2);
  EXPECT_EQ(FilesBelow(out).count("Untitled/revisions/revision2.xml"), 1u);
}

// Each file the export writes itself (the web page, the course manifest, the CD start file, the
// document) that cannot be written is reported once, in the export's box, with what failed and why:
// a folder, not empty, stands where the file would go.
TEST_F(ExportFromMainWindow, FileThatCannotBeWrittenIsReportedOnceWithItsCause) {
  struct Case {
    const char* file;
    std::function<void(zv::TQuiz&)> set;
    QString failure;
  };
  const Case cases[] = {
      {"Untitled.html", [](zv::TQuiz&) {}, "The web page of the quiz cannot be written."},
      {"imsmanifest.xml",
       [](zv::TQuiz& q) {
         q.Settings.ReportingEnabled = true;
         q.Settings.ReportingMethod = zv::TReportingMethod::Scorm;
         q.Settings.ScoVersion = zv::TScoVersion::Scorm12;
       },
       "The course manifest cannot be written."},
      {"autorun.inf",
       [](zv::TQuiz& q) {
         q.Settings.ExportFormat = zv::TExportFormat::Standalone;
         q.Settings.StandalonePlatform = zv::TStandalonePlatform::Windows;
         q.Settings.AutorunCd = true;
       },
       "The file 'autorun.inf' cannot be written."},
      {"Untitled.doc", [](zv::TQuiz& q) { q.Settings.ExportFormat = zv::TExportFormat::Document; },
       "The document cannot be written."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove_all(out);
    fs::create_directories(out);
    if (form) dialogs->save_answers.push_back(zv::MainFormDialogs::SaveAnswer::No);
    zv::TMainForm& f = NewExportableQuiz();
    dialogs->messages.clear();
    c.set(Quiz());
    const fs::path blocked = zv::BuildFolder(Quiz()) / c.file;
    fs::remove_all(zv::BuildFolder(Quiz()));
    fs::create_directories(blocked);
    std::ofstream(blocked / "keep") << "x";
    f.itExport->trigger();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    const QString detail = dialogs->messages[0].text2;
    EXPECT_EQ(dialogs->messages[0].text1, "Cannot export quiz");
    EXPECT_TRUE(detail.startsWith(c.failure)) << detail.toStdString();
    EXPECT_TRUE(detail.contains(QString::fromStdString(blocked.string()))) << detail.toStdString();
    EXPECT_TRUE(detail.contains(QString::fromUtf8(std::strerror(EISDIR)))) << detail.toStdString();
    EXPECT_TRUE(FilesBelow(out).empty());
  }
}

// The FTP output hands the file set to the upload window, which reports what stops it.
TEST_F(ExportFromMainWindow, UploadWindowReportsAServerThatIsNotSet) {
  zv::TMainForm& f = NewExportableQuiz();
  Quiz().Settings.ExportOutput = zv::TExportOutput::Ftp;
  QStringList errors;
  std::unique_ptr<QObject> finish;
  WhenShown<zv::TUploadForm>([&](zv::TUploadForm& upload) {
    finish = zv_test::StepUntil(
        [&upload, &errors] {
          if (upload.tag() == 0) return false;
          for (int i = 0; i < upload.lbErrors->count(); ++i) errors << upload.lbErrors->item(i)->text();
          upload.btCancel->click();  // reads "OK" now
          return true;
        },
        "the upload window to finish");
  });
  f.itExport->trigger();
  EXPECT_TRUE(errors.contains("FTP Server is empty")) << errors.join('|').toStdString();
  EXPECT_TRUE(dialogs->messages.empty());
  EXPECT_TRUE(FilesBelow(out).empty());
  EXPECT_TRUE(f.isEnabled());
}

// What the movie builder reports reaches the author in the message box.
TEST_F(ExportFromMainWindow, MissingPlayerTemplateIsReported) {
  zv::TMainForm& f = NewExportableQuiz();
  fs::remove(fs::path(zv::AppFolders().TemplatesFolder) / "classic.swf");
  f.itExport->trigger();
  ASSERT_FALSE(dialogs->messages.empty());
  EXPECT_EQ(dialogs->messages[0].text1, "File does not exist.");
  EXPECT_TRUE(dialogs->messages[0].text2.endsWith("classic.swf")) << dialogs->messages[0].text2.toStdString();
}

}  // namespace
