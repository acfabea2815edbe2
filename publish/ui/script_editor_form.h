#pragma once
// "Code": edits one of the server scripts for the open quiz. The quiz's own copy lives in its
// working folder under the script's name and travels with the project; without it the data tree's
// default is deployed. The text's bytes and line ends are kept as they were loaded.

#include <QDialog>
#include <QString>
#include <functional>
#include <string>

class QsciScintilla;
class QMenu;
class QPushButton;

namespace zv {

class TQuiz;

class TCodeEditorForm : public QDialog {
  Q_OBJECT

 public:
  TCodeEditorForm(TQuiz& quiz, std::string script, QWidget* parent = nullptr);

  // Edits the script ("login.php", "savetodisk.php", "sendemail.php", "reportscore.php") for the
  // quiz; after Save with changes the quiz's copy is written and the quiz marked modified.
  static void EditScript(TQuiz& quiz, const std::string& script, QWidget* parent = nullptr);

  // Loads the quiz's copy when there is one, else the default; clears the modified flag.
  void LoadScript();
  // Writes the text as the quiz's copy when it was modified; true when written.
  bool SaveScript();
  // After the question: reloads the default and deletes the quiz's copy at once.
  void RestoreDefault();
  // "Save As...": the text into a file the author chooses (the quiz's copy is not touched).
  void SaveAs();
  // The edit menu with its commands enabled as the editor allows.
  QMenu* BuildEditMenu();

  // Asks a Yes/No question; replaceable for tests.
  std::function<bool(const QString&)> Ask;
  // Chooses the file for "Save As..."; empty when cancelled. Replaceable for tests.
  std::function<QString(const QString& suggested)> ChooseSaveFile;

  QsciScintilla* Editor = nullptr;
  QPushButton* btRestore = nullptr;
  QPushButton* btSave = nullptr;
  QPushButton* btCancel = nullptr;

 private:
  void SetBytes(const std::string& bytes);
  std::string Bytes() const;
  std::string OwnCopy() const;
  std::string DefaultScript() const;

  TQuiz& quiz_;
  std::string script_;
  bool utf8_ = true;
};

}  // namespace zv
