#pragma once
// Fakes for the results database's quiz and main window, and a temporary working folder.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "reports/reports_host.h"
#include "tests/build_paths.h"

namespace zv {

class ResultsDatabase;

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class FakeQuiz : public ReportsQuiz {
 public:
  std::string QuizId() const override { return quiz_id; }
  bool ReportingEnabled() const override { return reporting_enabled; }
  TReportingMethod ReportingMethod() const override { return reporting_method; }
  bool FinishSaveButton() const override { return save_button; }
  std::string WriteQuizXml() override;
  void SetModified(bool value) override { modified = value; }
  // Releases the database like the project save, copies "storage.abs" to `archive` as the zip step
  // would, then reconnects and clears the modified flag.
  void SaveProject() override;
  DatabaseOrigin UnpackDatabase() override { return origin; }

  std::string quiz_id = "0123456789ABCDEF0123456789ABCDEF";
  bool reporting_enabled = true;
  TReportingMethod reporting_method = TReportingMethod::Scorevault;
  bool save_button = false;
  std::string quiz_xml;
  bool fail_quiz_xml = false;
  bool modified = false;
  DatabaseOrigin origin = DatabaseOrigin::Loose;  // where the quiz says "storage.abs" came from
  int saves = 0;
  ResultsDatabase* db = nullptr;
  std::filesystem::path archive;
  // What the zip step saw: whether the connection was released and a journal lay beside the file.
  bool connected_during_save = false;
  bool journal_during_save = false;
};

class FakeHost : public ReportsHost {
 public:
  bool ShowMessage(MessageKind kind, const std::string& text, const std::string& detail) override {
    messages.push_back({kind, text, detail});
    return true;
  }
  struct Message {
    MessageKind kind;
    std::string text, detail;
  };
  std::vector<Message> messages;
};

// The text with the first `from` replaced by `to`; a test failure when `from` is missing.
std::string Replaced(std::string text, const std::string& from, const std::string& to);

// A file of tests/fixtures/reports/.
inline std::string FixtureText(const std::string& name) {
  return ReadFileBytes(std::string(ZV_FIXTURES) + "reports/" + name);
}

}  // namespace zv
