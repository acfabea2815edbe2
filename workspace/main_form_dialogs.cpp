/*
 * Gives MainFormDialogs its default behaviour: each question goes to the program's message box and
 * each file choice to a modal file dialog, so a subclass can replace any one of them. Answers
 * become the values callers test: 1 means Yes or OK, and an empty path means cancelled.
 */
#include "workspace/main_form_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

#include "widgets/msg_form.h"
#include "workspace/compatibility_form.h"

namespace zv {

QString ProjectFileFilter() { return QObject::tr("Zentrova Files (*.pzv *.PZV)"); }

int MainFormDialogs::ShowMsg(TMsgForm::Kind kind, const QString& text1, const QString& text2) {
  return TMsgForm::ShowMsg(kind, text1, text2);
}

MainFormDialogs::SaveAnswer MainFormDialogs::AskSaveChanges(QWidget* /*parent*/, const QString& file_title) {
  const int answer =
      TMsgForm::ShowMsg(TMsgForm::kQuestionCancel, QObject::tr("Save changes to '%1' ?").arg(file_title), QString());
  // The message box gives 1 for Yes and 2 for No; any other value, such as closing the box, counts
  // as Cancel.
  if (answer == 1) return SaveAnswer::Yes;
  if (answer == 2) return SaveAnswer::No;
  return SaveAnswer::Cancel;
}

void MainFormDialogs::ShowSystemError(QWidget* /*parent*/, const QString& text) {
  TMsgForm::ShowMsg(TMsgForm::kError, text, QString());
}

QString MainFormDialogs::OpenProjectName(QWidget* parent, const QString& folder) {
  QFileDialog dialog(parent, QObject::tr("Open"), folder, ProjectFileFilter());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // A dialog accepted with no file selected also gives the empty name, the same as Cancel.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

QString MainFormDialogs::SaveProjectName(QWidget* parent, const QString& folder, const QString& file_title) {
  QFileDialog dialog(parent, QObject::tr("Save As"), folder, ProjectFileFilter());
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // A name typed without the extension is the project file of that name.
  dialog.setDefaultSuffix(QStringLiteral("pzv"));
  // Replacing an existing file is asked by the caller, once it knows no other copy holds the file.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // Offers the current project title as the name to save under.
  dialog.selectFile(file_title);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

int MainFormDialogs::Compatibility() { return TCompatibilityForm::Execute(); }

bool MainFormDialogs::ConfirmOverwrite(QWidget* /*parent*/, const QString& path) {
  // Only the message box's 1 counts as Yes; every other answer returns false.
  return TMsgForm::ShowMsg(TMsgForm::kQuestion, QObject::tr("%1 already exists.").arg(QFileInfo(path).fileName()),
                           QObject::tr("Do you want to replace it?")) == 1;
}

}  // namespace zv
