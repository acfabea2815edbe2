#pragma once
// What the quiz properties dialog and the dialogs behind its buttons change in the quiz while they
// are open: the quiz-wide settings (the manifest dialog writes its own at once), the grades, and the files of the
// working folder they write (introduction picture, clips, user accounts, certificate, the quiz's own server scripts).
// Taken when the dialog opens; put back when the author cancels it, so that Cancel leaves the quiz
// as it was.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "document/model/grades.h"
#include "document/model/quiz_settings.h"

namespace zv {

class TQuiz;

class TPropertiesSnapshot {
 public:
  explicit TPropertiesSnapshot(const TQuiz& quiz);
  // Puts back the settings, the grades and the files; a file that did not exist is removed again.
  // Throws zv::Error when a file cannot be written back.
  void RestoreTo(TQuiz& quiz) const;

 private:
  // The working folder's files the dialogs write, for the quiz's grades as they are now.
  static std::vector<std::string> FileNames(const TQuiz& quiz);

  TQuizSettings settings_;
  std::vector<TGrade> grades_;
  std::int32_t grade_ids_ = 0;
  int selected_grade_ = -1;
  std::map<std::string, std::optional<std::string>> files_;  // name: its bytes, or none when absent
  bool modified_ = false;
};

}  // namespace zv
