/*
 * The fake host records each build's all_questions flag, then either throws a write error when
 * fail_build is set or returns movie.
 */
#include "design_test_kit.h"

#include <QCoreApplication>
#include <filesystem>

#include "platform/error.h"

namespace zv_test {

std::string FakeDesignHost::BuildDesignMovie(zv::TQuiz&, bool all_questions) {
  builds.push_back(all_questions);
  if (fail_build) throw zv::Error(zv::Msg::CannotWriteFile, "Cannot write file data.swf.");
  return movie;
}

}  // namespace zv_test
