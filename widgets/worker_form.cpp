/*
 * Builds the cancellable progress window and the scope that shows it. A press on Cancel arrives
 * during StepProgress's event pass; it disables the button and sets CancelTag, and the job sees
 * this in StepProgress's return value. TWorkerScope creates the form with no parent, disables
 * every other window, shows the form and, on destruction, undoes this.
 */
#include "widgets/worker_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

TWorkerForm::TWorkerForm(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(QStringLiteral("  ") + tr("Progress"));
  Info = new QLabel(this);
  Info->hide();
  ProgressBar = new QProgressBar(this);
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  ProgressBar->setTextVisible(false);
  ProgressBar->setMinimumSize(289, 17);
  btCancel = new QPushButton(tr("&Cancel"), this);
  btCancel->setFocusPolicy(Qt::NoFocus);
  btCancel->setMinimumWidth(75);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(26, 16, 26, 12);
  root->addWidget(Info);
  root->addWidget(ProgressBar);
  root->addStretch(1);
  root->addWidget(btCancel, 0, Qt::AlignHCenter);
  setMinimumSize(342, 107);
  // One press is enough: the button switches itself off.
  connect(btCancel, &QPushButton::clicked, this, [this] {
    btCancel->setEnabled(false);
    CancelTag = 1;
  });
}

// The button's own visibility flag: the window itself may not be on screen.
bool TWorkerForm::IsCancelled() const { return !btCancel->isHidden() && CancelTag == 1; }

bool TWorkerForm::StepProgress(int position) {
  ProgressBar->setValue(position);
  // All events are processed here, user input included, which is how the Cancel click gets
  // through; the other windows are disabled, so only this window takes input.
  QApplication::processEvents();
  return IsCancelled();
}

void TWorkerForm::closeEvent(QCloseEvent* event) { event->ignore(); }

TWorkerScope::TWorkerScope(QWidget* main, bool show_info) : form_(std::make_unique<TWorkerForm>()) {
  disabled_ = std::make_unique<TaskWindowsDisabled>(form_.get());
  form_->Info->setVisible(show_info);
  ShowPainted(form_.get(), main);
}

TWorkerScope::~TWorkerScope() {
  // The windows are enabled again while the progress window still exists, and only then is it
  // freed.
  disabled_.reset();
  form_.reset();
}

}  // namespace zv
