/*
 * Places a quiz's build output in a "build" folder under the quiz folder, with the main movie in
 * its own "movie" subfolder.
 */
#include "publish/build_context.h"

#include <system_error>

#include "document/model/quiz.h"
#include "platform/error.h"

namespace zv {

std::filesystem::path BuildFolder(const TQuiz& quiz) { return quiz.QuizFolder / "build"; }

std::filesystem::path DataMovieFile(const TQuiz& quiz) { return BuildFolder(quiz) / "data.swf"; }

std::filesystem::path MainMovieFile(const TQuiz& quiz) {
  return BuildFolder(quiz) / "movie" / (quiz.FileTitle + ".swf");
}

std::filesystem::path EnsureBuildFolder(const TQuiz& quiz) {
  auto folder = BuildFolder(quiz);
  std::error_code ec;
  std::filesystem::create_directories(folder / "movie", ec);
  // The error from create_directories is not checked; this test decides, so an existing folder
  // passes.
  if (!std::filesystem::is_directory(folder / "movie", ec)) {
    throw Error(Msg::CannotWriteFile, TextF(Msg::CannotWriteFile, {folder.string()}));
  }
  return folder;
}

}  // namespace zv
