// Publishes the two quizzes the page-load bench measures into a folder, with the program's own data tree:
// "plain" (one true/false question, the default design) and "sample" (the tests' sample quiz: every
// setting away from its default, every question type). Each lands in <folder>/<name>/.
//
// Usage: zv_bench_page_sets FOLDER

#include <cstdio>
#include <filesystem>
#include <string>

#include "document/environment/folders.h"
#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "platform/error.h"
#include "publish/export_host.h"
#include "publish/export_quiz.h"
#include "swf/swf_messages.h"
#include "tests/document/sample_quiz.h"

namespace {

namespace fs = std::filesystem;

// Answers as an author who accepts every question of the export would.
class BenchHost : public zv::ExportHost {
 public:
  bool CheckSyntax() override { return true; }
  void ShowError(const std::string& text, const std::string& detail) override {
    std::fprintf(stderr, "%s %s\n", text.c_str(), detail.c_str());
  }
  bool Confirm(const std::string&) override { return true; }
  void ShowNotice(const std::string&) override {}
  void BeginWait(const std::string&) override {}
  void EndWait() override {}
  void OpenExportOptions() override {}
  bool AskResultsServer(std::string& url) override {
    url = "storage/pipe.php";
    return true;
  }
  bool Upload(zv::TQuiz&, const zv::TExportData&) override { return false; }
  void ExportToWord(zv::TQuiz&, const fs::path&) override { throw zv::Error(zv::Msg::DocumentNotWritten); }
  void OpenOutput(const std::string&) override {}
  void RevealOutput(const std::string&) override {}
  void ExportFinished(const Written&) override {}
  void StoreQuizRevision() override {}
  void SaveRevisionFiles(const fs::path&) override {}
};

bool Publish(zv::TQuiz& quiz, const fs::path& folder, const std::string& name) {
  fs::create_directories(folder / name);
  quiz.FileTitle = name;
  quiz.Settings.ExportFormat = zv::TExportFormat::Flash;
  quiz.Settings.ZipFlash = false;
  quiz.Settings.ExportOutput = zv::TExportOutput::Disk;
  quiz.Settings.OutputFolder = (folder / name).string() + "/";
  quiz.Settings.ViewOutput = false;
  quiz.Settings.OpenFolder = false;
  // The page as a browser opens it, reporting to nothing outside.
  quiz.Settings.ReportingEnabled = false;
  BenchHost host;
  return zv::ExportQuiz(quiz, host);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path folder = fs::absolute(argv[1]);
  zv::InitCommonFolders();
  zv::SetSwfMessageSink(
      [](const std::string& a, const std::string& b) { std::fprintf(stderr, "%s %s\n", a.c_str(), b.c_str()); });
  bool ok = true;
  {
    zv::TQuiz plain;
    plain.Settings.Title = "Plain quiz";
    zv::TQuestion* q = plain.AddCategory()->AddQuestion();
    q->SetType(0);
    q->SetQuestionText("Water is wet.");
    for (const char* text : {"True", "False"}) dynamic_cast<zv::TAnswerEx*>(q->AddAnswer())->AnswerText.SetText(text);
    dynamic_cast<zv::TAnswerChoice*>(q->Answers[0].get())->SetCorrect(true);
    ok = Publish(plain, folder, "plain") && ok;
  }
  {
    zv::TQuiz sample;
    // Its media files are stand-ins, not pictures a movie build can read: the sample goes out without them.
    zv_test::SampleQuizOptions options;
    options.media_files = false;
    zv_test::BuildSampleQuiz(sample, options);
    sample.Settings.PlayerStyle = "classic";  // the player template the data tree carries
    // Served from 127.0.0.1 today: its domain lock and expiry would send the page elsewhere.
    sample.Settings.DomainLock = false;
    sample.Settings.Expires = false;
    ok = Publish(sample, folder, "sample") && ok;
  }
  zv::FinalizeCommonFolders();
  return ok ? 0 : 1;
}
