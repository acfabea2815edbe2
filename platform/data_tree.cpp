/*
 * Holds the installed and overlay roots as process-wide state and turns data-tree names into real
 * paths. A name is cut to its part below either root, then looked up in the overlay before the
 * installed root, one part at a time. Each part is tried exactly first and otherwise found by
 * scanning its folder ignoring ASCII case. The overlay root falls back to the user data folder on
 * first use unless SetDataTreeRoots ran first.
 */
#include "platform/data_tree.h"

#include <filesystem>
#include <system_error>

#include "platform/user_folders.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

std::string g_installed;
std::string g_overlay;
// Kept apart from g_overlay being empty, so an overlay set to empty by SetDataTreeRoots stays
// empty instead of taking the default.
bool g_overlay_set = false;

std::string WithSlash(std::string p) {
  if (!p.empty() && p.back() != '/') p.push_back('/');
  return p;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  // An empty prefix never matches, so an unset (empty) root claims no path.
  return !prefix.empty() && s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

}  // namespace

void SetDataTreeRoots(std::string installed, std::string overlay) {
  g_installed = WithSlash(std::move(installed));
  g_overlay = WithSlash(std::move(overlay));
  g_overlay_set = true;
}

const std::string& InstalledDataRoot() { return g_installed; }

const std::string& DataOverlayRoot() {
  if (!g_overlay_set) {
    g_overlay = DefaultDataOverlayRoot();
    g_overlay_set = true;
  }
  return g_overlay;
}

std::string DefaultDataOverlayRoot() { return XdgDataHome() + "Zentrova/Depot/"; }

std::string FindIgnoringCase(const std::string& base, std::string_view relative) {
  std::string current = WithSlash(base);
  std::size_t i = 0;
  bool any = false;
  std::error_code ec;
  while (i < relative.size()) {
    std::size_t j = relative.find('/', i);
    if (j == std::string_view::npos) j = relative.size();
    const std::string_view part = relative.substr(i, j - i);
    i = j + 1;
    if (part.empty()) continue;
    if (part == "." || part == "..") return std::string();
    if (any) current.push_back('/');
    any = true;
    const std::string exact = current + std::string(part);
    // symlink_status makes a dangling link count as found here; the final fs::exists at the end
    // follows links and then rejects it.
    if (fs::exists(fs::symlink_status(exact, ec))) {
      current = exact;
      continue;
    }
    bool found = false;
    // Directory order decides between names differing only in case, and an unreadable folder ends
    // the loop with nothing found. For example, part "Maps" in a folder holding "maps" appends
    // "maps".
    for (const auto& entry : fs::directory_iterator(current, ec)) {
      const std::string name = entry.path().filename().string();
      if (SameIgnoringCase(name, part)) {
        current += name;
        found = true;
        break;
      }
    }
    if (!found) return std::string();
  }
  if (!relative.empty() && relative.back() == '/') current = WithSlash(current);
  return fs::exists(current, ec) ? current : std::string();
}

std::string DataRelativePath(std::string_view path, bool& inside) {
  inside = true;
  if (path.empty() || path[0] != '/') return std::string(path);
  if (StartsWith(path, DataOverlayRoot())) return std::string(path.substr(DataOverlayRoot().size()));
  if (StartsWith(path, g_installed)) return std::string(path.substr(g_installed.size()));
  // The roots themselves, named without their trailing "/".
  if (WithSlash(std::string(path)) == g_installed || WithSlash(std::string(path)) == DataOverlayRoot()) {
    // Inside stays true with an empty relative part, so ResolveDataPath looks up the root folder
    // itself.
    return std::string();
  }
  inside = false;
  return std::string();
}

std::string ResolveDataPath(std::string_view path) {
  bool inside = false;
  const std::string rel = DataRelativePath(path, inside);
  if (!inside) return std::string(path);
  const std::string* roots[] = {&DataOverlayRoot(), &g_installed};
  for (const std::string* root : roots) {
    if (root->empty()) continue;
    std::string found = FindIgnoringCase(*root, rel);
    if (!found.empty()) return found;
  }
  // A relative miss becomes the installed root plus the name, for example "x/y.txt" becomes
  // "<installed>x/y.txt".
  return path.empty() || path[0] != '/' ? g_installed + rel : std::string(path);
}

std::string DataOverlayPath(std::string_view path) {
  bool inside = false;
  const std::string rel = DataRelativePath(path, inside);
  return inside ? DataOverlayRoot() + rel : std::string(path);
}

}  // namespace zv
