#include "document/environment/folder_listing.h"

#include <algorithm>
#include <system_error>

namespace zv {

FolderListing::FolderListing(std::filesystem::path folder) : folder_(std::move(folder)) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) names_.push_back(it->path().filename().string());
  }
  std::sort(names_.begin(), names_.end());
}

bool FolderListing::Has(std::string_view name) const { return std::binary_search(names_.begin(), names_.end(), name); }

std::optional<bool> FolderListing::HasFile(const std::filesystem::path& path) const {
  // Compared as text: building and comparing path objects for every file of a large quiz costs more
  // than the look-up itself.
  const std::string& whole = path.native();
  const std::string& folder = folder_.native();
  const bool slash = !folder.empty() && folder.back() == '/';
  const std::size_t start = folder.size() + (slash ? 0 : 1);
  if (whole.size() > start && whole.compare(0, folder.size(), folder) == 0 && (slash || whole[folder.size()] == '/') &&
      whole.find('/', start) == std::string::npos) {
    return Has(std::string_view(whole).substr(start));
  }
  return std::nullopt;
}

}  // namespace zv
