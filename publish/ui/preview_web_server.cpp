#include "publish/ui/preview_web_server.h"

#include <unistd.h>

#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "platform/beneath.h"
#include "platform/socket_owner.h"
#include "widgets/flash/flash_runtime.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

// A request's line and headers may take this much; browsers send far less.
constexpr qint64 kMaxRequestHead = 16 * 1024;
// Files go out in chunks of this size, with at most kQueued bytes waiting in the socket at a time, so a
// big file never sits in memory whole and a slow reader holds back only its own transfer.
constexpr qint64 kChunk = 64 * 1024;
constexpr qint64 kQueued = 4 * kChunk;
// A browser opens a handful of connections to one server; this many at once is far beyond that. When
// they are all taken, the one that has waited longest for its request gives way to a new one, so no one
// holding connections open can keep the author's browser out.
constexpr std::size_t kMaxConnections = 32;
// Another local user may hold this many of them; beyond that its oldest connection gives way. When all are
// taken, another user's connection gives way to the author's first.
constexpr std::size_t kMaxConnectionsOfOthers = kMaxConnections / 4;
// A request's line and headers arrive within this time of the connection, and a transfer that moves
// nothing for kIdleMs is given up: an idle connection never holds a slot for long.
constexpr int kHeadMs = 10000;
constexpr int kIdleMs = 30000;

QByteArray RandomToken() {
  quint64 words[2];
  QRandomGenerator::system()->fillRange(words);
  return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

// Whether a learner's browser loads a file of this path from a quiz's folders: the page and its course
// pages, scripts and the emulator, movies, pictures, sounds, video, fonts and the XML the movie reads.
// Server scripts (and so the results store's key), the store's folder, revision files and hidden files
// (the export's own list) stay on the disk.
bool BrowserLoads(const QString& relative) {
  static const QSet<QString> kinds = {QStringLiteral("html"), QStringLiteral("htm"),  QStringLiteral("js"),
                                      QStringLiteral("wasm"), QStringLiteral("swf"),  QStringLiteral("xml"),
                                      QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                      QStringLiteral("gif"),  QStringLiteral("mp3"),  QStringLiteral("flv"),
                                      QStringLiteral("ttf")};
  const QStringList parts = relative.split(u'/');
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (parts[i].startsWith(u'.')) return false;
    const bool folder = i + 1 < parts.size();
    if (folder && (parts[i].compare(u"storage", Qt::CaseInsensitive) == 0 ||
                   parts[i].compare(u"revisions", Qt::CaseInsensitive) == 0)) {
      return false;
    }
  }
  const qsizetype dot = parts.last().lastIndexOf(u'.');
  return dot > 0 && kinds.contains(parts.last().mid(dot + 1).toLower());
}

// What one server serves and its session; touched on the server thread only.
struct Site {
  // The served folder, opened once: every file is reached from it without following a link.
  UniqueFd base;
  std::function<bool(const QString&)> allowed;
  QString token;
  QByteArray cookie_name;
  QByteArray host;     // "127.0.0.1:<port>": the only Host a request may name
  QByteArray session;  // empty until the token has been used
};

// Whether a connection comes from a process of the author's own user, as the author's browser does, known
// from the kernel's socket tables: the token is handed out only to such a connection, so another local user
// who reads the address from the opener's command line cannot take it first. Where the tables cannot be read
// at all, every connection counts as the author's (the token then goes to whoever asks first).
bool FromAuthor(const QTcpSocket& socket) {
  const SocketOwner owner = LoopbackPeerOwner(socket.peerAddress().toIPv4Address(), socket.peerPort(),
                                              socket.localAddress().toIPv4Address(), socket.localPort());
  return !owner.tables_read || owner.uid == ::getuid();
}

struct Answer {
  explicit Answer(int code = 404) : status(code) {}
  int status;
  std::vector<std::pair<QByteArray, QByteArray>> headers;
  UniqueFd file;
  fs::path name;
};

bool HasSession(const Site& site, const QByteArray& cookies) {
  if (site.session.isEmpty()) return false;
  for (const QByteArray& cookie : cookies.split(';')) {
    const QByteArray pair = cookie.trimmed();
    const qsizetype eq = pair.indexOf('=');
    if (eq > 0 && pair.left(eq) == site.cookie_name && pair.mid(eq + 1) == site.session) return true;
  }
  return false;
}

// The answer to a GET or HEAD of `target` (the request's path and query, still percent-encoded) on a
// connection of the author's own user (`author`) or another's.
Answer Route(Site& site, QByteArray target, const QByteArray& cookies, bool author) {
  Answer answer;
  if (const qsizetype query = target.indexOf('?'); query >= 0) target.truncate(query);
  const QString path = QUrl::fromPercentEncoding(target);
  const bool session = HasSession(site, cookies);
  const QString prefix = u'/' + site.token + u'/';
  if (path.startsWith(prefix)) {
    // The handed-out address: good once for a session, then only for the browser holding it.
    const QString relative = path.mid(prefix.size());
    if (relative.isEmpty() || relative.startsWith(u'/') || relative.contains(u'\\')) return answer;
    if (!session) {
      if (!site.session.isEmpty() || !author) return answer;
      site.session = RandomToken();
      answer.headers.emplace_back("Set-Cookie",
                                  site.cookie_name + '=' + site.session + "; Path=/; HttpOnly; SameSite=Strict");
    }
    // The page's relative addresses resolve alike at the token-free path: the folder is the server's root.
    answer.status = 302;
    answer.headers.emplace_back("Location", '/' + QUrl::toPercentEncoding(relative, "/"));
    return answer;
  }
  if (!session || !path.startsWith(u'/')) return answer;
  const QString relative = path.mid(1);
  if (!BrowserLoads(relative) || (site.allowed && !site.allowed(relative))) return answer;
  if (relative.contains(QChar(0))) return answer;
  // Only a regular file with no other name: a link, or a hard link to a file elsewhere (the results
  // store's key, say) planted in the folder by another user, is not served.
  answer.file = OpenRegularFileBeneath(site.base.get(), relative.toStdString(), true);
  if (!answer.file) return answer;
  answer.status = 200;
  answer.name = relative.toStdString();
  answer.headers.emplace_back("Content-Type", FlashMimeType(answer.name));
  return answer;
}

QByteArray Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 400:
      return "Bad Request";
    case 405:
      return "Method Not Allowed";
    case 421:
      return "Misdirected Request";
    default:
      return "Not Found";
  }
}

// One connection on the server thread: reads one request, answers it, streaming a file in chunks as the
// socket takes them, and closes. It lives as long as its socket.
class Exchange;

// The server's open connections, oldest first.
using Connections = std::list<Exchange*>;

class Exchange : public QObject {
 public:
  Exchange(QTcpSocket* socket, std::shared_ptr<Site> site, std::shared_ptr<Connections> connections, bool author)
      : QObject(socket),
        socket_(socket),
        site_(std::move(site)),
        connections_(std::move(connections)),
        author_(author) {
    place_ = connections_->insert(connections_->end(), this);
    socket_->setReadBufferSize(kMaxRequestHead);
    connect(socket_, &QTcpSocket::readyRead, this, [this] { Read(); });
    connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
      deadline_.start(kIdleMs);
      Send();
    });
    connect(socket_, &QTcpSocket::disconnected, socket_, &QObject::deleteLater);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { Close(); });
    deadline_.start(kHeadMs);
  }
  ~Exchange() override { Unlist(); }

  // Whether the connection still waits for its request, and so may give way to a new one.
  bool Waiting() const { return !answered_; }
  // Whether it comes from a process of the author's own user.
  bool Author() const { return author_; }
  // Closes the connection at once; it no longer counts as open.
  void Close() {
    Unlist();
    closing_ = true;
    deadline_.stop();
    socket_->abort();
    socket_->deleteLater();
  }

 private:
  void Read() {
    const QByteArray data = socket_->readAll();
    if (answered_) return;
    head_ += data;
    const qsizetype end = head_.indexOf("\r\n\r\n");
    if (end < 0) {
      if (head_.size() > kMaxRequestHead) Respond(Answer(400), false);
      return;
    }
    const QList<QByteArray> lines = head_.left(end).split('\n');
    const QList<QByteArray> request = lines[0].trimmed().split(' ');
    if (request.size() != 3 || !request[2].startsWith("HTTP/1.") || !request[1].startsWith('/')) {
      Respond(Answer(400), false);
      return;
    }
    const bool head = request[0] == "HEAD";
    if (!head && request[0] != "GET") {
      Answer refused(405);
      refused.headers.emplace_back("Allow", "GET, HEAD");
      Respond(std::move(refused), false);
      return;
    }
    QByteArray cookies;
    QList<QByteArray> hosts;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const qsizetype colon = lines[i].indexOf(':');
      if (colon <= 0) continue;
      const QByteArray name = lines[i].left(colon).trimmed().toLower();
      const QByteArray value = lines[i].mid(colon + 1).trimmed();
      if (name == "host") hosts.append(value.toLower());
      if (name != "cookie") continue;
      if (!cookies.isEmpty()) cookies += "; ";
      cookies += value;
    }
    // A page of another site whose name was pointed at this address (DNS rebinding) names its own host.
    if (hosts.size() != 1 || hosts[0] != site_->host) {
      Respond(Answer(421), false);
      return;
    }
    Respond(Route(*site_, request[1], cookies, author_), head);
  }

  void Respond(Answer answer, bool head_only) {
    answered_ = true;
    deadline_.start(kIdleMs);
    if (answer.status == 200 && !file_.open(answer.file.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
      answer = Answer();
    } else if (answer.status == 200) {
      answer.file.Release();  // the QFile closes it
    }
    const QByteArray body = answer.status == 200 ? QByteArray() : Reason(answer.status) + '\n';
    const qint64 length = answer.status == 200 ? file_.size() : body.size();
    QByteArray text = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + Reason(answer.status) + "\r\n";
    if (answer.status != 200) answer.headers.emplace_back("Content-Type", "text/plain");
    for (const auto& [name, value] : answer.headers) text += name + ": " + value + "\r\n";
    text += "Content-Length: " + QByteArray::number(length) +
            "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n";
    socket_->write(text);
    if (!head_only) {
      if (answer.status == 200) {
        remaining_ = length;
      } else {
        socket_->write(body);
      }
    }
    Send();
  }

  void Send() {
    if (!answered_ || closing_) return;
    while (remaining_ > 0 && socket_->bytesToWrite() < kQueued) {
      chunk_.resize(kChunk);
      const qint64 read = file_.read(chunk_.data(), std::min(kChunk, remaining_));
      if (read <= 0) {
        // The file shrank or failed under us: the promised length cannot be kept, so the transfer is cut.
        closing_ = true;
        socket_->abort();
        return;
      }
      socket_->write(chunk_.constData(), read);
      remaining_ -= read;
    }
    if (remaining_ == 0) {
      closing_ = true;
      file_.close();
      socket_->disconnectFromHost();
    }
  }

  QTcpSocket* socket_;
  std::shared_ptr<Site> site_;
  std::shared_ptr<Connections> connections_;
  Connections::iterator place_;
  bool author_;
  QTimer deadline_;
  bool listed_ = true;

  void Unlist() {
    if (listed_) connections_->erase(place_);
    listed_ = false;
  }

  QByteArray head_;
  QByteArray chunk_;
  QFile file_;
  qint64 remaining_ = 0;
  bool answered_ = false;
  bool closing_ = false;
};

}  // namespace

PreviewWebServer::PreviewWebServer(fs::path folder, QObject* parent)
    : PreviewWebServer(std::move(folder), {}, parent) {}

PreviewWebServer::PreviewWebServer(fs::path folder, std::function<bool(const QString&)> allowed, QObject* parent)
    : QObject(parent), token_(QString::fromLatin1(RandomToken())) {
  auto site = std::make_shared<Site>();
  site->base = OpenBaseFolder(folder);
  site->allowed = std::move(allowed);
  site->token = token_;
  thread_.setObjectName(QStringLiteral("preview web server"));
  auto* listener = new QTcpServer;
  listener->moveToThread(&thread_);
  connect(&thread_, &QThread::finished, listener, &QObject::deleteLater);
  auto connections = std::make_shared<Connections>();
  connect(listener, &QTcpServer::newConnection, listener, [listener, site, connections] {
    while (QTcpSocket* socket = listener->nextPendingConnection()) {
      const bool author = FromAuthor(*socket);
      const auto oldest = [&](auto gives_way) {
        return std::find_if(connections->begin(), connections->end(), gives_way);
      };
      // Another user's connections beyond its share, then every connection beyond the slots: another user's
      // gives way to the author's first, else the one that has waited longest for its request.
      const auto others =
          std::count_if(connections->begin(), connections->end(), [](const Exchange* e) { return !e->Author(); });
      if (!author && static_cast<std::size_t>(others) >= kMaxConnectionsOfOthers) {
        (*oldest([](const Exchange* e) { return !e->Author(); }))->Close();
      }
      if (connections->size() >= kMaxConnections) {
        auto gives_way = author ? oldest([](const Exchange* e) { return !e->Author(); }) : connections->end();
        if (gives_way == connections->end()) gives_way = oldest([](const Exchange* e) { return e->Waiting(); });
        if (gives_way == connections->end()) {
          // Every slot is busy sending: the newcomer is turned away, and its browser tries again.
          socket->abort();
          socket->deleteLater();
          continue;
        }
        (*gives_way)->Close();
      }
      new Exchange(socket, site, connections, author);
    }
  });
  thread_.start();
  quint16 port = 0;
  QMetaObject::invokeMethod(
      listener,
      [listener, site, &port] {
        if (!listener->listen(QHostAddress::LocalHost, 0)) return;
        port = listener->serverPort();
        // Named after the port: both servers may run at once on the same host, each with its own session.
        site->cookie_name = "zv-preview-" + QByteArray::number(port);
        site->host = "127.0.0.1:" + QByteArray::number(port);
      },
      Qt::BlockingQueuedConnection);
  port_ = port;
}

PreviewWebServer::~PreviewWebServer() {
  thread_.quit();
  thread_.wait();
}

QString PreviewWebServer::AddressOf(const QString& file_name) const {
  return QStringLiteral("http://127.0.0.1:%1/%2/%3")
      .arg(port_)
      .arg(token_, QString::fromUtf8(QUrl::toPercentEncoding(file_name)));
}

}  // namespace zv
