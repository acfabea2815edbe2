/*
 * Supplies the test helpers: a uniquely named scratch folder deleted on destruction, a quiz whose
 * save releases the results database around a copy of its file, and a find-and-replace that fails
 * the test when its text is absent.
 */
#include "reports/reports_fakes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>

#include "reports/results_database.h"

namespace zv {

TempFolder::TempFolder() {
  // Process id plus a counter shared by every instance keeps names apart across parallel test runs
  // and within one.
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("zv-reports-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string FakeQuiz::WriteQuizXml() {
  if (fail_quiz_xml) throw std::runtime_error("quiz XML not written");
  return quiz_xml;
}

void FakeQuiz::SaveProject() {
  ++saves;
  if (!db) return;
  DatabaseRelease release(*db);
  // Read while released, so tests can check that the file stood closed with no journal beside it.
  connected_during_save = db->Connected();
  journal_during_save = std::filesystem::exists(db->FileName().string() + "-journal");
  if (!archive.empty())
    std::filesystem::copy_file(db->FileName(), archive, std::filesystem::copy_options::overwrite_existing);
  release.Resume();
  modified = false;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace zv
