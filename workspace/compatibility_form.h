#pragma once
// TCompatibilityForm: asks before a project of an older format is saved in the current one.

#include <QDialog>

class QLabel;
class QPushButton;

namespace zv {

class TCompatibilityForm : public QDialog {
  Q_OBJECT

 public:
  // 0 Cancel (also when the window is closed otherwise), 1 Save, 2 Save As.
  static int Execute();

  explicit TCompatibilityForm(QWidget* parent = nullptr);

  QLabel* Image = nullptr;
  QLabel* lbInfo = nullptr;
  QPushButton* btSave = nullptr;
  QPushButton* btSaveAs = nullptr;
  QPushButton* btCancel = nullptr;
  int Tag = 0;
};

}  // namespace zv
