// "ua.txt": the user accounts of the working folder, one "user id,password" per line in 8-bit
// text. It never goes into the project file; the accounts travel as "user" elements of the quiz
// XML and are turned back into the file when a project is opened.
#include <string>
#include <vector>

#include "document/files/quiz_xml_parts.h"
#include "document/model/quiz.h"
#include "document/text/text_helpers.h"
#include "document/text/xml_nodes.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/text_codec.h"

namespace zv {

namespace {

std::filesystem::path AccountsFile(const TQuiz& quiz) { return quiz.QuizFolder / "ua.txt"; }

}  // namespace

void WriteUserAccounts(const TQuiz& quiz, pugi::xml_node login) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(AccountsFile(quiz), ec)) return;
  const std::string text = ReadFileBytes(AccountsFile(quiz));
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = TrimText(std::string_view(text).substr(start, end - start));
    start = end + 1;
    const std::size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    const std::string user = TrimText(std::string_view(line).substr(0, comma));
    const std::string password = TrimText(std::string_view(line).substr(comma + 1));
    if (user.empty() && password.empty()) continue;
    pugi::xml_node node = login.append_child("user");
    AddAttr(node, "userid", TextToXml(user));
    AddAttr(node, "password", TextToXml(password));
  }
}

void ReadUserAccounts(const TQuiz& quiz, pugi::xml_node login) {
  std::string text;
  for (pugi::xml_node user : login.children("user")) {
    text += TextFromXml(AttrIgnoreCase(user, "userid").value()) + "," +
            TextFromXml(AttrIgnoreCase(user, "password").value()) + "\n";
  }
  // The passwords stay readable by the author alone.
  if (!text.empty()) WriteFileAtomic(AccountsFile(quiz), text, 0600);
}

}  // namespace zv
