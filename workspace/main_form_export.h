#pragma once
// The main window's Export and Export Options commands, and the main window as the export's host:
// the syntax check, the message box, the wait window, the options dialog, the upload window, the
// document, opening the output and the Reports page's revisions.

#include <memory>

#include "publish/export_host.h"

class QObject;

namespace zv {

class MainFormReports;
class Registry;
class TaskWindowsDisabled;
class TMainForm;
class TWaitForm;

class MainFormExport : public ExportHost {
 public:
  MainFormExport(TMainForm& form, Registry& registry, MainFormReports& reports);
  ~MainFormExport() override;
  MainFormExport(const MainFormExport&) = delete;
  MainFormExport& operator=(const MainFormExport&) = delete;

  // Exports the open quiz; when the export asked for the options dialog (its folder is missing),
  // the dialog opens once the export has ended, and its Export button exports again.
  void Export();
  // The options dialog; its Export button exports.
  void ExportOptions();

  // ExportHost
  bool CheckSyntax() override;
  void ShowError(const std::string& text, const std::string& detail) override;
  bool Confirm(const std::string& text) override;
  void ShowNotice(const std::string& text) override;
  void BeginWait(const std::string& text) override;
  void EndWait() override;
  void OpenExportOptions() override;
  bool AskResultsServer(std::string& url) override;
  bool Upload(TQuiz& quiz, const TExportData& files) override;
  void ExportToWord(TQuiz& quiz, const std::filesystem::path& file) override;
  void OpenOutput(const std::string& path) override;
  void RevealOutput(const std::string& path) override;
  void ExportFinished(const Written& written) override;
  void StoreQuizRevision() override;
  void SaveRevisionFiles(const std::filesystem::path& folder) override;

 private:
  // Hands `target` to the desktop's opener without waiting for it; when the opener cannot be
  // started or reports that it could not open the target, says so with the folder that holds the
  // exported quiz.
  void OpenWithDesktop(const std::string& target, const std::string& folder);

  TMainForm& form_;
  Registry& registry_;
  MainFormReports& reports_;
  bool running_ = false;
  bool options_requested_ = false;
  // One export tells once that the desktop could not open its output, however many openings failed.
  bool open_failure_shown_ = false;
  std::unique_ptr<TWaitForm> wait_;
  std::unique_ptr<TaskWindowsDisabled> disabled_;
  // Parent of the desktop openers still running; they end with it.
  std::unique_ptr<QObject> openers_;
};

}  // namespace zv
