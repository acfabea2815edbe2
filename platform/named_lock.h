#pragma once
// The instance lock of a folder, shared by every instance of the program that uses the folder and
// held with flock on a file inside it, so the lock disappears with the process that held it.

#include <functional>
#include <string>

namespace zv {

// flock(2) on `fd`, retried when a signal interrupts the wait; returns what flock returns.
int FlockRetry(int fd, int op);

class NamedLock {
 public:
  NamedLock(NamedLock&& other) noexcept;
  NamedLock& operator=(NamedLock&& other) noexcept;
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;
  ~NamedLock();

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

 private:
  explicit NamedLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace zv
