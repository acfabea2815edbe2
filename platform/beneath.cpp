/*
 * Opens, reads, writes and removes files only beneath a base folder descriptor, refusing absolute
 * paths, ".." parts and links on the way. OpenBeneath is the core: it asks the kernel's openat2 to
 * stay beneath and follow no link, and falls back to a user-space walk that opens each folder from
 * the one before without following links. The other helpers open a parent beneath the base and act
 * on the last name with the *at calls. Writes go through a hidden part file renamed into place.
 */
#include "platform/beneath.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <random>

namespace zv {

namespace fs = std::filesystem;

void UniqueFd::Reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

namespace {

// This flag is set only through UseComponentWalkForTesting. While it is true, OpenBeneath skips
// openat2 and always walks.
std::atomic<bool> g_component_walk{false};

// The parts of a relative path; false for one that is absolute or climbs ("..").
bool SplitRelative(const fs::path& relative, std::vector<std::string>& parts) {
  if (relative.is_absolute()) return false;
  for (const fs::path& part : relative) {
    const std::string name = part.string();
    if (name.empty() || name == ".") continue;  // "a//b", "a/./b" and a trailing "/" name the same place
    // A ".." part is refused rather than resolved, so a path's text can never climb above the
    // base.
    if (name == "..") return false;
    parts.push_back(name);
  }
  return true;
}

int KernelOpenBeneath(int base, const std::string& relative, int flags, mode_t mode) {
  open_how how{};
  how.flags = static_cast<__u64>(flags);
  // openat2 rejects a nonzero mode unless the open can create a file, so the mode is passed only
  // with O_CREAT or O_TMPFILE.
  how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  return static_cast<int>(::syscall(SYS_openat2, base, relative.c_str(), &how, sizeof how));
}

// The same walk in user space: each folder on the way opened (for lookup only) from the one before it
// without following a link, then the last part with the caller's flags.
int WalkOpenBeneath(int base, const std::vector<std::string>& parts, int flags, mode_t mode) {
  // With no parts, the base itself is opened with the caller's flags.
  if (parts.empty()) return ::openat(base, ".", flags, mode);
  int dir = base;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    // Folders on the way are opened for lookup only, and with O_DIRECTORY and O_NOFOLLOW, so a
    // part that is a link or not a folder fails the open.
    const int next = ::openat(dir, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // errno is saved before close can overwrite it. The caller's base is never closed here.
    const int saved = errno;
    if (dir != base) ::close(dir);
    if (next < 0) {
      errno = saved;
      return -1;
    }
    dir = next;
  }
  const int fd = ::openat(dir, parts.back().c_str(), flags, mode);
  const int saved = errno;
  if (dir != base) ::close(dir);
  errno = saved;
  return fd;
}

// The folder holding `relative` and the last part's name; invalid when the path has no last part.
UniqueFd OpenParentBeneath(int base, const fs::path& relative, std::string& name) {
  std::vector<std::string> parts;
  if (!SplitRelative(relative, parts) || parts.empty()) {
    errno = EINVAL;
    return UniqueFd();
  }
  name = parts.back();
  parts.pop_back();
  fs::path parent;
  for (const std::string& p : parts) parent /= p;
  // For example, "a/b/c.txt" sets name to "c.txt" and opens "a/b" beneath base for lookup only.
  return UniqueFd(OpenBeneath(base, parent, O_PATH | O_DIRECTORY));
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns zero counts as a failure, so the loop cannot spin forever.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Makes a fresh hidden part file beside `name` in `dir`, lets `fill` write it, and renames it over
// `name`. The part is made with O_EXCL, so nothing planted under a part's name is ever written.
template <typename Fill>
bool ReplaceInFolder(int dir, const std::string& name, mode_t mode, Fill fill) {
  std::random_device random;
  // Up to 16 random part names are tried. Only a collision (EEXIST) moves on to another name; any
  // other error fails at once.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string part = "." + name + ".part" + std::to_string(random() & 0xFFFFFF);
    const int fd = ::openat(dir, part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    const bool written = fill(fd);
    const bool closed = ::close(fd) == 0;
    // The rename happens only when every byte was written and close succeeded. Otherwise the part
    // is unlinked and the old file stays.
    if (written && closed && ::renameat(dir, part.c_str(), dir, name.c_str()) == 0) return true;
    ::unlinkat(dir, part.c_str(), 0);
    return false;
  }
  return false;
}

}  // namespace

void UseComponentWalkForTesting(bool on) { g_component_walk = on; }

UniqueFd OpenBaseFolder(const fs::path& folder, bool follow_last) {
  std::string path = folder.string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();  // open() takes a final link after a "/"
  if (path.empty()) path = ".";
  // Without follow_last, a link named as the folder itself fails to open.
  return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow_last ? 0 : O_NOFOLLOW)));
}

int OpenBeneath(int base, const fs::path& relative, int flags, mode_t mode) {
  std::vector<std::string> parts;
  if (!SplitRelative(relative, parts)) {
    // EXDEV is the error openat2 gives for leaving the base, and it is reused here for absolute
    // and ".." paths.
    errno = EXDEV;
    return -1;
  }
  // These flags are forced on both ways of opening. No descriptor reaches a child process, and a
  // final link is never followed.
  flags |= O_CLOEXEC | O_NOFOLLOW;
  if (!g_component_walk) {
    std::string joined;
    // For example, the parts "a" and "b" join to "a/b", while no parts at all become ".".
    for (const std::string& p : parts) joined += (joined.empty() ? "" : "/") + p;
    const int fd = KernelOpenBeneath(base, joined.empty() ? std::string(".") : joined, flags, mode);
    // A kernel without openat2 answers ENOSYS; a sandbox whose system-call filter does not know it often answers
    // EPERM. The walk below is as strict, so either way the open is tried again by it.
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return fd;
  }
  return WalkOpenBeneath(base, parts, flags, mode);
}

UniqueFd OpenFolderBeneath(int base, const fs::path& relative, bool create, mode_t mode) {
  if (!create) return UniqueFd(OpenBeneath(base, relative, O_RDONLY | O_DIRECTORY));
  std::vector<std::string> parts;
  if (!SplitRelative(relative, parts)) {
    errno = EXDEV;
    return UniqueFd();
  }
  // When creating, each part is opened or made in turn from the folder before it, so every level
  // is checked beneath the previous one.
  UniqueFd dir(OpenBeneath(base, {}, O_RDONLY | O_DIRECTORY));
  for (const std::string& name : parts) {
    if (!dir) break;
    int next = OpenBeneath(dir.get(), name, O_RDONLY | O_DIRECTORY);
    // EEXIST covers a folder made by someone else in between. The second open still refuses a link
    // put there.
    if (next < 0 && errno == ENOENT && (::mkdirat(dir.get(), name.c_str(), mode) == 0 || errno == EEXIST)) {
      next = OpenBeneath(dir.get(), name, O_RDONLY | O_DIRECTORY);
    }
    dir.Reset(next);
  }
  return dir;
}

UniqueFd OpenRegularFileBeneath(int base, const fs::path& relative, bool single_link) {
  // O_NONBLOCK: a FIFO planted under the name must not hold the open.
  UniqueFd fd(OpenBeneath(base, relative, O_RDONLY | O_NONBLOCK | O_NOCTTY));
  if (!fd) return fd;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return UniqueFd();
  // A folder reports EISDIR. Any other non-regular file, or a second hard link when single_link is
  // set, reports EACCES.
  if (!S_ISREG(st.st_mode) || (single_link && st.st_nlink != 1)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    return UniqueFd();
  }
  const int fl = ::fcntl(fd.get(), F_GETFL);
  // Blocking reads are restored once the descriptor is known to be a regular file.
  if (fl >= 0) ::fcntl(fd.get(), F_SETFL, fl & ~O_NONBLOCK);
  return fd;
}

std::optional<std::string> ReadFileBeneath(int base, const fs::path& relative, std::size_t limit, bool single_link) {
  const UniqueFd fd = OpenRegularFileBeneath(base, relative, single_link);
  if (!fd) return std::nullopt;
  return ReadOpenFile(fd.get(), limit);
}

std::optional<std::string> ReadOpenFile(int fd, std::size_t limit) {
  std::string out;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return out;
    // The read fails as soon as the total would pass limit. A file of exactly limit bytes is read,
    // but one byte more is refused.
    if (out.size() + static_cast<std::size_t>(n) > limit) return std::nullopt;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

FileIdentity IdentityOf(const struct stat& st) {
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                      static_cast<std::uint32_t>(st.st_uid)};
}

std::optional<FileIdentity> IdentityOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return IdentityOf(st);
}

bool HeldByUserAlone(int fd) {
  struct stat st {};
  // Returns true only for a file owned by the effective user that neither group nor others may
  // write.
  return ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

UniqueFd OpenOwnFolder(const fs::path& folder, mode_t* mode) {
  UniqueFd dir = OpenBaseFolder(folder, false);
  struct stat st {};
  // The folder is opened without following a final link, and must be a folder owned by the
  // effective user. Its permission bits are written to mode when asked for.
  if (!dir || ::fstat(dir.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return UniqueFd();
  if (mode) *mode = st.st_mode & 07777;
  return dir;
}

bool RemoveFileBeneath(int base, const fs::path& relative) {
  std::string name;
  const UniqueFd parent = OpenParentBeneath(base, relative, name);
  if (!parent) return false;
  struct stat st {};
  // AT_SYMLINK_NOFOLLOW examines the entry itself, so only a plain regular file passes.
  if (::fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return false;
  // Swapped for a link in between, the link itself is what goes: unlinkat never follows one.
  return ::unlinkat(parent.get(), name.c_str(), 0) == 0;
}

bool RemoveEmptyFolderBeneath(int base, const fs::path& relative) {
  std::string name;
  const UniqueFd parent = OpenParentBeneath(base, relative, name);
  return parent && ::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR) == 0;
}

void DeleteBelow(int dir, const std::vector<std::string>& keep) {
  // The listing gets its own descriptor because fdopendir takes it over and closedir closes it,
  // which leaves dir open.
  const int listing = OpenBeneath(dir, {}, O_RDONLY | O_DIRECTORY);
  if (listing < 0) return;
  DIR* d = ::fdopendir(listing);
  if (!d) {
    ::close(listing);
    return;
  }
  // All names are collected and the listing is closed before anything is removed.
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || std::find(keep.begin(), keep.end(), name) != keep.end()) continue;
    names.push_back(name);
  }
  ::closedir(d);
  for (const std::string& name : names) {
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // Subfolders recurse through RemoveTreeBeneath, which reopens them beneath dir without
      // following a link.
      RemoveTreeBeneath(dir, name);
    } else {
      ::unlinkat(dir, name.c_str(), 0);  // files and links alike; a link's target is left alone
    }
  }
}

void RemoveTreeBeneath(int base, const fs::path& relative) {
  const UniqueFd dir = OpenFolderBeneath(base, relative);
  if (!dir) return;
  DeleteBelow(dir.get());
  // AT_REMOVEDIR removes only an empty folder, so the contents are deleted first.
  RemoveEmptyFolderBeneath(base, relative);
}

bool WriteFileBeneath(int base, const fs::path& relative, std::string_view data, mode_t mode) {
  std::string name;
  const UniqueFd parent = OpenParentBeneath(base, relative, name);
  if (!parent) return false;
  // The parent folder is resolved once, and both the part file and the rename stay within that one
  // descriptor.
  return ReplaceInFolder(parent.get(), name, mode, [&](int fd) { return WriteAll(fd, data.data(), data.size()); });
}

bool CopyFileBeneath(const fs::path& source, int base, const fs::path& relative, mode_t mode) {
  // The source is opened by plain path, not beneath base. O_NONBLOCK keeps a FIFO from holding the
  // open, and anything that is not a regular file is refused.
  const UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat st {};
  if (!in || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::string name;
  const UniqueFd parent = OpenParentBeneath(base, relative, name);
  if (!parent) return false;
  return ReplaceInFolder(parent.get(), name, mode, [&](int out) {
    char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
      // EAGAIN is retried because the source descriptor stays non-blocking.
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      if (!WriteAll(out, buffer, static_cast<std::size_t>(n))) return false;
    }
  });
}

}  // namespace zv
