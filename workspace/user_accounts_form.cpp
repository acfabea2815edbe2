/*
 * A dialog edits user id and password pairs in a two-column grid, loaded from an accounts file and
 * saved back to it. Execute builds the form, fills the grid through LoadFile and AppendAccount,
 * and returns true only when OK saved the file. Typed cells reach the grid through the delegate
 * and SetCell; OK goes through SaveAndClose, SaveFile and Accounts. Failures go through ShowError,
 * and the file choosers are plain function members, so both can be replaced after construction.
 */
#include "workspace/user_accounts_form.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/error.h"
#include "widgets/msg_form.h"
#include "widgets/qt_text.h"
#include "workspace/code_page_field.h"

namespace zv {

namespace {

// Typed cells go through the form so that a refused user id never reaches the grid.
class AccountCellDelegate : public QStyledItemDelegate {
 public:
  AccountCellDelegate(TUserAccountsForm* form) : QStyledItemDelegate(form), form_(form) {}
  // User ids and passwords are 8-bit: the cell editor takes only letters of the code page.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) GuardCodePageField(line);
    return editor;
  }
  // The model argument is ignored: SetCell writes the item itself, so a refused value leaves the
  // old text in place. An editor that is not a QLineEdit commits nothing.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line) form_->SetCell(index.row(), index.column(), line->text());
  }

 private:
  TUserAccountsForm* form_;
};

}  // namespace

TUserAccountsForm::TUserAccountsForm(std::filesystem::path file, QWidget* parent)
    : QDialog(parent), file_(std::move(file)) {
  setWindowTitle(QStringLiteral("  User Accounts"));
  setWindowFlag(Qt::Tool);
  StringGrid = new QTableWidget(1, 2, this);
  StringGrid->setHorizontalHeaderLabels({tr("User ID"), tr("Password")});
  StringGrid->verticalHeader()->hide();
  StringGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  // The delegate is parented to the form, so the dialog owns it.
  StringGrid->setItemDelegate(new AccountCellDelegate(this));
  StringGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
  StringGrid->setTabKeyNavigation(true);
  StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGrid->setStyleSheet(QStringLiteral("QHeaderView::section { border: 0; border-bottom: 1px solid #c0c0c0; }"));
  // A current cell exists from the start, so the first AddRow inserts below row 0 rather than at
  // index 0.
  StringGrid->setCurrentCell(0, 0);

  auto tool = [this](const QString& text) {
    auto* b = new QToolButton(this);
    b->setText(text);
    b->setToolTip(text);
    b->setAutoRaise(true);
    return b;
  };
  btAdd = tool(tr("Add"));
  btRemove = tool(tr("Remove"));
  btImport = tool(tr("Import"));
  btExport = tool(tr("Export"));
  btOK = new QPushButton(tr("OK"), this);
  btCancel = new QPushButton(tr("Cancel"), this);
  btOK->setDefault(true);

  auto* tools = new QHBoxLayout;
  for (QToolButton* b : {btAdd, btRemove, btImport, btExport}) tools->addWidget(b);
  tools->addStretch(1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(btOK);
  bottom->addWidget(btCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addWidget(StringGrid, 1);
  layout->addLayout(bottom);

  // The message form is only the default; any handler assigned later receives the same text and
  // detail.
  ShowError = [](const QString& text, const QString& detail) { TMsgForm::ShowMsg(TMsgForm::kError, text, detail); };
  ChooseImportFile = [this] {
    return QFileDialog::getOpenFileName(this, tr("Import"), QString(), tr("Text Files (*.txt)"));
  };
  ChooseExportFile = [this] {
    return QFileDialog::getSaveFileName(this, tr("Export"), QString(), tr("Text Files (*.txt)"));
  };
  connect(btAdd, &QToolButton::clicked, this, &TUserAccountsForm::AddRow);
  connect(btRemove, &QToolButton::clicked, this, &TUserAccountsForm::RemoveRow);
  connect(btImport, &QToolButton::clicked, this, &TUserAccountsForm::Import);
  connect(btExport, &QToolButton::clicked, this, &TUserAccountsForm::Export);
  connect(btOK, &QPushButton::clicked, this, &TUserAccountsForm::SaveAndClose);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(466, 473);
}

bool TUserAccountsForm::SetCell(int row, int column, const QString& text) {
  // Out-of-range positions are refused silently, with no message.
  if (row < 0 || row >= StringGrid->rowCount() || column < 0 || column > 1) return false;
  // The check runs on the 8-bit text that Accounts would later save. A refusal returns before any
  // item is touched.
  if (column == 0 && !IsValidUserId(AnsiFromQt(text))) {
    ShowError(tr("A user ID cannot contain a comma."),
              tr("The comma separates the user ID from the password in the accounts file."));
    return false;
  }
  QTableWidgetItem* item = StringGrid->item(row, column);
  // Rows made by insertRow have no items until a value is set.
  if (!item) {
    item = new QTableWidgetItem;
    StringGrid->setItem(row, column, item);
  }
  item->setText(text);
  return true;
}

std::vector<UserAccount> TUserAccountsForm::Accounts() const {
  std::vector<UserAccount> accounts;
  for (int r = 0; r < StringGrid->rowCount(); ++r) {
    // A missing item reads as empty, so blank rows still produce an account with an empty id and
    // password.
    auto cell = [&](int c) { return StringGrid->item(r, c) ? StringGrid->item(r, c)->text() : QString(); };
    accounts.push_back({AnsiFromQt(cell(0)), AnsiFromQt(cell(1))});
  }
  return accounts;
}

void TUserAccountsForm::AppendAccount(const UserAccount& account) {
  const auto empty = [this](int r) {
    for (int c = 0; c < 2; ++c) {
      if (StringGrid->item(r, c) && !StringGrid->item(r, c)->text().isEmpty()) return false;
    }
    return true;
  };
  int row = 0;
  // In a fresh form, the single row has no items, so the first account fills row 0. Otherwise it
  // is appended: with 3 rows, the new one gets index 3.
  if (StringGrid->rowCount() != 1 || !empty(0)) {
    row = StringGrid->rowCount();
    StringGrid->insertRow(row);
  }
  StringGrid->setItem(row, 0, new QTableWidgetItem(QtFromAnsi(account.UserId)));
  StringGrid->setItem(row, 1, new QTableWidgetItem(QtFromAnsi(account.Password)));
}

bool TUserAccountsForm::LoadFile(const std::filesystem::path& file) {
  try {
    // The file is read completely before the loop starts, so a read error adds no rows. Loaded
    // accounts are added after the existing rows and never replace them.
    for (const UserAccount& a : LoadUserAccountsFile(file)) AppendAccount(a);
    return true;
  } catch (const Error& e) {
    ShowError(tr("Cannot read the accounts file."), QString::fromStdString(e.what()));
    return false;
  }
}

bool TUserAccountsForm::SaveFile(const std::filesystem::path& file) {
  try {
    SaveUserAccountsFile(file, Accounts());
    return true;
  } catch (const Error& e) {
    ShowError(tr("Cannot save the accounts file."), QString::fromStdString(e.what()));
    return false;
  }
}

void TUserAccountsForm::AddRow() {
  // With no current row, currentRow is -1 and the new empty row goes to the top.
  const int row = StringGrid->currentRow() + 1;
  StringGrid->insertRow(row);
  StringGrid->setCurrentCell(row, 0);
}

void TUserAccountsForm::RemoveRow() {
  // The last row is cleared instead of removed, so the grid never drops below one row. setItem
  // deletes the replaced items.
  if (StringGrid->rowCount() <= 1) {
    StringGrid->setItem(0, 0, new QTableWidgetItem);
    StringGrid->setItem(0, 1, new QTableWidgetItem);
    return;
  }
  // Example: with 3 rows and row 2 current, row 2 is removed and the selection moves to min(2, 1)
  // = 1.
  const int row = std::max(0, StringGrid->currentRow());
  StringGrid->removeRow(row);
  StringGrid->setCurrentCell(std::min(row, StringGrid->rowCount() - 1), 0);
}

void TUserAccountsForm::Import() {
  const QString name = ChooseImportFile();
  // An empty name means the chooser was cancelled.
  if (!name.isEmpty()) LoadFile(std::filesystem::path(name.toStdString()));
}

void TUserAccountsForm::Export() {
  const QString name = ChooseExportFile();
  if (name.isEmpty()) return;
  // The chosen name goes through UserAccountsExportName before saving.
  SaveFile(std::filesystem::path(UserAccountsExportName(name.toStdString())));
}

void TUserAccountsForm::SaveAndClose() {
  // When saving fails, the dialog stays open with its rows intact.
  if (SaveFile(file_)) accept();
}

bool TUserAccountsForm::Execute(const std::filesystem::path& file, QWidget* parent) {
  TUserAccountsForm form(file, parent);
  // A read failure shows its message but still opens the dialog.
  form.LoadFile(file);
  return form.exec() == QDialog::Accepted;
}

}  // namespace zv
