/*
 * Declares QuizReportsLink, which answers the Reports page's ReportsPageQuiz calls from one TQuiz.
 */
#pragma once
// The open quiz as the Reports page and its results database see it.

#include "reports/reports_page_quiz.h"

namespace zv {

class TQuiz;

class QuizReportsLink : public ReportsPageQuiz {
 public:
  explicit QuizReportsLink(TQuiz& quiz) : quiz_(quiz) {}

  std::string QuizId() const override;
  bool ReportingEnabled() const override;
  TReportingMethod ReportingMethod() const override;
  bool FinishSaveButton() const override;
  std::string WriteQuizXml() override;
  void SetModified(bool value) override;
  void SaveProject() override;
  DatabaseOrigin UnpackDatabase() override;

  std::filesystem::path WorkingFolder() const override;
  bool ScorevaultPreset() const override;
  std::string ScorevaultUrl() const override;
  void SetScorevaultUrl(const std::string& url) override;
  std::string ReadKey() const override;
  bool GradeLevelResults() const override;
  bool AskCustomField() const override;
  std::string CustomFieldCaption() const override;
  bool Locked() const override;
  void SetLocked(bool locked) override;

 private:
  // A reference, not a copy: every call reads and writes the caller's quiz, which must outlive the
  // link.
  TQuiz& quiz_;
};

}  // namespace zv
