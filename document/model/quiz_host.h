#pragma once
// What the quiz document asks of the main window. The document library has no windows: the
// workspace implements this interface, tests use a recording fake.

#include <string>

namespace zv {

enum class MessageKind { Notice = 0, Error = 1, Question = 2 };

class QuizHost {
 public:
  virtual ~QuizHost() = default;

  // Syntax Check list: numbers are 1-based, -1 for a level the finding does not concern.
  virtual void AddSyntaxMessage(int category, int question, int answer, const std::string& message) = 0;
  virtual void ClearSyntaxLog() = 0;
  // Runs the quiz's syntax check into the list.
  virtual void CheckSyntax() = 0;
  // A quiz already modified was changed again (becoming modified clears the list and runs the check itself).
  virtual void QuizChanged() {}

  // The main window's caption: the file title, with "*" while the quiz is modified.
  virtual void SetCaption(const std::string& caption) = 0;
  // Chooses and fills the property panel for the focused item.
  virtual void ShowPropertyPanel() = 0;
  virtual void UpdateEditButtons() = 0;
  virtual void UpdateFormatButtons() = 0;
  // The Design page's tabs for the element code clicked in the design preview (empty for none).
  virtual void BuildDesignTabs(const std::string& element) = 0;
  // Saves a result the player handed over as a ".qresult" file.
  virtual void SaveResultFile(const std::string& result) = 0;
  // The main window's "Saving ...   " label, shown while the project file is written.
  virtual void ShowSavingLabel(bool visible) { (void)visible; }
  // How far a long piece of work on the project file (opening, saving) has come: `done` of
  // `total` steps. The main window shows it when the work takes a while and keeps painting.
  virtual void ShowProgress(int done, int total) {
    (void)done;
    (void)total;
  }
  // A short note in the main window's status line on a command that had nothing to act on.
  virtual void ShowStatusNote(const std::string& text) { (void)text; }
  // The message box; true when OK or Yes was pressed.
  virtual bool ShowMessage(MessageKind kind, const std::string& text, const std::string& detail) = 0;
};

}  // namespace zv
