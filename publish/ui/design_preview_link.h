#pragma once
// The Design page's ties to publishing: its preview is the design preview frame over the player
// control, and its rebuild is a preview build of the player movie laid out in the preview folder.

#include <memory>
#include <string>

#include "publish/ui/preview_command.h"
#include "publish/ui/preview_design_frame.h"
#include "widgets/design_page_host.h"

namespace zv {

// The design preview frame as the Design page's preview.
class TMngPrevLink : public DesignPreview {
 public:
  explicit TMngPrevLink(TMngPrev* frame) : frame_(frame) {}
  QWidget* Widget() override { return frame_; }
  void CreatePlayer() override { frame_->CreatePlayer(); }
  void LoadMovie(const QString& file, int width, int height) override { frame_->LoadMovie(file, width, height); }
  void ApplyDesign(const QString& xml) override { frame_->ApplyDesign(xml); }
  void SetBackgroundColor(quint32 bgr) override { frame_->SetBackgroundColor(bgr); }
  void SetVariable(const QString& name, const QString& value) override;
  void SetPicking(bool on) override { frame_->SetPicking(on); }
  TMngPrev* Frame() const { return frame_; }

 private:
  TMngPrev* frame_;
};

// The main window's services for the Design page, through its preview host: the preview build
// with the preview flag held for its length, the wait window and the server-script editor.
class DesignPageLink : public DesignPageHost {
 public:
  explicit DesignPageLink(PreviewCommandHost& host) : host_(host) {}
  std::string BuildDesignMovie(TQuiz& quiz, bool all_questions) override;
  void RunWithWait(const QString& info, const std::function<void()>& job) override;
  void EditScript(TQuiz& quiz, const std::string& name) override;

 private:
  PreviewCommandHost& host_;
};

}  // namespace zv
