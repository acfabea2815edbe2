#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "platform/error.h"

namespace zv {

namespace {
[[noreturn]] void Fail(Msg id, const std::filesystem::path& path, int err) {
  std::string text = TextF(id, {path.string()});
  if (err != 0) text += std::string(" (") + std::strerror(err) + ")";
  throw Error(id, text);
}
}  // namespace

namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

// Flushes a file or folder to the disk.
std::error_code SyncPath(const std::filesystem::path& path, int flags) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) return LastError();
  std::error_code ec;
  if (::fsync(fd) != 0) ec = LastError();
  ::close(fd);
  return ec;
}

// The process's file-creation mask, read without changing it (umask() would, for a moment, for
// every thread of the program).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  return 022;
}

}  // namespace

FileReplacement::FileReplacement(std::filesystem::path target, const std::string& part_name)
    : target_(std::move(target)) {
  std::string name = part_name;
  if (name.empty()) {
    std::random_device rd;
    name = "." + target_.filename().string() + ".tmp" + std::to_string(rd() & 0xFFFFFF);
  }
  part_ = target_.parent_path() / name;
}

FileReplacement::~FileReplacement() {
  if (committed_) return;
  std::error_code ec;
  std::filesystem::remove(part_, ec);
}

void FileReplacement::Commit(std::optional<unsigned> mode) {
  // The part is flushed, given its group and mode through one descriptor opened without following a
  // link: in a folder others may write, a link swapped in under the part's name is never changed
  // through.
  std::error_code ec;
  const int fd = ::open(part_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) ec = LastError();
  // The new file keeps the old one's group (a project shared in a group's folder stays shared);
  // where the user may not give it that group, it keeps the user's own. Before the mode: a change
  // of group clears the set-group-id bit. A link under the target's name is replaced, so its group
  // is no model.
  struct stat old {};
  if (!ec && ::lstat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    struct stat part {};
    if (::fstat(fd, &part) == 0 && part.st_gid != old.st_gid) {
      [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
  }
  if (!ec && mode && ::fchmod(fd, static_cast<mode_t>(*mode)) != 0) ec = LastError();
  if (fd >= 0) ::close(fd);
  if (!ec && ::rename(part_.c_str(), target_.c_str()) != 0) ec = LastError();
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(part_, ignored);
    Fail(Msg::CannotWriteFile, target_, ec.value());
  }
  committed_ = true;
  // The rename itself reaches the disk only with its folder; the new file is in place either way,
  // so a folder that cannot be flushed fails nothing.
  SyncPath(target_.parent_path().empty() ? "." : target_.parent_path(), O_DIRECTORY);
}

unsigned NewFileMode() { return 0666 & ~CurrentUmask(); }

unsigned ModeForReplacing(const std::filesystem::path& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  return NewFileMode();
}

void WriteFileAtomic(const std::filesystem::path& path, std::string_view data, unsigned mode) {
  FileReplacement replacement(path);
  const std::filesystem::path& part = replacement.PartPath();
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) Fail(Msg::CannotWriteFile, path, errno);
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      Fail(Msg::CannotWriteFile, path, err);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) Fail(Msg::CannotWriteFile, path, errno);
  replacement.Commit();
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(Msg::CannotReadFile, path, errno);
  // Read straight into a string of the file's size (no stream copies); a file that grows or
  // shrinks meanwhile is read to its end all the same.
  struct stat st {};
  std::string bytes;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  for (;;) {
    if (done == bytes.size()) bytes.resize(std::max<std::size_t>(bytes.size() * 2, 4096));
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      Fail(Msg::CannotReadFile, path, err);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(done);
  return bytes;
}

bool RegularFileExists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace zv
