#pragma once
// TImportForm: "Import" — the other project's categories and questions as a tree with check marks;
// "Import" copies the checked questions into the open quiz.

#include <QDialog>

#include "document/files/question_import.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zv {

class TQuiz;

class TImportForm : public QDialog {
  Q_OBJECT

 public:
  // Shows the questions of the project file `fileName`; with "Import" the checked ones are added
  // to `quiz`. True when the author pressed "Import". The caller lays the outline out again.
  static bool ImportQuestions(const QString& fileName, TQuiz& quiz, QWidget* parent = nullptr);

  explicit TImportForm(QWidget* parent = nullptr);

  // Reads the file and fills the tree.
  void LoadArchive(const QString& fileName);
  // Brings the check marks and the "Import" button in line with the states.
  void UpdateCheckStates();
  TQuestionImport& Import() { return import_; }

  QTreeWidget* TreeView = nullptr;
  QLabel* lbEmpty = nullptr;
  QPushButton* btImport = nullptr;
  QPushButton* btCancel = nullptr;
  // 1 once "Import" was pressed.
  int Tag = 0;

 private:
  void ItemChanged(QTreeWidgetItem* item);

  TQuestionImport import_;
  bool filling_ = false;
};

}  // namespace zv
