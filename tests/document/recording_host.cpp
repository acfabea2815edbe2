/*
 * A quiz host for tests that stores each call's name in `calls`, in call order, and keeps what the
 * quiz hands over: syntax lines in `syntax`, the last caption in `caption`. `answer_yes` is the
 * reply every `ShowMessage` gives. `DocumentSandbox` makes a data tree of the test's own and
 * points the data-tree roots and folder globals into it. `QuizFixture` fills categories through
 * the quiz's own add methods.
 */
#include "recording_host.h"

#include <algorithm>
#include <fstream>

#include "platform/data_tree.h"

namespace zv_test {

// Matches whole entries only, so calls logged with text appended need that exact text to be
// counted.
int RecordingHost::Count(const std::string& name) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

void RecordingHost::AddSyntaxMessage(int category, int question, int answer, const std::string& message) {
  calls.push_back("AddSyntaxMessage");
  syntax.push_back({category, question, answer, message});
}

void RecordingHost::ClearSyntaxLog() {
  calls.push_back("ClearSyntaxLog");
  syntax.clear();
}

void RecordingHost::CheckSyntax() { calls.push_back("CheckSyntax"); }

void RecordingHost::SetCaption(const std::string& text) {
  calls.push_back("SetCaption");
  caption = text;
}

// The kind and the last argument are ignored, and the test sets the reply through `answer_yes`.
bool RecordingHost::ShowMessage(zv::MessageKind, const std::string& text, const std::string&) {
  calls.push_back("ShowMessage " + text);
  return answer_yes;
}

// Only the depot subfolders are created here; the overlay root is passed to the data tree but not
// made.
DocumentSandbox::DocumentSandbox() {
  const std::string depot = sandbox_.str() + "depot/";
  for (const char* d : {"Design", "Captions", "Certificates", "Patterns", "Textures"}) {
    std::filesystem::create_directories(depot + d);
  }
  zv::SetDataTreeRoots(depot, sandbox_.str() + "overlay/");
  zv::AppFolders().DepotFolder = depot;
  zv::AppFolders().DesignFolder = depot + "Design/";
  zv::AppFolders().CaptionsFolder = depot + "Captions/";
  zv::AppFolders().CertificatesFolder = depot + "Certificates/";
  zv::AppFolders().PatternsFolder = depot + "Patterns/";
  zv::AppFolders().TexturesFolder = depot + "Textures/";
  zv::AppFolders().MyQuizzesFolder = sandbox_.str() + "home/My Quizzes/";
}

// Parent folders are made first, so a relative path into any subfolder works; an existing file is
// overwritten byte for byte.
void DocumentSandbox::WriteDepotFile(const std::string& relative, const std::string& content) const {
  const std::filesystem::path path = Depot() / relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Answers get a text only when `AddAnswer` returns a `TAnswerEx`; other answer kinds stay empty.
// With `n` of 0 the category comes back with no questions.
zv::TCategory* QuizFixture::AddCategoryWith(int n, int type, const std::vector<std::string>& answers) {
  zv::TCategory* category = quiz->AddCategory();
  for (int i = 0; i < n; ++i) {
    zv::TQuestion* q = category->AddQuestion();
    q->SetType(type);
    for (const std::string& text : answers) {
      zv::TAnswer* a = q->AddAnswer();
      if (auto* ex = dynamic_cast<zv::TAnswerEx*>(a)) ex->AnswerText.SetText(text);
    }
  }
  return category;
}

}  // namespace zv_test
