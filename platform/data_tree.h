#pragma once
// Every lookup of a file of the installed data tree goes through here. The per-user overlay
// ($XDG_DATA_HOME/Zentrova/Depot/) is looked at first, so what the author saves "as default"
// wins over what was installed; names are matched ignoring case, because callers build them from
// lower-cased and capitalised listings.

#include <string>
#include <string_view>

namespace zv {

// Both end in "/". Set by the program's start-up; the overlay defaults to DefaultDataOverlayRoot().
void SetDataTreeRoots(std::string installed, std::string overlay);
const std::string& InstalledDataRoot();
const std::string& DataOverlayRoot();
std::string DefaultDataOverlayRoot();

// The path of an existing file or folder that `path` names (absolute below either root, or
// relative to the tree), overlay first, every part matched ignoring case. When neither tree holds
// it, `path` itself (placed below the installed root when relative) so messages name it.
std::string ResolveDataPath(std::string_view path);

// The overlay counterpart of a data-tree path: where a write of that file goes.
std::string DataOverlayPath(std::string_view path);

// `relative` below `base` with every part matched ignoring case (ASCII), or empty when some part
// does not exist. Parts "." and ".." never match, so the result stays below `base`.
std::string FindIgnoringCase(const std::string& base, std::string_view relative);

// The part of `path` below the installed or overlay root, or `path` unchanged when it is relative.
// Empty with `inside` false when the path is absolute but outside both roots.
std::string DataRelativePath(std::string_view path, bool& inside);

}  // namespace zv
