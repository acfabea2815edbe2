// Delivering an export's file set: the copy into the target and content folders, the list of what
// was delivered, and the zip of a staging folder.

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "document/folders.h"
#include "document/quiz.h"
#include "platform/data_tree.h"
#include "platform/error.h"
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

// Copies through a temporary sibling, so a failed copy leaves no half file under the real name.
bool CopyFileAtomic(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  const fs::path temp = target.parent_path() / (target.filename().string() + ".zvtmp");
  fs::remove(temp, ec);
  if (!fs::is_regular_file(source, ec) || !fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec)) {
    fs::remove(temp, ec);
    return false;
  }
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

bool EnsureFolder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  return fs::is_directory(folder, ec);
}

// A listed name stays inside the content folder: relative, without "." or ".." parts.
bool IsSafeRelative(const std::string& name) {
  if (name.empty() || name[0] == '/') return false;
  for (const auto& part : fs::path(name)) {
    if (part == "." || part == ".." || part.empty()) return false;
  }
  return true;
}

// Removes what the previous export listed in the content folder, and the sub-folders that this
// leaves empty; anything the author put there stays.
void RemovePreviousExport(const fs::path& content) {
  std::ifstream in(content / kExportListFile, std::ios::binary);
  if (!in) return;
  std::set<fs::path> folders;
  std::string line;
  std::error_code ec;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!IsSafeRelative(line)) continue;
    const fs::path file = content / line;
    if (fs::is_regular_file(fs::symlink_status(file, ec))) fs::remove(file, ec);
    for (fs::path p = fs::path(line).parent_path(); !p.empty(); p = p.parent_path()) folders.insert(content / p);
  }
  in.close();
  // Deepest first; remove() leaves a folder that still holds something.
  std::vector<fs::path> ordered(folders.begin(), folders.end());
  std::sort(ordered.begin(), ordered.end(),
            [](const fs::path& a, const fs::path& b) { return a.string().size() > b.string().size(); });
  for (const auto& f : ordered) {
    if (fs::is_directory(fs::symlink_status(f, ec)) && fs::is_empty(f, ec)) fs::remove(f, ec);
  }
  fs::remove(content / kExportListFile, ec);
}

bool Fail(ExportHost& host, Msg reason) {
  host.ShowError(Text(Msg::CannotExportQuiz), Text(reason));
  return false;
}

}  // namespace

bool CheckExportLocation(ExportHost& host, const fs::path& folder) {
  std::error_code ec;
  if (!folder.empty() && fs::is_directory(folder, ec)) return true;
  host.ShowError(Text(Msg::CannotExportQuiz), TextF(Msg::LocationMissing, {folder.string()}));
  host.OpenExportOptions();
  return false;
}

bool CopyExportFiles(TQuiz& quiz, ExportHost& host, const fs::path& folder) {
  std::error_code ec;
  if (!CheckExportLocation(host, folder)) return false;
  const TExportData& data = ExportData();
  for (const auto& file : data.Root) {
    if (!CopyFileAtomic(file.Source, folder / DeliveredName(file))) return Fail(host, Msg::FilesNotCopied);
  }
  if (data.Content.empty()) return true;

  const fs::path content = folder / quiz.FileTitle;
  if (fs::is_directory(content, ec)) {
    RemovePreviousExport(content);
  } else if (!EnsureFolder(content)) {
    return Fail(host, Msg::CannotCreateContentFolder);
  }
  std::vector<std::string> delivered;
  auto deliver = [&](const std::string& source, const std::string& name) {
    if (!CopyFileAtomic(source, content / name)) return false;
    delivered.push_back(name);
    return true;
  };
  for (const auto& file : data.Content) {
    if (!deliver(file.Source, DeliveredName(file))) return Fail(host, Msg::FilesNotCopied);
  }
  if (quiz.ReportingEnabled && quiz.ReportingMethod == TReportingMethod::Scorevault && !quiz.ScorevaultPreset) {
    if (!EnsureFolder(content / "storage")) return Fail(host, Msg::CannotCreateStorageFolder);
    if (!deliver(ResolveDataPath(AppFolders().PhpFolder + "storage/pipe.php"), "storage/pipe.php")) {
      return Fail(host, Msg::FilesNotCopied);
    }
    try {
      for (const fs::path& file : {WriteReadKeyFile(quiz), WriteDeployedQuizFile(quiz)}) {
        if (!file.empty() && !deliver(file.string(), "storage/" + file.filename().string())) {
          return Fail(host, Msg::FilesNotCopied);
        }
      }
    } catch (const Error&) {
      return Fail(host, Msg::FilesNotCopied);
    }
    // Kept out of the delivered list, so that no later export removes or replaces it.
    const fs::path settings = content / "storage" / kStoreSettingsFile;
    if (!fs::exists(settings, ec) &&
        !CopyFileAtomic(ResolveDataPath(AppFolders().PhpFolder + "storage/" + kStoreSettingsFile), settings)) {
      return Fail(host, Msg::FilesNotCopied);
    }
  }
  if (quiz.ReportingEnabled && quiz.ReportingMethod == TReportingMethod::ServerScript) {
    const fs::path revisions = content / "revisions";
    if (!EnsureFolder(revisions)) return Fail(host, Msg::CannotCreateRevisionsFolder);
    try {
      host.SaveRevisionFiles(revisions);
    } catch (const Error&) {
      return Fail(host, Msg::RevisionsNotWritten);
    }
    for (fs::directory_iterator it(revisions, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.rfind("revision", 0) == 0) delivered.push_back("revisions/" + name);
    }
  }
  std::string list;
  for (const auto& name : delivered) list += name + "\n";
  std::ofstream out(content / kExportListFile, std::ios::binary | std::ios::trunc);
  out << list;
  out.close();
  if (!out) return Fail(host, Msg::FilesNotCopied);
  return true;
}

bool ZipExportFolder(const TQuiz& quiz, const fs::path& staging, const std::string& suffix) {
  const fs::path target = BuildFolder(quiz) / (quiz.FileTitle + suffix);
  std::error_code ec;
  fs::remove(target, ec);
  std::vector<std::pair<fs::path, std::string>> files;
  for (fs::recursive_directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) files.emplace_back(it->path(), fs::relative(it->path(), staging).generic_string());
  }
  if (ec) return false;
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  int error = 0;
  zip_t* archive = zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return false;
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
  return ok;
}

}  // namespace zv
