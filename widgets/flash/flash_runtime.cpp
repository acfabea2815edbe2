/*
 * Serves files to the movies' web pages through the zvflash scheme. PrepareFlashRuntime must
 * register the scheme before the application starts. FlashProfile then builds one shared profile
 * with the scheme handler and a guard that blocks other schemes. Mount calls store folders and
 * single files under random tokens in two process-wide tables until they are unmounted. Each
 * request is decoded and mapped by ResolveFlashUrlPath to a table entry or the runtime folder,
 * kept inside that folder by ResolveInFolder, and answered with the file and a MIME type chosen by
 * its extension.
 */
#include "widgets/flash/flash_runtime.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QUrl>
#include <QUuid>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <system_error>

#include "platform/data_tree.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

QHash<QString, fs::path>& Mounts() {
  static QHash<QString, fs::path> mounts;
  return mounts;
}

// Single files by token: the file's folder and its name.
QHash<QString, std::pair<fs::path, QString>>& FileMounts() {
  static QHash<QString, std::pair<fs::path, QString>> mounts;
  return mounts;
}

// sizeof is 20 here, counting the terminating zero, so MountedFileToken skips 19 characters.
constexpr char kFileUrlPrefix[] = "zvflash://player/f/";

// Compares whole components, so /a/bc is not inside /a/b, as a string prefix test would claim; p
// equal to base counts as inside.
bool Inside(const fs::path& base, const fs::path& p) {
  auto b = base.begin();
  auto i = p.begin();
  for (; b != base.end(); ++b, ++i) {
    if (b->empty()) continue;  // the trailing "" of a path ending in "/"
    if (i == p.end() || *i != *b) return false;
  }
  return true;
}

// The movies' pages reach nothing but our scheme: a movie (or script it runs in its page) cannot
// send what it sees to another address by fetch, beacon, image or form. Data and blob addresses stay
// inside the page. The players' own outside traffic (results, links) does not happen in the previews.
class FlashRequestGuard : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    if (!IsFlashPageRequestAllowed(info.requestUrl())) info.block(true);
  }
};

}  // namespace

bool IsFlashPageRequestAllowed(const QUrl& url) {
  const QString scheme = url.scheme();
  return scheme == QLatin1String(kFlashScheme) || scheme == u"data" || scheme == u"blob";
}

void PrepareFlashRuntime() {
  QWebEngineUrlScheme scheme(kFlashScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
  // Secure and CORS-enabled so the page may fetch the emulator's module and the movies from it.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  // Registration only counts before the web engine starts; FlashProfile detects a missed call
  // through schemeByName.
  QWebEngineUrlScheme::registerScheme(scheme);
  // The browser's sandbox refuses to start as root; everyone else keeps it.
  if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  // Qt WebEngine needs shared OpenGL contexts, and the attribute must be set before the
  // application object exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

QWebEngineProfile* FlashProfile() {
  static QWebEngineProfile* profile = nullptr;
  if (!profile) {
    if (QWebEngineUrlScheme::schemeByName(kFlashScheme).name().isEmpty()) {
      qWarning(
          "zentrova.flash: PrepareFlashRuntime() was not called before the application started;"
          " no movie can be shown");
    }
    // Off the record: nothing of the movies is kept on disk between runs.
    profile = new QWebEngineProfile(QCoreApplication::instance());
    profile->installUrlSchemeHandler(kFlashScheme, new FlashSchemeHandler(profile));
    profile->setUrlRequestInterceptor(new FlashRequestGuard(profile));
    // The profile dies with the application object; clearing the static keeps later calls from
    // returning a dangling pointer.
    QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] { profile = nullptr; });
  }
  return profile;
}

fs::path FlashRuntimeFolder(QString* missing) {
  const fs::path folder = ResolveDataPath("Flash/");
  std::error_code ec;
  // The first missing file is reported by its full path, and the whole folder then counts as
  // absent; with the error_code overload, an unreadable path also counts as missing.
  for (const char* name : {"host.html", "host.js", "ruffle/ruffle.js"}) {
    if (!fs::is_regular_file(folder / name, ec)) {
      if (missing) *missing = QString::fromStdString((folder / name).string());
      return {};
    }
  }
  return folder;
}

QString MountFlashFolder(const fs::path& folder) {
  // Id128 gives 32 hex digits with no braces or dashes, so the token needs no escaping in a URL.
  const QString token = QUuid::createUuid().toString(QUuid::Id128);
  Mounts().insert(token, folder);
  return token;
}

void UnmountFlashFolder(const QString& token) { Mounts().remove(token); }

QString MountedFolderUrl(const QString& token) { return QStringLiteral("zvflash://player/m/") + token + u'/'; }

QString MountFlashFile(const fs::path& file) {
  const QString token = QUuid::createUuid().toString(QUuid::Id128);
  const QString name = QString::fromStdString(file.filename().string());
  FileMounts().insert(token, {file.parent_path(), name});
  // The name is percent-encoded, e.g. 'a b.swf' becomes 'a%20b.swf'; requestStarted decodes the
  // path fully, so ResolveFlashUrlPath compares it with the stored plain name.
  return QLatin1String(kFileUrlPrefix) + token + u'/' + QString::fromUtf8(QUrl::toPercentEncoding(name));
}

QString MountedFileToken(const QString& url) {
  if (!url.startsWith(QLatin1String(kFileUrlPrefix))) return {};
  const QString rest = url.mid(qsizetype(sizeof(kFileUrlPrefix)) - 1);
  return rest.left(rest.indexOf(u'/'));
}

void UnmountFlashFile(const QString& token) { FileMounts().remove(token); }

std::optional<fs::path> ResolveInFolder(const fs::path& folder, const QString& relative) {
  if (relative.isEmpty() || relative.startsWith(u'/') || relative.contains(QChar(0)) || relative.contains(u'\\')) {
    return std::nullopt;
  }
  fs::path p = folder;
  for (const QString& part : relative.split(u'/')) {
    // Empty parts catch doubled and trailing slashes, so 'a//b' and 'a/' fail just like '..'.
    if (part.isEmpty() || part == u"." || part == u"..") return std::nullopt;
    p /= part.toStdString();
  }
  std::error_code ec;
  // Canonical forms follow links before the containment test, so a link inside the folder that
  // points outside resolves to its target and fails Inside; a path that does not exist fails here
  // with an error.
  const fs::path base = fs::canonical(folder, ec);
  if (ec) return std::nullopt;
  const fs::path real = fs::canonical(p, ec);
  if (ec || !Inside(base, real) || !fs::is_regular_file(real, ec)) return std::nullopt;
  return real;
}

QByteArray FlashMimeType(const fs::path& file) {
  std::string ext = file.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const QHash<QString, QByteArray> types = {
      {".html", "text/html"},
      {".htm", "text/html"},
      {".js", "text/javascript"},
      {".wasm", "application/wasm"},
      {".swf", "application/x-shockwave-flash"},
      {".xml", "text/xml"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".png", "image/png"},
      {".gif", "image/gif"},
      {".mp3", "audio/mpeg"},
      {".flv", "video/x-flv"},
      {".txt", "text/plain"},
  };
  return types.value(QString::fromStdString(ext), "application/octet-stream");
}

std::optional<fs::path> ResolveFlashUrlPath(const QString& path) {
  if (path.startsWith(u"/host/")) {
    const fs::path folder = FlashRuntimeFolder();
    if (folder.empty()) return std::nullopt;
    return ResolveInFolder(folder, path.mid(6));
  }
  const bool folder = path.startsWith(u"/m/");
  if (!folder && !path.startsWith(u"/f/")) return std::nullopt;
  // The token runs from index 3 to the next slash; no slash (-1) or one right at 3 (an empty
  // token) rejects the path. E.g. '/m/abc/x.swf': slash is 6, token 'abc', rest 'x.swf'.
  const qsizetype slash = path.indexOf(u'/', 3);
  if (slash <= 3) return std::nullopt;
  const QString token = path.mid(3, slash - 3);
  const QString rest = path.mid(slash + 1);
  if (folder) {
    const auto it = Mounts().constFind(token);
    if (it == Mounts().constEnd()) return std::nullopt;
    return ResolveInFolder(*it, rest);
  }
  // Only the one file, under its own name.
  const auto it = FileMounts().constFind(token);
  // A matching name still passes through ResolveInFolder, so the file must still exist as a
  // regular file inside its folder.
  if (it == FileMounts().constEnd() || rest != it->second) return std::nullopt;
  return ResolveInFolder(it->first, rest);
}

void FlashSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (url.host() != u"player" || job->requestMethod() != "GET") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  // FullyDecoded turns '%20' back into a space, matching the plain names the mounts store.
  const QString path = url.path(QUrl::FullyDecoded);
  if (path == u"/host/qwebchannel.js") {
    // The channel's client script ships inside Qt itself.
    auto* device = new QFile(QStringLiteral(":/qtwebchannel/qwebchannel.js"), job);
    if (device->open(QIODevice::ReadOnly)) {
      job->reply("text/javascript", device);
    } else {
      job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    }
    return;
  }
  const std::optional<fs::path> file = ResolveFlashUrlPath(path);
  if (!file) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // Parented to the job, so it is deleted with the job.
  auto* device = new QFile(QString::fromStdString(file->string()), job);
  if (!device->open(QIODevice::ReadOnly)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  job->reply(FlashMimeType(*file), device);
}

}  // namespace zv
