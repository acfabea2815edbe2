// Delivering an export's file set: the copy into the target and content folders, the list of what
// was delivered, and the zip of a staging folder.

#include <fcntl.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <sstream>
#include <system_error>

#include "document/environment/folders.h"
#include "document/model/quiz.h"
#include "platform/beneath.h"
#include "platform/data_tree.h"
#include "platform/error.h"
#include "publish/build_context.h"
#include "publish/export_quiz.h"

namespace zv {

namespace fs = std::filesystem;

TExportData& ExportData() {
  static TExportData data;
  return data;
}

std::string DeliveredName(const TExportFile& file) {
  if (file.Destination.empty() || file.Destination == "." || file.Destination == ".." ||
      file.Destination.find('/') != std::string::npos) {
    return fs::path(file.Source).filename().string();
  }
  return file.Destination;
}

namespace {

// The export's list of what it delivered is read up to this size; a longer one is no list of ours.
constexpr std::size_t kMaxExportList = 4 << 20;

// A listed name stays inside the content folder: relative, without "." or ".." parts.
bool IsSafeRelative(const std::string& name) {
  if (name.empty() || name[0] == '/') return false;
  for (const auto& part : fs::path(name)) {
    if (part == "." || part == ".." || part.empty()) return false;
  }
  return true;
}

// Removes what the previous export listed in the content folder `content` (shown as `shown`), and the
// sub-folders that this leaves empty; anything the author put there stays. The list and every entry
// are reached from the content folder without following a link, so a folder link planted on the way
// (or a list naming files elsewhere) removes nothing outside it, and only regular files are removed.
// A list the author did not write (another owner, writable by others, a link or a second name)
// removes nothing, and the author is told.
void RemovePreviousExport(int content, const fs::path& shown, ExportHost& host) {
  const UniqueFd file = OpenRegularFileBeneath(content, kExportListFile, true);
  if (!file && errno == ENOENT) return;
  const std::optional<std::string> list =
      file && HeldByUserAlone(file.get()) ? ReadOpenFile(file.get(), kMaxExportList) : std::nullopt;
  if (!list) {
    host.ShowNotice(TextF(Msg::ExportListNotOwn, {(shown / kExportListFile).string()}));
    return;
  }
  std::set<fs::path> folders;
  std::istringstream in(*list);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!IsSafeRelative(line)) continue;
    RemoveFileBeneath(content, line);
    for (fs::path p = fs::path(line).parent_path(); !p.empty(); p = p.parent_path()) folders.insert(p);
  }
  // Deepest first; a folder that still holds something stays.
  std::vector<fs::path> ordered(folders.begin(), folders.end());
  std::sort(ordered.begin(), ordered.end(),
            [](const fs::path& a, const fs::path& b) { return a.string().size() > b.string().size(); });
  for (const auto& f : ordered) RemoveEmptyFolderBeneath(content, f);
  RemoveFileBeneath(content, kExportListFile);
}

[[noreturn]] void NotOwn(const fs::path& path) {
  throw Error(Msg::ExportPathNotOwn, TextF(Msg::ExportPathNotOwn, {path.string()}));
}

// The folder `name` below `base` (shown as `shown`), made when missing: the export publishes what it
// holds, so one found in place must be the author's alone, judged on the folder opened. Made here,
// it is writable by the author only, and so passes the next export's look too.
UniqueFd OwnFolder(int base, const std::string& name, const fs::path& shown, Msg cannot_make) {
  UniqueFd dir = OpenFolderBeneath(base, name, true, 0755);
  if (!dir) throw Error(cannot_make);
  if (!HeldByUserAlone(dir.get())) NotOwn(shown);
  return dir;
}

// Stops the delivery with `reason` when one of its steps did not succeed.
void Require(bool done, Msg reason) {
  if (!done) throw Error(reason);
}

}  // namespace

void CheckExportLocation(const fs::path& folder) {
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec))
    throw Error(Msg::LocationMissing, TextF(Msg::LocationMissing, {folder.string()}));
}

void CopyExportFiles(TQuiz& quiz, ExportHost& host, const fs::path& folder, const std::string& package) {
  CheckExportLocation(folder);
  // The output folder is the author's choice, reached as named; everything below it is reached from
  // it without following a link, as other users may write there.
  UniqueFd target = OpenBaseFolder(folder);
  const fs::path target_path = package.empty() ? folder : folder / package;
  if (target && !package.empty()) {
    target = OpenFolderBeneath(target.get(), package);
    if (target && !HeldByUserAlone(target.get())) NotOwn(target_path);
  }
  Require(bool(target), Msg::FilesNotCopied);
  const TExportData& data = ExportData();
  const bool store = quiz.Settings.ReportingEnabled && quiz.Settings.ReportingMethod == TReportingMethod::Scorevault &&
                     !quiz.Settings.ScorevaultPreset;
  const bool revision_files =
      quiz.Settings.ReportingEnabled && quiz.Settings.ReportingMethod == TReportingMethod::ServerScript;
  // Before anything is delivered: the folders the file set goes into, and the store's settings the
  // export keeps as it finds them, are used only when nobody but the author made or may change them.
  const fs::path content_path = target_path / quiz.FileTitle;
  UniqueFd content, storage;
  bool keep_settings = false;
  if (!data.Content.empty()) {
    content = OwnFolder(target.get(), quiz.FileTitle, content_path, Msg::CannotCreateContentFolder);
    if (store) {
      storage = OwnFolder(content.get(), "storage", content_path / "storage", Msg::CannotCreateStorageFolder);
      const UniqueFd kept = OpenRegularFileBeneath(storage.get(), kStoreSettingsFile);
      keep_settings = kept || errno != ENOENT;
      if (keep_settings && (!kept || !HeldByUserAlone(kept.get())))
        NotOwn(content_path / "storage" / kStoreSettingsFile);
    }
    if (revision_files)
      OwnFolder(content.get(), "revisions", content_path / "revisions", Msg::CannotCreateRevisionsFolder);
  }
  for (const auto& file : data.Root) {
    Require(CopyFileBeneath(file.Source, target.get(), DeliveredName(file)), Msg::FilesNotCopied);
  }
  if (data.Content.empty()) return;

  RemovePreviousExport(content.get(), content_path, host);
  std::vector<std::string> delivered;
  auto deliver = [&](const fs::path& source, const std::string& name) {
    if (!CopyFileBeneath(source, content.get(), name)) return false;
    delivered.push_back(name);
    return true;
  };
  for (const auto& file : data.Content) Require(deliver(file.Source, DeliveredName(file)), Msg::FilesNotCopied);
  if (store) {
    Require(deliver(ResolveDataPath(AppFolders().PhpFolder + "storage/pipe.php"), "storage/pipe.php"),
            Msg::FilesNotCopied);
    Require(deliver(ResolveDataPath(AppFolders().PhpFolder + kScriptAnswerFile),
                    std::string("storage/") + kScriptAnswerFile),
            Msg::FilesNotCopied);
    std::vector<fs::path> store_files;
    try {
      store_files = {WriteReadKeyFile(quiz), WriteDeployedQuizFile(quiz)};
    } catch (const Error& e) {
      throw Error(Msg::FilesNotCopied, e);
    }
    for (const fs::path& file : store_files) {
      if (!file.empty()) Require(deliver(file, "storage/" + file.filename().string()), Msg::FilesNotCopied);
    }
    // Kept out of the delivered list, so that no later export removes or replaces it.
    Require(keep_settings || CopyFileBeneath(ResolveDataPath(AppFolders().PhpFolder + "storage/" + kStoreSettingsFile),
                                             storage.get(), kStoreSettingsFile),
            Msg::FilesNotCopied);
  }
  if (revision_files) {
    // Written first into the build folder, which is the program's own, then delivered as every other file.
    const fs::path revisions = BuildFolder(quiz) / "revisions";
    std::error_code ec;
    fs::remove_all(revisions, ec);
    fs::create_directories(revisions, ec);
    try {
      host.SaveRevisionFiles(revisions);
    } catch (const Error& e) {
      throw Error(Msg::RevisionsNotWritten, e);
    }
    std::vector<std::string> names;
    for (fs::directory_iterator it(revisions, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.rfind("revision", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      Require(deliver(revisions / name, "revisions/" + name), Msg::RevisionsNotWritten);
    }
  }
  std::string list;
  for (const auto& name : delivered) list += name + "\n";
  Require(WriteFileBeneath(content.get(), kExportListFile, list), Msg::FilesNotCopied);
}

void ZipExportFolder(const TQuiz& quiz, const fs::path& staging, const std::string& suffix) {
  const fs::path target = BuildFolder(quiz) / (quiz.FileTitle + suffix);
  std::error_code ec;
  fs::remove(target, ec);
  std::vector<std::pair<fs::path, std::string>> files;
  for (fs::recursive_directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) files.emplace_back(it->path(), fs::relative(it->path(), staging).generic_string());
  }
  Require(!ec, Msg::ZipNotWritten);
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  int error = 0;
  zip_t* archive = zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  Require(archive != nullptr, Msg::ZipNotWritten);
  bool ok = true;
  for (const auto& [path, name] : files) {
    zip_source_t* source = zip_source_file(archive, path.c_str(), 0, -1);
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      if (source) zip_source_free(source);
      ok = false;
      break;
    }
  }
  if (!ok) {
    zip_discard(archive);
  } else if (zip_close(archive) != 0) {
    zip_discard(archive);
    ok = false;
  }
  if (!ok) fs::remove(target, ec);
  Require(ok, Msg::ZipNotWritten);
}

}  // namespace zv
