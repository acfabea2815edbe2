/*
 * Gives each publishing-window test its own scratch folder under the application's temporary root.
 * The folder holds the depot PHP folder and the overlay used as the data-tree roots, plus the
 * registry file, and each test gets a new quiz titled "Quiz". TearDown releases the quiz and
 * deletes the folder.
 */
#include "publish_ui_fixture.h"

#include <fstream>
#include <random>
#include <sstream>

#include "document/environment/folders.h"
#include "platform/data_tree.h"

namespace zv_test {

void PublishUiTest::SetUp() {
  zv::InitCommonFolders();
  scratch_ =
      std::filesystem::path(zv::AppFolders().TempRootFolder) / ("publish-ui-" + std::to_string(std::random_device{}()));
  const auto depot = scratch_ / "Depot";
  std::filesystem::create_directories(depot / "PHP");
  std::filesystem::create_directories(scratch_ / "overlay");
  zv::AppFolders().PhpFolder = depot.string() + "/PHP/";
  zv::SetDataTreeRoots(depot.string() + "/", (scratch_ / "overlay").string() + "/");
  registry_ = std::make_unique<zv::Registry>((scratch_ / "registry").string());
  quiz_ = std::make_unique<zv::TQuiz>();
  quiz_->FileTitle = "Quiz";
}

void PublishUiTest::TearDown() {
  quiz_.reset();
  std::error_code ec;
  // The error_code keeps a failed removal from throwing.
  std::filesystem::remove_all(scratch_, ec);
  zv::FinalizeCommonFolders();
}

std::string PublishUiTest::Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void PublishUiTest::Write(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  // The temporary stream writes and closes at the end of the statement.
  std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace zv_test
