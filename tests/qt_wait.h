#pragma once
// The one wait of the window tests: turns the event loop until a condition holds, within a limit under the
// machine's time scale (test_time.h), and names what it waited for when the limit runs out.

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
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

// Closes the modal windows that are open, the innermost first, so that the exec() a test waits in returns.
inline void CloseModalWindows() {
  for (int i = 0; i < 20; ++i) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
  }
}

// For what happens while the test's own code waits inside a modal exec(): calls `step` from the event loop
// and again after each turn while it answers false, until it answers true. If `ms` milliseconds (under the
// machine's time scale) pass first, it names `what` it waited for and closes the modal windows, so that a
// window that never opens or never finishes fails the test at once instead of hanging it. The steps end when
// the returned watch goes, so none reaches into what the test has left behind.
[[nodiscard]] inline std::unique_ptr<QObject> StepUntil(std::function<bool()> step, const std::string& what,
                                                        int ms = 30000,
                                                        const SourcePlace where = SourcePlace::current()) {
  // Each turn arms the next with a copy of itself; the step's own state is shared between the copies.
  struct Turn {
    std::shared_ptr<std::function<bool()>> step;
    std::string what;
    int limit;
    SourcePlace where;
    QDeadlineTimer deadline;
    QObject* watch;
    void operator()() const {
      if ((*step)()) return;
      if (deadline.hasExpired()) {
        ReportTimeout(what, limit, where);
        CloseModalWindows();
        return;
      }
      QTimer::singleShot(10, watch, *this);
    }
  };
  auto watch = std::make_unique<QObject>();
  const int limit = ScaledMs(ms);
  QTimer::singleShot(0, watch.get(),
                     Turn{std::make_shared<std::function<bool()>>(std::move(step)), what, limit, where,
                          QDeadlineTimer(limit), watch.get()});
  return watch;
}

// What a wait names a widget by: its class and, when it has them, its object name and its window's title.
inline std::string WidgetName(const QWidget* w) {
  std::string name = w->metaObject()->className();
  if (!w->objectName().isEmpty()) name += " \"" + w->objectName().toStdString() + "\"";
  if (!w->window()->windowTitle().isEmpty()) name += " in \"" + w->window()->windowTitle().toStdString() + "\"";
  return name;
}

// Makes `w`'s window the active one, as the author's click on it does, and waits for the window system's
// activation to arrive (QEvent::WindowActivate). After a show, a dialog, a Save or a page switch the window is
// not active yet, and a shortcut pressed before it is goes nowhere. A visible pop-up counts as active.
inline bool AwaitActiveWindow(QWidget* w, int ms = 30000, const SourcePlace where = SourcePlace::current()) {
  QWidget* window = w->window();
  if (!window->isActiveWindow()) {
    window->raise();
    window->activateWindow();
  }
  return PumpUntil([window] { return window->isActiveWindow(); }, ms,
                   "the window of " + WidgetName(w) + " to become the active one", where);
}

// Gives `target` the keyboard before keys are sent to it: its window is made active (above), then `target`
// takes the focus (QApplication::focusChanged), as the author's click there does. A key sent to a widget
// without the focus of an active window reaches neither its shortcuts nor, for many controls, its editing.
inline bool AwaitKeyboard(QWidget* target, int ms = 30000, const SourcePlace where = SourcePlace::current()) {
  if (!AwaitActiveWindow(target, ms, where)) return false;
  if (!target->hasFocus()) target->setFocus(Qt::OtherFocusReason);
  return PumpUntil([target] { return target->window()->isActiveWindow() && target->hasFocus(); }, ms,
                   WidgetName(target) + " to have the keyboard focus", where);
}

}  // namespace zv_test
