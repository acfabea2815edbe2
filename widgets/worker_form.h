#pragma once
// TWorkerForm: the progress window of a job the author may cancel, with an optional line of text,
// a bar and a Cancel button. TWorkerScope shows it for the length of a scope with every other
// window of the program disabled.

#include <QWidget>
#include <memory>

#include "widgets/task_windows.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace zv {

class TWorkerForm : public QWidget {
  Q_OBJECT

 public:
  explicit TWorkerForm(QWidget* parent = nullptr);

  QLabel* Info = nullptr;  // hidden unless the caller shows it
  QProgressBar* ProgressBar = nullptr;
  QPushButton* btCancel = nullptr;
  int CancelTag = 0;  // 1 once Cancel was pressed

  // True when Cancel is shown and was pressed.
  bool IsCancelled() const;
  // The job's progress callback: moves the bar, lets pending events (a press on Cancel) through
  // once and reports whether the job should stop.
  bool StepProgress(int position);

 protected:
  // The window goes when its owner frees it, not by the window system's close.
  void closeEvent(QCloseEvent* event) override;
};

class TWorkerScope {
 public:
  // Creates the progress window, disables the other windows, shows it over `main` and paints it.
  explicit TWorkerScope(QWidget* main, bool show_info = false);
  // Enables the windows again and frees the progress window.
  ~TWorkerScope();
  TWorkerScope(const TWorkerScope&) = delete;
  TWorkerScope& operator=(const TWorkerScope&) = delete;

  TWorkerForm* Form() const { return form_.get(); }

 private:
  std::unique_ptr<TWorkerForm> form_;
  std::unique_ptr<TaskWindowsDisabled> disabled_;
};

}  // namespace zv
