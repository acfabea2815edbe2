#pragma once
// A quiz in a fresh working folder over a copy of the small data tree of tests/fixtures/publish/,
// which a test may add to (template movies written with the SWF library, pictures).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/quiz.h"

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
// Runs a program with its arguments (no shell); its exit status, with standard output and error in `output`.
int RunProgram(const std::vector<std::string>& args, std::string& output);
// The test-tools folder of the npm packages used by tests.
std::string TestToolsDir();
}  // namespace zv::testing
