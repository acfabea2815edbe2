#pragma once
// Folder listings of the data tree and the CD start file. Whole files are read and written by
// ReadFileBytes and WriteFileAtomic (platform/atomic_file.h).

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

// Writes "autorun.inf" into `folder` from the data tree's template with "<%FILENAME%>" replaced by
// `file_name`; `folder` then names the written file. When the template cannot be read or the file
// cannot be written, nothing is written and zv::Error (Msg::AutorunNotWritten) names the cause.
void WriteAutorunInf(std::string_view file_name, std::string& folder);

}  // namespace zv
