#pragma once
// What the results database asks of the open quiz and of the main window. The reports library has
// no windows and does not know the quiz class: the workspace connects both, tests use fakes.

#include <string>

#include "document/model/database_link.h"
#include "document/model/quiz_codes.h"
#include "document/model/quiz_host.h"

namespace zv {

class ReportsQuiz {
 public:
  virtual ~ReportsQuiz() = default;

  // The quiz identifier that published results carry.
  virtual std::string QuizId() const = 0;
  // Result reporting: on or off, and where results go.
  virtual bool ReportingEnabled() const = 0;
  virtual TReportingMethod ReportingMethod() const = 0;
  // The finish page's save button, which lets test-takers save result files.
  virtual bool FinishSaveButton() const = 0;
  // The whole quiz as XML in player mode (UTF-8); throws when it cannot be written.
  virtual std::string WriteQuizXml() = 0;
  virtual void SetModified(bool value) = 0;
  // Saves the project file; it releases the database around its zip step.
  virtual void SaveProject() = 0;
  // Puts "storage.abs" into the working folder when the project file still holds it packed, and
  // says where the file came from. A quiz without a project file has it lying there (or not yet).
  virtual DatabaseOrigin UnpackDatabase() { return DatabaseOrigin::Loose; }
};

class ReportsHost {
 public:
  virtual ~ReportsHost() = default;
  // The message box; true when OK or Yes was pressed.
  virtual bool ShowMessage(MessageKind kind, const std::string& text, const std::string& detail) = 0;
};

}  // namespace zv
