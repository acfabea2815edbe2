#include "workspace/main_form.h"

namespace zv {

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Korvane Zentrova"));
  resize(850, 700);
}

}  // namespace zv
