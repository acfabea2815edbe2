#pragma once
// What the window tests that play movies in the real emulator share: an application object made after the
// player runtime is prepared, the data tree the build laid out, and a wait that keeps the event loop turning.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <filesystem>
#include <functional>
#include <string>

#include "widgets/flash/flash_runtime.h"
#include "workspace/qt_test_app.h"

namespace zv_test {

// The player runtime must be prepared before the application exists.
class PlayerTestApp : public QtTestApp {
 public:
  void SetUp() override {
    zv::PrepareFlashRuntime();
    QtTestApp::SetUp();
  }
};

// The data tree the build laid out beside the program: the emulator, the player template and its objects.
inline std::string BuildDepot() {
  return (std::filesystem::path(ZV_TEST_BIN) / "../../app/Depot/").lexically_normal().string();
}

// Turns the event loop until `done` holds or `ms` milliseconds have passed; says whether it holds.
inline bool PumpUntil(const std::function<bool()>& done, int ms = 60000) {
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return done();
}

}  // namespace zv_test
