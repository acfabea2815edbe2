#pragma once
// Locks shared by every instance of the program of one user, held with flock on a file, so a lock
// disappears with the process that held it: named locks (a file per name in the user's lock folder
// in the system temporary folder, shared by all the user's sessions) and the instance lock of a folder (a file inside that folder).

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

  // The instance lock of a folder, held through the file `lock_file` (inside the folder it
  // guards, so every process that uses the folder meets the same lock, whatever its session).
  // The instance that finds no other holding it is the first: it runs `first_instance_work` while
  // later instances wait, then holds the lock shared like them. `first` tells which case it was.
  // Several instances starting at once get exactly one first. A lock file that cannot be opened
  // makes no instance first. The work must leave `lock_file` and `GuardFilePath(lock_file)` alone.
  static NamedLock AcquireInstance(const std::string& lock_file, bool& first,
                                   const std::function<void()>& first_instance_work = {});
  // The second file AcquireInstance locks beside `lock_file`.
  static std::string GuardFilePath(const std::string& lock_file);

  // The file that stands for a lock name.
  static std::string LockFilePath(std::string_view name);

 private:
  explicit NamedLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace zv
