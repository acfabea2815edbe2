#pragma once
// TGradeForm: edits one result grade, its status text and its score range in percent.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace zv {

class TGradeForm : public QDialog {
  Q_OBJECT

 public:
  explicit TGradeForm(QWidget* parent = nullptr);

  // Shows the grade (a bound of -1 shows an empty box); true after OK, with the status as typed
  // and the bounds read back (an unreadable from is 0, an unreadable to is 100).
  static bool Execute(QString& status, int& from, int& to, QWidget* parent = nullptr);

  // OK is allowed when both bounds are whole numbers within 0..100, to is not below from and the
  // status is not empty after trimming.
  static bool IsValid(const QString& status, const QString& from, const QString& to);

  void Fill(const QString& status, int from, int to);
  void Validate();

  QLineEdit* edStatus = nullptr;
  QLineEdit* edFrom = nullptr;
  QLineEdit* edTo = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;
};

}  // namespace zv
