#include "workspace/project_lock.h"

#include <QString>
#include <filesystem>

namespace zv {

std::string ProjectLockName(const std::string& path) {
  std::error_code ec;
  // The file may not exist yet (Save As): the existing part of the path is resolved.
  std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
  if (ec) canonical = std::filesystem::path(path).lexically_normal();
  // Lower case over the whole of Unicode, as the names are file names of any language.
  std::string name = QString::fromStdString(canonical.string()).toLower().toStdString();
  for (char& c : name) {
    if (c == '\\') c = '|';
  }
  return "PZV : " + name;
}

bool ProjectLock::Lock(const std::string& path) {
  std::string name = ProjectLockName(path);
  if (lock_ && name == name_) return true;  // already ours
  std::optional<NamedLock> taken = NamedLock::TryExclusive(name);
  if (!taken) return false;
  lock_ = std::move(taken);
  name_ = std::move(name);
  return true;
}

void ProjectLock::Release() {
  lock_.reset();
  name_.clear();
}

}  // namespace zv
