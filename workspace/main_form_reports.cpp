/*
 * Connects the Reports page to the open quiz. Open builds a link and a frame, puts the frame in
 * the page's layout, and gives the quiz the frame's database. Close undoes this: it closes the
 * database, clears the quiz's pointer and then frees the frame.
 */
#include "workspace/main_form_reports.h"

#include <QLayout>
#include <QToolBar>

#include "document/model/quiz.h"
#include "reports/ui/reports_frame.h"
#include "workspace/main_form.h"
#include "workspace/quiz_reports_link.h"

namespace zv {

MainFormReports::MainFormReports(TMainForm& form, QWidget* page) : form_(form), page_(page) {}

MainFormReports::~MainFormReports() { Close(); }

void MainFormReports::Open(TQuiz& quiz) {
  // Calling Open again first tears down the previous quiz's frame and database.
  Close();
  quiz_ = &quiz;
  link_ = std::make_unique<QuizReportsLink>(quiz);
  frame_ = std::make_unique<TReportsFrame>(*link_, *this, page_);
  page_->layout()->addWidget(frame_.get());
  quiz.Database = &frame_->Database();
  frame_->OpenDatabase(true);
  frame_->UpdateCustomFieldColumn();
}

void MainFormReports::Close() {
  if (!frame_) return;
  frame_->CloseDatabase();
  frame_->FreeSessionList();
  // The quiz's pointer is cleared before the frame that owns the database is freed, so it never
  // points at a freed database.
  if (quiz_) quiz_->Database = nullptr;
  frame_.reset();
  link_.reset();
  quiz_ = nullptr;
}

bool MainFormReports::ShowMessage(MessageKind kind, const std::string& text, const std::string& detail) {
  return form_.ShowMessage(kind, text, detail);
}

void MainFormReports::ShowMainToolBar(bool visible) { form_.pMainToolbar->setVisible(visible); }

}  // namespace zv
