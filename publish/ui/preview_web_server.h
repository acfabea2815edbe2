#pragma once
// The web server behind the browser preview and the exported page shown after an export: the folder's
// files served over HTTP to the author's own browser, which refuses to run the SWF emulator from file
// pages. It listens on 127.0.0.1 only, on a port the system picks, and runs on a thread of its own, so
// big media stream in chunks while the windows stay usable.
//
// The address handed to the desktop carries a random token, and that address is visible to every local
// user on the opener's command line. So the token works once, and only on a connection from a process of
// the author's own user (the kernel's socket tables say whose a loopback connection is), so another local
// user who reads the address cannot take it before the author's browser: the first such request gets a
// session cookie (HttpOnly, SameSite=Strict, named after the port) and a redirect to the same path without
// the token; every later request needs the cookie. Only what a learner's browser loads is served (pages,
// scripts, the emulator, movies, pictures, sounds, video, fonts, XML the movie reads): never a server
// script, the results store's folder, revision files or hidden files, and nothing outside the folder:
// each file is reached from the folder without following a link, and one with a second name (a hard
// link another user may plant) is not served. GET and HEAD only, and only for requests naming this
// server's own address and port as their Host, so a page of another site whose name was pointed at
// 127.0.0.1 reads nothing.
//
// Other local users can connect too: the connections open at once are capped, another user holds at most
// a quarter of them and its connections give way to the author's first (else the one waiting longest for
// its request gives way to a new one), a request's headers must arrive within seconds and a
// transfer that stalls is ended, so connections held open neither keep the author's browser out nor
// use up the program's open files.

#include <QObject>
#include <QString>
#include <QThread>
#include <filesystem>
#include <functional>

namespace zv {

class PreviewWebServer : public QObject {
  Q_OBJECT

 public:
  explicit PreviewWebServer(std::filesystem::path folder, QObject* parent = nullptr);
  // Serves only the paths (relative to the folder, '/'-separated) that `allowed` accepts as well.
  PreviewWebServer(std::filesystem::path folder, std::function<bool(const QString&)> allowed,
                   QObject* parent = nullptr);
  // Stops the server thread; transfers still running are cut.
  ~PreviewWebServer() override;

  // False when no port could be opened.
  bool Listening() const { return port_ != 0; }
  // http://127.0.0.1:<port>/<token>/<file>, the file name percent-encoded.
  QString AddressOf(const QString& file_name) const;

 private:
  QThread thread_;
  QString token_;
  quint16 port_ = 0;
};

}  // namespace zv
