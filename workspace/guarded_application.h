#pragma once
// The program's application object. Every event, and with it every slot a click, key or timer
// runs, is delivered inside a guard: a zv::Error that a command let through is shown to the
// author instead of ending the program with the work unsaved.

#include <QApplication>
#include <functional>

namespace zv {

class TGuardedApplication : public QApplication {
 public:
  TGuardedApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // How an escaped error's text reaches the author: the message box unless replaced.
  std::function<void(const QString&)> ShowError;
};

}  // namespace zv
