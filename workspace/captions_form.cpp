/*
 * Edits the quiz's captions XML in place through pugi nodes. BuildTree lists each element child of
 * the document element as a group under a "Quiz" root item, and stores the group nodes in groups_,
 * which each item's UserRole indexes. ShowNode first writes the grid back for current_, then fills
 * the grid from the newly chosen group and records shown_values_. WriteGridBack compares against
 * shown_values_ so it writes only the cells that changed. RememberedGroup carries the last
 * selected caption from one run of the dialog to the next within the process.
 */
#include "workspace/captions_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "document/environment/help_topic.h"
#include "document/environment/user_defaults.h"
#include "document/model/quiz.h"
#include "platform/error.h"
#include "widgets/msg_form.h"
#include "widgets/tool_btn.h"

namespace zv {

namespace {

// This grey fills the strip above the splitter and the background of each description cell.
const QColor kGrey(0x80, 0x80, 0x80);

}  // namespace

QString& TCaptionsForm::RememberedGroup() {
  // This function-local static is created on first use and shared by every dialog. Execute
  // overwrites it on close, and RestoreDefaults clears it.
  static QString group = QStringLiteral("Quiz");
  return group;
}

TCaptionsForm::TCaptionsForm(TQuiz& quiz, std::function<void()> refresh, QWidget* parent)
    : QDialog(parent), quiz_(quiz), refresh_(std::move(refresh)) {
  // RestoreDefaults and SetAsDefault go ahead only when Ask returns 1; any other answer stops
  // them.
  Ask = TMsgForm::ShowMsg;
  setWindowTitle(QStringLiteral(" Captions"));
  setWindowFlag(Qt::Tool);
  setSizeGripEnabled(true);
  resize(585, 476);
  setMinimumSize(470, 260);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 6);
  auto* strip = new QWidget(this);
  strip->setFixedHeight(12);
  strip->setAutoFillBackground(true);
  QPalette sp = strip->palette();
  sp.setColor(QPalette::Window, kGrey);
  strip->setPalette(sp);
  layout->addWidget(strip);

  Splitter = new QSplitter(Qt::Horizontal, this);
  Splitter->setHandleWidth(5);
  TreeView = new QTreeWidget(Splitter);
  TreeView->setHeaderHidden(true);
  TreeView->setStyleSheet(
      QStringLiteral("QTreeWidget { background: palette(button); } QTreeWidget::item:selected { background: #808080; "
                     "color: white; }"));
  auto* right = new QStackedWidget(Splitter);
  lbInfo = new QLabel(QStringLiteral("\n") + tr("To edit captions, please select a category."), right);
  lbInfo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  lbInfo->setWordWrap(true);
  StringGrid = new QTableWidget(right);
  StringGrid->setColumnCount(2);
  StringGrid->setHorizontalHeaderLabels({tr(" Description"), tr("Value")});
  StringGrid->verticalHeader()->hide();
  // Each row is the font's line height plus 4 pixels.
  const int row_height = QFontMetrics(StringGrid->font()).height() + 4;
  StringGrid->verticalHeader()->setDefaultSectionSize(row_height);
  StringGrid->horizontalHeader()->setDefaultSectionSize(210);
  QFont bold = StringGrid->horizontalHeader()->font();
  bold.setBold(true);
  StringGrid->horizontalHeader()->setFont(bold);
  StringGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
  right->addWidget(lbInfo);
  right->addWidget(StringGrid);
  Splitter->addWidget(TreeView);
  Splitter->addWidget(right);
  Splitter->setSizes({144, 436});
  Splitter->setStretchFactor(1, 1);
  layout->addWidget(Splitter, 1);

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(6, 0, 6, 0);
  btHelp = new TToolBtn(this);
  btHelp->SetGrouped(false);
  btHelp->SetCaption(tr("Help"));
  btHelp->setText(tr("Help"));
  btHelp->setToolButtonStyle(Qt::ToolButtonTextOnly);
  btDefault = new QToolButton(this);
  btDefault->setText(QStringLiteral("    Default"));
  btDefault->setPopupMode(QToolButton::InstantPopup);
  ppmDefault = new QMenu(btDefault);
  ppmDefault->addAction(tr("Restore default captions"), this, &TCaptionsForm::RestoreDefaults);
  ppmDefault->addAction(tr("Set current captions as default"), this, &TCaptionsForm::SetAsDefault);
  btDefault->setMenu(ppmDefault);
  btApply = new QPushButton(tr("Apply"), this);
  btApply->setEnabled(false);
  btOK = new QPushButton(tr("OK"), this);
  btCancel = new QPushButton(tr("Cancel"), this);
  bar->addWidget(btHelp);
  bar->addWidget(btDefault);
  bar->addStretch(1);
  bar->addWidget(btApply);
  bar->addWidget(btOK);
  bar->addWidget(btCancel);
  layout->addLayout(bar);

  connect(btHelp, &QToolButton::clicked, this, [] { ShowHelpTopic("Captions_Wizard.htm"); });
  connect(btApply, &QPushButton::clicked, this, &TCaptionsForm::Apply);
  connect(btOK, &QPushButton::clicked, this, [this] {
    WriteGridBack();
    accept();
  });
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] { ShowNode(); });
  // ShowNode's setItem calls fire this signal too. Without the filling_ guard, merely showing a
  // group would enable Apply and mark the quiz modified. Column 0 is read-only, so only column 1
  // counts.
  connect(StringGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (filling_ || item->column() != 1) return;
    btApply->setEnabled(true);
    quiz_.SetModified(true);
  });
  connect(Splitter, &QSplitter::splitterMoved, this, [this] { FitValueColumn(); });

  // BuildTree selects the root with signals blocked. Setting the remembered item here fires
  // currentItemChanged and so ShowNode. When no item has exactly that text, the root stays
  // selected, and with equal texts the first match wins.
  BuildTree();
  const QString remembered = RememberedGroup();
  const QList<QTreeWidgetItem*> found = TreeView->findItems(remembered, Qt::MatchExactly | Qt::MatchRecursive);
  if (!found.isEmpty()) TreeView->setCurrentItem(found.first());
}

void TCaptionsForm::BuildTree() {
  // Signals stay blocked while the tree is cleared and refilled, and the earlier state is restored
  // afterwards. Resetting current_ makes the ShowNode call at the end write nothing back into the
  // captions.
  const bool blocked = TreeView->blockSignals(true);
  TreeView->clear();
  groups_.clear();
  current_ = pugi::xml_node();
  if (pugi::xml_node root = quiz_.Captions.document_element()) {
    auto* top = new QTreeWidgetItem(TreeView, {tr("Quiz")});
    // The value -1 marks the root. WriteGridBack and ShowNode treat any negative index as no
    // group.
    top->setData(0, Qt::UserRole, -1);
    for (pugi::xml_node g = root.first_child(); g; g = g.next_sibling()) {
      // Comments and text nodes are skipped here and in both grid loops, so grid row i always
      // pairs with the group's i-th element child.
      if (g.type() != pugi::node_element) continue;
      auto* item = new QTreeWidgetItem(top, {QString::fromStdString(CaptionGroupCaption(g.name()))});
      item->setData(0, Qt::UserRole, static_cast<int>(groups_.size()));
      groups_.push_back(g);
    }
    top->setExpanded(true);
    TreeView->setCurrentItem(top);
  }
  TreeView->blockSignals(blocked);
  ShowNode();
}

void TCaptionsForm::WriteGridBack() {
  // Nothing is written when no group is loaded, or when the tree's current item is missing or is
  // the root. ShowNode calls this after the selection has already moved, so the check sees the
  // newly chosen item.
  if (!current_ || !TreeView->currentItem() || TreeView->currentItem()->data(0, Qt::UserRole).toInt() < 0) return;
  int row = 0;
  for (pugi::xml_node item = current_.first_child(); item; item = item.next_sibling()) {
    if (item.type() != pugi::node_element) continue;
    // Elements beyond the rows of the grid are left untouched.
    if (row >= StringGrid->rowCount()) break;
    const QTableWidgetItem* cell = StringGrid->item(row, 1);
    const QString value = cell ? cell->text() : QString();
    // Only what the author changed is written, so untouched values stay byte for byte.
    if (row < shown_values_.size() && value != shown_values_[row]) {
      item.text().set(value.toStdString().c_str());
      shown_values_[row] = value;
    }
    ++row;
  }
}

void TCaptionsForm::ShowNode() {
  WriteGridBack();
  // The grid's parent is the stacked widget built in the constructor, which also holds lbInfo.
  auto* stack = qobject_cast<QStackedWidget*>(StringGrid->parentWidget());
  QTreeWidgetItem* node = TreeView->currentItem();
  const int index = node ? node->data(0, Qt::UserRole).toInt() : -1;
  // For the root or an index out of range, only the note is shown; current_ keeps the group it
  // held before.
  if (!node || index < 0 || index >= static_cast<int>(groups_.size())) {
    stack->setCurrentWidget(lbInfo);
    return;
  }
  current_ = groups_[static_cast<std::size_t>(index)];
  filling_ = true;
  StringGrid->clearContents();
  shown_values_.clear();
  int rows = 0;
  // The elements are counted first so that setRowCount is exact; a smaller group shrinks the grid
  // as well.
  for (pugi::xml_node item = current_.first_child(); item; item = item.next_sibling()) {
    if (item.type() == pugi::node_element) ++rows;
  }
  StringGrid->setRowCount(rows);
  int row = 0;
  for (pugi::xml_node item = current_.first_child(); item; item = item.next_sibling()) {
    if (item.type() != pugi::node_element) continue;
    // Descriptions get one leading space, and their only flag is ItemIsEnabled, which leaves them
    // neither editable nor selectable.
    auto* description = new QTableWidgetItem(u' ' + QString::fromUtf8(item.attribute("description").value()));
    description->setFlags(Qt::ItemIsEnabled);
    description->setBackground(kGrey);
    description->setForeground(Qt::white);
    const QString value = QString::fromUtf8(item.child_value());
    auto* cell = new QTableWidgetItem(value);
    cell->setBackground(Qt::white);
    StringGrid->setItem(row, 0, description);
    StringGrid->setItem(row, 1, cell);
    shown_values_ << value;
    ++row;
  }
  filling_ = false;
  stack->setCurrentWidget(StringGrid);
  FitValueColumn();
}

void TCaptionsForm::FitValueColumn() {
  // The value column takes whatever width column 0 leaves in the viewport (210 pixels by default).
  // When less than 21 pixels remain, the width is left as it is.
  const int rest = StringGrid->viewport()->width() - StringGrid->columnWidth(0);
  if (rest > 20) StringGrid->setColumnWidth(1, rest);
}

void TCaptionsForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FitValueColumn();
}

void TCaptionsForm::Apply() {
  WriteGridBack();
  if (refresh_) refresh_();
  // Disabling Apply here makes Execute's result cover only the edits made after the last Apply.
  btApply->setEnabled(false);
}

void TCaptionsForm::RestoreDefaults() {
  if (Ask(TMsgForm::kQuestion, tr("Do you want to restore the default captions ?"), QString()) != 1) return;
  quiz_.LoadDefaultCaptions();
  // Clearing current_ discards the edits still in the grid; they are not written into the captions
  // that were just loaded.
  current_ = pugi::xml_node();
  BuildTree();
  // After a restore, the next dialog does not try to reselect the group chosen before it.
  RememberedGroup().clear();
  btApply->setEnabled(false);
  quiz_.SetModified(true);
}

void TCaptionsForm::SetAsDefault() {
  if (Ask(TMsgForm::kQuestion, tr("Do you want to set as default ?"), QString()) != 1) return;
  try {
    // The saved captions are the ones in the quiz; values that are still only in the grid are not
    // part of them.
    SaveDefaultCaptions(quiz_.Captions);
  } catch (const Error& e) {
    // An error uses Ask with kError, and its answer is not used.
    Ask(TMsgForm::kError, tr("Cannot save the default captions."), QString::fromUtf8(e.what()));
  }
}

QString TCaptionsForm::SelectedCaption() const {
  QTreeWidgetItem* node = TreeView->currentItem();
  return node ? node->text(0) : QString();
}

bool TCaptionsForm::Execute(TQuiz& quiz, const std::function<void()>& refresh, QWidget* parent) {
  TCaptionsForm form(quiz, refresh, parent);
  form.exec();
  // The result comes from the state of Apply, not from exec, so it is true after any edit since
  // the last Apply, whether the dialog closed with OK or with Cancel. Values written back earlier
  // stay in the quiz either way.
  const bool result = form.btApply->isEnabled();
  // The caption is remembered by its text and looked up by exact match in the next constructor.
  if (form.TreeView->currentItem()) RememberedGroup() = form.SelectedCaption();
  return result;
}

}  // namespace zv
