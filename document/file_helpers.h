#pragma once
// Folder listings of the data tree and whole-file reads and writes.

#include <string>
#include <string_view>
#include <vector>

namespace zv {

enum class ListMode { kFiles = 0, kFolders = 1 };

// The names in `folder`, lower case, sorted: files whose extension (with its dot, e.g. ".jpg")
// equals `extension` ignoring case, without it; or sub-folders. With `capitalize` the first letter
// is made upper case. A folder of the data tree also lists the user's overlay of it.
std::vector<std::string> ListFolderNames(std::string_view folder, ListMode mode, std::string_view extension,
                                         bool capitalize);

// The style names of radio-button and check-box image pairs: the names that contain "_checked",
// cut before it ("round_checked.png" gives "round").
std::vector<std::string> ListCheckedImageStyles(std::string_view folder, ListMode mode, std::string_view extension,
                                                bool capitalize);

// The whole file as bytes; throws zv::Error when it cannot be read.
std::string LoadStringFromFile(const std::string& file);

// Writes the bytes atomically; false on any error (the old file then stays as it was).
bool SaveStringToFile(std::string_view text, const std::string& file);

// Writes "autorun.inf" into `folder` from the data tree's template with "<%FILENAME%>" replaced by
// `file_name`; `folder` then names the written file. False when the template is missing or the
// file cannot be written.
bool WriteAutorunInf(std::string_view file_name, std::string& folder);

}  // namespace zv
