#pragma once
// TPointsForm: the small borderless popup that edits the points of a question or an answer in
// place on the outline. It applies on Enter and its two buttons; Escape and clicking elsewhere close
// it without a change. It releases itself when closed.

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace zv {

class TQuestion;
class TAnswer;
class TQuiz;

class TPointsForm : public QWidget {
  Q_OBJECT

 public:
  // Exactly one of question and answer is given.
  TPointsForm(TQuiz& quiz, TQuestion* question, TAnswer* answer, QWidget* parent = nullptr);

  // Creates the popup with the edit's centre on the screen point and shows it without waiting.
  static TPointsForm* Show(TQuiz& quiz, QPoint global, TQuestion* question, TAnswer* answer, QWidget* parent);

  QLineEdit* edPoints = nullptr;
  QToolButton* btOK = nullptr;
  QToolButton* btApplyToAll = nullptr;

  void Apply(bool to_all);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TQuiz& quiz_;
  TQuestion* question_;
  TAnswer* answer_;
  bool done_ = false;
};

}  // namespace zv
