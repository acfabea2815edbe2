#pragma once
// The open quiz as the results database sees it.

#include "reports/reports_host.h"

namespace zv {

class TQuiz;

class QuizReportsLink : public ReportsQuiz {
 public:
  explicit QuizReportsLink(TQuiz& quiz) : quiz_(quiz) {}
  std::string QuizId() const override;
  bool ReportingEnabled() const override;
  int ReportingMethod() const override;
  bool FinishSaveButton() const override;
  std::string WriteQuizXml() override;
  void SetModified(bool value) override;
  void SaveProject() override;

 private:
  TQuiz& quiz_;
};

}  // namespace zv
