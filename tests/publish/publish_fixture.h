#pragma once
// A quiz in a fresh working folder over a copy of the small data tree of tests/fixtures/publish/,
// which a test may add to (template movies written with the SWF library, pictures).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/model/quiz.h"
#include "platform/error.h"
#include "publish/export_host.h"

namespace zv::testing {

class PublishTest : public ::testing::Test {
 public:
  static std::string Read(const std::filesystem::path& file);
  static void Write(const std::filesystem::path& file, const std::string& bytes);

 protected:
  void SetUp() override;
  void TearDown() override;

  // The copy of the data tree (ends in "/").
  std::string Depot() const { return depot_.string() + "/"; }
  std::filesystem::path Build() const;
  // The smallest template movies and glyph pictures the movie build reads, and a quiz design that asks
  // for nothing more (classic style, no embedded font, plain fills, no textures).
  void UseMinimalPlayer();

  std::filesystem::path scratch_;
  std::filesystem::path depot_;
  std::unique_ptr<TQuiz> quiz_;
};

}  // namespace zv::testing

namespace zv::testing {
// An export host that answers yes to every question, opens nothing and keeps each error it was shown.
class QuietExportHost : public ExportHost {
 public:
  std::vector<std::string> errors;
  bool CheckSyntax() override { return true; }
  void ShowError(const std::string& text, const std::string& detail) override { errors.push_back(text + detail); }
  bool Confirm(const std::string&) override { return true; }
  void ShowNotice(const std::string&) override {}
  void BeginWait(const std::string&) override {}
  void EndWait() override {}
  void OpenExportOptions() override {}
  bool AskResultsServer(std::string&) override { return false; }
  bool Upload(TQuiz&, const TExportData&) override { return false; }
  void ExportToWord(TQuiz&, const std::filesystem::path&) override { throw Error(Msg::DocumentNotWritten); }
  void OpenOutput(const std::string&) override {}
  void RevealOutput(const std::string&) override {}
  void ExportFinished(const Written&) override {}
  void StoreQuizRevision() override {}
  void SaveRevisionFiles(const std::filesystem::path&) override {}
};

// Runs a program with its arguments (no shell); its exit status, with standard output and error in `output`.
int RunProgram(const std::vector<std::string>& args, std::string& output);
// The test-tools folder of the npm packages used by tests.
std::string TestToolsDir();
}  // namespace zv::testing
