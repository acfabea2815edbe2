// File > Properties... (F7): the quiz properties dialog on the open quiz, with the certificate
// designer and the manifest dialog behind its buttons.

#include "document/model/quiz.h"
#include "reports/ui/reports_frame.h"
#include "workspace/certificate_form.h"
#include "workspace/design_frame.h"
#include "workspace/main_form.h"
#include "workspace/manifest_form.h"
#include "workspace/quiz_properties_form.h"

namespace zv {

void TMainForm::InstallPropertiesServices() {
  PropertiesServices& services = TPropertiesForm::Services();
  services.editCertificate = [](TQuiz& quiz, QWidget* parent) { return TCertificateForm::Execute(quiz, parent); };
  services.editManifest = [](TQuiz& quiz, QWidget* parent) { return TManifestForm::Execute(quiz, parent); };
}

void TMainForm::PropertiesCommand() {
  if (!quiz_ || StartPageShown()) return;
  TPropertiesForm::Execute(*quiz_, this);
  // Whichever button closed the dialog: the login's custom field may have changed, and the
  // preview movie carries settings of the dialog that only a rebuild shows.
  if (TReportsFrame* reports = ReportsFrame()) reports->UpdateCustomFieldColumn();
  design_->btNeedRefresh->show();
}

}  // namespace zv
