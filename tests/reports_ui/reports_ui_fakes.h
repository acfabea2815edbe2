/*
 * Fakes for the open quiz and the main window as the Reports page sees them. FakePageQuiz answers
 * the page's questions about the quiz from public fields the tests set, and records saves, the
 * lock and the modified flag. FakeFrameHost records every message the page shows, answers each one
 * with a set value, and tracks whether the main toolbar is visible. ResultXml builds result
 * documents for the fixture quiz. Tests set the fields before they act and read the records
 * afterwards.
 */
#pragma once
// The open quiz and the main window as the Reports page sees them, recording what it asks.

#include <filesystem>
#include <string>
#include <vector>

#include "reports/reports_page_quiz.h"
#include "reports/ui/reports_frame_host.h"

namespace zv {

class TReportsFrame;

class FakePageQuiz : public ReportsPageQuiz {
 public:
  std::string QuizId() const override { return quiz_id; }
  bool ReportingEnabled() const override { return reporting_enabled; }
  TReportingMethod ReportingMethod() const override { return reporting_method; }
  bool FinishSaveButton() const override { return false; }
  std::string WriteQuizXml() override { return quiz_xml; }
  void SetModified(bool value) override { modified = value; }
  // Releases the database around the archive step as the project save does.
  void SaveProject() override;
  std::filesystem::path WorkingFolder() const override { return folder; }
  std::string ReadKey() const override { return read_key; }
  bool ScorevaultPreset() const override { return preset; }
  std::string ScorevaultUrl() const override { return url; }
  // Storing a URL clears preset and marks the quiz modified, which PresetQuizAsksForTheServerFirst
  // checks.
  void SetScorevaultUrl(const std::string& value) override {
    url = value;
    preset = false;
    modified = true;
  }
  bool GradeLevelResults() const override { return grade_level; }
  bool AskCustomField() const override { return ask_custom; }
  std::string CustomFieldCaption() const override { return custom_caption; }
  bool Locked() const override { return locked; }
  void SetLocked(bool value) override { locked = value; }

  // This matches ResultXml's default quiz id, so results built with the default belong to this
  // quiz.
  std::string quiz_id = "0123456789ABCDEF0123456789ABCDEF";
  std::string quiz_xml;
  bool reporting_enabled = true;
  TReportingMethod reporting_method = TReportingMethod::Scorevault;
  std::filesystem::path folder;
  bool preset = false;
  std::string read_key = "0123456789abcdef0123456789abcdef";
  std::string url;
  bool grade_level = false, ask_custom = false, locked = false, modified = false;
  std::string custom_caption = "Class";
  int saves = 0;
  // The test fixture sets this; while it is null, SaveProject only counts the save and clears
  // modified.
  TReportsFrame* frame = nullptr;
};

class FakeFrameHost : public ReportsFrameHost {
 public:
  // Every kind of message returns answer, so a Question is confirmed or refused by that field.
  bool ShowMessage(MessageKind kind, const std::string& text, const std::string& detail) override {
    messages.push_back({kind, text, detail});
    return answer;
  }
  void ShowMainToolBar(bool visible) override { toolbar_visible = visible; }

  struct Message {
    MessageKind kind;
    std::string text, detail;
  };
  std::vector<Message> messages;
  // By default every question is confirmed.
  bool answer = true;
  bool toolbar_visible = true;
};

// A result of the fixture quiz taken by `user` on `revision`.
std::string ResultXml(const std::string& session, const std::string& user, int revision, int score,
                      const std::string& status, const std::string& quiz_id = "0123456789ABCDEF0123456789ABCDEF");

}  // namespace zv
