/*
 * Adapts the open quiz to the Reports page's ReportsPageQuiz interface: each override reads or
 * writes a field of the quiz's settings or design, or forwards to a quiz method, so the page keeps
 * no copy of the quiz. Writes go straight into the quiz, and only SetScorevaultUrl and SetModified
 * mark it modified.
 */
#include "workspace/quiz_reports_link.h"

#include "document/model/quiz.h"
#include "platform/text_codec.h"

namespace zv {

std::string QuizReportsLink::QuizId() const { return quiz_.Settings.QuizId; }
bool QuizReportsLink::ReportingEnabled() const { return quiz_.Settings.ReportingEnabled; }
TReportingMethod QuizReportsLink::ReportingMethod() const { return quiz_.Settings.ReportingMethod; }
bool QuizReportsLink::FinishSaveButton() const { return quiz_.Design.SaveButton; }

std::string QuizReportsLink::WriteQuizXml() {
  // Player mode, the whole quiz: the text a revision is built from.
  std::string xml;
  // Player mode, whole quiz; the quiz writes into the local string, which is then returned by
  // value.
  quiz_.WriteQuizXml({.For = QuizXmlFor::Player}, &xml);
  return xml;
}

void QuizReportsLink::SetModified(bool value) { quiz_.SetModified(value); }
void QuizReportsLink::SaveProject() { quiz_.SaveProject(); }

DatabaseOrigin QuizReportsLink::UnpackDatabase() { return quiz_.UnpackDatabase(); }

std::filesystem::path QuizReportsLink::WorkingFolder() const { return quiz_.QuizFolder; }
bool QuizReportsLink::ScorevaultPreset() const { return quiz_.Settings.ScorevaultPreset; }
std::string QuizReportsLink::ScorevaultUrl() const { return quiz_.Settings.ScorevaultUrl; }

void QuizReportsLink::SetScorevaultUrl(const std::string& url) {
  quiz_.Settings.ScorevaultUrl = url;
  // A typed URL replaces the preset, so the preset flag goes off with it; marking the quiz
  // modified lets the new URL be saved.
  quiz_.Settings.ScorevaultPreset = false;
  quiz_.SetModified(true);
}

std::string QuizReportsLink::ReadKey() const { return quiz_.Settings.ReadKey; }

// True only for the grade-level result type; every other type gives false.
bool QuizReportsLink::GradeLevelResults() const { return quiz_.Settings.ResultType == TResultType::GradeLevel; }
bool QuizReportsLink::AskCustomField() const { return quiz_.Settings.AskCustomField; }

std::string QuizReportsLink::CustomFieldCaption() const {
  // Interface captions are 8-bit texts; the page shows UTF-8.
  return AnsiToUtf8(quiz_.GetCaption("login", "customfieldlabel"));
}

bool QuizReportsLink::Locked() const { return quiz_.Settings.Locked; }
// Unlike SetScorevaultUrl, this leaves the modified flag as it was.
void QuizReportsLink::SetLocked(bool locked) { quiz_.Settings.Locked = locked; }

}  // namespace zv
