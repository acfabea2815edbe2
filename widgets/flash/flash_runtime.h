#pragma once
// The runtime the movies play in: the emulator page in a web view of its own profile, fed only
// through the "zvflash" URL scheme. zvflash://player/host/... serves the data tree's "Flash" folder
// (the host page and the emulator); zvflash://player/m/<token>/... serves the folder of a movie
// that a control has loaded, and nothing outside it; zvflash://player/f/<token>/<name> serves one
// single file a window handed to its movie. No TCP port, no file URLs.

#include <QString>
#include <QWebEngineUrlSchemeHandler>
#include <filesystem>
#include <optional>

class QUrl;
class QWebEngineProfile;

namespace zv {

inline constexpr char kFlashScheme[] = "zvflash";
inline constexpr char kFlashHostUrl[] = "zvflash://player/host/host.html";

// Must run before the QApplication is created: registers the scheme, and turns off the browser
// sandbox only when the program runs as root (where it cannot start at all otherwise).
void PrepareFlashRuntime();

// The profile every control's page uses, created with the scheme handler on first use.
QWebEngineProfile* FlashProfile();

// Whether a page of the profile may make a request for `url`: only our scheme and addresses that
// stay inside the page (data, blob); everything else is blocked.
bool IsFlashPageRequestAllowed(const QUrl& url);

// The data-tree folder of the host page and the emulator, or empty with the reason when the
// emulator files are missing.
std::filesystem::path FlashRuntimeFolder(QString* missing = nullptr);

// Makes a folder reachable as zvflash://player/m/<token>/; returns the token.
QString MountFlashFolder(const std::filesystem::path& folder);
void UnmountFlashFolder(const QString& token);
QString MountedFolderUrl(const QString& token);

// Makes one existing file reachable, alone, at the returned URL (zvflash://player/f/<token>/<name>):
// for a movie that plays a file of a folder it must not see otherwise. UnmountFlashFile with the
// token that the URL carries (MountedFileToken) ends it.
QString MountFlashFile(const std::filesystem::path& file);
QString MountedFileToken(const QString& url);
void UnmountFlashFile(const QString& token);

// The file a zvflash://player URL path ("/host/...", "/m/<token>/...", "/f/<token>/<name>") names,
// or none when it names nothing the scheme serves.
std::optional<std::filesystem::path> ResolveFlashUrlPath(const QString& path);

// The existing regular file `relative` (URL-decoded, "/"-separated) names inside `folder`, or none
// when it would lie outside it: absolute paths, ".." parts and links leading out are refused.
std::optional<std::filesystem::path> ResolveInFolder(const std::filesystem::path& folder, const QString& relative);

// The MIME type the page needs for a file (the emulator's module must come as application/wasm).
QByteArray FlashMimeType(const std::filesystem::path& file);

class FlashSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT

 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override;
};

}  // namespace zv
