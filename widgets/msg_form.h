#pragma once
// TMsgForm: the program's message box for notices, errors and yes/no questions. Each call builds the
// window, shows it modally over the active window and frees it again.

#include <QDialog>

class QLabel;
class QPushButton;

namespace zv {

class TMsgForm : public QDialog {
  Q_OBJECT

 public:
  enum Kind { kNotice = 0, kError = 1, kQuestion = 2, kQuestionCancel = 3 };

  // A notice or an error has one "OK" button, a question "Yes" and "No", kQuestionCancel also
  // "Cancel". Text 1 is the headline, text 2 the detail (may be empty). Returns 1 when OK or Yes was
  // pressed, 2 for the "No" of kQuestionCancel, else 0. The box is as tall as its texts.
  static int ShowMsg(Kind kind, const QString& text1, const QString& text2);

  // The box that is open right now, or nullptr; lets a caller's test answer it.
  static TMsgForm* Current() { return current_; }

  TMsgForm(Kind kind, const QString& text1, const QString& text2, QWidget* parent);
  ~TMsgForm() override;

  QLabel* Image32 = nullptr;
  QLabel* lbInfo1 = nullptr;
  QLabel* lbInfo2 = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;
  QPushButton* btNo = nullptr;  // kQuestionCancel only
  // 1 once OK or Yes was pressed, 2 once the "No" of kQuestionCancel was.
  int Tag = 0;

 private:
  static TMsgForm* current_;
  TMsgForm* previous_ = nullptr;  // a box opened from within another one
};

}  // namespace zv
