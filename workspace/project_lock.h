#pragma once
// The lock that marks a project file as open in one instance of the program. Its name is
// "PZV : " and the project path, made canonical first (links and ".." resolved, so two spellings of
// one file meet) and then lower-cased, with "\" written as "|".

#include <optional>
#include <string>

#include "platform/named_lock.h"

namespace zv {

std::string ProjectLockName(const std::string& path);

class ProjectLock {
 public:
  // Takes the lock of `path` and lets go of the one held so far; when `path`'s lock is held
  // elsewhere, false, and the lock held so far stays (a failed Save As keeps its project locked).
  bool Lock(const std::string& path);
  void Release();
  bool Held() const { return lock_.has_value(); }
  const std::string& Name() const { return name_; }

 private:
  std::optional<NamedLock> lock_;
  std::string name_;
};

}  // namespace zv
