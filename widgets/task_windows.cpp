#include "widgets/task_windows.h"

#include <QApplication>
#include <QWindow>

namespace zv {

TaskWindowsDisabled::TaskWindowsDisabled(const QWidget* keep) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == keep || !w->isEnabled()) continue;
    w->setEnabled(false);
    disabled_.emplace_back(w);
  }
}

TaskWindowsDisabled::~TaskWindowsDisabled() {
  for (auto& w : disabled_) {
    if (w) w->setEnabled(true);
  }
}

void ShowPainted(QWidget* window, const QWidget* main) {
  window->adjustSize();
  if (main) window->move(main->geometry().center() - window->rect().center());
  window->show();
  window->raise();
  // A window becomes visible only after the window system has mapped it; wait a few rounds for
  // that, without handing any key or mouse input to the (disabled) windows.
  for (int i = 0; i < 50; ++i) {
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    if (window->windowHandle() && window->windowHandle()->isExposed()) break;
  }
  window->repaint();
}

}  // namespace zv
