#include "workspace/main_form_export.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <filesystem>

#include "document/model/quiz.h"
#include "platform/error.h"
#include "platform/shell_open.h"
#include "platform/strings.h"
#include "publish/export_quiz.h"
#include "publish/ui/options_form.h"
#include "publish/ui/preview_command.h"
#include "publish/ui/upload_form.h"
#include "publish/word_export.h"
#include "reports/ui/reports_frame.h"
#include "widgets/task_windows.h"
#include "widgets/wait_form.h"
#include "workspace/main_form.h"
#include "workspace/main_form_reports.h"

namespace zv {

MainFormExport::MainFormExport(TMainForm& form, Registry& registry, MainFormReports& reports)
    : form_(form), registry_(registry), reports_(reports), openers_(std::make_unique<QObject>()) {}

MainFormExport::~MainFormExport() {
  // An opener that ends while the window goes away has no one left to tell.
  for (QProcess* opener : openers_->findChildren<QProcess*>()) opener->disconnect();
}

void MainFormExport::Export() {
  // The upload window and the dialogs run their own event loops; one export at a time.
  if (running_ || !form_.Quiz()) return;
  running_ = true;
  form_.ClearExportFinished();
  bool again = true;
  while (again && form_.Quiz()) {
    options_requested_ = false;
    open_failure_shown_ = false;
    try {
      ExportQuiz(*form_.Quiz(), *this);
    } catch (const std::exception& e) {
      // What the driver does not report itself still ends as a message, never as a lost command.
      EndWait();
      ShowError(zv::Text(Msg::CannotExportQuiz), e.what());
    }
    again = options_requested_ && TExportOptionsForm::ShowOptions(*form_.Quiz(), registry_, &form_) == 2;
  }
  running_ = false;
}

void MainFormExport::ExportOptions() {
  if (running_ || !form_.Quiz()) return;
  if (TExportOptionsForm::ShowOptions(*form_.Quiz(), registry_, &form_) == 2) Export();
}

bool MainFormExport::CheckSyntax() { return form_.RunSyntaxCheck(); }

void MainFormExport::ShowError(const std::string& text, const std::string& detail) {
  form_.ShowMessage(MessageKind::Error, text, detail);
}

bool MainFormExport::Confirm(const std::string& text) { return form_.ShowMessage(MessageKind::Question, text, ""); }

void MainFormExport::ShowNotice(const std::string& text) { form_.ShowMessage(MessageKind::Notice, text, ""); }

void MainFormExport::BeginWait(const std::string& text) {
  EndWait();
  // No owner: a child of the disabled main window would be disabled with it.
  wait_ = std::make_unique<TWaitForm>();
  disabled_ = std::make_unique<TaskWindowsDisabled>(wait_.get());
  wait_->Info->setText(QString::fromStdString(text));
  ShowPainted(wait_.get(), &form_);
}

void MainFormExport::EndWait() {
  disabled_.reset();
  wait_.reset();
}

void MainFormExport::OpenExportOptions() { options_requested_ = true; }

bool MainFormExport::AskResultsServer(std::string& url) {
  std::string error;
  if (TReportsFrame::AskResultsServer(&form_, url, error)) return true;
  // Cancelled: the export cannot go on without a store, and the author learns where to choose one.
  if (error.empty()) {
    error = QCoreApplication::translate("MainFormExport",
                                        "The quiz sends its results to a results store. Choose one in Properties > "
                                        "Reporting, or turn reporting off.")
                .toStdString();
  }
  ShowError(zv::Text(Msg::CannotExportQuiz), error);
  return false;
}

bool MainFormExport::Upload(TQuiz& quiz, const TExportData& files) {
  return TUploadForm::Execute(quiz, files, *this, &form_);
}

void MainFormExport::ExportToWord(TQuiz& quiz, const std::filesystem::path& file) { zv::ExportToWord(quiz, file); }

void MainFormExport::OpenOutput(const std::string& path) {
  const std::filesystem::path page(path);
  // A browser refuses the emulator on a file page: the quiz's page goes to it from our own server.
  std::string target = path;
  if (page.extension() == ".html") {
    const std::string address = ServeExportedPage(page);
    if (!address.empty()) target = address;
  }
  OpenWithDesktop(target, page.parent_path().string());
}

void MainFormExport::ExportFinished(const Written& written) {
  QStringList names;
  for (const std::string& name : written.names) names << QString::fromStdString(name);
  // A course's many files are summed up after the first two.
  if (names.size() > 3) {
    const int more = static_cast<int>(names.size()) - 2;
    names = names.mid(0, 2);
    names << QCoreApplication::translate("MainFormExport", "%n more", nullptr, more);
  }
  QString list = names.value(0);
  for (int i = 1; i < names.size(); ++i) {
    list += (i + 1 == names.size() ? QCoreApplication::translate("MainFormExport", " and ") : QStringLiteral(", ")) +
            names[i];
  }
  form_.ShowExportFinished(QCoreApplication::translate("MainFormExport", "Export finished: %1 written to %2")
                               .arg(list, QString::fromStdString(written.folder)),
                           written.select);
}

void MainFormExport::RevealOutput(const std::string& path) {
  if (ShowSelectedInFileManager(path)) return;
  std::filesystem::path folder(path);
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) folder = folder.parent_path();
  OpenWithDesktop(folder.string(), folder.string());
}

void MainFormExport::OpenWithDesktop(const std::string& target, const std::string& folder) {
  const auto report = [this, folder] {
    if (open_failure_shown_) return;
    open_failure_shown_ = true;
    form_.ShowMessage(MessageKind::Error,
                      QCoreApplication::translate("MainFormExport",
                                                  "The quiz was exported, but the desktop could not open it. It is "
                                                  "in this folder:")
                          .toStdString(),
                      folder);
  };
  if (!IsOpenableTarget(target)) {
    report();
    return;
  }
  // Not waited for: the opener may run as long as the program it starts. It runs in a session of its
  // own, so the opened program does not share the terminal's signals with this one.
  auto* opener = new QProcess(openers_.get());
  opener->setProgram(QStringLiteral("xdg-open"));
  opener->setArguments({QString::fromStdString(target)});
  opener->setStandardInputFile(QProcess::nullDevice());
  opener->setStandardOutputFile(QProcess::nullDevice());
  opener->setStandardErrorFile(QProcess::nullDevice());
  opener->setChildProcessModifier([] { ::setsid(); });
  QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, report](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    report();
    opener->deleteLater();
  });
  QObject::connect(opener, &QProcess::finished, opener, [opener, report](int code, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit || code != 0) report();
    opener->deleteLater();
  });
  opener->start();
}

void MainFormExport::StoreQuizRevision() {
  if (TReportsFrame* frame = reports_.Frame()) frame->StoreQuizRevision();
}

void MainFormExport::SaveRevisionFiles(const std::filesystem::path& folder) {
  if (TReportsFrame* frame = reports_.Frame()) frame->SaveRevisionFiles(folder);
}

}  // namespace zv
