#pragma once
// Where things live for the current user: the program's own folder, the XDG folders that stand in
// for the shell folders, the system temporary folder and the user's runtime folder. Every folder
// returned ends in "/"; an unknown folder is returned empty.

#include <string>

namespace zv {

// The system temporary folder ($TMPDIR, else /tmp).
std::string GetTempFolder();

// The shell folders the program asks for, by their old identifiers.
enum class ShellFolder {
  kDocuments = 5,  // XDG documents folder
  kDesktop = 16,   // XDG desktop folder
  kAppData = 26,   // $XDG_DATA_HOME
  kProfile = 40,   // the home folder
};
std::string GetSpecialFolder(ShellFolder folder);

std::string HomeFolder();
std::string XdgConfigHome();
std::string XdgDataHome();
// $XDG_RUNTIME_DIR when it is set and ours; empty otherwise.
std::string UserRuntimeFolder();

// The folder of the running program (from /proc/self/exe).
std::string RunningProgramFolder();

// The file a build tree writes at its top, naming the places of the checkout and the build that programs run
// from the build tree (the tests, the benches) read: one NAME=PATH a line. The paths are read when the program
// runs, not compiled in, so the same sources compile alike in every checkout and the compiler cache serves them.
inline constexpr const char* kBuildPathsFile = "zv-build-paths.txt";
// The path the nearest build paths file above the running program gives `name`; empty when there is no such file
// or it names no such path.
std::string BuildTreePath(const std::string& name);

// The data tree of the source checkout, for a program run from its build tree (BuildTreePath).
std::string SourceDepotFolder();

// Creates the folder with mode 0700 when it is missing. Throws zv::Error (Msg::UnsafeTempFolder)
// when the path is a symbolic link, not a folder, or belongs to another user, and
// (Msg::CannotCreateTempDir) when it cannot be created.
void EnsurePrivateFolder(const std::string& folder);

}  // namespace zv
