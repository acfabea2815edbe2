#include "publish/ui/preview_web_server.h"

#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QUrl>
#include <QtHttpServer/QHttpServerRequest>
#include <QtHttpServer/QHttpServerResponder>

#include "widgets/flash/flash_runtime.h"

namespace zv {

namespace {

QString RandomToken() {
  quint64 words[2];
  QRandomGenerator::system()->fillRange(words);
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

}  // namespace

PreviewWebServer::PreviewWebServer(std::filesystem::path folder, QObject* parent)
    : PreviewWebServer(std::move(folder), {}, parent) {}

PreviewWebServer::PreviewWebServer(std::filesystem::path folder, std::function<bool(const QString&)> allowed,
                                   QObject* parent)
    : QAbstractHttpServer(parent), folder_(std::move(folder)), allowed_(std::move(allowed)), token_(RandomToken()) {
  port_ = listen(QHostAddress::LocalHost, 0);
}

QString PreviewWebServer::AddressOf(const QString& file_name) const {
  return QStringLiteral("http://127.0.0.1:%1/%2/%3")
      .arg(port_)
      .arg(token_, QString::fromUtf8(QUrl::toPercentEncoding(file_name)));
}

bool PreviewWebServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  QHttpServerResponder responder = makeResponder(request, socket);
  using Status = QHttpServerResponder::StatusCode;
  const QHttpServerRequest::Method method = request.method();
  if (method != QHttpServerRequest::Method::Get && method != QHttpServerRequest::Method::Head) {
    responder.write(Status::MethodNotAllowed);
    return true;
  }
  const QString path = request.url().path(QUrl::FullyDecoded);
  const QString prefix = u'/' + token_ + u'/';
  std::optional<std::filesystem::path> file;
  if (path.startsWith(prefix) && (!allowed_ || allowed_(path.mid(prefix.size())))) {
    file = ResolveInFolder(folder_, path.mid(prefix.size()));
  }
  QFile f;
  if (file) f.setFileName(QString::fromStdString(file->string()));
  if (!file || !f.open(QIODevice::ReadOnly)) {
    responder.write(Status::NotFound);
    return true;
  }
  const QByteArray body = method == QHttpServerRequest::Method::Head ? QByteArray() : f.readAll();
  responder.write(body,
                  {{"Content-Type", FlashMimeType(*file)},
                   {"Cache-Control", "no-store"},
                   {"X-Content-Type-Options", "nosniff"}},
                  Status::Ok);
  return true;
}

void PreviewWebServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

}  // namespace zv
