/*
 * Finds the current user's folders from the XDG variables, the user-dirs.dirs file, the password
 * database and /proc/self/exe, giving an empty string for any it cannot find. HomeFolder is the
 * base for most fallbacks, and UserDir reads its file from XdgConfigHome, so an unusable HOME can
 * empty several results at once. BuildTreePath returns its line's path as written, and only
 * SourceDepotFolder adds the slash to it. EnsurePrivateFolder creates a folder and then makes it
 * private.
 */
#include "platform/user_folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/beneath.h"
#include "platform/error.h"

namespace zv {

namespace {

// An empty path stays empty, so an unknown folder never becomes "/".
std::string WithSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path.push_back('/');
  return path;
}

std::string EnvFolder(const char* name) {
  const char* v = std::getenv(name);
  // The XDG rules ignore relative values.
  if (v == nullptr || v[0] != '/') return std::string();
  return WithSlash(v);
}

// The value of NAME in user-dirs.dirs ("$HOME/Documents" style), or empty.
std::string UserDir(const std::string& name) {
  // A missing file leaves the stream failed, so the loop never runs and the result is empty.
  std::ifstream in(XdgConfigHome() + "user-dirs.dirs");
  std::string line;
  const std::string prefix = name + "=";
  while (std::getline(in, line)) {
    // Only the first line carrying the name is used; a later line with the same name is never
    // read.
    if (line.rfind(prefix, 0) != 0) continue;
    std::string value = line.substr(prefix.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // For example, XDG_DOCUMENTS_DIR="$HOME/Documents" loses its quotes, then its "$HOME" and
    // leading slashes, and becomes "/home/u/Documents/". With no home folder it stays relative and
    // is refused below.
    if (value.rfind("$HOME", 0) == 0) {
      std::string rest = value.substr(5);
      while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
      value = HomeFolder() + rest;
    }
    if (value.empty() || value[0] != '/') return std::string();
    return WithSlash(value);
  }
  return std::string();
}

}  // namespace

std::string GetTempFolder() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::temp_directory_path(ec);
  if (ec) p = "/tmp";
  return WithSlash(p.string());
}

std::string HomeFolder() {
  std::string home = EnvFolder("HOME");
  if (!home.empty()) return home;
  // Falls back to the password database when HOME is unset or relative.
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) return WithSlash(pw->pw_dir);
  return std::string();
}

std::string XdgConfigHome() {
  std::string v = EnvFolder("XDG_CONFIG_HOME");
  return v.empty() ? HomeFolder() + ".config/" : v;
}

std::string XdgDataHome() {
  std::string v = EnvFolder("XDG_DATA_HOME");
  return v.empty() ? HomeFolder() + ".local/share/" : v;
}

std::string UserRuntimeFolder() {
  const std::string v = EnvFolder("XDG_RUNTIME_DIR");
  if (v.empty()) return v;
  struct stat st {};
  // Only a folder owned by the real user id counts; a folder of another user yields empty.
  if (::stat(v.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return std::string();
  return v;
}

std::string GetSpecialFolder(ShellFolder folder) {
  switch (folder) {
    case ShellFolder::kDocuments: {
      const std::string d = UserDir("XDG_DOCUMENTS_DIR");
      return d.empty() ? HomeFolder() : d;
    }
    case ShellFolder::kDesktop: {
      const std::string d = UserDir("XDG_DESKTOP_DIR");
      return d.empty() ? HomeFolder() + "Desktop/" : d;
    }
    case ShellFolder::kAppData:
      return XdgDataHome();
    case ShellFolder::kProfile:
      return HomeFolder();
  }
  return std::string();
}

std::string RunningProgramFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::string();
  return WithSlash(exe.parent_path().string());
}

std::string BuildTreePath(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::string();
  // The search stops at the nearest folder holding the file, even when that file lacks the name.
  // It does not continue upward.
  for (std::filesystem::path folder = exe.parent_path();; folder = folder.parent_path()) {
    std::ifstream in(folder / kBuildPathsFile);
    if (in) {
      const std::string prefix = name + "=";
      for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
      }
      return std::string();
    }
    // Ends the walk at the root, because the parent of "/" is "/" again.
    if (folder == folder.root_path() || folder.empty()) return std::string();
  }
}

std::string SourceDepotFolder() {
  const std::string depot = BuildTreePath("ZV_SOURCE_DEPOT");
  return depot.empty() ? depot : WithSlash(depot);
}

void EnsurePrivateFolder(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // A path that already exists passes this step even if it is not a folder; OpenOwnFolder judges
  // it next.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    throw Error(Msg::CannotCreateTempDir, Text(Msg::CannotCreateTempDir));
  }
  // Judged and made private on the folder opened without following a link: a link planted in a shared
  // temporary folder, or swapped in after the look, is neither followed nor changed.
  mode_t mode = 0;
  const UniqueFd dir = OpenOwnFolder(path, &mode);
  if (!dir) throw Error(Msg::UnsafeTempFolder, TextF(Msg::UnsafeTempFolder, {folder}));
  // Permissions are narrowed only when a group or other bit is set.
  if ((mode & 077) != 0) ::fchmod(dir.get(), 0700);
}

}  // namespace zv
