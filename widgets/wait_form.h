#pragma once
// TWaitForm: a small window with one line of text ("Building...", "Exporting...") shown while a
// job that cannot be cancelled runs.

#include <QWidget>
#include <functional>

class QLabel;

namespace zv {

class TWaitForm : public QWidget {
  Q_OBJECT

 public:
  explicit TWaitForm(QWidget* parent = nullptr);
  QLabel* Info = nullptr;
};

// Disables every window of the program, shows the wait window with `info` over `main` and paints
// it, then runs `job` synchronously. The windows are enabled again and the wait window freed on
// every path; an exception of the job goes on to the caller.
void RunWithWaitForm(QWidget* main, const QString& info, const std::function<void()>& job);

}  // namespace zv
