#include "platform/named_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace zv {

namespace {

int OpenLockPath(const std::string& path) {
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

int FlockRetry(int fd, int op) {
  int r;
  do {
    r = ::flock(fd, op);
  } while (r != 0 && errno == EINTR);
  return r;
}

NamedLock::NamedLock(NamedLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

NamedLock& NamedLock::operator=(NamedLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

NamedLock::~NamedLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the flock
}

std::string NamedLock::GuardFilePath(const std::string& lock_file) { return lock_file + ".guard"; }

NamedLock NamedLock::AcquireInstance(const std::string& lock_file, bool& first,
                                     const std::function<void()>& first_instance_work) {
  first = false;
  const int fd = OpenLockPath(lock_file);
  if (fd < 0) {
    // Without a lock file nobody can be told apart; the start-up clean-up is skipped, which is
    // the safe side.
    return NamedLock(-1);
  }
  // A guard lock serialises the test-and-downgrade below: flock's conversion from exclusive to
  // shared is not atomic, and a starting instance must not see the gap.
  const int guard = OpenLockPath(GuardFilePath(lock_file));
  if (guard >= 0) FlockRetry(guard, LOCK_EX);
  if (FlockRetry(fd, LOCK_EX | LOCK_NB) == 0) {
    first = true;
    try {
      if (first_instance_work) first_instance_work();
    } catch (...) {
      FlockRetry(fd, LOCK_SH);
      if (guard >= 0) ::close(guard);
      ::close(fd);
      throw;
    }
  }
  FlockRetry(fd, LOCK_SH);
  if (guard >= 0) ::close(guard);
  return NamedLock(fd);
}

}  // namespace zv
