#pragma once
// The Reports page of the main window while a project is open: the page's frame with the results
// database it owns, the open quiz as the page sees it, and the main window as the page's host.

#include <QPointer>
#include <memory>

#include "reports/ui/reports_frame_host.h"

class QWidget;

namespace zv {

class QuizReportsLink;
class TMainForm;
class TQuiz;
class TReportsFrame;

class MainFormReports : public ReportsFrameHost {
 public:
  // `page`: the Reports page, which holds the frame in its layout.
  MainFormReports(TMainForm& form, QWidget* page);
  ~MainFormReports() override;
  MainFormReports(const MainFormReports&) = delete;
  MainFormReports& operator=(const MainFormReports&) = delete;

  // Creates the frame for the quiz, hands the quiz its database and opens it.
  void Open(TQuiz& quiz);
  // Closes the database, forgets pending server sessions and frees the frame; the quiz no longer
  // reaches the database. Runs before the quiz is freed.
  void Close();
  // Null while no project is open.
  TReportsFrame* Frame() const { return frame_.get(); }

  // ReportsFrameHost
  bool ShowMessage(MessageKind kind, const std::string& text, const std::string& detail) override;
  void ShowMainToolBar(bool visible) override;

 private:
  TMainForm& form_;
  QPointer<QWidget> page_;
  TQuiz* quiz_ = nullptr;
  std::unique_ptr<QuizReportsLink> link_;
  std::unique_ptr<TReportsFrame> frame_;
};

}  // namespace zv
