#include "document/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "document/flash_settings.h"
#include "document/text_helpers.h"
#include "platform/data_tree.h"
#include "platform/error.h"
#include "platform/quiz_id.h"
#include "platform/user_folders.h"

namespace zv {

namespace fs = std::filesystem;

std::string ProgramVersion;
std::string TempRootFolder;
std::string ProgramFolder;
std::string DepotFolder;
std::string SamplesFolder;
std::string TemplatesFolder;
std::string SoundsFolder;
std::string CaptionsFolder;
std::string ObjectsFolder;
std::string RadioButtonsFolder;
std::string CheckBoxesFolder;
std::string HtmlFolder;
std::string DesignFolder;
std::string FlashFolder;
std::string MiscFolder;
std::string AiccFolder;
std::string Scorm12Folder;
std::string Scorm13Folder;
std::string HelpFolder;
std::string IntroFolder;
std::string PhpFolder;
std::string CertificatesFolder;
std::string PatternsFolder;
std::string TexturesFolder;
std::string ReportFolder;
std::string FontsFolder;
std::string MyQuizzesFolder;
std::string QuizFolder;

namespace {

std::string WithSlash(std::string p) {
  if (!p.empty() && p.back() != '/') p.push_back('/');
  return p;
}

// The base folder must be a real folder of ours before anything below it is deleted: a link
// planted in its place would otherwise lead the deletion elsewhere.
bool TempRootIsOurs() {
  if (TempRootFolder.empty()) return false;
  std::string path = TempRootFolder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// Deletes everything below `folder` except the entries named in `keep` (directly below it).
void DeleteBelow(const fs::path& folder, const std::vector<std::string>& keep = {}) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path entry = it->path();
    if (std::find(keep.begin(), keep.end(), entry.filename().string()) != keep.end()) continue;
    std::error_code sec;
    const fs::file_status st = fs::symlink_status(entry, sec);
    if (sec) continue;
    if (fs::is_directory(st)) {
      DeleteBelow(entry);
      fs::remove(entry, sec);
    } else {
      fs::remove(entry, sec);  // files and links alike; a link's target is left alone
    }
  }
}

}  // namespace

std::string TempRootFolderPath() { return GetTempFolder() + "ZentrovaTemp-" + std::to_string(::geteuid()) + "/"; }

namespace {

// The shared temporary folder's base folder, made private; when another user holds that name (a
// folder or link of theirs), the user's own runtime folder serves instead, so no one can keep the
// author from making quizzes. When neither works, the shared path stays and the failure is
// reported when a quiz needs its working folder (the start-up clean-up skips an unsafe folder).
std::string ChooseTempRoot() {
  const std::string shared = TempRootFolderPath();
  const std::string runtime = UserRuntimeFolder();
  for (const std::string& candidate : {shared, runtime.empty() ? runtime : runtime + "ZentrovaTemp/"}) {
    if (candidate.empty()) continue;
    try {
      EnsurePrivateFolder(candidate);
      return candidate;
    } catch (const Error&) {
    }
  }
  return shared;
}

}  // namespace

void InitCommonFolders() {
  ProgramVersion = ProgramVersionString();
  TempRootFolder = ChooseTempRoot();
  ProgramFolder = RunningProgramFolder();
  std::error_code ec;
  DepotFolder = ProgramFolder + "Depot/";
  if (!fs::is_directory(DepotFolder, ec) && !SourceDepotFolder().empty()) DepotFolder = SourceDepotFolder();
  SamplesFolder = ProgramFolder + "Samples/";
  TemplatesFolder = DepotFolder + "Templates/";
  SoundsFolder = DepotFolder + "Sounds/";
  CaptionsFolder = DepotFolder + "Captions/";
  ObjectsFolder = DepotFolder + "Objects/";
  RadioButtonsFolder = ObjectsFolder + "Radio Buttons/";
  CheckBoxesFolder = ObjectsFolder + "Check Boxes/";
  HtmlFolder = DepotFolder + "Html/";
  DesignFolder = DepotFolder + "Design/";
  FlashFolder = DepotFolder + "Flash/";
  MiscFolder = DepotFolder + "Misc/";
  AiccFolder = HtmlFolder + "AICC/";
  Scorm12Folder = HtmlFolder + "Scorm12/";
  Scorm13Folder = HtmlFolder + "Scorm13/";
  HelpFolder = ProgramFolder + "Help/";
  IntroFolder = DepotFolder + "Intro/";
  PhpFolder = DepotFolder + "PHP/";
  CertificatesFolder = DepotFolder + "Certificates/";
  PatternsFolder = DepotFolder + "Patterns/";
  TexturesFolder = DepotFolder + "Textures/";
  ReportFolder = DepotFolder + "Report/";
  FontsFolder = DepotFolder + "Fonts/";
  SetDataTreeRoots(DepotFolder, DefaultDataOverlayRoot());

  TrustFolderForFlash(GetSpecialFolder(ShellFolder::kProfile));

  MyQuizzesFolder = GetSpecialFolder(ShellFolder::kDocuments) + Text(Msg::MyQuizzesName) + "/";
  fs::create_directories(MyQuizzesFolder, ec);
}

void FinalizeCommonFolders() {
  for (std::string* s :
       {&ProgramVersion, &TempRootFolder, &ProgramFolder,   &DepotFolder,        &SamplesFolder,    &TemplatesFolder,
        &SoundsFolder,   &CaptionsFolder, &ObjectsFolder,   &RadioButtonsFolder, &CheckBoxesFolder, &HtmlFolder,
        &DesignFolder,   &FlashFolder,    &MiscFolder,      &AiccFolder,         &Scorm12Folder,    &Scorm13Folder,
        &HelpFolder,     &IntroFolder,    &PhpFolder,       &CertificatesFolder, &PatternsFolder,   &TexturesFolder,
        &ReportFolder,   &FontsFolder,    &MyQuizzesFolder, &QuizFolder}) {
    s->clear();
  }
}

std::string CreateQuizTempFolder() {
  if (TempRootFolder.empty()) TempRootFolder = ChooseTempRoot();
  EnsurePrivateFolder(TempRootFolder);
  for (int n = 1; n < 1000000; ++n) {
    const std::string path = TempRootFolder + "Quiz" + std::to_string(n) + "/";
    if (::mkdir(path.c_str(), 0700) == 0) return path;
    if (errno != EEXIST) break;
  }
  throw Error(Msg::CannotCreateTempDir);
}

void DeleteTempTree(std::string_view folder) {
  if (folder.empty() || !TempRootIsOurs()) return;
  std::error_code ec;
  const fs::path root = fs::canonical(TempRootFolder, ec);
  if (ec) return;
  const fs::path target_in(folder);
  // The folder itself may not be a link: its real path would lie elsewhere.
  const fs::file_status st = fs::symlink_status(target_in, ec);
  if (ec || !fs::is_directory(st)) return;
  const fs::path target = fs::canonical(target_in, ec);
  if (ec) return;
  const std::string root_s = WithSlash(root.string());
  const std::string target_s = WithSlash(target.string());
  if (target_s.compare(0, root_s.size(), root_s) != 0) return;
  if (target_s != root_s) {
    DeleteBelow(target);
    fs::remove(target, ec);
    return;
  }
  // The instance lock's files stay: a process holding them must go on meeting later ones there.
  const std::string lock = InstanceLockPath();
  DeleteBelow(target,
              {fs::path(lock).filename().string(), fs::path(NamedLock::GuardFilePath(lock)).filename().string()});
}

std::string InstanceLockPath() { return TempRootFolder + ".instance.lock"; }

NamedLock AcquireInstanceLock(bool& first) {
  return NamedLock::AcquireInstance(InstanceLockPath(), first, [] { DeleteTempTree(TempRootFolder); });
}

void CreateFolderChain(std::string_view base, std::string_view relative) {
  std::string path = WithSlash(std::string(base));
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = relative.find('/', start);
    if (slash == std::string_view::npos) break;
    path.append(relative.substr(start, slash - start));
    path.push_back('/');
    std::error_code ec;
    if (!fs::is_directory(path, ec)) fs::create_directory(path, ec);
    start = slash + 1;
  }
}

std::string NextFreeQuizName(std::string_view folder, std::string_view base) {
  const std::string lower_base = AsciiLower(base);
  int max = 0;
  std::error_code ec;
  for (fs::directory_iterator it(fs::path(std::string(folder)), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path name = it->path().filename();
    if (AsciiLower(name.extension().string()) != ".pzv") continue;
    const std::string stem = AsciiLower(name.stem().string());
    if (stem.rfind(lower_base, 0) != 0) continue;
    // What follows the base counts as its number; anything else ("Untitled draft") as 1.
    const int count = SafeStrToInt(stem.substr(lower_base.size()), 1);
    if (count > max) max = count;
  }
  return max > 0 ? std::string(base) + std::to_string(static_cast<long long>(max) + 1) : std::string(base);
}

}  // namespace zv
