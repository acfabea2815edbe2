#pragma once
// The lock that marks a project file as open in one copy of the program: a lock file beside the
// project, named after the project's file name as it is spelled (two names that differ in letter
// case are two files here; on a file system that ignores case their lock files are one file too),
// in the project's real folder (links and ".." resolved). It names its holder, so a copy that is
// refused can say who holds the project.

#include <optional>
#include <string>

#include "platform/project_lock_file.h"

namespace zv {

// The lock file of the project at `path`.
std::string ProjectLockPath(const std::string& path);

class ProjectLock {
 public:
  enum class Result {
    Taken,          // ours now; also when the project's folder cannot hold a lock file at all
    Held,           // a live copy holds it
    OtherComputer,  // a copy on another computer holds it, or held it and ended without letting go
    NotALock,       // something that is not a lock file has the lock file's name (ProjectLockPath)
  };

  // Takes the lock of `path` and lets go of the one held so far; apart from Taken, the lock held
  // so far stays and `holder` names who holds `path`. A lock of another computer is taken over
  // only with `break_other_computer`.
  Result Lock(const std::string& path, LockHolder* holder = nullptr, bool break_other_computer = false);
  void Release();
  // True when the lock of `path` is the one held here.
  bool Holds(const std::string& path) const;
  // True while a lock file is held.
  bool Held() const { return file_.has_value(); }

 private:
  std::optional<ProjectLockFile> file_;
  std::string path_;  // the lock file's path; set also when none could be made
};

}  // namespace zv
