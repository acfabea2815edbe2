/*
 * Provides the syntax check panel and helpers that turn a (category, question, answer) triple into
 * a caption and an edit field. Numbers are 1-based, and -1 means the level is not addressed.
 * TSyntaxList shows one red message per line, keeps the triple on the line and emits LineActivated
 * with it on activation; its buttons and context menu only emit CheckRequested or CloseRequested,
 * leaving the check to whoever is connected.
 */
#include "workspace/syntax_list.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <array>

#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/quiz.h"
#include "document/outline/outline_editor.h"

namespace zv {

namespace {

// Data role on column 0 holding a line's category, question and answer numbers.
constexpr int kNumbersRole = Qt::UserRole + 1;

// A 1-based bound check: for a count of 3, numbers 1 to 3 pass while 0, -1 and 4 fail.
bool InList(int number, std::size_t count) { return number >= 1 && number <= static_cast<int>(count); }

}  // namespace

std::string SyntaxItemCaption(const TQuiz& quiz, int category, int question, int answer) {
  // Category -1 addresses the quiz as a whole.
  if (category == -1) return "Quiz";
  std::string name;
  // An out-of-range category leaves the name empty; category 2, question 3, answer 1 gives
  // "<name>, Question 3, Answer 1".
  if (InList(category, quiz.Categories.size())) name = quiz.Categories[category - 1]->GetName();
  if (question == -1) return name;
  name += ", Question " + std::to_string(question);
  if (answer == -1) return name;
  return name + ", Answer " + std::to_string(answer);
}

TQEdit* SyntaxItemTarget(const TQuiz& quiz, int category, int question, int answer) {
  if (!InList(category, quiz.Categories.size())) return nullptr;
  TCategory& c = *quiz.Categories[category - 1];
  const TOutlineEditor& outline = Outline(quiz);
  // Falls back level by level: a question out of range gives the category's name edit, an answer
  // out of range gives the question edit, and nullptr comes only from an out-of-range category.
  if (!InList(question, c.Questions.size())) return &outline.Row(c).NameEdit;
  TQuestion& q = *c.Questions[question - 1];
  if (!InList(answer, q.Answers.size())) return &outline.Row(q).QuestionEdit;
  std::vector<TQEdit*> edits = outline.Row(*q.Answers[answer - 1]).Edits();
  // An answer row with no edits falls back to its question's edit.
  return edits.empty() ? &outline.Row(q).QuestionEdit : edits.front();
}

TSyntaxList::TSyntaxList(QWidget* parent) : QWidget(parent), list_(new QTreeWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* title = new QWidget(this);
  auto* bar = new QHBoxLayout(title);
  bar->setContentsMargins(4, 1, 1, 1);
  bar->addWidget(new QLabel(tr("Syntax Check"), title));
  bar->addStretch(1);
  auto* check = new QToolButton(title);
  check->setText(tr("Syntax Check"));
  check->setAutoRaise(true);
  check->setObjectName(QStringLiteral("btSyntaxCheck"));
  auto* close = new QToolButton(title);
  close->setText(tr("Close"));
  close->setAutoRaise(true);
  close->setObjectName(QStringLiteral("btLogClose"));
  bar->addWidget(check);
  bar->addWidget(close);
  layout->addWidget(title);

  list_->setObjectName(QStringLiteral("lswLog"));
  list_->setColumnCount(2);
  list_->setHeaderHidden(true);
  list_->setRootIsDecorated(false);
  list_->setColumnWidth(0, 160);
  list_->header()->setStretchLastSection(true);
  list_->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* refresh = new QAction(tr("Refresh"), list_);
  list_->addAction(refresh);
  layout->addWidget(list_, 1);

  connect(check, &QToolButton::clicked, this, &TSyntaxList::CheckRequested);
  connect(refresh, &QAction::triggered, this, &TSyntaxList::CheckRequested);
  connect(close, &QToolButton::clicked, this, &TSyntaxList::CloseRequested);
  connect(list_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    // A double click, or Enter on a line, goes to the item.
    const QList<QVariant> n = item->data(0, kNumbersRole).toList();
    // Lines without exactly three stored numbers are ignored.
    if (n.size() == 3) emit LineActivated(n[0].toInt(), n[1].toInt(), n[2].toInt());
  });
}

void TSyntaxList::AddLine(const QString& caption, const QString& message, int category, int question, int answer) {
  auto* item = new QTreeWidgetItem(list_, {caption, message});
  item->setForeground(1, QColor(Qt::red));
  // Stored in the order category, question, answer, which the itemActivated handler reads back.
  item->setData(0, kNumbersRole, QList<QVariant>{category, question, answer});
}

void TSyntaxList::Clear() { list_->clear(); }

int TSyntaxList::Count() const { return list_->topLevelItemCount(); }

}  // namespace zv
