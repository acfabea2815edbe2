#pragma once
// Files that hold the author's work are written to a hidden part file beside them, flushed and
// renamed into place, so a failed write leaves the old file as it was.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

// One file replaced in one step. The caller writes the new content to `PartPath()` (directly or
// through a library that writes files); `Commit` flushes it, gives it its mode and renames it over
// the target, so the target is always either the old file or the whole new one. A part file that
// is never committed is removed when the replacement ends.
class FileReplacement {
 public:
  // `part_name` is the hidden sibling's file name; empty picks ".<name>.tmp<random>".
  explicit FileReplacement(std::filesystem::path target, const std::string& part_name = {});
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  const std::filesystem::path& PartPath() const { return part_; }

  // Flushes the part file, gives it the old target's group where allowed, sets `mode` when
  // given, renames it over the target and flushes the folder. On failure the part file is
  // removed, the target is untouched and zv::Error (Msg::CannotWriteFile with the target) thrown.
  void Commit(std::optional<unsigned> mode = std::nullopt);

 private:
  std::filesystem::path target_;
  std::filesystem::path part_;
  bool committed_ = false;
};

// The user's default permission bits for a new file: 0666 less the process's file-creation mask.
unsigned NewFileMode();

// The permission bits a file replacing `target` should get: the old file's, or NewFileMode() when
// there is none.
unsigned ModeForReplacing(const std::filesystem::path& target);

// Throws zv::Error (Msg::CannotWriteFile with the path) when the file cannot be written.
void WriteFileAtomic(const std::filesystem::path& path, std::string_view data, unsigned mode = 0644);

// The whole file as bytes; throws zv::Error (Msg::CannotReadFile with the path) when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);

// True when the path names a regular file (or a link to one); a path that cannot be examined counts
// as no file.
bool RegularFileExists(const std::filesystem::path& path);

}  // namespace zv
