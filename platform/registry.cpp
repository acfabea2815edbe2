/*
 * Stores registry keys as folders and values as files below a root folder. KeyFolder turns a key
 * into a folder path, and EscapeName and UnescapeName turn any value name into a file name and
 * back. FindValueFile is used by every read, write and delete: it tries the exact escaped file
 * first, then any file whose decoded name is equal ignoring ASCII case. WriteValue creates each
 * missing key level with mode 0700 before writing the value file atomically.
 */
#include "platform/registry.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/user_folders.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

bool IsPlainNameChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
         c == '-' || c == '.' || c >= 0x80;
}

// Value names may hold any character ("/" in a server address); files get '%XX' for the unsafe
// ones and for a leading dot, so no name can be "..", hidden, or clash with a temporary file.
std::string EscapeName(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    // '%' is not a plain character, so it becomes "%25", which lets UnescapeName undo every
    // escape; ".." becomes "%2E." and "/" becomes "%2F".
    if (IsPlainNameChar(c) && !(i == 0 && c == '.')) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> UnescapeName(std::string_view file) {
  std::string out;
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (file[i] != '%') {
      out.push_back(file[i]);
      continue;
    }
    // A '%' needs two hex digits after it, so a file ending in "%4" or holding "%G1" does not
    // decode and is never taken for a value.
    if (i + 2 >= file.size()) return std::nullopt;
    const int hi = HexValue(file[i + 1]);
    const int lo = HexValue(file[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only ASCII letters are folded. The bytes of UTF-8 letters must match exactly, so "É" and "é" are
// different names.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

}  // namespace

Registry::Registry() : Registry(XdgConfigHome() + "Zentrova/") {}

Registry::Registry(std::string root) : root_(std::move(root)) {
  if (!root_.empty() && root_.back() != '/') root_.push_back('/');
}

std::string Registry::KeyFolder(std::string_view key) const {
  // "\Software\Zentrova\Configuration" -> root/Software/Zentrova/Configuration/
  std::string folder = root_;
  std::size_t i = 0;
  // Both '\' and '/' separate levels, and empty parts are skipped, so "\A\B" and "/A//B" give the
  // same folder. A part ".", ".." or one holding a NUL is refused, so no key can step out of the
  // tree below the root.
  while (i < key.size()) {
    std::size_t j = key.find_first_of("\\/", i);
    if (j == std::string_view::npos) j = key.size();
    const std::string_view part = key.substr(i, j - i);
    if (!part.empty()) {
      if (part == "." || part == ".." || part.find('\0') != std::string_view::npos) {
        throw Error(Msg::BadRegistryName, TextF(Msg::BadRegistryName, {key}));
      }
      folder.append(part);
      folder.push_back('/');
    }
    i = j + 1;
  }
  return folder;
}

std::string Registry::FindValueFile(std::string_view key, std::string_view name) const {
  const std::string folder = KeyFolder(key);
  const std::string exact = folder + EscapeName(name);
  std::error_code ec;
  // The exact file answers most lookups without listing the folder. A missing folder sets ec and
  // leaves the scan empty. When several files match in other cases, directory order decides which
  // one is returned.
  if (fs::is_regular_file(exact, ec)) return exact;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const auto decoded = UnescapeName(entry.path().filename().string());
    if (decoded && SameName(*decoded, name) && entry.is_regular_file(ec)) return entry.path().string();
  }
  return std::string();
}

bool Registry::KeyExists(std::string_view key) const {
  std::error_code ec;
  return fs::is_directory(KeyFolder(key), ec);
}

std::optional<std::string> Registry::ReadValue(std::string_view key, std::string_view name) const {
  const std::string file = FindValueFile(key, name);
  if (file.empty()) return std::nullopt;
  try {
    return ReadFileBytes(file);
  } catch (const Error&) {
    return std::nullopt;
  }
}

void Registry::WriteValue(std::string_view key, std::string_view name, std::string_view data) {
  const std::string folder = KeyFolder(key);
  // Keys are created one level at a time so that every level gets the private mode.
  std::error_code ec;
  // root_ ends in '/', so two parent_path steps are needed. This makes the folders above the root
  // with default modes, and the mkdir after it gives the root 0700.
  fs::create_directories(fs::path(root_).parent_path().parent_path(), ec);
  ::mkdir(root_.c_str(), 0700);
  std::string level;
  // Each '/' after the root ends a level. Root ".../Zentrova/" with key "\A\B" gives mkdir of
  // ".../Zentrova/A", then ".../Zentrova/A/B". On a failure other than EEXIST the folder is
  // missing, so the write below fails.
  for (std::size_t i = root_.size(); i < folder.size(); ++i) {
    if (folder[i] != '/') continue;
    level = folder.substr(0, i);
    if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) break;
  }
  // A file stored under another case is overwritten instead of a second file being added, so
  // lookups ignoring case stay unambiguous.
  std::string file = FindValueFile(key, name);
  if (file.empty()) file = folder + EscapeName(name);
  WriteFileAtomic(file, data, 0600);
}

bool Registry::DeleteValue(std::string_view key, std::string_view name) {
  const std::string file = FindValueFile(key, name);
  std::error_code ec;
  return !file.empty() && fs::remove(file, ec);
}

std::vector<std::string> Registry::ValueNames(std::string_view key) const {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(KeyFolder(key), ec)) {
    const std::string file = entry.path().filename().string();
    if (file.empty() || file[0] == '.' || !entry.is_regular_file(ec)) continue;  // temporaries of atomic writes
    if (auto decoded = UnescapeName(file)) names.push_back(std::move(*decoded));
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace zv
