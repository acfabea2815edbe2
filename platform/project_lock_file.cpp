#include "platform/project_lock_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/named_lock.h"

namespace zv {

namespace {

std::string UserName() {
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name) {
    return found->pw_name;
  }
  if (const char* user = std::getenv("USER"); user && *user) return user;
  return std::to_string(::geteuid());
}

std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
  return name;
}

// Field 22 of /proc/<pid>/stat: when the process started, in clock ticks since boot; 0 when unknown.
unsigned long long ProcessStarted(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  // The command name, in parentheses, may hold spaces and parentheses itself.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  for (int n = 3; n <= 22 && fields >> field; ++n) {
    if (n == 22) return std::strtoull(field.c_str(), nullptr, 10);
  }
  return 0;
}

bool ProcessLives(const LockHolder& holder) {
  if (holder.pid <= 0) return false;
  if (::kill(static_cast<pid_t>(holder.pid), 0) != 0 && errno != EPERM) return false;
  return holder.started == 0 || ProcessStarted(holder.pid) == holder.started;
}

std::string Serialise(const LockHolder& h) {
  return "user=" + h.user + "\nhost=" + h.host + "\npid=" + std::to_string(h.pid) +
         "\nstarted=" + std::to_string(h.started) + "\n";
}

// Nothing when the file is empty or names no computer.
std::optional<LockHolder> ReadHolder(int fd) {
  std::string text(4096, '\0');
  const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
  if (n <= 0) return std::nullopt;
  text.resize(static_cast<std::size_t>(n));
  LockHolder h;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "user") h.user = value;
    if (key == "host") h.host = value;
    if (key == "pid") h.pid = std::strtol(value.c_str(), nullptr, 10);
    if (key == "started") h.started = std::strtoull(value.c_str(), nullptr, 10);
  }
  if (h.host.empty()) return std::nullopt;
  return h;
}

// The holder of a lock whose flock another process has: it writes its name right after taking
// the flock, so an empty file is read again for a moment.
LockHolder ReadLiveHolder(int fd) {
  for (int i = 0; i < 50; ++i) {
    if (auto h = ReadHolder(fd)) return *h;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

bool WriteHolder(int fd, const LockHolder& h) {
  const std::string text = Serialise(h);
  if (::ftruncate(fd, 0) != 0) return false;
  return ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

enum class Kind { OwnFile, OthersFile, NotALock };

// What has the lock file's name, as a lock: only a regular file with one name can be one (a pipe
// or device is not read, and through a second name the lock's write would reach another file),
// and only one of this user's is written or removed.
Kind KindOf(const struct stat& st) {
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1) return Kind::NotALock;
  return st.st_uid == ::geteuid() ? Kind::OwnFile : Kind::OthersFile;
}

// True when `fd` is still the file at `path` (not removed or replaced since it was opened).
bool SameFile(int fd, const std::string& path) {
  struct stat a = {};
  struct stat b = {};
  return ::fstat(fd, &a) == 0 && ::lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

LockHolder LockHolder::Self() {
  const long pid = static_cast<long>(::getpid());
  return {UserName(), HostName(), pid, ProcessStarted(pid)};
}

ProjectLockFile::ProjectLockFile(ProjectLockFile&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
  other.fd_ = -1;
}

ProjectLockFile& ProjectLockFile::operator=(ProjectLockFile&& other) noexcept {
  if (this != &other) {
    Drop();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

ProjectLockFile::~ProjectLockFile() { Drop(); }

void ProjectLockFile::Drop() {
  if (fd_ < 0) return;
  // Removed only while it still is our file naming us: a lock broken from another computer and
  // taken by someone else stays theirs.
  const auto h = ReadHolder(fd_);
  if (h && *h == LockHolder::Self() && SameFile(fd_, path_)) ::unlink(path_.c_str());
  ::close(fd_);  // lets go of the flock
  fd_ = -1;
}

ProjectLockFile::Outcome ProjectLockFile::Take(const std::string& lock_path, bool break_other_computer,
                                               std::optional<ProjectLockFile>& lock, LockHolder& holder) {
  lock.reset();
  holder = {};
  const LockHolder self = LockHolder::Self();
  // A few rounds: the file may be removed by its holder between our open and our flock.
  for (int round = 0; round < 5; ++round) {
    // A pipe, device or second name already there is not even opened.
    struct stat seen = {};
    if (::lstat(lock_path.c_str(), &seen) == 0 && KindOf(seen) == Kind::NotALock) return Outcome::NotALock;
    // Readable by all, so that whoever else reaches the project learns who holds it. Never through
    // a link, and without waiting: what was checked above may have been replaced since.
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
    // A lock file that cannot be written is read only: its holder still decides, and a stale one
    // of ours is removed.
    const bool writable = fd >= 0;
    if (!writable && (errno == EACCES || errno == EPERM || errno == EROFS)) {
      fd = ::open(lock_path.c_str(), O_RDONLY | kFlags);
    }
    // Nothing there and none can be made: a read-only folder. Something there that cannot be
    // opened as a file (a link, a folder, a file nobody may read) is no lock.
    if (fd < 0) return ::lstat(lock_path.c_str(), &seen) == 0 ? Outcome::NotALock : Outcome::Unavailable;
    struct stat opened = {};
    const Kind kind = ::fstat(fd, &opened) == 0 ? KindOf(opened) : Kind::NotALock;
    if (kind == Kind::NotALock) {
      ::close(fd);
      return Outcome::NotALock;
    }
    if (FlockRetry(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      holder = ReadLiveHolder(fd);
      ::close(fd);
      return Outcome::Held;
    }
    // Another user's file that no process locks: nothing tells that a copy of the program wrote
    // it, and it is not ours to take over or remove.
    if (kind == Kind::OthersFile) {
      ::close(fd);
      return Outcome::NotALock;
    }
    // Without flock (a file system that has none) the holder's name and process decide alone.
    if (!SameFile(fd, lock_path)) {
      ::close(fd);
      continue;
    }
    if (const auto written = ReadHolder(fd); written && !(*written == self)) {
      if (written->host != self.host) {
        if (!break_other_computer) {
          holder = *written;
          ::close(fd);
          return Outcome::OtherComputer;
        }
      } else if (ProcessLives(*written)) {
        holder = *written;
        ::close(fd);
        return Outcome::Held;
      }
    }
    if (!writable) {
      ::close(fd);
      if (::unlink(lock_path.c_str()) != 0) return Outcome::Unavailable;
      continue;
    }
    if (!WriteHolder(fd, self)) {
      ::close(fd);
      return Outcome::Unavailable;
    }
    lock.emplace(ProjectLockFile(fd, lock_path));
    return Outcome::Taken;
  }
  return Outcome::Unavailable;
}

}  // namespace zv
