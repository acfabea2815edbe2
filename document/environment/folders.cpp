#include "document/environment/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "document/environment/flash_settings.h"
#include "document/text/text_helpers.h"
#include "platform/beneath.h"
#include "platform/data_tree.h"
#include "platform/error.h"
#include "platform/quiz_id.h"
#include "platform/user_folders.h"

namespace zv {

namespace fs = std::filesystem;

TAppFolders& AppFolders() {
  // Never destroyed: a quiz held by a static object (a test's or a bench's) is deleted after every
  // function-local static made before it, and its destructor still deletes its working folder below these.
  static auto* folders = new TAppFolders;
  return *folders;
}

namespace {

std::string WithSlash(std::string p) {
  if (!p.empty() && p.back() != '/') p.push_back('/');
  return p;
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
  TAppFolders& f = AppFolders();
  f.ProgramVersion = ProgramVersionString();
  f.TempRootFolder = ChooseTempRoot();
  f.ProgramFolder = RunningProgramFolder();
  std::error_code ec;
  f.DepotFolder = f.ProgramFolder + "Depot/";
  if (!fs::is_directory(f.DepotFolder, ec) && !SourceDepotFolder().empty()) f.DepotFolder = SourceDepotFolder();
  f.SamplesFolder = f.ProgramFolder + "Samples/";
  f.TemplatesFolder = f.DepotFolder + "Templates/";
  f.SoundsFolder = f.DepotFolder + "Sounds/";
  f.CaptionsFolder = f.DepotFolder + "Captions/";
  f.ObjectsFolder = f.DepotFolder + "Objects/";
  f.RadioButtonsFolder = f.ObjectsFolder + "Radio Buttons/";
  f.CheckBoxesFolder = f.ObjectsFolder + "Check Boxes/";
  f.HtmlFolder = f.DepotFolder + "Html/";
  f.DesignFolder = f.DepotFolder + "Design/";
  f.FlashFolder = f.DepotFolder + "Flash/";
  f.MiscFolder = f.DepotFolder + "Misc/";
  f.AiccFolder = f.HtmlFolder + "AICC/";
  f.Scorm12Folder = f.HtmlFolder + "Scorm12/";
  f.Scorm13Folder = f.HtmlFolder + "Scorm13/";
  f.HelpFolder = f.ProgramFolder + "Help/";
  f.IntroFolder = f.DepotFolder + "Intro/";
  f.PhpFolder = f.DepotFolder + "PHP/";
  f.CertificatesFolder = f.DepotFolder + "Certificates/";
  f.PatternsFolder = f.DepotFolder + "Patterns/";
  f.TexturesFolder = f.DepotFolder + "Textures/";
  f.ReportFolder = f.DepotFolder + "Report/";
  f.FontsFolder = f.DepotFolder + "Fonts/";
  SetDataTreeRoots(f.DepotFolder, DefaultDataOverlayRoot());

  TrustFolderForFlash(GetSpecialFolder(ShellFolder::kProfile));

  f.MyQuizzesFolder = GetSpecialFolder(ShellFolder::kDocuments) + Text(Msg::MyQuizzesName) + "/";
  fs::create_directories(f.MyQuizzesFolder, ec);
}

void FinalizeCommonFolders() { AppFolders() = TAppFolders{}; }

std::string CreateQuizTempFolder() {
  TAppFolders& f = AppFolders();
  if (f.TempRootFolder.empty()) f.TempRootFolder = ChooseTempRoot();
  EnsurePrivateFolder(f.TempRootFolder);
  for (int n = 1; n < 1000000; ++n) {
    const std::string path = f.TempRootFolder + "Quiz" + std::to_string(n) + "/";
    if (::mkdir(path.c_str(), 0700) == 0) return f.OpenQuizFolder = path;
    if (errno != EEXIST) break;
  }
  throw Error(Msg::CannotCreateTempDir);
}

int OpenFolderBelow(const fs::path& folder, const fs::path& relative, bool create) {
  const UniqueFd base = OpenBaseFolder(folder, false);
  return base ? OpenFolderBeneath(base.get(), relative, create, 0700).Release() : -1;
}

void DeleteTempTree(std::string_view folder) {
  if (!folder.empty() && folder == AppFolders().OpenQuizFolder) AppFolders().OpenQuizFolder.clear();
  if (folder.empty() || AppFolders().TempRootFolder.empty()) return;
  // Inside the base folder by the parts of the path itself; the walk below follows no link, so
  // no real path needs to be worked out first.
  const fs::path root = fs::path(AppFolders().TempRootFolder).lexically_normal();
  const fs::path relative = fs::path(std::string(folder)).lexically_normal().lexically_relative(root);
  if (relative.empty() || *relative.begin() == "..") return;
  // Only a real folder of ours is emptied, never a link or another user's folder in its place.
  const UniqueFd base = OpenOwnFolder(root);
  if (!base) return;
  if (relative == "." || relative == "./") {
    // The instance lock's files stay: a process holding them must go on meeting later ones there.
    const std::string lock = InstanceLockPath();
    DeleteBelow(base.get(),
                {fs::path(lock).filename().string(), fs::path(NamedLock::GuardFilePath(lock)).filename().string()});
    return;
  }
  RemoveTreeBeneath(base.get(), relative);
}

std::string InstanceLockPath() { return AppFolders().TempRootFolder + ".instance.lock"; }

NamedLock AcquireInstanceLock(bool& first) {
  return NamedLock::AcquireInstance(InstanceLockPath(), first, [] { DeleteTempTree(AppFolders().TempRootFolder); });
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
