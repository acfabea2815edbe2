#pragma once
// While a long job runs on the user-interface thread, every other window of the program is
// disabled so the author can reach nothing but the progress window. The guard re-enables exactly
// the windows it disabled when it goes out of scope, also when the job throws.

#include <QPointer>
#include <QWidget>
#include <vector>

namespace zv {

class TaskWindowsDisabled {
 public:
  // Disables every enabled top-level window except `keep` (the wait or progress window).
  explicit TaskWindowsDisabled(const QWidget* keep);
  ~TaskWindowsDisabled();
  TaskWindowsDisabled(const TaskWindowsDisabled&) = delete;
  TaskWindowsDisabled& operator=(const TaskWindowsDisabled&) = delete;

 private:
  std::vector<QPointer<QWidget>> disabled_;
};

// Shows a window centred on `main` (or where it is) and lets the window system map and paint it
// before a job that does not run the event loop starts. Input events stay queued.
void ShowPainted(QWidget* window, const QWidget* main);

}  // namespace zv
