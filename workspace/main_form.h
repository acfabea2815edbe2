#pragma once
// The program's main window.

#include <QMainWindow>

namespace zv {

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainForm(QWidget* parent = nullptr);
};

}  // namespace zv
