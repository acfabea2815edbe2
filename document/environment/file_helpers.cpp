/*
 * Lists the names in a data-tree folder merged with the user's overlay copy of that folder, and
 * writes the CD's autorun.inf from a template. ListFolderNames runs ListInto over the folder and,
 * when DataRelativePath places it inside the data tree, over the matching overlay folder, then
 * sorts the names and drops duplicates. ListCheckedImageStyles filters that list.
 */
#include "document/environment/file_helpers.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "document/environment/folders.h"
#include "document/text/text_helpers.h"
#include "platform/atomic_file.h"
#include "platform/data_tree.h"
#include "platform/error.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

void ListInto(const std::string& folder, ListMode mode, std::string_view extension, bool capitalize,
              std::vector<std::string>& out) {
  std::error_code ec;
  // A missing or unreadable folder ends the loop quietly and gives no names; an entry whose type
  // cannot be read is skipped.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path name = it->path().filename();
    std::error_code sec;
    std::string item;
    if (mode == ListMode::kFiles) {
      if (!it->is_regular_file(sec) || !EqualsIgnoreCase(name.extension().string(), extension)) continue;
      item = AsciiLower(name.stem().string());
    } else {
      if (!it->is_directory(sec)) continue;
      item = AsciiLower(name.string());
    }
    if (item.empty()) continue;
    if (capitalize && item[0] >= 'a' && item[0] <= 'z') item[0] = static_cast<char>(item[0] - 'a' + 'A');
    out.push_back(std::move(item));
  }
}

}  // namespace

std::vector<std::string> ListFolderNames(std::string_view folder, ListMode mode, std::string_view extension,
                                         bool capitalize) {
  std::vector<std::string> names;
  const std::string dir(folder);
  ListInto(dir, mode, extension, capitalize, names);
  // What the author saved "as default" lives in the overlay and belongs in the same list.
  bool inside = false;
  const std::string rel = DataRelativePath(dir, inside);
  if (inside && !InstalledDataRoot().empty()) {
    const std::string overlay = FindIgnoringCase(DataOverlayRoot(), rel);
    // The overlay is found ignoring case, and it is skipped when it resolves to the folder already
    // listed.
    if (!overlay.empty() && overlay != dir) ListInto(overlay, mode, extension, capitalize, names);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::vector<std::string> ListCheckedImageStyles(std::string_view folder, ListMode mode, std::string_view extension,
                                                bool capitalize) {
  std::vector<std::string> names = ListFolderNames(folder, mode, extension, capitalize);
  std::vector<std::string> styles;
  for (const std::string& n : names) {
    const std::size_t pos = n.find("_checked");
    // Names are already lower case, so "Round_Checked.png" also counts; the cut is at the first
    // "_checked".
    if (pos != std::string::npos) styles.push_back(n.substr(0, pos));
  }
  return styles;
}

void WriteAutorunInf(std::string_view file_name, std::string& folder) {
  const std::string source = ResolveDataPath(AppFolders().MiscFolder + "autorun.inf");
  // `folder` must end with a path separator, since the file name is appended to it directly.
  const std::string target = folder + "autorun.inf";
  try {
    std::error_code ec;
    if (AppFolders().MiscFolder.empty() || !fs::is_regular_file(source, ec)) {
      throw Error(Msg::CannotReadFile, TextF(Msg::CannotReadFile, {source}));
    }
    const std::string text = ReadFileBytes(source);
    // Written as the lines of a Windows text file, whatever the template's line ends were.
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
      // A CRLF pair, a lone CR and a lone LF each end one line, and the last line gets CRLF even
      // without an ending: "a\nb\r\nc" becomes "a\r\nb\r\nc\r\n".
      std::size_t end = text.find_first_of("\r\n", i);
      if (end == std::string::npos) end = text.size();
      out += ReplaceAllIgnoreCase(text.substr(i, end - i), "<%FILENAME%>", file_name);
      out += "\r\n";
      if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
      i = end + 1;
    }
    WriteFileAtomic(target, out);
  } catch (const Error& e) {
    // Any zv::Error from the read or the write is wrapped and kept as the cause; `folder` then
    // stays unchanged.
    throw Error(Msg::AutorunNotWritten, e);
  }
  folder = target;
}

}  // namespace zv
