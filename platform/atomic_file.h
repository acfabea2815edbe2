#pragma once
// Files that hold the author's work are written to a temporary sibling, flushed and renamed into
// place, so a failed write leaves the old file as it was.

#include <filesystem>
#include <string_view>

namespace zv {

// Throws zv::Error (Msg::CannotWriteFile with the path) when the file cannot be written.
void WriteFileAtomic(const std::filesystem::path& path, std::string_view data, unsigned mode = 0644);

// The whole file as bytes; throws zv::Error (Msg::CannotReadFile with the path) when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);

// True when the path names a regular file (or a link to one); a path that cannot be examined counts
// as no file.
bool RegularFileExists(const std::filesystem::path& path);

}  // namespace zv
