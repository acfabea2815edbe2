// Any text as the path of a zvflash://player address a page asks for: whatever the resolver answers is a
// file of the mounted folder, the one mounted file, or the emulator's own folder; never the file beside
// the mounted one, a file a link inside the folder points out to, or anything else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <QString>

#include "widgets/flash/flash_runtime.h"

namespace fs = std::filesystem;

namespace {

struct Mounts {
  fs::path root, folder, file;
  QString folder_token, file_token;
  Mounts() {
    root = fs::temp_directory_path() / ("zv-flash-path-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(root);
    folder = root / "movie";
    fs::create_directories(folder / "sub");
    fs::create_directories(root / "single");
    for (const fs::path& p : {folder / "a.swf", folder / "sub" / "b.jpg", root / "single" / "c.flv",
                              root / "single" / "ua.txt", root / "secret.txt"}) {
      std::ofstream(p) << "x";
    }
    fs::create_symlink(root / "secret.txt", folder / "out.txt");
    fs::create_directory_symlink(root / "single", folder / "up");
    folder = fs::canonical(folder);
    file = fs::canonical(root / "single" / "c.flv");
    folder_token = zv::MountFlashFolder(folder);
    file_token = zv::MountedFileToken(zv::MountFlashFile(file));
  }
  bool Allowed(const fs::path& p) const {
    if (p == file) return true;
    const fs::path relative = p.lexically_relative(folder);
    if (!relative.empty() && *relative.begin() != ".." && fs::canonical(p) == p) return true;
    const fs::path host = zv::FlashRuntimeFolder();
    return !host.empty() && !p.lexically_relative(fs::canonical(host)).empty() &&
           *p.lexically_relative(fs::canonical(host)).begin() != "..";
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Mounts mounts;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  for (const QString& path : {text, QStringLiteral("/m/") + mounts.folder_token + u'/' + text,
                              QStringLiteral("/f/") + mounts.file_token + u'/' + text}) {
    if (const auto found = zv::ResolveFlashUrlPath(path); found && !mounts.Allowed(*found)) std::abort();
  }
  return 0;
}
