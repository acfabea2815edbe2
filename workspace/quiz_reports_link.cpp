#include "workspace/quiz_reports_link.h"

#include "document/quiz.h"

namespace zv {

std::string QuizReportsLink::QuizId() const { return quiz_.QuizId; }
bool QuizReportsLink::ReportingEnabled() const { return quiz_.ReportingEnabled; }
int QuizReportsLink::ReportingMethod() const { return quiz_.ReportingMethod; }
bool QuizReportsLink::FinishSaveButton() const { return quiz_.Design.SaveButton; }

std::string QuizReportsLink::WriteQuizXml() {
  std::string xml;
  quiz_.WriteQuizXml(true, false, &xml);
  return xml;
}

void QuizReportsLink::SetModified(bool value) { quiz_.SetModified(value); }
void QuizReportsLink::SaveProject() { quiz_.SaveProject(); }

}  // namespace zv
