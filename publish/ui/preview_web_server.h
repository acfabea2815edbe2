#pragma once
// The browser preview's web server: the preview folder's files served over HTTP to the author's own
// browser, which refuses to run the SWF emulator from file pages. It listens on 127.0.0.1 only, on a
// port the system picks, and answers only paths that start with a random token, so another local
// program or page cannot guess its way in; nothing outside the folder is served.

#include <QString>
#include <QtHttpServer/QAbstractHttpServer>
#include <filesystem>
#include <functional>

namespace zv {

class PreviewWebServer : public QAbstractHttpServer {
  Q_OBJECT

 public:
  PreviewWebServer(std::filesystem::path folder, QObject* parent = nullptr);
  // Serves only the paths (relative to the folder, '/'-separated) that `allowed` accepts.
  PreviewWebServer(std::filesystem::path folder, std::function<bool(const QString&)> allowed,
                   QObject* parent = nullptr);

  // False when no port could be opened.
  bool Listening() const { return port_ != 0; }
  // http://127.0.0.1:<port>/<token>/<file>, the file name percent-encoded.
  QString AddressOf(const QString& file_name) const;

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  std::filesystem::path folder_;
  std::function<bool(const QString&)> allowed_;
  QString token_;
  quint16 port_ = 0;
};

}  // namespace zv
