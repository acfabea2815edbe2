#pragma once
// The questions the main window asks the author and the dialogs it opens, in one place, so that
// window tests can answer them from a script instead of a modal window.

#include <QString>

#include "widgets/msg_form.h"

class QWidget;

namespace zv {

class MainFormDialogs {
 public:
  enum class SaveAnswer { Yes, No, Cancel };

  virtual ~MainFormDialogs() = default;
  // The program's message box; 1 for OK or Yes.
  virtual int ShowMsg(TMsgForm::Kind kind, const QString& text1, const QString& text2);
  // "Save changes to '%s' ?" with Yes, No and Cancel.
  virtual SaveAnswer AskSaveChanges(QWidget* parent, const QString& file_title);
  // A plain system error box captioned with the program's name.
  virtual void ShowSystemError(QWidget* parent, const QString& text);
  // The project Open dialog; empty when cancelled.
  virtual QString OpenProjectName(QWidget* parent, const QString& folder);
  // The project Save As dialog, which leaves the overwrite question to ConfirmOverwrite; empty
  // when cancelled.
  virtual QString SaveProjectName(QWidget* parent, const QString& folder, const QString& file_title);
  // The conversion notice before an old project is saved: 0 cancel, 1 save, 2 save as.
  virtual int Compatibility();
  // "Overwrite" question for an existing file Save As would replace; true for Yes.
  virtual bool ConfirmOverwrite(QWidget* parent, const QString& path);
};

// The file filter of the project dialogs: both letter cases of the extension.
QString ProjectFileFilter();

}  // namespace zv
