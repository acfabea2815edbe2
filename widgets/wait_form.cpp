#include "widgets/wait_form.h"

#include <QLabel>
#include <QVBoxLayout>
#include <memory>

#include "widgets/task_windows.h"

namespace zv {

TWaitForm::TWaitForm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowModality(Qt::NonModal);
  Info = new QLabel(this);
  Info->setAlignment(Qt::AlignCenter);
  Info->setMinimumWidth(210);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(9, 12, 9, 12);
  root->addWidget(Info);
  setMinimumSize(228, 41);
}

void RunWithWaitForm(QWidget* main, const QString& info, const std::function<void()>& job) {
  // No owner: a child of a disabled main window would be disabled with it.
  auto form = std::make_unique<TWaitForm>();
  TaskWindowsDisabled disabled(form.get());
  form->Info->setText(info);
  ShowPainted(form.get(), main);
  job();
}

}  // namespace zv
