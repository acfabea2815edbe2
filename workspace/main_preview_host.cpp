/*
 * Passes the preview command's requests on to the main window: syntax check, messages, design
 * tabs, picking and saving a result file. It keeps its own wait window, which puts the other task
 * windows under a TaskWindowsDisabled while it is shown.
 */
#include "workspace/main_preview_host.h"

#include <QLabel>

#include "widgets/task_windows.h"
#include "widgets/wait_form.h"
#include "workspace/main_form.h"

namespace zv {

MainPreviewHost::MainPreviewHost(TMainForm& main) : main_(main) {}

MainPreviewHost::~MainPreviewHost() { EndWait(); }

bool MainPreviewHost::RunSyntaxCheck() { return main_.RunSyntaxCheck(); }

void MainPreviewHost::ShowError(const std::string& text, const std::string& detail) {
  main_.ShowMessage(MessageKind::Error, text, detail);
}

void MainPreviewHost::ShowNotice(const std::string& text) {
  QString shown = QString::fromStdString(text);
  // Windows line breaks become single newlines before the text reaches the message box.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  main_.ShowMessage(MessageKind::Notice, shown.toStdString(), "");
}

void MainPreviewHost::BeginWait(const std::string& text) {
  // A wait already shown is ended first, so only one wait window exists at a time.
  EndWait();
  wait_ = std::make_unique<TWaitForm>();
  wait_->Info->setText(QString::fromStdString(text));
  disabled_ = std::make_unique<TaskWindowsDisabled>(wait_.get());
  ShowPainted(wait_.get(), &main_);
}

void MainPreviewHost::EndWait() {
  // The windows come back before the wait window goes, so focus returns to the main window.
  disabled_.reset();
  wait_.reset();
}

void MainPreviewHost::SaveResultFile(const std::string& result) {
  zv::SaveResultFile(&main_, main_.Quiz(), result, *this);
}

void MainPreviewHost::BuildDesignTabs(const std::string& element) { main_.BuildDesignTabs(element); }

void MainPreviewHost::EndPicking() { main_.EndPicking(); }

}  // namespace zv
