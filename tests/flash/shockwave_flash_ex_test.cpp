// The player control over the real emulator, offscreen: a movie written with our SWF library is
// loaded, and what it sends and answers is observed through the control's events.

#include "widgets/flash/shockwave_flash_ex.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <fstream>
#include <memory>
#include <vector>

#include "flash/flash_test_app.h"
#include "flash/test_movies.h"
#include "widgets/flash/external_interface.h"
#include "widgets/flash/flash_runtime.h"

namespace zv {
namespace {

using zv_test::PumpUntil;

const bool kRegistered = [] {
  ::testing::AddGlobalTestEnvironment(new zv_test::FlashTestApp);
  return true;
}();

struct Answer {
  bool arrived = false;
  bool ok = false;
  QString text;
};

FlashControl::ResultCallback Into(Answer& a) {
  return [&a](bool ok, const QString& text) {
    a.arrived = true;
    a.ok = ok;
    a.text = text;
  };
}

// One control and one loaded movie serve every test: starting the browser is the slow part.
class PlayerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    QString missing;
    if (FlashRuntimeFolder(&missing).empty()) {
      skip_reason_ = "the SWF emulator is not installed (run scripts/install-deps.sh, then build): missing " +
                     missing.toStdString();
      return;
    }
    dir_ = std::make_unique<QTemporaryDir>();
    const std::filesystem::path movie = std::filesystem::path(dir_->path().toStdString()) / "bridge movie.swf";
    zv_test::WriteBridgeMovie(movie);
    // The project files a movie's folder may hold beside it.
    for (const char* name : {"ua.txt", "storage.abs", "quiz.xml"}) {
      std::ofstream(std::filesystem::path(dir_->path().toStdString()) / name) << "secret of " << name;
    }
    player_ = std::make_unique<TShockwaveFlashEx>();
    player_->resize(200, 100);
    player_->show();
    QObject::connect(player_.get(), &FlashControl::OnFSCommand, [](const QString& c, const QString& a) {
      commands_.push_back({c, a});
    });
    player_->SetMovie(QString::fromStdString(movie.string()));
    // A variable set right after the movie travels with the load.
    player_->SetVariable(QStringLiteral("greeting"), QStringLiteral("h\u00e9llo"));
  }
  static void TearDownTestSuite() {
    player_.reset();
    dir_.reset();
  }
  void SetUp() override {
    if (!skip_reason_.empty()) GTEST_SKIP() << skip_reason_;
    ASSERT_TRUE(PumpUntil([] { return commands_.size() >= 2; }, 120000, "two FSCommands"))
        << "the movie sent no FSCommand";
  }

  static inline std::string skip_reason_;
  static inline std::unique_ptr<QTemporaryDir> dir_;
  static inline std::unique_ptr<TShockwaveFlashEx> player_;
  static inline std::vector<std::pair<QString, QString>> commands_;
};

TEST_F(PlayerTest, FSCommandsArriveWithTheirTextAndTheLoadVariable) {
  ASSERT_EQ(commands_.size(), 2u);
  EXPECT_EQ(commands_[0].first, QStringLiteral("hello"));
  EXPECT_EQ(commands_[0].second, QString::fromUtf8(zv_test::kHelloArgs));
  EXPECT_EQ(commands_[1].first, QStringLiteral("greeting"));
  EXPECT_EQ(commands_[1].second, QStringLiteral("h\u00e9llo"));
}

TEST_F(PlayerTest, CallFunctionReachesARegisteredFunctionAndReturnsXml) {
  Answer a;
  player_->CallFunction(InvokeRequest(QStringLiteral("twice"), {QStringLiteral("a&<\"")}), Into(a));
  ASSERT_TRUE(PumpUntil([&] { return a.arrived; }, 120000, "the movie's answer"));
  ASSERT_TRUE(a.ok) << a.text.toStdString();
  EXPECT_EQ(a.text, QStringLiteral("<string>a&amp;&lt;&quot;a&amp;&lt;&quot;</string>"));

  Answer missing;
  player_->CallFunction(InvokeRequest(QStringLiteral("customize")), Into(missing));
  ASSERT_TRUE(PumpUntil([&] { return missing.arrived; }, 120000, "the answer to a function the movie lacks"));
  EXPECT_FALSE(missing.ok);
}

TEST_F(PlayerTest, VariablesSetAfterTheLoadAreReadBack) {
  player_->SetVariable(QStringLiteral("nodedesign"), QStringLiteral("<design a=\"1\"/>"));
  Answer a;
  player_->GetVariable(QStringLiteral("nodedesign"), Into(a));
  ASSERT_TRUE(PumpUntil([&] { return a.arrived; }, 120000, "the movie's answer"));
  ASSERT_TRUE(a.ok) << a.text.toStdString();
  EXPECT_EQ(a.text, QStringLiteral("<design a=\"1\"/>"));

  Answer loaded;
  player_->GetVariable(QStringLiteral("greeting"), Into(loaded));
  ASSERT_TRUE(PumpUntil([&] { return loaded.arrived; }, 120000, "the loaded variable"));
  EXPECT_EQ(loaded.text, QStringLiteral("h\u00e9llo"));
}

TEST_F(PlayerTest, MouseOverTheMovieReachesTheHost) {
  QWidget* surface = player_->findChild<QWebEngineView*>()->focusProxy();
  ASSERT_NE(surface, nullptr);
  int downs = 0, clicks = 0, moves = 0;
  auto c1 = QObject::connect(player_.get(), &FlashControl::OnMouseDown, [&] { ++downs; });
  auto c2 = QObject::connect(player_.get(), &FlashControl::OnClick, [&] { ++clicks; });
  auto c3 = QObject::connect(player_.get(), &FlashControl::OnMouseMove, [&](Qt::KeyboardModifiers, int x, int y) {
    ++moves;
    EXPECT_EQ(QPoint(x, y), QPoint(30, 40));
  });
  const QPointF at(30, 40);
  const QPointF global = surface->mapToGlobal(at);
  QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(surface, &move);
  QCoreApplication::sendEvent(surface, &press);
  QCoreApplication::sendEvent(surface, &release);
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(clicks, 1);
  QObject::disconnect(c1);
  QObject::disconnect(c2);
  QObject::disconnect(c3);
}

TEST_F(PlayerTest, MovieCallsToTheHostArriveAndGetTheHostsReply) {
  player_->OfferFunction(QStringLiteral("hostAnswer"), QStringLiteral("<string>first</string>"));
  QStringList requests;
  auto c = QObject::connect(player_.get(), &FlashControl::OnFlashCall, [&](const QString& request) {
    requests << request;
    player_->SetReturnValue(QStringLiteral("<string>second</string>"));
  });
  // The page answers the movie at once; a reply the host sets while handling the call answers the
  // calls after it.
  for (const char* expected : {"<string>first</string>", "<string>second</string>"}) {
    Answer a;
    player_->CallFunction(InvokeRequest(QStringLiteral("askHost")), Into(a));
    ASSERT_TRUE(PumpUntil([&] { return a.arrived; }, 120000, "the movie's answer"));
    EXPECT_TRUE(a.ok) << a.text.toStdString();
    EXPECT_EQ(a.text, QString::fromLatin1(expected));
    ASSERT_TRUE(PumpUntil([&] { return requests.size() >= 1; }, 120000, "the movie's call to the host"));
  }
  EXPECT_EQ(requests.first(), InvokeRequest(QStringLiteral("hostAnswer"), {QStringLiteral("q")}));
  QObject::disconnect(c);
}

// Runs `script` (which must end by setting window.zvProbe) in the control's page and returns that value.
QString ProbePage(TShockwaveFlashEx& player, const QString& script) {
  QWebEnginePage* page = player.findChild<QWebEngineView*>()->page();
  page->runJavaScript(QStringLiteral("window.zvProbe = undefined;") + script);
  QString value;
  PumpUntil(
      [&] {
        bool answered = false;
        page->runJavaScript(QStringLiteral("window.zvProbe"), [&](const QVariant& v) {
          answered = true;
          if (!v.isNull() && v.isValid()) value = v.toString();
        });
        PumpUntil([&] { return answered; }, 10000, "the page to answer a script");
        return !value.isEmpty();
      },
      15000, "the page's window.zvProbe");
  return value;
}

// A movie's page is a hostile place: script in it must reach neither the files beside the movie nor any
// address outside the player's scheme.
TEST_F(PlayerTest, TheMoviesPageReachesOnlyTheMovieAndNothingOutside) {
  // The movie's own address, as the page's requests show it when the movie loads again.
  const QString loaded = ProbePage(*player_, QStringLiteral(R"(
window.zvRequested = [];
const open = XMLHttpRequest.prototype.open;
XMLHttpRequest.prototype.open = function (method, url) {
  zvRequested.push(String(url));
  return open.apply(this, arguments);
};
window.zvProbe = "hooked";)"));
  ASSERT_EQ(loaded, QStringLiteral("hooked"));
  player_->RecreateWindow();
  const QString url = ProbePage(*player_, QStringLiteral(R"(
const timer = setInterval(() => {
  const swf = zvRequested.find(u => u.endsWith(".swf"));
  if (swf) { clearInterval(timer); window.zvProbe = swf; }
}, 50);)"));
  ASSERT_TRUE(url.startsWith(QStringLiteral("zvflash:"))) << url.toStdString();

  const QString reads = ProbePage(*player_, QStringLiteral(R"(
(async () => {
  const out = [];
  for (const name of ["bridge%20movie.swf", "ua.txt", "storage.abs", "quiz.xml"]) {
    const status = await new Promise(done => {
      const xhr = new XMLHttpRequest();
      xhr.open("GET", new URL(name, %1).href);
      xhr.onload = () => done(String(xhr.status || 200) + " " + xhr.response.length);
      xhr.onerror = () => done("refused");
      xhr.send();
    });
    out.push(name + " " + status);
  }
  window.zvProbe = out.join("|");
})();)")
                                                .arg(QLatin1Char('"') + url + QLatin1Char('"')));
  const QStringList lines = reads.split(u'|');
  ASSERT_EQ(lines.size(), 4) << reads.toStdString();
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("bridge%20movie.swf 200 "))) << reads.toStdString();
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(lines[i].endsWith(QStringLiteral(" refused"))) << lines[i].toStdString();

  // Fetch, beacon and picture towards a server of ours: none of them may arrive.
  QTcpServer outside;
  ASSERT_TRUE(outside.listen(QHostAddress::LocalHost, 0));
  int arrived = 0;
  QObject::connect(&outside, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* s = outside.nextPendingConnection()) {
      ++arrived;
      s->close();
    }
  });
  const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(outside.serverPort());
  const QString sent = ProbePage(*player_, QStringLiteral(R"(
try { navigator.sendBeacon("%1beacon", "data"); } catch (e) {}
const picture = new Promise(done => { const i = new Image(); i.onload = i.onerror = done; i.src = "%1image"; });
Promise.allSettled([fetch("%1fetch", {mode: "no-cors"}), picture]).then(() => { window.zvProbe = "sent"; });)")
                                               .arg(base));
  // The fetch and the picture have ended: had they reached the server, it would have closed their connection
  // first, and counted it. The beacon, sent before them, goes the same way.
  EXPECT_EQ(sent, QStringLiteral("sent"));
  QCoreApplication::processEvents();
  EXPECT_EQ(arrived, 0);
}

}  // namespace
}  // namespace zv
