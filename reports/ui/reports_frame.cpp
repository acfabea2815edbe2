/*
 * Builds and drives the Reports page: a tab strip with an editing-lock button above three stacked
 * pages (History, test-takers, questions), each a QTableView on a ReportGridModel indexed by
 * ReportView. db_ runs the queries and imports, sync_ runs checks of the results store over
 * transport_, a zero-interval poll_timer_ pumps the transport until it is idle, and timer_ starts
 * the automatic checks. SetStale marks the Users and Questions views, the search list and the
 * revision lists stale, and each is queried again only when its tab or drop-down is next shown.
 * Fetched results reach the History view through StoreFetchedResult, EndFetchedResults and
 * ShowFetchedResults, and are merged at the top while the default order is in force.
 */
#include "reports/ui/reports_frame.h"

// In this file, in order:
//   building the page: tool buttons, the results grid, the History and Revisions pages, the search box;
//   opening and closing the results database, storing revisions, the editing lock;
//   views: filling the grid, the history, user and question lists and the revision lists, sorting;
//   commands: opening result files, syncing with the results store (polling, status, refusals),
//   removing results, CSV export and the report preview.

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/data_tree.h"
#include "platform/error.h"
#include "reports/csv_export.h"
#include "reports/result_report.h"
#include "reports/ui/report_view_form.h"
#include "widgets/qt_text.h"

namespace zv {

namespace {

// Uses its own translation context, so these texts are translated apart from the viewer's.
QString T(const char* text) { return QCoreApplication::translate("TReportsFrame", text); }

// 180000 ms is three minutes between automatic checks.
constexpr int kSyncInterval = 180000;
// While results arrive, the History view shows them at most this often.
constexpr qint64 kFetchedRefreshMs = 500;
// How long one wait on the store's sockets may hold up the window.
constexpr int kSocketWaitMs = 5;

// A padlock, for the editing lock button.
QIcon LockIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(70, 70, 70), 1.6));
  // Arc angles are in sixteenths of a degree, so 0 to 180 * 16 draws the upper half, the shackle,
  // above the body drawn below.
  p.drawArc(QRectF(4.5, 1.5, 7, 8), 0, 180 * 16);
  p.drawLine(QPointF(4.5, 5.5), QPointF(4.5, 7.5));
  p.drawLine(QPointF(11.5, 5.5), QPointF(11.5, 7.5));
  p.setBrush(QColor(200, 160, 40));
  p.setPen(QPen(QColor(120, 90, 20), 1));
  p.drawRoundedRect(QRectF(2.5, 7.5, 11, 7.5), 1.5, 1.5);
  return QIcon(pixmap);
}

// The notice that stands in place of an empty grid.
QLabel* NoticeLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * 0.85);
  label->setFont(font);
  // Hidden at first; Fill and ShowHistoryRow show it only while the matching grid is empty.
  label->hide();
  return label;
}

}  // namespace

// The search box fills its list when it drops down.
class SearchBox : public QComboBox {
 public:
  explicit SearchBox(QWidget* parent) : QComboBox(parent) {}
  std::function<void()> about_to_drop_down;

  void showPopup() override {
    // Runs before the list opens, so FillSearchList can refill a stale list in time.
    if (about_to_drop_down) about_to_drop_down();
    QComboBox::showPopup();
  }
};

TReportsFrame::TReportsFrame(ReportsPageQuiz& quiz, ReportsFrameHost& host, QWidget* parent)
    : QWidget(parent), quiz_(quiz), host_(host), db_(quiz, host), sync_(transport_, *this) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  for (ReportView v : {ReportView::History, ReportView::Users, ReportView::Questions}) {
    // Each view starts in its own default order; OpenDatabase restores the same orders for another
    // project.
    sort_[static_cast<int>(v)] = InitialSortClause(v);
  }

  timer_.setInterval(kSyncInterval);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // The automatic check never asks for an address; it only runs once the quiz names its server,
    // and it never cuts short a round still running.
    if (!quiz_.ScorevaultPreset() && ResultsElsewhere().isEmpty() && db_.Connected() && !sync_.Busy()) {
      sync_.Check();
      // The poll timer must run after Check, because nothing else moves the request along.
      poll_timer_.start();
    }
  });
  // Each turn waits on the request's sockets (briefly, so the window stays responsive), not on a
  // fixed delay.
  poll_timer_.setInterval(0);
  connect(&poll_timer_, &QTimer::timeout, this, [this] { PollTransport(); });

  // The strip with the tabs and the lock button.
  auto* strip = new QWidget(this);
  strip->setAutoFillBackground(true);
  QPalette strip_pal = strip->palette();
  strip_pal.setColor(QPalette::Window, QColor(0xE4, 0xE4, 0xE4));
  strip->setPalette(strip_pal);
  auto* strip_layout = new QHBoxLayout(strip);
  strip_layout->setContentsMargins(4, 2, 4, 0);
  strip_layout->setSpacing(0);
  // The tab order matches the stacked pages, which TabSetClick depends on when it passes the same
  // index on.
  tab_set_ = new QTabBar(strip);
  tab_set_->setDrawBase(false);
  tab_set_->setExpanding(false);
  tab_set_->addTab(T("History"));
  tab_set_->addTab(T("Who took the quiz ?"));
  tab_set_->addTab(T("How did they answer the questions ?"));
  strip_layout->addWidget(tab_set_);
  strip_layout->addStretch(1);
  bt_lock_editing_ = new QToolButton(strip);
  bt_lock_editing_->setAutoRaise(true);
  bt_lock_editing_->setCheckable(true);
  bt_lock_editing_->setIcon(LockIcon());
  bt_lock_editing_->setFixedSize(20, 20);
  bt_lock_editing_->setToolTip(T("Lock editing"));
  bt_lock_editing_->setAccessibleName(T("Lock editing"));
  strip_layout->addWidget(bt_lock_editing_);
  strip_layout->addSpacing(9);
  connect(bt_lock_editing_, &QToolButton::clicked, this, [this] { btLockEditingClick(); });

  // History, Users and Questions are added in the order of their ReportView values, which index
  // models_, grids_ and info_.
  notebook_ = new QStackedWidget(this);
  notebook_->addWidget(BuildHistoryPage());
  notebook_->addWidget(BuildRevisionPage(ReportView::Users));
  notebook_->addWidget(BuildRevisionPage(ReportView::Questions));
  connect(tab_set_, &QTabBar::currentChanged, this, [this](int index) { TabSetClick(index); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(strip);
  layout->addWidget(notebook_, 1);

  show_report_ = [this](const QString& file) {
    // The "Report" folder is resolved at each preview; btPreviewClick calls this only while it is
    // set.
    TReportViewForm::ShowReport(file, QtFromUtf8(ResolveDataPath("Report")), host_, window());
  };
}

TReportsFrame::~TReportsFrame() {
  // The child widgets go after the members they call into: nothing of theirs may reach us now.
  closing_ = true;
  for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
  // Both timers stop before the session list goes, so no poll or check fires against a freed list.
  poll_timer_.stop();
  timer_.stop();
  sync_.FreeSessionList();
}

QToolButton* TReportsFrame::ToolButton(const QIcon& icon, const QString& hint, const QString& text) {
  auto* button = new QToolButton(this);
  button->setAutoRaise(true);
  button->setIcon(icon);
  button->setIconSize(QSize(20, 20));
  button->setToolTip(hint);
  button->setAccessibleName(hint);
  // Text is shown beside the icon only when given; otherwise the button shows just its icon.
  if (!text.isEmpty()) {
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  }
  return button;
}

QTableView* TReportsFrame::BuildGrid(ReportView view) {
  const int i = static_cast<int>(view);
  auto* grid = new QTableView(this);
  // The model is a child of the grid and is destroyed with it.
  models_[i] = new ReportGridModel(view, grid);
  grid->setModel(models_[i]);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Only History allows a multiple selection; the other views select one row.
  grid->setSelectionMode(view == ReportView::History ? QAbstractItemView::ExtendedSelection
                                                     : QAbstractItemView::SingleSelection);
  grid->setShowGrid(false);
  grid->setFrameShape(QFrame::NoFrame);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
  grid->setWordWrap(false);
  QPalette pal = grid->palette();
  // Selected rows keep their colour when the grid loses the focus.
  pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
  pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
  grid->setPalette(pal);
  QHeaderView* header = grid->horizontalHeader();
  header->setSectionsClickable(true);
  header->setHighlightSections(false);
  // The indicator stays hidden until a header click sorts; the order comes from the database, not
  // the view.
  header->setSortIndicatorShown(false);
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setStretchLastSection(true);
  const auto columns = ViewColumns(view);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    header->resizeSection(static_cast<int>(c), columns[c].width);
    grid->setColumnHidden(static_cast<int>(c), columns[c].hidden);
  }
  // Resizes of the viewport reach eventFilter, which refits the columns to the new width.
  grid->viewport()->installEventFilter(this);
  connect(header, &QHeaderView::sectionClicked, this, [this, view](int column) { HeaderClicked(view, column); });
  // Key presses on the grid reach eventFilter, where Delete and Enter act on the History view.
  grid->installEventFilter(this);
  if (view == ReportView::History) {
    connect(grid, &QTableView::doubleClicked, this, [this] { btPreviewClick(); });
  }
  grids_[i] = grid;
  return grid;
}

QWidget* TReportsFrame::BuildHistoryPage() {
  auto* page = new QWidget(this);
  auto* tools = new QHBoxLayout();
  tools->setContentsMargins(6, 4, 6, 4);
  tools->setSpacing(2);
  QStyle* st = style();
  auto* bt_open = ToolButton(st->standardIcon(QStyle::SP_DialogOpenButton), T("Open"));
  bt_sync_ =
      ToolButton(st->standardIcon(QStyle::SP_BrowserReload), T("SCOREVAULT - Check for new reports"), T("CHECK   "));
  auto* bt_remove = ToolButton(st->standardIcon(QStyle::SP_TrashIcon), T("Delete"));
  auto* bt_preview = ToolButton(st->standardIcon(QStyle::SP_FileDialogContentsView), T("View"));
  auto* bt_csv = ToolButton(st->standardIcon(QStyle::SP_DialogSaveButton), T("Export in CSV format"));
  auto* sunken = new QFrame(page);
  sunken->setFrameShape(QFrame::StyledPanel);
  sunken->setFrameShadow(QFrame::Sunken);
  auto* sunken_layout = new QHBoxLayout(sunken);
  sunken_layout->setContentsMargins(1, 1, 1, 1);
  sunken_layout->setSpacing(0);
  sunken_layout->addWidget(bt_open);
  sunken_layout->addWidget(bt_sync_);
  tools->addWidget(sunken);
  tools->addSpacing(6);
  tools->addWidget(bt_remove);
  tools->addWidget(bt_preview);
  tools->addWidget(bt_csv);
  tools->addStretch(1);
  cb_search_ = new SearchBox(page);
  cb_search_->setEditable(true);
  cb_search_->setCompleter(nullptr);
  cb_search_->setMaxVisibleItems(30);
  // NoInsert keeps Enter from adding the typed text to the list, which FillSearchList fills from
  // the database.
  cb_search_->setInsertPolicy(QComboBox::NoInsert);
  cb_search_->setFixedWidth(143);
  cb_search_->setToolTip(T("Search"));
  cb_search_->lineEdit()->setPlaceholderText(T("Search"));
  cb_search_->setAccessibleName(T("Search"));
  cb_search_->about_to_drop_down = [this] { FillSearchList(); };
  tools->addWidget(cb_search_);
  connect(bt_open, &QToolButton::clicked, this, [this] { btOpenClick(); });
  connect(bt_sync_, &QToolButton::clicked, this, [this] { btSyncClick(); });
  connect(bt_remove, &QToolButton::clicked, this, [this] { btRemoveClick(); });
  connect(bt_preview, &QToolButton::clicked, this, [this] { btPreviewClick(); });
  connect(bt_csv, &QToolButton::clicked, this, [this] { btHistoryCsvClick(ReportView::History); });
  // The search filters the rows the History view holds, so typing never waits on the database.
  connect(cb_search_, &QComboBox::editTextChanged, this, [this](const QString& text) {
    search_ = Utf8FromQt(text);
    // The current result is taken before filtering, so it stays current when it still passes;
    // otherwise ShowHistoryRow falls back to the first row.
    const int current = CurrentHistoryId();
    models_[0]->SetSearch(search_);
    ShowHistoryRow(current);
  });

  info_[0] = NoticeLabel(T("\nNo Reports"), page);
  auto* status = new QWidget(page);
  status->setFixedHeight(32);
  auto* status_layout = new QHBoxLayout(status);
  status_layout->setContentsMargins(5, 5, 8, 5);
  status_layout->setSpacing(6);
  sync_indicator_ = new SyncIndicator(status);
  lb_status_ = new QLabel(status);
  lb_status_->hide();
  ck_auto_sync_ = new QCheckBox(T("Auto-Synchronize"), status);
  connect(ck_auto_sync_, &QCheckBox::clicked, this, [this] { ckAutoSyncClick(); });
  lb_current_revision_ = new QLabel(status);
  lb_current_revision_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QPalette grey = lb_current_revision_->palette();
  grey.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
  lb_current_revision_->setPalette(grey);
  lb_current_revision_->hide();
  status_layout->addWidget(sync_indicator_);
  // The status takes the free width (a message about the store is longer than the others); while it
  // is hidden the spacer does.
  status_layout->addWidget(lb_status_, 1);
  status_layout->addStretch(0);
  status_layout->addWidget(ck_auto_sync_);
  status_layout->addSpacing(12);
  status_layout->addWidget(lb_current_revision_);

  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(tools);
  layout->addWidget(info_[0], 1);
  // The grid and the notice share the space, and only one of them is visible at a time.
  layout->addWidget(BuildGrid(ReportView::History), 1);
  layout->addWidget(status);
  return page;
}

QWidget* TReportsFrame::BuildRevisionPage(ReportView view) {
  const bool users = view == ReportView::Users;
  auto* page = new QWidget(this);
  auto* tools = new QHBoxLayout();
  tools->setContentsMargins(6, 4, 6, 4);
  QComboBox* box = new QComboBox(page);
  (users ? cb_users_revision_ : cb_questions_revision_) = box;
  box->setFixedWidth(143);
  box->setToolTip(T("Revision"));
  box->setAccessibleName(T("Revision"));
  box->installEventFilter(this);
  auto* bt_csv = ToolButton(style()->standardIcon(QStyle::SP_DialogSaveButton), T("Export in CSV format"));
  tools->addWidget(box);
  tools->addWidget(bt_csv);
  tools->addStretch(1);
  connect(bt_csv, &QToolButton::clicked, this, [this, view] { btHistoryCsvClick(view); });
  connect(box, &QComboBox::currentIndexChanged, this, [this, users, box](int index) {
    // Maps the chosen entry to a revision, or to none for no filter; the view is marked stale so
    // the refresh queries again at once.
    const std::optional<int> revision = RevisionOfEntry(index, Utf8FromQt(box->itemText(index)));
    if (users) {
      users_revision_ = revision;
      users_stale_ = true;
      RefreshUsers();
    } else {
      questions_revision_ = revision;
      questions_stale_ = true;
      RefreshQuestions();
    }
  });
  const int i = static_cast<int>(view);
  info_[i] = NoticeLabel(users ? T("\nNo Test-Takers") : T("\nNo Results"), page);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(tools);
  layout->addWidget(info_[i], 1);
  layout->addWidget(BuildGrid(view), 1);
  return page;
}

QComboBox* TReportsFrame::SearchCombo() const { return cb_search_; }

bool TReportsFrame::eventFilter(QObject* watched, QEvent* event) {
  if (closing_) return false;
  if (event->type() == QEvent::Resize) {
    for (int i = 0; i < 3; ++i) {
      if (grids_[i] && watched == grids_[i]->viewport()) FitColumns(static_cast<ReportView>(i));
    }
  }
  // Returning true consumes the key, so the table does not also act on Delete or Enter.
  if (watched == grids_[0] && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Delete) {
      btRemoveClick();
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      btPreviewClick();
      return true;
    }
  }
  if ((watched == cb_users_revision_ || watched == cb_questions_revision_) &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    // The revision boxes turn white while they have the focus.
    auto* box = static_cast<QComboBox*>(watched);
    QPalette pal = box->palette();
    const QColor colour =
        event->type() == QEvent::FocusIn ? QColor(Qt::white) : QApplication::palette().button().color();
    pal.setColor(QPalette::Button, colour);
    pal.setColor(QPalette::Base, colour);
    box->setPalette(pal);
  }
  // Events are never consumed here except the two History keys.
  return QWidget::eventFilter(watched, event);
}

void TReportsFrame::FitColumns(ReportView view) {
  // The visible columns share the grid's width in proportion to their starting widths; the ID
  // column keeps its own.
  QTableView* grid = grids_[static_cast<int>(view)];
  const auto columns = ViewColumns(view);
  int fixed = 0, total = 0;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (grid->isColumnHidden(static_cast<int>(c))) continue;
    (c == 0 && columns[c].width == 40 ? fixed : total) += columns[c].width;
  }
  const int available = grid->viewport()->width() - fixed;
  if (total <= 0 || available <= 0) return;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (grid->isColumnHidden(static_cast<int>(c)) || (c == 0 && columns[c].width == 40)) continue;
    // For example, widths 40, 100 and 300 in an 840-pixel viewport become 40, 200 and 600; integer
    // division can leave the sum a few pixels short.
    grid->horizontalHeader()->resizeSection(static_cast<int>(c), columns[c].width * available / total);
  }
}

void TReportsFrame::ShowError(const std::string& text, const std::string& detail) {
  host_.ShowMessage(MessageKind::Error, text, detail);
}

// History is not included, since every change to it refills it directly.
void TReportsFrame::SetStale() { users_stale_ = questions_stale_ = search_stale_ = revisions_stale_ = true; }

void TReportsFrame::ClearFilters() {
  search_.clear();
  models_[0]->SetSearch(search_);
  users_revision_.reset();
  questions_revision_.reset();
  for (QComboBox* box : {static_cast<QComboBox*>(cb_search_), cb_users_revision_, cb_questions_revision_}) {
    // Signals are blocked so resetting the boxes neither filters again nor queries a view.
    const QSignalBlocker block(box);
    if (box == cb_search_) {
      box->setEditText(QString());
    } else if (box->count() > 0) {
      // Entry 0 is the one shown with no revision filter, as FillRevisionLists shows it for a
      // revision that is gone.
      box->setCurrentIndex(0);
    }
  }
}

// ---- Opening and closing

void TReportsFrame::OpenDatabase(bool when_needed) {
  {
    // Blocked so the switch to the first tab does not refill views from the database being
    // replaced.
    const QSignalBlocker block(tab_set_);
    tab_set_->setCurrentIndex(0);
  }
  notebook_->setCurrentIndex(0);
  SetStale();
  ClearFilters();
  fetched_ids_.clear();  // ids of another project's database
  for (ReportView v : {ReportView::History, ReportView::Users, ReportView::Questions}) {
    const int i = static_cast<int>(v);
    sort_[i] = InitialSortClause(v);
    // With no sorted column, the next header click on any column starts ascending.
    sort_column_[i] = -1;
    sort_state_[i] = SortState::None;
    grids_[i]->horizontalHeader()->setSortIndicatorShown(false);
  }
  if (when_needed) {
    db_.OpenWhenNeeded(quiz_.WorkingFolder());
    // The views are filled by showEvent when the page is next shown, not now.
    views_pending_ = true;
    return;
  }
  views_pending_ = false;
  try {
    db_.OpenDatabase(quiz_.WorkingFolder());
  } catch (const Error& e) {
    // After a failed open the views are still laid out, with whatever the queries then give.
    ShowError(e.what());
  }
  ShowOpenedDatabase();
}

void TReportsFrame::ShowOpenedDatabase() {
  UpdateRevisionLabel();
  // -1 selects the first row.
  RefreshHistory(-1);
  TabSetClick(0);
}

void TReportsFrame::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Pending views are filled once, on the first show after a deferred open.
  if (!views_pending_) return;
  views_pending_ = false;
  ShowOpenedDatabase();
}

void TReportsFrame::CloseDatabase() {
  db_.CloseDatabase();
  // SetTable also drops the History reader, so no row read reaches the closed database.
  for (ReportGridModel* model : models_) model->SetTable({});
}

void TReportsFrame::FreeSessionList() {
  poll_timer_.stop();
  sync_.FreeSessionList();
  ShowSyncStatus({SyncStatus::Kind::Hidden, 0, {}});
}

bool TReportsFrame::StoreQuizRevision() {
  const bool stored = db_.StoreQuizRevision();
  UpdateRevisionLabel();
  return stored;
}

void TReportsFrame::UpdateRevisionLabel() {
  const int last = db_.GetLastRevision();
  lb_current_revision_->setText(T("Current Revision : %1  ").arg(last));
  // Hidden while no revision is stored.
  lb_current_revision_->setVisible(last > 0);
}

void TReportsFrame::UpdateCustomFieldColumn() {
  // The index must match the position of R_CUSTOM in the History view's columns.
  const int column = 9;  // R_CUSTOM
  models_[0]->SetColumnTitle(column, QtFromUtf8(quiz_.CustomFieldCaption()));
  grids_[0]->setColumnHidden(column, !quiz_.AskCustomField());
  FitColumns(ReportView::History);
}

void TReportsFrame::SetEditingLocked(bool locked) {
  // setChecked does not emit clicked, so loading a project's lock neither changes the quiz nor
  // marks it modified.
  bt_lock_editing_->setChecked(locked);
  host_.ShowMainToolBar(!locked);
}

// ---- Views

void TReportsFrame::Fill(ReportView view, const ViewQuery& query, int select_row) {
  const int i = static_cast<int>(view);
  QueryTable table;
  try {
    // A failed query leaves the table empty, so the view shows its notice.
    table = db_.Query(query.sql, query.params);
  } catch (const Error& e) {
    ShowError(TextF(Msg::ResultsDatabaseError, {e.what()}));
  }
  QTableView* grid = grids_[i];
  // Updates are held off while the model resets and the selection is set, so the grid paints once.
  grid->setUpdatesEnabled(false);
  if (view == ReportView::History) {
    // History holds only keys and reads whole rows through ReadHistoryRows; the other views hold
    // their rows whole.
    models_[i]->SetKeys(std::move(table),
                        [this](const std::vector<std::int64_t>& ids) { return ReadHistoryRows(ids); });
  } else {
    models_[i]->SetTable(std::move(table));
  }
  const bool empty = models_[i]->rowCount() == 0;
  if (!empty) {
    // The requested row is clamped, so 0 stays 0 and a row past the end selects the last one.
    const int row = std::clamp(select_row, 0, models_[i]->rowCount() - 1);
    grid->selectRow(row);
    grid->setCurrentIndex(models_[i]->index(row, 0));
    grid->scrollTo(models_[i]->index(row, 0));
  }
  grid->setUpdatesEnabled(true);
  grid->setVisible(!empty);
  info_[i]->setVisible(empty);
}

int TReportsFrame::CurrentHistoryId() const {
  const QModelIndex current = grids_[0]->currentIndex();
  const std::string id = models_[0]->Value(current.isValid() ? current.row() : -1, "R_ID");
  // -1 when there is no current row or its R_ID is NULL.
  return id.empty() ? -1 : std::stoi(id);
}

void TReportsFrame::RefreshHistory(int result_id) {
  // 0 keeps the current result, -1 selects the first row, and a positive id selects that result;
  // the current id must be read before Fill resets the model.
  if (result_id == 0) result_id = CurrentHistoryId();
  // Every result's keys are read, sorted by the database; the model applies the search and reads
  // the rest of a row when the grid shows it.
  Fill(ReportView::History, HistoryKeysQuery(sort_[0]), 0);
  ShowHistoryRow(result_id);
}

QueryTable TReportsFrame::ReadHistoryRows(const std::vector<std::int64_t>& ids) {
  // Released for a save, the database gives nothing (not even columns): the rows are asked again.
  if (!db_.Connected()) return {};
  try {
    return db_.Query(HistoryRowsQuery(ids));
  } catch (const Error& e) {
    // Said once the grid has finished painting; the rows keep their keys.
    QMetaObject::invokeMethod(
        this, [this, text = std::string(e.what())] { ShowError(TextF(Msg::ResultsDatabaseError, {text})); },
        Qt::QueuedConnection);
    QueryTable columns_only;
    try {
      columns_only.columns = db_.Query(HistoryRowsQuery({})).columns;
    } catch (const Error&) {
    }
    // With columns but no rows, the model marks the rows read and shows their keys; if this query
    // fails too, the columns stay empty and the rows are asked for again.
    return columns_only;
  }
}

void TReportsFrame::ShowHistoryRow(int result_id) {
  ReportGridModel* model = models_[0];
  QTableView* grid = grids_[0];
  const bool empty = model->rowCount() == 0;
  grid->setVisible(!empty);
  info_[0]->setVisible(empty);
  if (empty) return;
  // An id of 0 or below, or one hidden by the search, selects the first row.
  const int found = result_id > 0 ? model->RowOfId(result_id) : -1;
  const int row = found >= 0 ? found : 0;
  // A row already current and selected keeps the rest of the author's selection.
  const QModelIndex current = grid->currentIndex();
  if (current.isValid() && current.row() == row && grid->selectionModel()->isRowSelected(row)) return;
  grid->selectRow(row);
  grid->setCurrentIndex(model->index(row, 0));
  grid->scrollTo(model->index(row, 0));
}

void TReportsFrame::ShowFetchedResults() {
  ReportGridModel* model = models_[0];
  // The list is emptied at once, so each arrived id is merged at most once, even when the query
  // fails.
  const std::vector<int> ids = std::exchange(fetched_ids_, {});
  // MergeNewest needs the newest-first order; any other sort, an empty grid or no ids refill the
  // whole view and keep the current row.
  if (sort_[0] != InitialSortClause(ReportView::History) || model->rowCount() == 0 || ids.empty()) {
    RefreshHistory(0);
    return;
  }
  // Newest first: the arrived results are read alone and go in at the top, the rows the author
  // selected and the search stay as they are.
  try {
    // The ids are widened to the 64-bit ids that HistoryRowsQuery takes.
    model->MergeNewest(db_.Query(HistoryRowsQuery({ids.begin(), ids.end()})));
  } catch (const Error& e) {
    ShowError(TextF(Msg::ResultsDatabaseError, {e.what()}));
  }
  ShowHistoryRow(CurrentHistoryId());
}

void TReportsFrame::RefreshUsers() {
  if (!users_stale_) return;
  Fill(ReportView::Users, UsersQuery(users_revision_, sort_[1]), 0);
  // The flag clears even after a failed query, so the view is not queried again until it is marked
  // stale.
  users_stale_ = false;
}

void TReportsFrame::RefreshQuestions() {
  if (!questions_stale_) return;
  Fill(ReportView::Questions, QuestionsQuery(questions_revision_, sort_[2]), 0);
  questions_stale_ = false;
}

void TReportsFrame::FillSearchList() {
  if (!search_stale_) return;
  // clear() also wipes the edit text, so the typed search is kept and put back; the blocker stops
  // the refill from filtering.
  const QString text = cb_search_->currentText();
  const QSignalBlocker block(cb_search_);
  cb_search_->clear();
  try {
    // The first column of each row becomes an entry, with NULL as an empty entry.
    for (const auto& row : db_.Query(kSearchListQuery).rows) cb_search_->addItem(QtFromUtf8(row.at(0).value_or("")));
  } catch (const Error& e) {
    ShowError(TextF(Msg::ResultsDatabaseError, {e.what()}));
  }
  cb_search_->setEditText(text);
  search_stale_ = false;
}

void TReportsFrame::FillRevisionLists() {
  if (!revisions_stale_) return;
  try {
    revision_entries_ = RevisionEntries(db_.Query(kRevisionListQuery));
  } catch (const Error& e) {
    // A failed query leaves the entries made from an empty table.
    revision_entries_ = RevisionEntries({});
    ShowError(TextF(Msg::ResultsDatabaseError, {e.what()}));
  }
  // The boxes show the filter in force; a revision that is gone no longer filters.
  for (QComboBox* box : {cb_users_revision_, cb_questions_revision_}) {
    const bool users = box == cb_users_revision_;
    std::optional<int>& filter = users ? users_revision_ : questions_revision_;
    const int entry = EntryOfRevision(revision_entries_, filter);
    if (entry == 0 && filter) {
      filter.reset();
      (users ? users_stale_ : questions_stale_) = true;
    }
    const QSignalBlocker block(box);
    box->clear();
    for (const std::string& e : revision_entries_) box->addItem(QtFromUtf8(e));
    // Blocked, so setting the entry does not fire the handler that refreshes the view.
    box->setCurrentIndex(entry);
  }
  revisions_stale_ = false;
}

void TReportsFrame::TabSetClick(int index) {
  if (index == 1) {
    // The lists are filled first because doing so may drop a filter and mark the view stale, which
    // the refresh then honours.
    FillRevisionLists();
    RefreshUsers();
  } else if (index == 2) {
    FillRevisionLists();
    RefreshQuestions();
  }
  notebook_->setCurrentIndex(index);
}

void TReportsFrame::HeaderClicked(ReportView view, int column) {
  const int i = static_cast<int>(view);
  const auto columns = ViewColumns(view);
  if (column < 0 || column >= static_cast<int>(columns.size())) return;
  // A click on the sorted column moves it to the next sort state; a click on another column starts
  // ascending.
  sort_state_[i] = sort_column_[i] == column ? NextSortState(sort_state_[i]) : SortState::Ascending;
  sort_column_[i] = sort_state_[i] == SortState::None ? -1 : column;
  sort_[i] = SortClause(view, columns[static_cast<std::size_t>(column)].field, sort_state_[i]);
  QHeaderView* header = grids_[i]->horizontalHeader();
  header->setSortIndicatorShown(sort_state_[i] != SortState::None);
  if (sort_state_[i] != SortState::None) {
    header->setSortIndicator(column, sort_state_[i] == SortState::Ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  }
  if (view == ReportView::History) {
    // History is queried again in the new order, with the first row selected.
    RefreshHistory(-1);
  } else if (view == ReportView::Users) {
    users_stale_ = true;
    RefreshUsers();
  } else {
    questions_stale_ = true;
    RefreshQuestions();
  }
}

// ---- Commands

void TReportsFrame::btOpenClick() {
  if (!db_.Connected()) return;
  const QStringList files =
      QFileDialog::getOpenFileNames(window(), T("Open"), QString(), T("Quiz Results Files(*.qresult)"));
  if (!files.isEmpty()) OpenResultFiles(files);
}

void TReportsFrame::OpenResultFiles(const QStringList& files) {
  if (!db_.Connected()) return;
  std::vector<std::filesystem::path> paths;
  for (const QString& f : files) paths.emplace_back(Utf8FromQt(f));
  std::vector<int> ids;
  try {
    // After a failed import, ids may hold none or only part, and the view still refreshes.
    ids = db_.ImportResultFiles(paths);
  } catch (const Error& e) {
    ShowError(e.what());
  }
  // Filters are cleared so the imported results can be seen; the last imported id becomes current.
  ClearFilters();
  RefreshHistory(ids.empty() ? -1 : ids.back());
  SetStale();
  // A single successful import, now the current row, opens at once in the viewer.
  if (ids.size() == 1 && ids.front() >= 0) btPreviewClick();
}

// An empty text means the quiz reports to the results store, so a check makes sense; the timer,
// btSyncClick and ckAutoSyncClick all test this.
QString TReportsFrame::ResultsElsewhere() const {
  if (!quiz_.ReportingEnabled()) {
    return T(
        "Reporting is off for this quiz, so no results store holds its results. Results that test-takers "
        "save as files can be imported with the Open button; to collect results, turn reporting on in "
        "Properties > Reporting.");
  }
  switch (quiz_.ReportingMethod()) {
    case TReportingMethod::Aicc:
    case TReportingMethod::Scorm:
      return T(
          "This quiz sends its results to the learning management system (LMS) it is published on, not to "
          "a results store. See them in the LMS.");
    case TReportingMethod::ServerScript:
      return T(
          "This quiz sends its results to your own server script (Properties > Reporting), not to a "
          "results store. See them where your script keeps them.");
    case TReportingMethod::SendEmail:
      return T(
          "This quiz sends its results by e-mail to the addresses set in Properties > Reporting, not to a "
          "results store.");
    case TReportingMethod::Scorevault:
      break;
  }
  return {};
}

void TReportsFrame::btSyncClick() {
  if (!db_.Connected()) return;
  if (const QString elsewhere = ResultsElsewhere(); !elsewhere.isEmpty()) {
    host_.ShowMessage(MessageKind::Notice, Utf8FromQt(T("There is nothing to check.")), Utf8FromQt(elsewhere));
    return;
  }
  if (quiz_.ScorevaultPreset()) {
    // There is no hosted store: the author names the storage script on a server of their own.
    std::string url = quiz_.ScorevaultUrl(), error;
    if (!AskResultsServer(window(), url, error)) {
      // false with no error means the author cancelled, and nothing is shown.
      if (!error.empty()) ShowError(error);
      return;
    }
    quiz_.SetScorevaultUrl(url);
  }
  sync_.Check();
  poll_timer_.start();
}

bool TReportsFrame::AskResultsServer(QWidget* parent, std::string& url, std::string& error) {
  error.clear();
  bool ok = false;
  const QString answer = QInputDialog::getText(parent, T("Results server"),
                                               T("Address of the results script (storage/pipe.php) on your server:"),
                                               QLineEdit::Normal, QtFromUtf8(url), &ok)
                             .trimmed();
  // A cancelled or blank answer returns false with no error and leaves url unchanged.
  if (!ok || answer.isEmpty()) return false;
  if (!answer.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
      !answer.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
    error = Utf8FromQt(T("The address must begin with http:// or https://."));
    return false;
  }
  url = Utf8FromQt(answer);
  return true;
}

void TReportsFrame::ckAutoSyncClick() {
  if (ck_auto_sync_->isChecked()) {
    if (const QString elsewhere = ResultsElsewhere(); !elsewhere.isEmpty()) {
      // The box is unchecked again, so it never shows as on for a quiz with nothing to fetch.
      ck_auto_sync_->setChecked(false);
      host_.ShowMessage(MessageKind::Notice, Utf8FromQt(T("There is nothing to synchronize.")), Utf8FromQt(elsewhere));
      return;
    }
    // The first automatic check comes one full interval after the box is checked.
    timer_.start();
  } else {
    timer_.stop();
  }
}

void TReportsFrame::PollTransport() {
  try {
    // Each turn waits at most 5 ms on the sockets.
    transport_.Poll(kSocketWaitMs);
  } catch (const std::exception& e) {
    // Storing a fetched result failed: what was stored before stays, the remaining sessions wait
    // for the next check.
    try {
      // A failure here is swallowed, so the error the author sees is the one that stopped the
      // round.
      db_.EndResults();
    } catch (const Error&) {
    }
    sync_.FreeSessionList();
    ShowSyncStatus({SyncStatus::Kind::Hidden, 0, {}});
    ShowError(e.what());
  }
  // Polling stops as soon as the transport is idle; the next check starts it again.
  if (!transport_.Busy()) poll_timer_.stop();
}

int TReportsFrame::StoreFetchedResult(const std::string& result_xml) {
  const int id = db_.ImportResultXml(result_xml, false);
  // A result that could not be stored (id below 0) is neither merged nor counted as unshown.
  if (id >= 0) {
    fetched_unshown_ = true;
    fetched_ids_.push_back(id);
  }
  return id;
}

void TReportsFrame::EndFetchedResults(bool round_done) {
  db_.EndResults();
  if (!fetched_unshown_) return;
  // Re-reading the History view costs more the more results it holds, so a long round shows its
  // progress only a few times a second.
  if (!round_done && since_refresh_.isValid() && since_refresh_.elapsed() < kFetchedRefreshMs) return;
  fetched_unshown_ = false;
  since_refresh_.start();
  ShowFetchedResults();
  // The other tabs, search list and revision lists are queried again when next shown, now holding
  // the new results.
  SetStale();
}

void TReportsFrame::SaveFetchedResults() {
  // The project is marked modified before saving; a failed save is only reported.
  quiz_.SetModified(true);
  try {
    quiz_.SaveProject();
  } catch (const Error& e) {
    ShowError(e.what());
  }
}

void TReportsFrame::SetSyncValues(const std::vector<std::pair<std::string, std::int64_t>>& values,
                                  const std::vector<std::pair<std::string, std::string>>& texts) {
  std::vector<std::pair<std::string, std::int64_t>> stamps;
  for (const auto& [name, value] : values) stamps.emplace_back(SyncValueKey(name), value);
  std::vector<std::pair<std::string, std::string>> kept_texts;
  for (const auto& [name, text] : texts) kept_texts.emplace_back(SyncValueKey(name), text);
  // Every name goes through SyncValueKey, and the values and texts are stored in one call.
  db_.SetSyncStamps(stamps, kept_texts);
}

void TReportsFrame::ShowSyncStatus(const SyncStatus& status) {
  QPalette pal = lb_status_->palette();
  // Red only for a failure; every other status is black.
  pal.setColor(QPalette::WindowText, status.kind == SyncStatus::Kind::Failed ? QColor(Qt::red) : QColor(Qt::black));
  lb_status_->setPalette(pal);
  // The tooltip is cleared each time, so an earlier explanation does not linger under a new
  // status.
  lb_status_->setToolTip(QString());
  switch (status.kind) {
    case SyncStatus::Kind::Hidden:
      lb_status_->hide();
      break;
    case SyncStatus::Kind::Checking:
      lb_status_->setText(T("Checking..."));
      break;
    case SyncStatus::Kind::Fetching:
      if (status.reason == kFailedSlow) {
        // The round goes on in smaller batches; the author sees why it takes long and how far it is.
        lb_status_->setText(T("The server is slow to answer: %1 of %2 results fetched")
                                .arg(status.total - status.remaining)
                                .arg(status.total));
        lb_status_->setToolTip(
            T("The server took a request but sent nothing for a long time; it may be busy "
              "with many learners. The results are asked for in smaller parts."));
      } else {
        // Otherwise only the count of results still to fetch is shown.
        lb_status_->setText(QString::number(status.remaining));
      }
      break;
    case SyncStatus::Kind::Failed:
      if (status.reason == kFailedKeyRefused) {
        lb_status_->setText(T("The server refused the read key"));
        lb_status_->setToolTip(
            T("The results store on the server does not hold this project's read key. Export "
              "the quiz to the server again so that it does."));
      } else if (status.reason == kFailedRedirect) {
        lb_status_->setText(T("The server sends requests elsewhere"));
        lb_status_->setToolTip(
            T("The results server redirected the request to another address. The read key is "
              "sent only to the address set in Properties > Reporting, so correct that "
              "address."));
      } else if (status.reason == kFailedSlow) {
        lb_status_->setText(T("The server is slow to answer"));
        lb_status_->setToolTip(
            T("The server took the request but sent nothing for a long time; it may be busy with "
              "many learners. The next check tries again."));
      } else if (status.reason == kFailedClosed) {
        lb_status_->setText(T("The server closed the connection"));
        lb_status_->setToolTip(T("The server ended its answer before it was complete. The next check tries again."));
      } else if (status.reason == kFailedTooLarge || status.reason == kFailedNotStore) {
        lb_status_->setText(status.reason == kFailedTooLarge ? T("The server's answer is too large")
                                                             : T("The server does not answer as the results store"));
        lb_status_->setToolTip(
            T("Correct the address in Properties > Reporting: it must name storage/pipe.php "
              "on your server."));
      } else if (status.reason.rfind(kFailedHttp, 0) == 0) {
        lb_status_->setText(T("The server answered with an error (HTTP %1)")
                                .arg(QtFromUtf8(status.reason.substr(std::strlen(kFailedHttp)))));
        lb_status_->setToolTip(
            T("Correct the address in Properties > Reporting if it does not name "
              "storage/pipe.php on your server."));
      } else if (!status.reason.empty()) {
        lb_status_->setText(T("The results store answered \"%1\"").arg(QtFromUtf8(status.reason)));
      } else {
        lb_status_->setText(T("Cannot connect to server"));
      }
      // A round cut short says how far it came.
      if (status.total > 0) {
        lb_status_->setText(lb_status_->text() + ' ' +
                            T("(%1 of %2 results fetched)").arg(status.total - status.remaining).arg(status.total));
      }
      break;
  }
  if (status.kind != SyncStatus::Kind::Hidden) lb_status_->show();
  // The indicator turns only while a check or a fetch is running.
  sync_indicator_->SetActive(status.kind == SyncStatus::Kind::Checking || status.kind == SyncStatus::Kind::Fetching);
}

void TReportsFrame::ShowStoreRefusals(const Refusals& refused) {
  QString text, detail;
  bool store_refused = false;
  for (const auto& [code, count] : refused) {
    // Results that arrived but could not be imported are not refusals by the store, so they do not
    // add the advice about files.
    if (code == SyncTarget::kNotImported) {
      if (!text.isEmpty()) text += ' ';
      text += T("%1 fetched results could not be imported: they hold values this program does not take.").arg(count);
      detail += T("A results store of an earlier version took results this program cannot import, such as a score "
                  "that is no number within 32 bits. Export the quiz to the server again: the store then refuses "
                  "such results, and their learners are offered them as files.") +
                '\n';
      continue;
    }
    store_refused = true;
    QString why, what;
    if (code == "full") {
      why = T("it is full. Raise the limit in storage/settings.php.");
      what =
          T("The store holds as many results as storage/settings.php on your server allows: raise "
            "max_results_per_quiz (or max_bytes_per_quiz) there.");
    } else if (code == "toomany") {
      why = T("too many new attempts from one address.");
      what =
          T("More learners started from one address than storage/settings.php on your server allows: raise "
            "new_sessions_burst there.");
    } else if (code == "refused") {
      // This refusal has no setting to raise, so it adds no detail line.
      why = T("they were not results of the quiz as last exported.");
    } else {
      why = T("the store answered \"%1\".").arg(QString::fromStdString(code));
    }
    if (!text.isEmpty()) text += ' ';
    text += T("The results store refused %1 results: %2").arg(count).arg(why);
    if (!what.isEmpty()) detail += what + '\n';
  }
  QPalette pal = lb_status_->palette();
  pal.setColor(QPalette::WindowText, QColor(Qt::red));
  lb_status_->setPalette(pal);
  lb_status_->setText(text);
  if (store_refused) {
    detail += T("Learners whose result was refused were offered it as a file; open such files with the Open button.");
  }
  // Trimmed to drop the last newline.
  lb_status_->setToolTip(detail.trimmed());
  lb_status_->show();
  sync_indicator_->SetActive(false);
}

void TReportsFrame::btRemoveClick() {
  ReportGridModel* model = models_[0];
  QTableView* grid = grids_[0];
  if (model->rowCount() == 0 || !db_.Connected()) return;
  // Anything but a yes answer leaves the results as they are.
  if (!host_.ShowMessage(MessageKind::Question, Utf8FromQt(T("Do you want to delete ?")), "")) return;
  const int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
  const int id = std::stoi(model->Value(row, "R_ID"));
  // The selection moves to the row that followed, or to the one before at the end.
  const int next_row = row + 1 < model->rowCount() ? row + 1 : row - 1;
  const std::string next_id = model->Value(next_row, "R_ID");
  try {
    db_.RemoveResult(id);
  } catch (const Error& e) {
    // The view refreshes even after a failed removal, so it shows what the database now holds.
    ShowError(e.what());
  }
  RefreshHistory(next_id.empty() ? -1 : std::stoi(next_id));
  SetStale();
}

void TReportsFrame::btHistoryCsvClick(ReportView view) {
  const QString file =
      QFileDialog::getSaveFileName(window(), T("Export in CSV format"), QString(), T("CSV Files(*.csv)"));
  if (file.isEmpty()) return;
  // The extension is added by WithCsvExtension when missing.
  ExportCsv(view, QtFromUtf8(WithCsvExtension(Utf8FromQt(file))));
}

void TReportsFrame::ExportCsv(ReportView view, const QString& file) {
  try {
    // Only the rows the search lets through are exported, in grid order.
    ExportGridCsv(models_[static_cast<int>(view)]->ShownTable(), std::filesystem::path(Utf8FromQt(file)));
  } catch (const Error& e) {
    ShowError(e.what());
  }
}

QString TReportsFrame::RenderCurrentReport() {
  ReportGridModel* model = models_[0];
  if (model->rowCount() == 0 || !db_.Connected()) return {};
  const QModelIndex current = grids_[0]->currentIndex();
  const int row = current.isValid() ? current.row() : 0;
  const int id = std::stoi(model->Value(row, "R_ID"));
  const std::string revision_text = model->Value(row, "R_REVISION");
  // A NULL revision gives -1, which passes the design/preview test below.
  const int revision = revision_text.empty() ? -1 : std::stoi(revision_text);
  if (revision == 0) {
    ShowError(Utf8FromQt(T("This quiz result has been submitted in design/preview mode.")),
              Utf8FromQt(T("You must export your quiz in order to view the quiz result details.")));
    return {};
  }
  const std::string result = db_.ReadResultXml(id);
  const std::string revision_xml = db_.ReadRevisionXml(revision);
  // An empty result or revision text shows nothing and reports nothing.
  if (result.empty() || revision_xml.empty()) return {};
  // Every preview writes to the same file in the working folder, replacing the previous one.
  const std::filesystem::path output = quiz_.WorkingFolder() / "report.html";
  try {
    RenderResultReport(revision_xml, result, {quiz_.GradeLevelResults(), quiz_.CustomFieldCaption()},
                       ResolveDataPath("Report"), output);
  } catch (const Error& e) {
    ShowError(e.what());
    return {};
  }
  return QtFromUtf8(output.string());
}

void TReportsFrame::btPreviewClick() {
  const QString file = RenderCurrentReport();
  if (!file.isEmpty() && show_report_) show_report_(file);
}

void TReportsFrame::btLockEditingClick() {
  const bool locked = bt_lock_editing_->isChecked();
  host_.ShowMainToolBar(!locked);
  // The lock is stored in the quiz, which is then marked modified.
  quiz_.SetLocked(locked);
  quiz_.SetModified(true);
}

}  // namespace zv
