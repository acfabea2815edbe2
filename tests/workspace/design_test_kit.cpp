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

bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

}  // namespace zv_test
