#include "flash/flash_test_app.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include "platform/data_tree.h"
#include "test_time.h"
#include "widgets/flash/flash_runtime.h"

namespace zv_test {

void FlashTestApp::SetUp() {
  zv::PrepareFlashRuntime();
  zv::SetDataTreeRoots(ZV_BUILD_DEPOT, std::string(ZV_BUILD_DEPOT) + "no-overlay/");
  app_ = std::make_unique<QApplication>(argc_, argv_);
}

void FlashTestApp::TearDown() { app_.reset(); }

bool WaitUntil(const std::function<bool()>& done, int ms, const std::string& what, std::source_location where) {
  const int limit = ScaledMs(ms);
  QDeadlineTimer deadline(limit);
  while (!done() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  if (done()) return true;
  ReportTimeout(what, limit, where);
  return false;
}

}  // namespace zv_test
