#pragma once
// Test doubles for the document: a host that records what the quiz asks of the main window, and a
// sandbox with a small data tree of the test's own, so no test sees the installed one.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/outline/outline_editor.h"
#include "document/model/quiz.h"
#include "document/model/quiz_host.h"
#include "folders_sandbox.h"

namespace zv_test {

class RecordingHost : public zv::QuizHost {
 public:
  struct SyntaxLine {
    int category, question, answer;
    std::string message;
  };

  std::vector<std::string> calls;  // one entry per call, by name
  std::vector<SyntaxLine> syntax;
  std::string caption;
  bool answer_yes = true;

  int Count(const std::string& name) const;

  void AddSyntaxMessage(int category, int question, int answer, const std::string& message) override;
  void ClearSyntaxLog() override;
  void CheckSyntax() override;
  void SetCaption(const std::string& text) override;
  void ShowPropertyPanel() override { calls.push_back("ShowPropertyPanel"); }
  void UpdateEditButtons() override { calls.push_back("UpdateEditButtons"); }
  void UpdateFormatButtons() override { calls.push_back("UpdateFormatButtons"); }
  void BuildDesignTabs(const std::string& element) override { calls.push_back("BuildDesignTabs " + element); }
  void SaveResultFile(const std::string&) override { calls.push_back("SaveResultFile"); }
  void ShowSavingLabel(bool visible) override { calls.push_back(visible ? "ShowSavingLabel" : "HideSavingLabel"); }
  bool ShowMessage(zv::MessageKind, const std::string& text, const std::string&) override;
};

// The user folders of FoldersSandbox plus a data tree "depot/" of the test's own, with the folder
// globals of the design, captions, certificates, patterns and textures pointing into it.
class DocumentSandbox {
 public:
  DocumentSandbox();
  std::filesystem::path Depot() const { return sandbox_.path() / "depot"; }
  // Writes a file below the test's data tree.
  void WriteDepotFile(const std::string& relative, const std::string& content) const;

 private:
  FoldersSandbox sandbox_;
};

// A new quiz with a recording host inside its own sandbox. Every row place the outline hands out
// is checked against the walk over the rows, so each test also checks the kept places.
class QuizFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    zv::TOutlineEditor::VerifyRowPlaces = true;
    quiz = std::make_unique<zv::TQuiz>(&host);
  }
  void TearDown() override {
    quiz.reset();
    zv::TOutlineEditor::VerifyRowPlaces = false;
  }

  // A category with `n` questions of the given type, each with the answers given (texts).
  zv::TCategory* AddCategoryWith(int n, int type, const std::vector<std::string>& answers = {});

  DocumentSandbox sandbox;
  RecordingHost host;
  std::unique_ptr<zv::TQuiz> quiz;
};

}  // namespace zv_test
