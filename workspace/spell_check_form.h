#pragma once
// TSpellingForm: the spelling dialog. It shows each word the check questions, with suggestions,
// and passes the author's answer to the session; the check runs until the walk ends or the author
// cancels.

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zv {

class Registry;
class SpellSession;
struct SpellOptions;
class TQuiz;

class TSpellingForm : public QDialog {
  Q_OBJECT

 public:
  // Checks the spelling of the whole quiz from its first category's name. Nothing happens without a
  // question. A missing dictionary is reported; at the end (not after Cancel) a final message says
  // the check is complete. Returns whether a check ran.
  static bool CheckQuiz(TQuiz& quiz, Registry& registry, QWidget* parent = nullptr);

  // The session stays the caller's and must outlive the form.
  TSpellingForm(SpellSession& session, Registry& registry, QWidget* parent = nullptr);
  ~TSpellingForm() override;

  // Asks the session for the first word. False when there is none (the check is complete).
  bool Start();
  // True once the walk has ended (the dialog then closes with Accepted).
  bool Completed() const;
  // Whether the last prompt was a repeated word.
  bool RepeatedMode() const { return repeated_; }

  QLabel* NotFoundText = nullptr;
  QLineEdit* NotFoundEdit = nullptr;
  QLineEdit* ReplaceWithEdit = nullptr;
  QListWidget* SuggestionsListbox = nullptr;
  QPushButton* btUndo = nullptr;
  QPushButton* btOptions = nullptr;
  QPushButton* btIgnoreAll = nullptr;
  QPushButton* btIgnore = nullptr;
  QPushButton* btChangeAll = nullptr;
  QPushButton* btChange = nullptr;
  QPushButton* btAdd = nullptr;
  QPushButton* btAutoCorrect = nullptr;
  QPushButton* btCancel = nullptr;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // Shows the session's prompt, or closes the dialog at the end of the walk.
  void ShowPrompt();
  void Advance();
  void UpdateButtons();
  std::string Replacement() const;

  SpellSession& session_;
  Registry& registry_;
  bool repeated_ = false;
  bool active_ = true;
};

}  // namespace zv
