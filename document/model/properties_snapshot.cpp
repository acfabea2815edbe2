/*
 * Records the quiz's settings, its grades with their id counter and selection, the modified flag,
 * and the bytes of each working-folder file the dialogs may write. RestoreTo puts all of this
 * back, files first, because the file list depends on the quiz's current grades.
 */
#include "document/model/properties_snapshot.h"

#include <system_error>

#include "document/model/quiz.h"
#include "platform/atomic_file.h"

namespace zv {

namespace fs = std::filesystem;

// The five media names come from the quiz's getters, reduced to the bare file name. Six fixed
// names follow, then one sound name per grade.
std::vector<std::string> TPropertiesSnapshot::FileNames(const TQuiz& quiz) {
  std::vector<std::string> names;
  for (const fs::path& f : {quiz.GetIntroImageFileName(), quiz.GetIntroAudioFileName(), quiz.GetInfoAudioFileName(),
                            quiz.GetPassAudioFileName(), quiz.GetFailAudioFileName()}) {
    names.push_back(f.filename().string());
  }
  for (const char* name :
       {"ua.txt", "certificate.jpg", "certificate.xml", "login.php", "sendemail.php", "reportscore.php"}) {
    names.emplace_back(name);
  }
  // An empty folder makes the name just the grade's file name, e.g. "grade4.mp3" for Id 4.
  for (const auto& grade : quiz.Grades.Items) names.push_back(grade->GetAudioFileName({}).string());
  return names;
}

TPropertiesSnapshot::TPropertiesSnapshot(const TQuiz& quiz)
    : settings_(quiz.Settings),
      grade_ids_(quiz.Grades.IdCounter),
      selected_grade_(quiz.Grades.Selected),
      modified_(quiz.Modified) {
  for (const auto& grade : quiz.Grades.Items) grades_.push_back(*grade);
  for (const std::string& name : FileNames(quiz)) {
    const fs::path file = quiz.QuizFolder / name;
    // An absent file is recorded as none, so that RestoreTo removes it again.
    files_[name] = RegularFileExists(file) ? std::optional<std::string>(ReadFileBytes(file)) : std::nullopt;
  }
}

void TPropertiesSnapshot::RestoreTo(TQuiz& quiz) const {
  // Files of grades added meanwhile go too, before the grades are put back.
  std::map<std::string, std::optional<std::string>> files = files_;
  // try_emplace keeps each recorded entry. Only names that exist now and did not before, such as
  // the sounds of grades added in the dialog, are added as none and then removed.
  for (const std::string& name : FileNames(quiz)) files.try_emplace(name, std::nullopt);
  for (const auto& [name, bytes] : files) {
    const fs::path file = quiz.QuizFolder / name;
    if (bytes) {
      // Rewrites a file only when it is missing or its bytes differ.
      if (!RegularFileExists(file) || ReadFileBytes(file) != *bytes) WriteFileAtomic(file, *bytes);
    } else {
      std::error_code ec;
      fs::remove(file, ec);
    }
  }

  quiz.Settings = settings_;

  // The grades are copied back as new objects. IdCounter returns to its earlier value, which is
  // why the files of ids handed out meanwhile had to be removed above.
  quiz.Grades.Items.clear();
  for (const TGrade& grade : grades_) quiz.Grades.Items.push_back(std::make_unique<TGrade>(grade));
  quiz.Grades.IdCounter = grade_ids_;
  quiz.Grades.Selected = selected_grade_;
  // Restores the flag as it was when the dialog opened, so a cancelled dialog does not leave the
  // quiz marked modified.
  quiz.SetModified(modified_);
}

}  // namespace zv
