#pragma once
// What the Reports benches share: the quiz and host the page is built on, and results as the player
// stores them.

#include <cstdio>
#include <filesystem>
#include <string>

#include "reports/ui/reports_frame.h"

namespace zv::bench {

inline const std::string kQuiz = "0123456789ABCDEF0123456789ABCDEF";
inline const std::string kKey = "5f4dcc3b5aa765d61d8327deb882cf995f4dcc3b5aa765d61d8327deb882cf99";

// A result as the player stores it: ten questions answered, each answer followed by `padding`
// letters (a longer answer text makes a larger stored result).
inline std::string ResultXml(const std::string& session, int n, std::size_t padding = 0) {
  std::string xml = "<quiz><general><quizid>" + kQuiz + "</quizid><session>" + session +
                    "</session><title>Geography</title><revision>1</revision><user>learner" + std::to_string(n) +
                    "</user><custom></custom><status>" + (n % 3 ? "passed" : "failed") +
                    "</status><userpoints>7</userpoints><passingpoints>5</passingpoints><maxpoints>10</maxpoints>"
                    "<userscore>70</userscore><timeelapsed>00:04:12</timeelapsed><timestamp>2026-12-12 10:00:00"
                    "</timestamp></general><interactions>";
  const std::string tail = padding ? " " + std::string(padding, 'a') : std::string();
  for (int q = 1; q <= 10; ++q) {
    xml += "<interaction><id>" + std::to_string(q) + "</id><type>mc</type><result>" + (q % 4 ? "correct" : "wrong") +
           "</result><answer>Answer " + std::to_string(q) + tail + "</answer></interaction>";
  }
  return xml + "</interactions></quiz>";
}

class BenchQuiz : public ReportsPageQuiz {
 public:
  std::string QuizId() const override { return kQuiz; }
  bool ReportingEnabled() const override { return true; }
  TReportingMethod ReportingMethod() const override { return TReportingMethod::Scorevault; }
  bool FinishSaveButton() const override { return false; }
  std::string WriteQuizXml() override { return {}; }
  void SetModified(bool) override {}
  // The database is released around the archive step, as the project save does.
  void SaveProject() override {
    ++saves;
    if (frame) {
      DatabaseRelease release(frame->Database());
      release.Resume();
    }
  }
  std::filesystem::path WorkingFolder() const override { return folder; }
  bool ScorevaultPreset() const override { return false; }
  std::string ScorevaultUrl() const override { return url; }
  void SetScorevaultUrl(const std::string& value) override { url = value; }
  std::string ReadKey() const override { return kKey; }
  bool GradeLevelResults() const override { return false; }
  bool AskCustomField() const override { return false; }
  std::string CustomFieldCaption() const override { return {}; }
  bool Locked() const override { return false; }
  void SetLocked(bool) override {}

  std::filesystem::path folder;
  std::string url;
  int saves = 0;
  TReportsFrame* frame = nullptr;
};

class BenchHost : public ReportsFrameHost {
 public:
  bool ShowMessage(MessageKind, const std::string& text, const std::string& detail) override {
    std::fprintf(stderr, "message: %s %s\n", text.c_str(), detail.c_str());
    return true;
  }
  void ShowMainToolBar(bool) override {}
};

}  // namespace zv::bench
