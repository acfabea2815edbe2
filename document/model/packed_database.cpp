/*
 * Reads a file's identity, size, times and opening bytes into a stamp. It also builds and parses
 * the revision marks kept as the database entry's comment. PackedDatabase holds an open archive
 * together with that entry's mark until its destructor discards the archive.
 */
#include "document/model/packed_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>

namespace zv {

// A file that cannot be opened yields a stamp with exists false and every other field zero. Such
// stamps compare equal to each other.
FileStamp FileStamp::Of(const std::filesystem::path& file) {
  FileStamp stamp;
  // O_NOFOLLOW makes a symbolic link in the last component fail to open, so it stamps as absent.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return stamp;
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    // Seconds and nanoseconds are folded into one count. For example, 3 s and 7 ns give
    // 3000000007.
    stamp.modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changed_ns = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    // A short read leaves zeros, which a grown file then differs from.
    if (::pread(fd, stamp.header.data(), stamp.header.size(), 0) < 0) stamp.header.fill('\0');
  }
  ::close(fd);
  return stamp;
}

std::string DatabaseMark(int revision) { return kDatabaseMarkPrefix + std::to_string(revision); }

// Accepts only the prefix followed by decimal digits and nothing else. The prefix plus "12" gives
// 12. The prefix alone, "12x", "-3" or a number too large for int give none.
std::optional<int> RevisionOfMark(const std::string& comment) {
  const std::string_view prefix = kDatabaseMarkPrefix;
  if (!comment.starts_with(prefix)) return std::nullopt;
  const char* first = comment.data() + prefix.size();
  const char* last = comment.data() + comment.size();
  int revision = 0;
  const auto [end, ec] = std::from_chars(first, last, revision);
  if (first == last || ec != std::errc() || end != last || revision < 0) return std::nullopt;
  return revision;
}

// Copies the comment's raw bytes. An entry without a comment leaves the mark empty.
PackedDatabase::PackedDatabase(zip_t* archive, zip_uint64_t index) : archive_(archive), index_(index) {
  zip_uint32_t length = 0;
  const char* comment = zip_file_get_comment(archive_, index_, &length, ZIP_FL_ENC_RAW);
  if (comment) mark_.assign(comment, length);
}

// Closes the archive without writing anything to it.
PackedDatabase::~PackedDatabase() {
  if (archive_) zip_discard(archive_);
}

}  // namespace zv
