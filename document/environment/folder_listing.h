#pragma once
// The regular files directly inside a folder, by name, read once: writing or packing a large quiz
// asks about thousands of files of its working folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

class FolderListing {
 public:
  // An unreadable or missing folder lists no files.
  explicit FolderListing(std::filesystem::path folder);

  // Sorted by name, byte by byte.
  const std::vector<std::string>& names() const { return names_; }
  bool Has(std::string_view name) const;
  // Whether the file exists, for a path directly inside the folder; nothing for any other path.
  std::optional<bool> HasFile(const std::filesystem::path& path) const;

 private:
  std::filesystem::path folder_;
  std::vector<std::string> names_;
};

}  // namespace zv
