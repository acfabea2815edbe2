// The main window's Help menu, the start page's banner and File > Import Questions.

#include "document/environment/settings_data.h"
#include "document/model/quiz.h"
#include "document/outline/outline_editor.h"
#include "workspace/about_form.h"
#include "workspace/banner.h"
#include "workspace/help_menu.h"
#include "workspace/import_form.h"
#include "workspace/intro_frame.h"
#include "workspace/main_form.h"

namespace zv {

void TMainForm::BuildHelpMenu() {
  const THelpMenu help = zv::BuildHelpMenu(HelpMenu, [] { TAboutForm::ShowAbout(); });
  itAbout = help.itAbout;
}

void TMainForm::BuildBanner() {
  // The banner's "halt" closes this window the normal way, so a modified quiz is offered for saving.
  banner_ = new TBanner(intro_->pFlashIntro, players_);
  banner_->LoadBanner(SettingsData.CheckForUpdate);
}

void TMainForm::ImportCommand() {
  if (!quiz_ || StartPageShown()) return;
  const QString path = dialogs_->OpenProjectName(this, QString::fromStdString(SettingsData.LastFolder));
  if (path.isEmpty()) return;
  // The import marks the quiz modified and reports the files it could not copy.
  if (TImportForm::ImportQuestions(path, *quiz_, this)) {
    Outline(*quiz_).UpdateLayout();
    Outline(*quiz_).Redraw();
    UpdateEditButtons();
  }
}

}  // namespace zv
