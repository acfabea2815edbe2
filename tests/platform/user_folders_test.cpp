// User folders from the XDG settings, the private temporary folder check, ids and the version.
#include "platform/user_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/error.h"
#include "platform/quiz_id.h"
#include "scratch_folder.h"

namespace {

// Sets an environment variable for the object's lifetime and, on destruction, restores the earlier
// value or removes the variable if it had none. Two EnvVars on the same name, as with
// XDG_DATA_HOME below, unwind correctly because destructors run in reverse order of declaration.
class EnvVar {
 public:
  EnvVar(const char* name, const std::string& value) : name_(name) {
    // The pointer from getenv may not survive the setenv below, so the old value is copied into
    // old_ before the variable is changed.
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvVar() {
    if (had_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the caller's pointer is kept, so the name must outlive the object; the string literals
  // used here do.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// Every folder comes back ending in a slash, even when the setting has none, as with "home".
// Documents falls back to the home folder while XDG_CONFIG_HOME holds no user-dirs.dirs.
TEST(UserFolders, ShellFoldersFromXdg) {
  zv_test::ScratchFolder dir("xdg");
  EnvVar home("HOME", dir.str() + "home");
  EnvVar config("XDG_CONFIG_HOME", dir.str() + "cfg");
  EnvVar data("XDG_DATA_HOME", dir.str() + "data/");
  EXPECT_EQ(zv::GetSpecialFolder(zv::ShellFolder::kProfile), dir.str() + "home/");
  EXPECT_EQ(zv::GetSpecialFolder(zv::ShellFolder::kAppData), dir.str() + "data/");
  EXPECT_EQ(zv::GetSpecialFolder(zv::ShellFolder::kDocuments), dir.str() + "home/");  // no user-dirs.dirs

  std::filesystem::create_directories(dir.path() / "cfg");
  // The file holds a comment line to skip, a $HOME path that must expand to the HOME value, and an
  // absolute path that must be taken as written.
  std::ofstream(dir.path() / "cfg/user-dirs.dirs") << "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                                   << "XDG_DESKTOP_DIR=\"/abs/Desk\"\n";
  EXPECT_EQ(zv::GetSpecialFolder(zv::ShellFolder::kDocuments), dir.str() + "home/Dokumente/");
  EXPECT_EQ(zv::GetSpecialFolder(zv::ShellFolder::kDesktop), "/abs/Desk/");

  // This shadows the earlier XDG_DATA_HOME setting. A relative value is rejected, so XdgDataHome
  // falls back to HOME plus ".local/share/".
  EnvVar relative("XDG_DATA_HOME", "relative/path");  // ignored, as the XDG rules say
  EXPECT_EQ(zv::XdgDataHome(), dir.str() + "home/.local/share/");
}

TEST(UserFolders, ProgramAndTempFoldersEndInSlash) {
  const std::string program = zv::RunningProgramFolder();
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(program.back(), '/');
  EXPECT_TRUE(std::filesystem::is_directory(program));
  EXPECT_EQ(zv::GetTempFolder().back(), '/');
}

TEST(UserFolders, PrivateFolderIsCreatedClosedAndLinksAreRefused) {
  zv_test::ScratchFolder dir("priv");
  const std::string folder = dir.str() + "ZentrovaTemp-1/";
  zv::EnsurePrivateFolder(folder);
  // Masking with 0777 keeps only the permission bits and drops the file type bits, so the check
  // demands exactly owner rwx.
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  zv::EnsurePrivateFolder(folder);  // an existing one of ours is fine

  // A link planted where the folder should be is refused, even when it points at a folder of ours.
  std::filesystem::create_directory(dir.path() / "target");
  std::filesystem::create_directory_symlink(dir.path() / "target", dir.path() / "planted");
  EXPECT_THROW(zv::EnsurePrivateFolder(dir.str() + "planted/"), zv::Error);
  std::ofstream(dir.path() / "file") << "x";
  EXPECT_THROW(zv::EnsurePrivateFolder(dir.str() + "file"), zv::Error);

  // A folder of another user is refused; only root can set one up for the test.
  if (::geteuid() == 0) {
    const std::string foreign = dir.str() + "foreign/";
    std::filesystem::create_directory(foreign);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    EXPECT_THROW(zv::EnsurePrivateFolder(foreign), zv::Error);
  }
}

TEST(QuizId, ThirtyTwoUpperCaseHexDigitsAndUnique) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string id = zv::NewQuizId();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos) << id;
    seen.insert(id);
  }
  // 100 distinct entries in the set means none of the 100 ids repeated.
  EXPECT_EQ(seen.size(), 100u);
}

TEST(QuizId, VersionHasFourParts) {
  const std::string v = zv::ProgramVersionString();
  EXPECT_EQ(std::count(v.begin(), v.end(), '.'), 3) << v;
  EXPECT_EQ(v.find_first_not_of("0123456789."), std::string::npos) << v;
  EXPECT_EQ(v.find(".."), std::string::npos) << v;
  EXPECT_NE(v.front(), '.');
  EXPECT_NE(v.back(), '.');
}

}  // namespace
