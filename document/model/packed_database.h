#pragma once
// The results database as the project file holds it. Opening a project leaves "storage.abs" packed:
// the archive stays open, so a save whose results did not change copies the entry's compressed bytes
// into the new archive as they are, and the file is unpacked only when the Reports page, a
// synchronisation or an export needs it.

#include <sys/types.h>
#include <zip.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zv {

inline constexpr const char* kDatabaseEntry = "storage.abs";

// What tells a changed file from an unchanged one: any write through the database engine moves its
// header's change counter, and any other write moves the size, the change time or the inode.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  std::array<char, 100> header{};

  static FileStamp Of(const std::filesystem::path& file);
  bool operator==(const FileStamp&) const = default;
};

// The entry comment this program writes on "storage.abs": the database was closed by this program
// after it had opened and checked it, and its newest revision is the number that follows.
inline constexpr const char* kDatabaseMarkPrefix = "zentrova-results revision=";
std::string DatabaseMark(int revision);
// The revision a mark names; none for any other comment.
std::optional<int> RevisionOfMark(const std::string& comment);

class PackedDatabase {
 public:
  // Takes over an archive opened read-only; `index` is its "storage.abs" entry.
  PackedDatabase(zip_t* archive, zip_uint64_t index);
  ~PackedDatabase();
  PackedDatabase(const PackedDatabase&) = delete;
  PackedDatabase& operator=(const PackedDatabase&) = delete;

  zip_t* Archive() const { return archive_; }
  zip_uint64_t Index() const { return index_; }
  // The entry's mark, empty when it has none.
  const std::string& Mark() const { return mark_; }
  std::optional<int> Revision() const { return RevisionOfMark(mark_); }

  // Set once the entry was unpacked into the working folder; `stamp` is the file's as it was then or
  // as the last save archived it.
  bool unpacked = false;
  FileStamp stamp;
  // The entry could not be unpacked whole (a checksum or read error).
  bool damaged = false;

 private:
  zip_t* archive_;
  zip_uint64_t index_;
  std::string mark_;
};

}  // namespace zv
