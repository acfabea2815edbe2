// Plays one SWF movie in the emulator inside an off-screen web view and prints what it does, one event a
// line, for the tests that check movies by what they trace and send:
//   trace <text>            a trace() of the movie (line breaks as \n, backslashes doubled)
//   fscommand <cmd> <args>  an FSCommand
//   console <level> <text>  the page's console (emulator warnings, errors of a drive script)
//   exit done|timeout|error
//
// zv_movie_runner --ruffle <folder> --movie <file.swf> [--size WxH] [--timeout ms] [--until text]
//                 [--param name=value]... [--drive script.js] [--shot file.png] [--backend http://host:port]
//                 [--page-script name.js]
// With a backend, requests for ".php" files beside the movie go to that server (on 127.0.0.1). A page script
// (a file beside the movie, as a published page loads its own) runs before the emulator loads; the device
// fonts it hands the emulator replace the runner's.
// The run ends when a trace equals the --until text, when the drive script's promise settles, or at a
// limit. Two limits apply, each measured from the event before it: the emulator must load the movie within
// a generous start limit (or the timeout, if longer), and then the run must end within the timeout. All
// limits, also waitTrace's, scale with ZV_TEST_TIME_SCALE. A run that reaches a limit prints a console line
// saying what it waited for before "exit timeout". A drive script is the body of an async function with these helpers
// in scope:
//   await waitTrace(text[, ms])  resolves with the first trace (old or new) that contains text
//   await waitFsCommand(command[, ms])  resolves with the arguments of the first FSCommand (old or new) of
//                                that name
//   scaled(ms)                   ms under the machine's time scale
//   click(x, y)                  a mouse click at stage pixels x, y (through real input events)
//   type(text)                   typing the text into what has the keyboard focus
//   key(name)                    a key pressed and released: "Up", "Down", "PageUp", "PageDown", "Home", "End",
//                                "Enter"
//   shot(file)                   a PNG of the view now
//   drag(x1, y1, x2, y2)         press, move and release the mouse
//   wheel(x, y, notches)         the mouse wheel turned at x, y (positive: away from the user, scrolling up)
//   callMovie(name, ...args)     calls a function the movie registered with ExternalInterface.addCallback
//   traces                       every trace so far
//   nextTrace(ms)                resolves at the next trace, or after ms (for loops that look at the traces)
//   sleep(ms)                    only where time itself is what a test waits for
// The input helpers resolve once the page has received the input's last event and the emulator has drawn a
// frame after it (the emulator handles input as it arrives), not after a pause.
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <map>

#include "test_time.h"

namespace {

void Emit(const QString& kind, const QString& text) {
  QString escaped = text;
  escaped.replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r");
  std::printf("%s %s\n", kind.toUtf8().constData(), escaped.toUtf8().constData());
  std::fflush(stdout);
}

// Device text is drawn with the DejaVu fonts of the system (the emulator brings only a regular sans face).
const char* const kFonts = "/usr/share/fonts/truetype/dejavu";

// The page, the movie's folder and the emulator are served over HTTP on 127.0.0.1 (a free port), one origin
// for all: the emulator refuses to load movies from file: addresses. /movie/... is the movie's folder,
// /ruffle/... the emulator's. GET only, one request per connection.
class Files : public QTcpServer {
 public:
  Files(QString movieDir, QString ruffleDir) : movie_(std::move(movieDir)), ruffle_(std::move(ruffleDir)) {
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  QString page;

 private:
  void Answer(QTcpSocket* socket) {
    QByteArray& request = pending_[socket];
    request += socket->readAll();
    const qsizetype end = request.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QByteArray head_lines = request.left(end);
    qsizetype length = 0;
    for (const QByteArray& line : head_lines.split('\n')) {
      if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
    }
    if (request.size() < end + 4 + length) return;  // the body is still coming
    const QByteArray request_body = request.mid(end + 4, length);
    const QByteArray method = request.split(' ').value(0);
    const QUrl target(QString::fromUtf8(request.split(' ').value(1)));
    const QString path = target.path();
    pending_.remove(socket);
    // Server scripts beside the movie are answered by the backend server, as a published quiz's would be.
    if (!backend.isEmpty() && path.startsWith("/movie/") && path.endsWith(".php")) {
      Forward(socket, method, backend + path.mid(6) + (target.hasQuery() ? "?" + target.query() : QString()),
              request_body);
      return;
    }
    QByteArray body, mime = "application/octet-stream";
    int status = 200;
    QString file;
    if (path.startsWith("/movie/"))
      file = movie_ + "/" + path.mid(7);
    else if (path.startsWith("/ruffle/"))
      file = ruffle_ + "/" + path.mid(8);
    else if (path.startsWith("/fonts/"))
      file = QString(kFonts) + "/" + path.mid(7);
    if (path == "/movie/zv_runner_page.html") {
      body = page.toUtf8();
      mime = "text/html; charset=utf-8";
    } else if (file.isEmpty() || file.contains("/../") || !QFileInfo(file).isFile()) {
      status = 404;
    } else {
      QFile f(file);
      if (f.open(QIODevice::ReadOnly)) body = f.readAll();
      if (file.endsWith(".wasm"))
        mime = "application/wasm";
      else if (file.endsWith(".js"))
        mime = "text/javascript";
      else if (file.endsWith(".swf"))
        mime = "application/x-shockwave-flash";
      else
        mime = QMimeDatabase().mimeTypeForFile(file).name().toUtf8();
    }
    QByteArray head = "HTTP/1.0 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not Found") +
                      "\r\nContent-Type: " + mime + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
    socket->write(head + body);
    socket->disconnectFromHost();
  }

  void Forward(QTcpSocket* socket, const QByteArray& method, const QString& url, const QByteArray& body) {
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply* reply = method == "POST" ? network_.post(request, body) : network_.get(request);
    connect(reply, &QNetworkReply::finished, socket, [socket, reply] {
      const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      const QByteArray answer = reply->readAll();
      socket->write("HTTP/1.0 " + QByteArray::number(status ? status : 502) + " Answer\r\nContent-Type: text/plain" +
                    "\r\nContent-Length: " + QByteArray::number(answer.size()) + "\r\nConnection: close\r\n\r\n" +
                    answer);
      socket->disconnectFromHost();
      reply->deleteLater();
    });
  }

  QString movie_, ruffle_;
  QHash<QTcpSocket*, QByteArray> pending_;
  QNetworkAccessManager network_;

 public:
  QString backend;  // e.g. http://127.0.0.1:8123, empty for none
};

// Messages from the page arrive as console lines; those the page writes for us start with a marker.
const QString kMarker = QStringLiteral("\x01zv:");

class Page : public QWebEnginePage {
 public:
  QString until;
  QWidget* input = nullptr;

  // Waits for the movie to load, then for the run to end.
  void StartLimits(int start_ms, int run_ms, bool drive) {
    run_ms_ = run_ms;
    drive_ = drive;
    limit_.setSingleShot(true);
    connect(&limit_, &QTimer::timeout, this, [this] {
      Emit("console", "error timed out after " + QString::number(limit_.interval()) + " ms waiting for " + waiting_);
      Finish("timeout");
    });
    waiting_ = "the emulator to start and load the movie";
    limit_.start(start_ms);
  }

 protected:
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int,
                                const QString&) override {
    if (!message.startsWith(kMarker)) {
      static const char* const kLevels[] = {"info", "warning", "error"};
      Emit("console", QString(kLevels[level]) + " " + message);
      return;
    }
    const QString body = message.mid(kMarker.size());
    const QString kind = body.section(' ', 0, 0);
    const QString rest = body.section(' ', 1);
    if (kind == "click") {
      Click(rest.section(' ', 0, 0).toDouble(), rest.section(' ', 1, 1).toDouble());
      return;
    }
    if (kind == "shot") {
      view_->grab().save(rest);
      return;
    }
    if (kind == "drag") {
      const QStringList v = rest.split(' ');
      Drag(v.value(0).toDouble(), v.value(1).toDouble(), v.value(2).toDouble(), v.value(3).toDouble());
      return;
    }
    if (kind == "wheel") {
      const QStringList v = rest.split(' ');
      Wheel(v.value(0).toDouble(), v.value(1).toDouble(), v.value(2).toInt());
      return;
    }
    if (kind == "type") {
      Type(rest);
      return;
    }
    if (kind == "key") {
      Key(rest);
      return;
    }
    if (kind == "exit") {
      Finish(rest);
      return;
    }
    if (kind == "loaded") {
      waiting_ = !until.isEmpty() ? "the trace \"" + until + "\""
                 : drive_         ? QStringLiteral("the drive script to finish")
                                  : QStringLiteral("the end of the run");
      limit_.start(run_ms_);
      return;
    }
    Emit(kind, rest);
    if (kind == "trace" && !until.isEmpty() && rest == until) Finish("done");
  }

 public:
  void Finish(const QString& how) {
    if (!shot_.isEmpty()) view_->grab().save(shot_);
    Emit("exit", how);
    QApplication::exit(how == "done" ? 0 : 1);
  }
  void SetShot(QWidget* view, const QString& file) {
    view_ = view;
    shot_ = file;
  }

 private:
  void Click(double x, double y) {
    QWidget* target = view_->focusProxy() ? view_->focusProxy() : view_;
    const QPointF at(x, y);
    const QPointF global = target->mapToGlobal(at);
    QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
  }

  // Press at (x1, y1), move to (x2, y2) in steps, release there. The steps are sent with pauses between
  // them so the movie sees the pointer move frame by frame.
  void Drag(double x1, double y1, double x2, double y2) {
    QWidget* target = view_->focusProxy() ? view_->focusProxy() : view_;
    auto send = [target](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
      QMouseEvent e(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
      QApplication::sendEvent(target, &e);
    };
    send(QEvent::MouseMove, {x1, y1}, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, {x1, y1}, Qt::LeftButton, Qt::LeftButton);
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i) {
      const QPointF at(x1 + (x2 - x1) * i / kSteps, y1 + (y2 - y1) * i / kSteps);
      QTimer::singleShot(40 * i, target, [send, at] { send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); });
    }
    QTimer::singleShot(40 * kSteps + 60, target, [send, x2, y2] {
      send(QEvent::MouseButtonRelease, {x2, y2}, Qt::LeftButton, Qt::NoButton);
    });
  }

  void Wheel(double x, double y, int notches) {
    QWidget* target = view_->focusProxy() ? view_->focusProxy() : view_;
    const QPointF at(x, y);
    QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
  }

  void Type(const QString& text) {
    QWidget* target = view_->focusProxy() ? view_->focusProxy() : view_;
    for (const QChar c : text) {
      // Letters, digits and the space have key codes equal to their upper-case character.
      const int key = c.toUpper().unicode() < 0x80 ? c.toUpper().unicode() : 0;
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
      QApplication::sendEvent(target, &press);
      QApplication::sendEvent(target, &release);
    }
  }

  void Key(const QString& name) {
    static const std::map<QString, int> kKeys = {
        {"Up", Qt::Key_Up},     {"Down", Qt::Key_Down}, {"PageUp", Qt::Key_PageUp}, {"PageDown", Qt::Key_PageDown},
        {"Home", Qt::Key_Home}, {"End", Qt::Key_End},   {"Enter", Qt::Key_Return}};
    const auto found = kKeys.find(name);
    if (found == kKeys.end()) return;
    QWidget* target = view_->focusProxy() ? view_->focusProxy() : view_;
    // Enter carries its character, as a keyboard sends it.
    const QString text = found->second == Qt::Key_Return ? QStringLiteral("\r") : QString();
    QKeyEvent press(QEvent::KeyPress, found->second, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, found->second, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
  }

  QWidget* view_ = nullptr;
  QString shot_;
  QTimer limit_;
  QString waiting_;
  int run_ms_ = 0;
  bool drive_ = false;
};

QString PageHtml(const QString& ruffle, const QString& movie, int width, int height, const QJsonObject& params,
                 const QString& drive, const QString& page_script) {
  const QString script =
      QStringLiteral(R"(
const M = "\x01zv:";
const zvTimeScale = %8;
function scaled(ms) { return ms * zvTimeScale; }
const traces = [];
const waiters = [];
function post(kind, text) { console.log(M + kind + " " + text); }
function sleep(ms) { return new Promise(r => setTimeout(r, ms)); }
const fscommands = [];
const fsWaiters = [];
function waitFsCommand(command, ms) {
  const found = fscommands.find(c => c.command === command);
  if (found !== undefined) return Promise.resolve(found.args);
  return new Promise((resolve, reject) => {
    const w = {command, resolve};
    fsWaiters.push(w);
    setTimeout(() => { const i = fsWaiters.indexOf(w); if (i >= 0) { fsWaiters.splice(i, 1);
      reject(new Error("no FSCommand " + JSON.stringify(command) + " within " + scaled(ms || 5000) + " ms")); } },
      scaled(ms || 5000));
  });
}
function waitTrace(text, ms) {
  const found = traces.find(t => t.includes(text));
  if (found !== undefined) return Promise.resolve(found);
  return new Promise((resolve, reject) => {
    const w = {text, resolve};
    waiters.push(w);
    setTimeout(() => { const i = waiters.indexOf(w); if (i >= 0) { waiters.splice(i, 1);
      reject(new Error("no trace containing " + JSON.stringify(text) + " within " + scaled(ms || 5000) + " ms")); } },
      scaled(ms || 5000));
  });
}
const traceListeners = [];
function nextTrace(ms) {
  return new Promise(r => { traceListeners.push(r); setTimeout(r, Math.max(0, ms)); });
}
// Resolves when `count` events of the DOM type `type` have reached the page after this call and the emulator has
// drawn a frame after the last (its handlers run during the event's dispatch, before the timeout below).
function inputArrived(type, count, what) {
  return new Promise((resolve, reject) => {
    let seen = 0;
    const limit = setTimeout(() => { window.removeEventListener(type, listener, true);
      reject(new Error("the page never received " + what + " within " + scaled(10000) + " ms")); }, scaled(10000));
    function listener() {
      if (++seen < count) return;
      window.removeEventListener(type, listener, true);
      clearTimeout(limit);
      setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(() => resolve())), 0);
    }
    window.addEventListener(type, listener, true);
  });
}
function click(x, y) { const done = inputArrived("pointerup", 1, "the click"); post("click", x + " " + y); return done; }
function type(text) {
  const done = inputArrived("keyup", [...text].length, "the typed keys");
  post("type", text);
  return done;
}
function key(name) { const done = inputArrived("keyup", 1, "the key " + name); post("key", name); return done; }
// The picture is taken once the page has shown two more frames, so what the movie drew in its last tick (the one
// that traced what the drive script waited for) is on the screen.
function afterFrames(n) { return new Promise(r => { const next = () => (n-- > 0 ? requestAnimationFrame(next) : r()); next(); }); }
async function shot(file) { await afterFrames(2); post("shot", file); await afterFrames(1); }
function drag(x1, y1, x2, y2) {
  const done = inputArrived("pointerup", 1, "the end of the drag");
  post("drag", x1 + " " + y1 + " " + x2 + " " + y2);
  return done;
}
function wheel(x, y, notches) {
  const done = inputArrived("wheel", 1, "the wheel");
  post("wheel", x + " " + y + " " + notches);
  return done;
}
let player;
function callMovie(name, ...args) { return player[name](...args); }
window.addEventListener("load", async () => {
  const ruffle = window.RufflePlayer.newest();
  player = ruffle.createPlayer();
  player.style.width = "%3px"; player.style.height = "%4px";
  document.body.appendChild(player);
  try {
    await player.load({url: %2, allowScriptAccess: true, parameters: %5});
  } catch (e) { console.error("the emulator could not load the movie: " + e); post("exit", "error"); return; }
  post("loaded", "");
  player.ruffle().traceObserver = (text) => {
    traces.push(String(text));
    post("trace", String(text));
    for (const r of traceListeners.splice(0)) r();
    for (const w of waiters.splice(0)) { if (String(text).includes(w.text)) w.resolve(String(text)); else waiters.push(w); }
  };
  player.ruffle().addFSCommandHandler((command, args) => {
    post("fscommand", command + " " + args);
    fscommands.push({command: String(command), args: String(args)});
    for (const w of fsWaiters.splice(0)) { if (w.command === String(command)) w.resolve(String(args)); else fsWaiters.push(w); }
    return true;
  });
  const drive = async () => { %6 };
  if (%7) {
    drive().then(() => post("exit", "done"), e => { console.error(String(e && e.stack || e)); post("exit", "error"); });
  }
});
)")
          .arg(QString::fromUtf8(QJsonDocument(QJsonArray{movie}).toJson(QJsonDocument::Compact)).mid(1).chopped(1))
          .arg(width)
          .arg(height)
          .arg(QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact)))
          .arg(drive)
          .arg(drive.isEmpty() ? "false" : "true")
          .arg(zv_test::TimeScale());
  // The emulator reads its configuration when its script loads, so it comes first. The stage keeps its size at
  // the view's top left: a view larger than the stage shows what a movie draws beyond its right and bottom edges.
  const QString config =
      QStringLiteral(R"(
const zvPageConfig = window.RufflePlayer && window.RufflePlayer.config;
window.RufflePlayer = {config: {allowScriptAccess: true, autoplay: "on", unmuteOverlay: "hidden",
  splashScreen: false, contextMenu: "off", letterbox: "off", scale: "noScale", salign: "TL", openUrlMode: "deny",
  logLevel: "warn", warnOnUnsupportedContent: false, publicPath: %1,
  fontSources: ["DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"]
    .map(f => "/fonts/" + f),
  defaultFonts: {sans: ["DejaVu Sans"], serif: ["DejaVu Sans"], typewriter: ["DejaVu Sans Mono"]}}};
if (zvPageConfig) {
  window.RufflePlayer.config.fontSources = zvPageConfig.fontSources || [];
  window.RufflePlayer.config.defaultFonts = zvPageConfig.defaultFonts || {};
}
)")
          .arg(QString::fromUtf8(QJsonDocument(QJsonArray{ruffle + "/"}).toJson(QJsonDocument::Compact))
                   .mid(1)
                   .chopped(1));
  return "<!DOCTYPE html><html><head><meta "
         "charset=\"utf-8\"><style>body{margin:0;background:#fff;overflow:hidden}ruffle-player{display:block}</"
         "style>" +
         (page_script.isEmpty() ? QString() : "<script src=\"/movie/" + page_script + "\"></script>") + "<script>" +
         config + "</script><script src=\"" + ruffle + "/ruffle.js" + "\"></script><script>" + script +
         "</script></head><body></body></html>";
}

}  // namespace

int main(int argc, char** argv) {
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--autoplay-policy=no-user-gesture-required --disable-gpu");
  QApplication app(argc, argv);
  QString ruffle, movie, until, drive_file, shot, backend, page_script;
  int width = 640, height = 480, timeout = 20000;
  QJsonObject params;
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    const QString& k = args[i];
    const QString& v = args[i + 1];
    if (k == "--ruffle")
      ruffle = v;
    else if (k == "--movie")
      movie = v;
    else if (k == "--until")
      until = v;
    else if (k == "--drive")
      drive_file = v;
    else if (k == "--shot")
      shot = v;
    else if (k == "--backend")
      backend = v;
    else if (k == "--page-script")
      page_script = v;
    else if (k == "--timeout")
      timeout = v.toInt();
    else if (k == "--size") {
      width = v.section('x', 0, 0).toInt();
      height = v.section('x', 1, 1).toInt();
    } else if (k == "--param") {
      params[v.section('=', 0, 0)] = v.section('=', 1);
    }
  }
  if (ruffle.isEmpty() || movie.isEmpty() || !QFileInfo::exists(movie)) {
    std::fprintf(stderr, "usage: zv_movie_runner --ruffle <folder> --movie <file.swf> [options]\n");
    return 2;
  }
  QString drive;
  if (!drive_file.isEmpty()) {
    QFile f(drive_file);
    if (!f.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "cannot read %s\n", qPrintable(drive_file));
      return 2;
    }
    drive = QString::fromUtf8(f.readAll());
  }
  const QFileInfo info(movie);
  Files files(info.absolutePath(), QDir(ruffle).absolutePath());
  files.backend = backend;
  if (!files.listen(QHostAddress::LocalHost, 0)) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
    return 2;
  }
  const QString origin = "http://127.0.0.1:" + QString::number(files.serverPort());
  files.page = PageHtml(origin + "/ruffle", info.fileName(), width, height, params, drive, page_script);
  QWebEngineView view;
  auto* page = new Page;
  page->setParent(&view);
  page->until = until;
  view.setPage(page);
  page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
  page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
  view.resize(width, height);
  view.show();
  view.activateWindow();
  view.setFocus();
  page->SetShot(&view, shot);
  // The emulator alone can take most of a minute to start on a loaded machine.
  constexpr int kStartLimit = 120000;
  page->StartLimits(std::max(zv_test::ScaledMs(kStartLimit), timeout), timeout, !drive.isEmpty());
  view.load(QUrl(origin + "/movie/zv_runner_page.html"));
  return app.exec();
}
