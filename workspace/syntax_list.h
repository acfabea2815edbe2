#pragma once
// The Syntax Check list under the outline: one line per finding of the quiz's syntax check, naming
// the item and the message, with a double click that takes the caret to the item.

#include <QWidget>
#include <array>
#include <string>

class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;

namespace zv {

class TQuiz;
class TQEdit;

// The first column of a finding (UTF-8): "Quiz", the category name, "<name>, Question <q>" or
// "<name>, Question <q>, Answer <a>"; numbers 1-based, -1 for a level not given.
std::string SyntaxItemCaption(const TQuiz& quiz, int category, int question, int answer);

// The text a finding leads to: the category name when the question number is out of range, the
// question text when the answer number is, else the answer's (first) text; none when the category
// number is out of range.
TQEdit* SyntaxItemTarget(const TQuiz& quiz, int category, int question, int answer);

class TSyntaxList : public QWidget {
  Q_OBJECT

 public:
  explicit TSyntaxList(QWidget* parent = nullptr);

  void AddLine(const QString& caption, const QString& message, int category, int question, int answer);
  void Clear();
  int Count() const;
  QTreeWidget* List() const { return list_; }

 signals:
  void CheckRequested();
  void CloseRequested();
  void LineActivated(int category, int question, int answer);

 private:
  QTreeWidget* list_;
};

}  // namespace zv
