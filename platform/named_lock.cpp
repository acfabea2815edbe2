#include "platform/named_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "platform/error.h"
#include "platform/user_folders.h"

namespace zv {

namespace {

// 64-bit FNV-1a: lock names hold paths, which cannot be file names themselves.
std::uint64_t HashName(std::string_view name) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : name) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

// One folder for every session of the user: a runtime folder differs between sessions (su, cron, a
// second desktop session), and two sessions must still see each other's project locks. Not the
// temporary base folder: the first instance empties that one while holding its lock.
std::string LockFolder() {
  const std::string folder = GetTempFolder() + "ZentrovaLocks-" + std::to_string(::geteuid()) + "/";
  EnsurePrivateFolder(folder);
  return folder;
}

int OpenLockPath(const std::string& path) {
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// -1 when the lock folder is unusable or the file cannot be opened.
int OpenLockFile(std::string_view name) {
  std::string path;
  try {
    path = NamedLock::LockFilePath(name);
  } catch (const Error&) {
    return -1;
  }
  return OpenLockPath(path);
}

int FlockRetry(int fd, int op) {
  int r;
  do {
    r = ::flock(fd, op);
  } while (r != 0 && errno == EINTR);
  return r;
}

}  // namespace

std::string NamedLock::LockFilePath(std::string_view name) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(HashName(name)));
  return LockFolder() + "zentrova-" + hex + ".lock";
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

std::optional<NamedLock> NamedLock::TryExclusive(std::string_view name) {
  const int fd = OpenLockFile(name);
  if (fd < 0) return std::nullopt;
  if (FlockRetry(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  return NamedLock(fd);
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
