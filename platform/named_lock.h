#pragma once
// Named locks shared by every instance of the program of one user: a file per name in the user's
// runtime folder, held with flock, so a lock disappears with the process that held it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

class NamedLock {
 public:
  NamedLock(NamedLock&& other) noexcept;
  NamedLock& operator=(NamedLock&& other) noexcept;
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;
  ~NamedLock();

  // The lock held by nobody else (a project opened by one instance only); nothing when another
  // process holds it or the lock file cannot be opened.
  static std::optional<NamedLock> TryExclusive(std::string_view name);

  // The program instance lock. The instance that finds no other holding it is the first: it runs
  // `first_instance_work` while later instances wait, then holds the lock shared like them.
  // `first` tells which case it was. Several instances starting at once get exactly one first.
  static NamedLock AcquireInstance(std::string_view name, bool& first,
                                   const std::function<void()>& first_instance_work = {});

  // The file that stands for a lock name.
  static std::string LockFilePath(std::string_view name);

 private:
  explicit NamedLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace zv
