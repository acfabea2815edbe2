/*
 * A dialog that lists an archive's categories and questions as a checkable tree for picking what
 * to import. The TQuestionImport in import_ owns every check state: a click on an item is passed
 * to it, and UpdateCheckStates then copies all its states back into the tree. ImportQuestions runs
 * the dialog, asks first when LostLetters reports letters for the quiz, imports the selection and
 * lists the files that failed to copy.
 */
#include "workspace/import_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "document/model/quiz.h"
#include "platform/strings.h"
#include "widgets/msg_form.h"
#include "workspace/quiz_frame_widget.h"

namespace zv {

namespace {

Qt::CheckState CheckOf(int state) {
  // Maps the import's states onto the tree's three check states; any other value shows as
  // unchecked.
  return state == kImportChecked ? Qt::Checked : state == kImportPartly ? Qt::PartiallyChecked : Qt::Unchecked;
}

}  // namespace

bool TImportForm::ImportQuestions(const QString& fileName, TQuiz& quiz, QWidget* parent) {
  TImportForm form(parent);
  form.LoadArchive(fileName);
  form.exec();
  // Only the Import button sets Tag to 1, so Cancel or closing the window returns false without
  // touching the quiz.
  if (form.Tag != 1) return false;
  TQuestionImport& import = form.Import();
  if (const std::string lost = import.LostLetters(quiz); !lost.empty()) {
    // Only an answer of 1 goes on to the import; any other answer returns false before anything is
    // imported.
    if (TMsgForm::ShowMsg(TMsgForm::kQuestion, LettersRefusedText(lost),
                          QString::fromStdString(Text(Msg::CodePageImportWithout))) != 1)
      return false;
  }
  import.ImportSelection(quiz);
  // Failed copies do not undo the import: the function still returns true after listing them.
  if (!import.FailedFiles.empty()) {
    QString names;
    // One name per line; trimmed drops the final newline.
    for (const std::string& name : import.FailedFiles) names += QString::fromStdString(name) + QLatin1Char('\n');
    TMsgForm::ShowMsg(TMsgForm::kError, tr("Some files of the imported questions could not be copied."),
                      names.trimmed());
  }
  return true;
}

TImportForm::TImportForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Import"));
  setMinimumSize(300, 300);
  resize(420, 460);

  TreeView = new QTreeWidget(this);
  TreeView->setHeaderHidden(true);
  TreeView->setColumnCount(1);
  // Every category stays open: its questions are what the author picks from.
  TreeView->setItemsExpandable(false);
  TreeView->setRootIsDecorated(false);
  TreeView->setIndentation(20);
  lbEmpty = new QLabel(tr("This file holds no questions that can be imported."), this);
  lbEmpty->setWordWrap(true);
  lbEmpty->hide();

  btImport = new QPushButton(tr("Import"), this);
  btCancel = new QPushButton(tr("Cancel"), this);
  btImport->setEnabled(false);
  btImport->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btImport);
  buttons->addWidget(btCancel);
  auto* main = new QVBoxLayout(this);
  main->addWidget(TreeView, 1);
  main->addWidget(lbEmpty);
  main->addLayout(buttons);

  connect(TreeView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { ItemChanged(item); });
  connect(btImport, &QPushButton::clicked, this, [this] {
    Tag = 1;
    accept();
  });
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TImportForm::LoadArchive(const QString& fileName) {
  import_.LoadArchive(fileName.toStdString());
  // filling_ keeps the itemChanged signals fired while items are added from reaching the import as
  // clicks.
  filling_ = true;
  TreeView->clear();
  for (const ImportCategoryNode& c : import_.Categories) {
    auto* category = new QTreeWidgetItem(TreeView, {QString::fromStdString(c.Caption)});
    category->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    for (const ImportQuestionNode& q : c.Questions) {
      auto* question = new QTreeWidgetItem(category, {QString::fromStdString(q.Caption)});
      question->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    }
    category->setExpanded(true);
  }
  filling_ = false;
  // A category without questions does not count, so an archive that has only empty categories also
  // shows the notice.
  const bool any = std::any_of(import_.Categories.begin(), import_.Categories.end(),
                               [](const ImportCategoryNode& c) { return !c.Questions.empty(); });
  lbEmpty->setVisible(!any);
  // The items are created without a check state; this call gives each one its state and sets the
  // Import button.
  UpdateCheckStates();
}

void TImportForm::UpdateCheckStates() {
  filling_ = true;
  // Both counts bound the loops, so a tree and a category list of different lengths are walked
  // only as far as both go.
  for (int c = 0; c < TreeView->topLevelItemCount() && c < static_cast<int>(import_.Categories.size()); ++c) {
    const ImportCategoryNode& node = import_.Categories[static_cast<std::size_t>(c)];
    QTreeWidgetItem* category = TreeView->topLevelItem(c);
    category->setCheckState(0, CheckOf(node.State));
    for (int q = 0; q < category->childCount() && q < static_cast<int>(node.Questions.size()); ++q) {
      category->child(q)->setCheckState(0, CheckOf(node.Questions[static_cast<std::size_t>(q)].State));
    }
  }
  filling_ = false;
  // Import is enabled only when the import object reports that its selection can be imported.
  btImport->setEnabled(import_.CanImport());
}

// A click on a check mark (or Space on the current item) turns into the import's own rules.
void TImportForm::ItemChanged(QTreeWidgetItem* item) {
  // Changes made while filling are ignored, including the check states set by UpdateCheckStates.
  if (filling_) return;
  if (QTreeWidgetItem* parent = item->parent()) {
    // The item's new check state is not read: the import decides what the click does, and the tree
    // is then rewritten from the import's states.
    import_.ClickQuestion(TreeView->indexOfTopLevelItem(parent), parent->indexOfChild(item));
  } else {
    import_.ClickCategory(TreeView->indexOfTopLevelItem(item));
  }
  UpdateCheckStates();
}

}  // namespace zv
