#pragma once
// The one wait of the window tests: turns the event loop until a condition holds, within a limit under the
// machine's time scale (test_time.h), and names what it waited for when the limit runs out.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <functional>
#include <string>

#include "test_time.h"

namespace zv_test {

// Turns the event loop until `done` holds or `ms` milliseconds (under the machine's time scale) have passed;
// says whether it holds. The default is long enough for the emulator to start on a loaded machine. The short
// pause between turns only spares the processor while another process works.
inline bool PumpUntil(const std::function<bool()>& done, int ms = 120000, const std::string& what = {},
                      const SourcePlace where = SourcePlace::current()) {
  const int limit = ScaledMs(ms);
  QDeadlineTimer deadline(limit);
  while (!done()) {
    if (deadline.hasExpired()) {
      if (done()) return true;
      ReportTimeout(what, limit, where);
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  return true;
}

}  // namespace zv_test
