#pragma once
// Reaching files below a folder that other users may write (a shared project or export folder, a
// served folder, an unpack target) without ever being led elsewhere: every path is opened part by
// part from a descriptor of its base folder, no part may be a link, and no part may climb out. A
// link planted anywhere on the way, or swapped in while the work runs, makes the open fail instead
// of reaching what the link names. The base folder itself is the caller's choice and is opened as
// named.
//
// Linux's openat2 (RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS) does the walk in the kernel; where the
// kernel lacks it, each part is opened with openat and O_NOFOLLOW from the folder before it.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// A file descriptor that closes itself.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

// Opens the folder `folder` as named (links in its own path are the caller's choice and are
// followed, unless `follow_last` is false for its last part). Invalid with errno on failure.
UniqueFd OpenBaseFolder(const std::filesystem::path& folder, bool follow_last = true);

// Opens `relative` below the folder open as `base` with openat's `flags` and `mode`, no part of
// the way a link and none of it "..", absolute or empty ("" and "." reopen the base itself).
// O_CLOEXEC and O_NOFOLLOW are always added. -1 with errno on failure (ELOOP or ENOTDIR for a link,
// EXDEV for a path that leaves the base).
int OpenBeneath(int base, const std::filesystem::path& relative, int flags, mode_t mode = 0);

// The folder `relative` below `base` (readable, for listing), each missing part made with `mode`
// when `create`. Invalid with errno on failure.
UniqueFd OpenFolderBeneath(int base, const std::filesystem::path& relative, bool create = false, mode_t mode = 0777);

// A regular file below `base`, reached without a link, opened for reading. With `single_link`, a
// file with another name somewhere (a hard link planted beside the caller's files) is refused too.
// Invalid with errno (ELOOP for a link, EISDIR/EACCES for anything that is not such a file).
UniqueFd OpenRegularFileBeneath(int base, const std::filesystem::path& relative, bool single_link = false);

// The rest of the open file `fd`; nullopt when it cannot be read or holds more than `limit` bytes.
std::optional<std::string> ReadOpenFile(int fd, std::size_t limit);

// The content of the regular file `relative` below `base` (as OpenRegularFileBeneath reaches it);
// nullopt when there is no such file or it holds more than `limit` bytes.
std::optional<std::string> ReadFileBeneath(int base, const std::filesystem::path& relative, std::size_t limit,
                                           bool single_link = false);

// Removes `relative` below `base` when it is a regular file reached without a link; anything else
// (a link, a folder, a device, a path through a link) stays. True when a file was removed.
bool RemoveFileBeneath(int base, const std::filesystem::path& relative);

// Removes the folder `relative` below `base` when it is an empty folder reached without a link.
bool RemoveEmptyFolderBeneath(int base, const std::filesystem::path& relative);

// Deletes everything below the open folder `dir` except the entries named in `keep` (directly below
// it). Entries are examined and entered relative to their folder without following links, so a link
// planted anywhere below is removed itself and never entered. What cannot be deleted stays.
void DeleteBelow(int dir, const std::vector<std::string>& keep = {});

// Removes the folder `relative` below `base` with everything in it, as DeleteBelow does; a link in
// its place, or on the way to it, is left alone.
void RemoveTreeBeneath(int base, const std::filesystem::path& relative);

// Writes `data` as the file `relative` below `base` (its folder must exist): written to a new hidden
// sibling made beside it and renamed over it, so a link or file planted under the target's name is
// replaced, never written through. False on failure, leaving no part file.
bool WriteFileBeneath(int base, const std::filesystem::path& relative, std::string_view data, mode_t mode = 0644);

// As WriteFileBeneath, with the content of the regular file `source`.
bool CopyFileBeneath(const std::filesystem::path& source, int base, const std::filesystem::path& relative,
                     mode_t mode = 0644);

// Which file an open descriptor names: its device, inode and owner. A file swapped under a name since
// it was looked at has another identity, whatever it holds.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint32_t owner = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the open `fd`; nullopt when it cannot be examined.
std::optional<FileIdentity> IdentityOf(int fd);

// The identity of the file `st` describes, for a caller that examined the descriptor itself.
FileIdentity IdentityOf(const struct stat& st);

// True when the open `fd` belongs to this program's effective user and neither its group nor others
// may write it: a folder or file nobody else could have prepared or changed.
bool HeldByUserAlone(int fd);

// Opens `folder` without following a link at its end, when it is a folder of this program's effective user:
// a link or another user's folder under the name (planted, or swapped in after a look at it) is never the
// one opened. Invalid otherwise. `mode`, when given, receives the folder's permission bits.
UniqueFd OpenOwnFolder(const std::filesystem::path& folder, mode_t* mode = nullptr);

// Whether the component-by-component walk stands in for openat2 (also when the kernel lacks it).
// Tests run each case both ways.
void UseComponentWalkForTesting(bool on);

}  // namespace zv
