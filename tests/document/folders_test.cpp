// The folders object, working folders, the guarded temporary clean-up and new project names.
#include "document/environment/folders.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "document/environment/flash_settings.h"
#include "folders_sandbox.h"
#include "platform/data_tree.h"
#include "platform/error.h"
#include "platform/named_lock.h"

namespace fs = std::filesystem;

namespace {

void Touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

TEST(Folders, InitSetsEveryFolderInItsPlace) {
  zv_test::FoldersSandbox box;
  zv::InitCommonFolders();
  EXPECT_EQ(zv::AppFolders().TempRootFolder, box.str() + "tmp/ZentrovaTemp-" + std::to_string(::geteuid()) + "/");
  struct stat st {};
  ASSERT_EQ(::stat(zv::AppFolders().TempRootFolder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(zv::AppFolders().MyQuizzesFolder, box.str() + "home/My Quizzes/");
  EXPECT_TRUE(fs::is_directory(zv::AppFolders().MyQuizzesFolder));
  EXPECT_FALSE(zv::AppFolders().ProgramVersion.empty());
  EXPECT_EQ(zv::AppFolders().OpenQuizFolder, "");

  // Beside the test program there is no Depot/, so the source tree's data tree is used.
  EXPECT_TRUE(fs::is_directory(zv::AppFolders().DepotFolder)) << zv::AppFolders().DepotFolder;
  EXPECT_EQ(zv::InstalledDataRoot(), zv::AppFolders().DepotFolder);
  EXPECT_EQ(zv::DataOverlayRoot(), box.str() + "data/Zentrova/Depot/");
  const std::pair<const std::string*, std::string> sub[] = {
      {&zv::AppFolders().TemplatesFolder, zv::AppFolders().DepotFolder + "Templates/"},
      {&zv::AppFolders().RadioButtonsFolder, zv::AppFolders().DepotFolder + "Objects/Radio Buttons/"},
      {&zv::AppFolders().CheckBoxesFolder, zv::AppFolders().DepotFolder + "Objects/Check Boxes/"},
      {&zv::AppFolders().AiccFolder, zv::AppFolders().DepotFolder + "Html/AICC/"},
      {&zv::AppFolders().Scorm13Folder, zv::AppFolders().DepotFolder + "Html/Scorm13/"},
      {&zv::AppFolders().PhpFolder, zv::AppFolders().DepotFolder + "PHP/"},
      {&zv::AppFolders().FontsFolder, zv::AppFolders().DepotFolder + "Fonts/"},
      {&zv::AppFolders().SamplesFolder, zv::AppFolders().ProgramFolder + "Samples/"},
      {&zv::AppFolders().HelpFolder, zv::AppFolders().ProgramFolder + "Help/"},
  };
  for (const auto& [global, value] : sub) EXPECT_EQ(*global, value);

  // The home folder is entered into the player's trust file.
  std::ifstream trust(zv::FlashPlayerTrustFolder() + "korvane.cfg");
  std::string line;
  std::getline(trust, line);
  EXPECT_EQ(line, box.str() + "home/");

  zv::FinalizeCommonFolders();
  EXPECT_EQ(zv::AppFolders().DepotFolder, "");
  EXPECT_EQ(zv::AppFolders().TempRootFolder, "");
}

// Someone else holds the base folder's name in the shared temporary folder (here a planted link):
// quizzes are still made, in the user's own runtime folder, and nothing goes through the link.
TEST(Folders, SquattedBaseFolderGivesWayToTheRuntimeFolder) {
  zv_test::FoldersSandbox box;
  fs::create_directories(box.path() / "elsewhere");
  fs::create_directory_symlink(box.path() / "elsewhere",
                               zv::TempRootFolderPath().substr(0, zv::TempRootFolderPath().size() - 1));
  zv::InitCommonFolders();
  EXPECT_EQ(zv::AppFolders().TempRootFolder, box.str() + "runtime/ZentrovaTemp/");
  const std::string quiz = zv::CreateQuizTempFolder();
  EXPECT_EQ(quiz, box.str() + "runtime/ZentrovaTemp/Quiz1/");
  EXPECT_TRUE(fs::is_empty(box.path() / "elsewhere"));
}

TEST(Folders, WorkingFoldersTakeTheFirstFreeNumber) {
  zv_test::FoldersSandbox box;
  zv::InitCommonFolders();
  fs::create_directory(zv::AppFolders().TempRootFolder + "Quiz2");
  EXPECT_EQ(zv::CreateQuizTempFolder(), zv::AppFolders().TempRootFolder + "Quiz1/");
  EXPECT_EQ(zv::CreateQuizTempFolder(), zv::AppFolders().TempRootFolder + "Quiz3/");  // Quiz1 and Quiz2 taken
  Touch(zv::AppFolders().TempRootFolder + "Quiz4");                                   // a file blocks the name too
  EXPECT_EQ(zv::CreateQuizTempFolder(), zv::AppFolders().TempRootFolder + "Quiz5/");
  EXPECT_TRUE(fs::is_directory(zv::AppFolders().TempRootFolder + "Quiz5"));
}

TEST(Folders, WorkingFolderRefusesABaseFolderThatIsALink) {
  zv_test::FoldersSandbox box;
  zv::InitCommonFolders();
  fs::remove(zv::AppFolders().TempRootFolder);
  fs::create_directory(box.path() / "elsewhere");
  fs::create_directory_symlink(box.path() / "elsewhere",
                               zv::AppFolders().TempRootFolder.substr(0, zv::AppFolders().TempRootFolder.size() - 1));
  EXPECT_THROW(zv::CreateQuizTempFolder(), zv::Error);
  EXPECT_TRUE(fs::is_empty(box.path() / "elsewhere"));
}

TEST(Folders, DeleteTempTreeStaysInsideTheBaseFolder) {
  zv_test::FoldersSandbox box;
  zv::InitCommonFolders();
  const std::string root = zv::AppFolders().TempRootFolder;
  const fs::path outside = box.path() / "outside";
  Touch(outside / "keep.txt");
  // A folder whose path merely contains the base folder's text is not inside it.
  const std::string lookalike = box.str() + "x" + root;
  Touch(lookalike + "Quiz1/keep.txt");

  Touch(root + "Quiz1/media/pic.jpg");
  Touch(root + "Quiz1/quiz.xml");
  fs::create_directory_symlink(outside, root + "Quiz1/link_to_outside");
  fs::create_symlink(outside / "keep.txt", root + "Quiz1/file_link");
  fs::create_directory_symlink(outside, root + "QuizLink");

  zv::DeleteTempTree(outside.string() + "/");
  zv::DeleteTempTree(lookalike + "Quiz1/");
  zv::DeleteTempTree(root + "QuizLink/");  // a link into the outside, named as a working folder
  zv::DeleteTempTree(root + "../");        // climbing out by name
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
  EXPECT_TRUE(fs::exists(lookalike + "Quiz1/keep.txt"));

  zv::DeleteTempTree(root + "Quiz1/");
  EXPECT_FALSE(fs::exists(root + "Quiz1"));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));

  // A working folder swapped for a link to another one's (a running instance's): only the link goes.
  Touch(root + "Quiz3/theirs.txt");
  fs::create_directory_symlink(root + "Quiz3", root + "Quiz4");
  zv::DeleteTempTree(root + "Quiz4/");
  EXPECT_TRUE(fs::exists(root + "Quiz3/theirs.txt"));
  // A link on the way into a working folder is not walked through either.
  fs::create_directories(root + "Nest");
  fs::create_directory_symlink(outside, root + "Nest/in");
  Touch(outside / "Quiz1/keep.txt");
  zv::DeleteTempTree(root + "Nest/in/Quiz1/");
  EXPECT_TRUE(fs::exists(outside / "Quiz1/keep.txt"));

  Touch(root + "Quiz2/a.txt");
  zv::DeleteTempTree(root);  // the base folder is emptied and kept
  EXPECT_TRUE(fs::is_directory(root));
  EXPECT_TRUE(fs::is_empty(root));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
  zv::DeleteTempTree("");
}

void DeleteTempTreeKeepsWhatItCannotDelete() {
  zv::InitCommonFolders();
  Touch(zv::AppFolders().TempRootFolder + "Quiz1/locked/a.txt");
  Touch(zv::AppFolders().TempRootFolder + "Quiz1/b.txt");
  fs::permissions(zv::AppFolders().TempRootFolder + "Quiz1/locked", fs::perms::owner_read | fs::perms::owner_exec);
  zv::DeleteTempTree(zv::AppFolders().TempRootFolder + "Quiz1/");
  EXPECT_TRUE(fs::exists(zv::AppFolders().TempRootFolder + "Quiz1/locked/a.txt"));
  EXPECT_FALSE(fs::exists(zv::AppFolders().TempRootFolder + "Quiz1/b.txt"));
  fs::permissions(zv::AppFolders().TempRootFolder + "Quiz1/locked", fs::perms::owner_all);
}

// Root deletes from read-only folders: under root the case runs in a child that has handed the sandbox to
// the unprivileged user "nobody" and become that user.
TEST(Folders, DeleteTempTreeKeepsWhatItCannotDelete) {
  zv_test::FoldersSandbox box;
  if (::geteuid() != 0) {
    DeleteTempTreeKeepsWhatItCannotDelete();
    return;
  }
  constexpr uid_t kNobody = 65534;
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::error_code ec;
    bool handed = ::chown(box.str().c_str(), kNobody, kNobody) == 0;
    for (const auto& entry : fs::recursive_directory_iterator(box.path(), ec))
      handed = handed && ::lchown(entry.path().c_str(), kNobody, kNobody) == 0;
    if (ec || !handed || ::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
    DeleteTempTreeKeepsWhatItCannotDelete();
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged run ended by a signal";
  ASSERT_NE(WEXITSTATUS(status), 2) << "could not hand the sandbox to an unprivileged user";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged run failed (its messages are above)";
}

// Two processes of one user, the second started from another session (its own runtime folder, as
// under su, cron or a second login), share the temporary base folder: the second must not take
// itself for the first and clear the first one's working folder.
TEST(Folders, SecondInstanceLeavesTheFirstOnesWorkingFolder) {
  zv_test::FoldersSandbox box;
  zv::InitCommonFolders();
  Touch(zv::AppFolders().TempRootFolder + "Quiz7/left_by_a_crash.txt");
  bool first = false;
  const zv::NamedLock lock = zv::AcquireInstanceLock(first);
  ASSERT_TRUE(first);
  EXPECT_FALSE(fs::exists(zv::AppFolders().TempRootFolder + "Quiz7"));  // the first instance clears old leftovers
  const std::string mine = zv::CreateQuizTempFolder();
  Touch(mine + "quiz.xml");

  for (const char* runtime : {"runtime", "other-session"}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const std::string folder = box.str() + runtime;
      fs::create_directories(folder);
      ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
      zv::InitCommonFolders();
      bool second_first = true;
      const zv::NamedLock second = zv::AcquireInstanceLock(second_first);
      const std::string theirs = zv::CreateQuizTempFolder();
      ::_exit(second_first ? 2 : theirs == mine ? 3 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << runtime;
    EXPECT_TRUE(fs::exists(mine + "quiz.xml")) << runtime;
  }
}

TEST(Folders, NextFreeQuizName) {
  const struct {
    std::vector<std::string> files;
    std::string expected;
  } cases[] = {
      {{}, "Untitled"},
      {{"Other.pzv", "Untitled.txt"}, "Untitled"},
      {{"Untitled.pzv"}, "Untitled2"},
      {{"Untitled.pzv", "Untitled7.pzv"}, "Untitled8"},
      {{"untitled3.PZV"}, "Untitled4"},       // case does not matter
      {{"Untitled draft.pzv"}, "Untitled2"},  // a rest that is no number counts as 1
      {{"Untitled2147483647.pzv"}, "Untitled2147483648"},
  };
  for (const auto& c : cases) {
    zv_test::FoldersSandbox box;
    for (const auto& f : c.files) Touch(box.path() / f);
    EXPECT_EQ(zv::NextFreeQuizName(box.str(), "Untitled"), c.expected) << c.expected;
  }
}

TEST(Folders, CreateFolderChainMakesEachTerminatedPart) {
  zv_test::FoldersSandbox box;
  zv::CreateFolderChain(box.str(), "a/b c/d/ignored");
  EXPECT_TRUE(fs::is_directory(box.path() / "a/b c/d"));
  EXPECT_FALSE(fs::exists(box.path() / "a/b c/d/ignored"));
}

}  // namespace
