#pragma once
// The main window's side of the preview: its message box, wait window, preview flag and Syntax
// Check list, as the Preview command and the preview windows ask for them.

#include <memory>
#include <string>

#include "publish/ui/preview_command.h"

class QWidget;

namespace zv {

class TMainForm;
class TWaitForm;
class TaskWindowsDisabled;

class MainPreviewHost final : public PreviewCommandHost {
 public:
  explicit MainPreviewHost(TMainForm& main);
  ~MainPreviewHost() override;

  bool RunSyntaxCheck() override;
  void ShowError(const std::string& text, const std::string& detail) override;
  void ShowNotice(const std::string& text) override;
  void BeginWait(const std::string& text) override;
  void EndWait() override;
  void SaveResultFile(const std::string& result) override;
  void BuildDesignTabs(const std::string& element) override;
  void EndPicking() override;

 private:
  TMainForm& main_;
  std::unique_ptr<TWaitForm> wait_;
  std::unique_ptr<TaskWindowsDisabled> disabled_;
};

}  // namespace zv
