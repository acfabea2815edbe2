#include "widgets/select_directory.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace zv {

namespace {

// The folder dialog that refuses to end with a folder the selection rules did not allow.
class FolderDialog : public QFileDialog {
 public:
  FolderDialog(QWidget* parent, std::function<bool()> may_accept)
      : QFileDialog(parent), may_accept_(std::move(may_accept)) {}
  void accept() override {
    if (may_accept_()) QFileDialog::accept();
  }

 private:
  std::function<bool()> may_accept_;
};

}  // namespace

TSelectDirectory::~TSelectDirectory() = default;

void TSelectDirectory::SelectionChanged(const QString& path) {
  bool can_accept = !path.isEmpty() && QFileInfo(path).isDir();
  if (OnSelChanged) OnSelChanged(this, path, can_accept);
  DoSelChanged(path, can_accept);
  can_accept_ = can_accept;
  UpdateOkButton();
}

void TSelectDirectory::UpdateOkButton() {
  if (!dialog_) return;
  if (auto* box = dialog_->findChild<QDialogButtonBox*>()) {
    for (QAbstractButton* b : box->buttons()) {
      if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) b->setEnabled(can_accept_);
    }
  }
}

bool TSelectDirectory::Execute() {
  can_accept_ = false;
  FolderDialog dialog(QApplication::activeWindow(), [this] { return can_accept_; });
  dialog_ = &dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (!Title.isEmpty()) dialog.setWindowTitle(Title);
  if (!StatusText.isEmpty() && !NewDialogStyle) {
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
      grid->addWidget(new QLabel(StatusText, &dialog), grid->rowCount(), 0, 1, grid->columnCount());
    }
  }
  // The name box stays for typing a path only when asked for.
  if (auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit")) edit->setEnabled(EditBox || NewDialogStyle);
  // A folder given with a trailing "/" is the folder itself, selected in its parent, not its inside.
  if (!Path.isEmpty()) Path = QDir::cleanPath(Path);
  if (!Path.isEmpty() && QFileInfo(Path).isDir()) {
    const QFileInfo info(Path);
    dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.absoluteFilePath());
  } else if (!Path.isEmpty()) {
    // A path that does not exist opens at the nearest existing folder above it, with nothing selected.
    QDir dir(QFileInfo(Path).absolutePath());
    while (!dir.exists() && dir.cdUp()) {
    }
    dialog.setDirectory(dir);
  }
  QObject::connect(&dialog, &QFileDialog::currentChanged, this, [this](const QString& p) { SelectionChanged(p); });
  // A folder typed or picked into the name box is judged like a selection; this runs after the
  // dialog's own enabling of its button, so the rule has the last word.
  if (auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit")) {
    QObject::connect(edit, &QLineEdit::textChanged, this, [this, &dialog](const QString& text) {
      const QString path = text.isEmpty() ? QString() : dialog.directory().absoluteFilePath(text);
      QTimer::singleShot(0, this, [this, path] { SelectionChanged(path); });
    });
  }
  QTimer::singleShot(0, this, [this, &dialog] {
    if (!dialog.selectedFiles().isEmpty() && !Path.isEmpty() && QFileInfo(Path).isDir()) {
      SelectionChanged(QFileInfo(Path).absoluteFilePath());
    } else {
      UpdateOkButton();
    }
    int left = dialog.x(), top = dialog.y();
    const int old_left = left, old_top = top;
    if (OnSetPosition) OnSetPosition(this, left, top, dialog.height(), dialog.width());
    DoSetPosition(left, top, dialog.height(), dialog.width());
    if (left != old_left || top != old_top) dialog.move(left, top);
  });
  const bool ok = dialog.exec() == QDialog::Accepted;
  dialog_ = nullptr;
  if (!ok) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  Path = chosen.first();
  return true;
}

}  // namespace zv
