#pragma once
// TUserAccountsForm: the quiz's user accounts (user id and password per row) in a grid, loaded
// from and saved to an accounts file, with import and export of such files.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <vector>

#include "document/files/user_accounts_list.h"

class QTableWidget;
class QToolButton;
class QPushButton;

namespace zv {

class TUserAccountsForm : public QDialog {
  Q_OBJECT

 public:
  TUserAccountsForm(std::filesystem::path file, QWidget* parent = nullptr);

  // Edits the accounts file; true when OK saved it.
  static bool Execute(const std::filesystem::path& file, QWidget* parent = nullptr);

  // Adds the accounts of a file after the rows there are (the first row when it is the only one and
  // empty); false with a message when the file cannot be read.
  bool LoadFile(const std::filesystem::path& file);
  // Writes the rows (deletes the file when none is filled); false with a message on failure.
  bool SaveFile(const std::filesystem::path& file);
  void AddRow();
  void RemoveRow();
  void Import();
  void Export();
  // OK: saves to the dialog's file and closes when that worked.
  void SaveAndClose();

  // Puts a typed value into a cell; a user id holding a comma is refused with a message and the
  // cell keeps its value. True when the value was taken.
  bool SetCell(int row, int column, const QString& text);
  std::vector<UserAccount> Accounts() const;

  // Replaceable for tests: the message shown for refused input and failures, and the file choosers
  // (empty when cancelled).
  std::function<void(const QString& text, const QString& detail)> ShowError;
  std::function<QString()> ChooseImportFile;
  std::function<QString()> ChooseExportFile;

  QTableWidget* StringGrid = nullptr;
  QToolButton* btAdd = nullptr;
  QToolButton* btRemove = nullptr;
  QToolButton* btImport = nullptr;
  QToolButton* btExport = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

 private:
  void AppendAccount(const UserAccount& account);

  std::filesystem::path file_;
};

}  // namespace zv
