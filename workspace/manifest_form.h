#pragma once
// TManifestForm: the course manifest settings a SCORM package is written with: course identifier,
// title, description, version and subject, the SCORM version, the SCO identifier and title, and
// whether the quiz's passing score goes in as the mastery score.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace zv {

class TNewNotebook;
class TNewTabSet;
class TQuiz;
class TToolBtn;

class TManifestForm : public QDialog {
  Q_OBJECT

 public:
  // Shows the dialog for the quiz; true when "OK" wrote the settings into it and marked the quiz
  // modified.
  static bool Execute(TQuiz& quiz, QWidget* parent = nullptr);

  explicit TManifestForm(QWidget* parent = nullptr);
  void LoadFrom(const TQuiz& quiz);
  void StoreInto(TQuiz& quiz) const;
  // The enabling rules of the version, subject and mastery controls.
  void UpdateEnabling();

  TNewTabSet* TabSet = nullptr;
  TNewNotebook* Notebook = nullptr;
  QLineEdit* edCourseIdentifier = nullptr;
  QLineEdit* edCourseTitle = nullptr;
  QPlainTextEdit* memoCourseDescription = nullptr;
  QCheckBox* ckCourseVersion = nullptr;
  QLineEdit* edCourseVersion = nullptr;
  QCheckBox* ckCourseSubject = nullptr;
  QLineEdit* edCourseSubject = nullptr;
  QRadioButton* rbSCO12 = nullptr;
  QRadioButton* rbSCO2004 = nullptr;
  QLineEdit* edSCOIdentifier = nullptr;
  QLineEdit* edSCOTitle = nullptr;
  QCheckBox* ckSCOMasterScore = nullptr;
  QLabel* lbSCOMasterScore = nullptr;
  TToolBtn* btHelp = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;
  int Tag = 0;
};

}  // namespace zv
