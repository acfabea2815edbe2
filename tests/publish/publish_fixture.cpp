/*
 * Gives each publish test a fresh scratch folder holding a copy of the fixture data tree, points
 * the application's folder settings and data-tree roots at that copy, and creates a quiz titled
 * "Quiz". TearDown releases the quiz and deletes the folder. Build, UseMinimalPlayer and the
 * depot_ paths only work between SetUp and TearDown. RunProgram and TestToolsDir let tests run
 * outside tools and find where those tools are installed.
 */
#include "publish_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "document/environment/folders.h"
#include "platform/data_tree.h"
#include "publish/build_context.h"
#include "swf/swf_control.h"
#include "tests/build_paths.h"

namespace zv::testing {

void PublishTest::SetUp() {
  InitCommonFolders();
  std::random_device rd;
  // A random number in the name keeps concurrent runs apart; the recursive copy below expects
  // depot_ not to exist yet.
  scratch_ = std::filesystem::path(AppFolders().TempRootFolder) / ("publish-test-" + std::to_string(rd()));
  depot_ = scratch_ / "Depot";
  std::filesystem::create_directories(scratch_);
  std::filesystem::copy(std::string(ZV_FIXTURES) + "publish/Depot", depot_, std::filesystem::copy_options::recursive);
  // The course manifests and wrappers are the product's own, so the schema checks cover what ships.
  for (const char* folder : {"Scorm12", "Scorm13"}) {
    std::filesystem::create_directories(depot_ / "Html" / folder);
    std::filesystem::copy_file(std::string(ZV_FIXTURES) + "../../depot/Html/" + folder + "/imsmanifest.xml",
                               depot_ / "Html" / folder / "imsmanifest.xml");
  }
  // overwrite_existing replaces any wrapper that came with the fixture copy, so the product's own
  // file is the one tested.
  std::filesystem::copy_file(std::string(ZV_FIXTURES) + "../../depot/Html/APIWrapper.js",
                             depot_ / "Html" / "APIWrapper.js", std::filesystem::copy_options::overwrite_existing);
  // Depot() ends in "/", so each folder is a plain append, e.g. d + "Templates/".
  const std::string d = Depot();
  AppFolders().DepotFolder = d;
  AppFolders().TemplatesFolder = d + "Templates/";
  AppFolders().ObjectsFolder = d + "Objects/";
  AppFolders().RadioButtonsFolder = AppFolders().ObjectsFolder + "Radio Buttons/";
  AppFolders().CheckBoxesFolder = AppFolders().ObjectsFolder + "Check Boxes/";
  AppFolders().HtmlFolder = d + "Html/";
  AppFolders().FlashFolder = d + "Flash/";
  AppFolders().MiscFolder = d + "Misc/";
  AppFolders().AiccFolder = AppFolders().HtmlFolder + "AICC/";
  AppFolders().Scorm12Folder = AppFolders().HtmlFolder + "Scorm12/";
  AppFolders().Scorm13Folder = AppFolders().HtmlFolder + "Scorm13/";
  AppFolders().PhpFolder = d + "PHP/";
  AppFolders().PatternsFolder = d + "Patterns/";
  AppFolders().TexturesFolder = d + "Textures/";
  AppFolders().FontsFolder = d + "Fonts/";
  std::filesystem::create_directories(scratch_ / "overlay");
  // The overlay folder is created empty before it is named as the second root.
  SetDataTreeRoots(d, (scratch_ / "overlay").string() + "/");
  quiz_ = std::make_unique<TQuiz>();
  quiz_->FileTitle = "Quiz";
  quiz_->Settings.Title = "Quiz";
}

void PublishTest::TearDown() {
  // The quiz goes first, while the folders it may refer to still exist.
  quiz_.reset();
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing inside TearDown.
  std::filesystem::remove_all(scratch_, ec);
  FinalizeCommonFolders();
}

std::filesystem::path PublishTest::Build() const { return BuildFolder(*quiz_); }

void PublishTest::UseMinimalPlayer() {
  FObjCollection m;
  m.Add(std::make_unique<FCTShowFrame>());
  // A movie with a single ShowFrame tag on a 200 by 200 stage at 30 frames per second; the same
  // bytes are written under all three template names.
  const std::string movie = m.BuildFile(200, 200, 30, false);
  for (const char* name : {"preloader.swf", "classic.swf", "zvinfo.swf"}) Write(depot_ / "Templates" / name, movie);
  // One picture serves as both the checked and the unchecked glyph in both folders.
  const std::string png = Read(std::string(ZV_FIXTURES) + "publish/pixel.png");
  for (const char* folder : {"Radio Buttons", "Check Boxes"}) {
    Write(depot_ / "Objects" / folder / "classic_checked.png", png);
    Write(depot_ / "Objects" / folder / "classic_unchecked.png", png);
  }
  // "classic" matches the "classic.swf" template and the "classic_" prefix of the glyph files
  // written above.
  quiz_->Settings.PlayerStyle = "classic";
  quiz_->Design.RadioButtonStyle = "classic";
  quiz_->Design.CheckBoxStyle = "classic";
  quiz_->Design.EmbedFont = false;
  quiz_->Design.Player.FillType = TDesignFillType::Solid;
  quiz_->Design.Player.EnableTexture = false;
  quiz_->Design.Slide.FillType = TDesignFillType::Solid;
  quiz_->Design.Slide.EnableTexture = false;
}

std::string PublishTest::Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void PublishTest::Write(const std::filesystem::path& file, const std::string& bytes) {
  // Parent folders are created first, so a file can be written into a new folder; an existing file
  // is replaced.
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace zv::testing

namespace zv::testing {

// Returns -1 if the pipe cannot be made. The child sends both stdout and stderr into the pipe, and
// execvp searches PATH; if it cannot start the program, the child exits with 127.
int RunProgram(const std::vector<std::string>& args, std::string& output) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], 1);
    dup2(pipe_fds[1], 2);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // The parent must close its own write end, or read never sees end-of-file.
  close(pipe_fds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<std::size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  // Waiting only after the pipe is drained keeps a child with a lot of output from blocking on a
  // full pipe. A child killed by a signal gives -1.
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string TestToolsDir() {
  // Order of precedence: ZV_TEST_TOOLS_DIR, then XDG_CACHE_HOME, then HOME, then a folder in the
  // checkout. An empty variable counts as unset.
  if (const char* d = std::getenv("ZV_TEST_TOOLS_DIR"); d && *d) return d;
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) return std::string(x) + "/zentrova-test-tools";
  // Without a home folder scripts/install-deps.sh uses a folder of the checkout.
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::string(ZV_FIXTURES) + "../../.cache/zentrova-test-tools";
  return std::string(home) + "/.cache/zentrova-test-tools";
}

}  // namespace zv::testing

// The export embeds system fonts; fontconfig keeps its configuration for the life of the process and the leak
// checker should not count it. Weak, so a test that also links the SWF test kit (which says the same) links.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
