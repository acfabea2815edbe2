#include "workspace/project_lock.h"

#include <filesystem>

namespace zv {

std::string ProjectLockPath(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The file may not exist yet (Save As): the existing part of the path is resolved.
  fs::path canonical = fs::weakly_canonical(fs::path(path), ec);
  if (ec) canonical = fs::path(path).lexically_normal();
  return (canonical.parent_path() / (".~lock." + canonical.filename().string() + "#")).string();
}

ProjectLock::Result ProjectLock::Lock(const std::string& path, LockHolder* holder, bool break_other_computer) {
  std::string lock_path = ProjectLockPath(path);
  if (!path_.empty() && lock_path == path_) return Result::Taken;  // already ours
  std::optional<ProjectLockFile> taken;
  LockHolder who;
  switch (ProjectLockFile::Take(lock_path, break_other_computer, taken, who)) {
    case ProjectLockFile::Outcome::Held:
      if (holder) *holder = who;
      return Result::Held;
    case ProjectLockFile::Outcome::OtherComputer:
      if (holder) *holder = who;
      return Result::OtherComputer;
    case ProjectLockFile::Outcome::NotALock:
      return Result::NotALock;
    case ProjectLockFile::Outcome::Taken:
    case ProjectLockFile::Outcome::Unavailable:
      // A folder that cannot hold a lock file (a read-only one) cannot be saved into by anyone
      // either: the project opens unlocked.
      break;
  }
  file_ = std::move(taken);
  path_ = std::move(lock_path);
  return Result::Taken;
}

void ProjectLock::Release() {
  file_.reset();
  path_.clear();
}

bool ProjectLock::Holds(const std::string& path) const { return !path_.empty() && ProjectLockPath(path) == path_; }

}  // namespace zv
