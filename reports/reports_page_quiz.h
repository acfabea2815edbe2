#pragma once
// What the Reports page asks of the open quiz beyond what the results database needs: where its
// results are stored, how its results are rated, the custom login field and the editing lock.

#include <filesystem>
#include <string>

#include "reports/reports_host.h"

namespace zv {

class ReportsPageQuiz : public ReportsQuiz {
 public:
  // The quiz's working folder, where "storage.abs" and "report.html" live.
  virtual std::filesystem::path WorkingFolder() const = 0;
  // The address of the results store ("storage/pipe.php"). While the preset choice is on, the
  // quiz names no server of the author's own yet.
  virtual bool ScorevaultPreset() const = 0;
  virtual std::string ScorevaultUrl() const = 0;
  // Makes `url` the quiz's results address (the preset choice off) and marks the quiz modified.
  virtual void SetScorevaultUrl(const std::string& url) = 0;
  // The key the results store asks for before it hands out this quiz's results.
  virtual std::string ReadKey() const = 0;
  // Results are rated by grade level, not by a passing score.
  virtual bool GradeLevelResults() const = 0;
  // The custom login field: asked for or not, and its caption (UTF-8).
  virtual bool AskCustomField() const = 0;
  virtual std::string CustomFieldCaption() const = 0;
  // The project opens on the Reports page with editing hidden.
  virtual bool Locked() const = 0;
  virtual void SetLocked(bool locked) = 0;
};

}  // namespace zv
