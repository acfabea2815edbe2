#pragma once
// The Reports page: the results of the open project in three views (history, test-takers,
// questions), synchronisation with the results store, result files, CSV export, removal, the
// report of one result and the editing lock. It owns the results database while a project is open.

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <memory>
#include <optional>

#include "reports/http_sync_transport.h"
#include "reports/report_views.h"
#include "reports/reports_page_quiz.h"
#include "reports/results_database.h"
#include "reports/sync_controller.h"
#include "reports/ui/report_grid_model.h"
#include "reports/ui/reports_frame_host.h"
#include "reports/ui/sync_indicator.h"

namespace zv {

class SearchBox;

class TReportsFrame : public QWidget, private SyncTarget {
 public:
  // The page for the open quiz: synchronisation idle, automatic synchronisation off.
  TReportsFrame(ReportsPageQuiz& quiz, ReportsFrameHost& host, QWidget* parent = nullptr);
  ~TReportsFrame() override;

  // The database, for the quiz's release around the project save and for the export.
  ResultsDatabase& Database() { return db_; }

  // Opens the project's database and fills the History view. With `when_needed` both wait until the
  // page is first shown or something asks for the database, so opening a project does not pay for
  // its results.
  void OpenDatabase(bool when_needed = false);
  void CloseDatabase();
  void SuspendDatabase() { db_.SuspendDatabase(); }
  void ResumeDatabase() { db_.ResumeDatabase(); }
  // Forgets the sessions still to fetch and stops the outstanding request.
  void FreeSessionList();
  int GetLastRevision() { return db_.GetLastRevision(); }
  // Stores the quiz as a new revision when needed (saving the project); true when one was stored.
  bool StoreQuizRevision();
  void SaveRevisionXml(int revision, const std::filesystem::path& file) { db_.SaveRevisionXml(revision, file); }
  void SaveRevisionFiles(const std::filesystem::path& folder) { db_.SaveRevisionFiles(folder); }

  // The History grid's custom column: titled by the quiz's caption, shown when the quiz asks for it.
  void UpdateCustomFieldColumn();
  void UpdateRevisionLabel();
  // The lock button's state as the project was saved; hides the main tool bar when down.
  void SetEditingLocked(bool locked);

  // 0 keeps the current row, -1 selects the first row, an id selects that result.
  void RefreshHistory(int result_id);
  void RefreshUsers();
  void RefreshQuestions();
  void FillSearchList();
  void FillRevisionLists();
  void SetStale();

  // Commands of the page's buttons and keys.
  void TabSetClick(int index);
  void btOpenClick();
  void btSyncClick();
  void btRemoveClick();
  void btPreviewClick();
  void btHistoryCsvClick(ReportView view);
  void btLockEditingClick();
  void ckAutoSyncClick();
  // Asks for the address of the storage script ("storage/pipe.php") on the author's own server,
  // starting from `url`. False when cancelled or left empty; `error` is set (and false returned)
  // when the answer is not an http or https address. Shared with the export.
  static bool AskResultsServer(QWidget* parent, std::string& url, std::string& error);
  // Imports result files as the "Open" button does after its dialog.
  void OpenResultFiles(const QStringList& files);
  // Writes a view as CSV as the export buttons do after their dialog.
  void ExportCsv(ReportView view, const QString& file);
  // Renders the current History row into "report.html"; its path, or empty when nothing was shown.
  QString RenderCurrentReport();

  // For the window tests.
  QTableView* Grid(ReportView view) const { return grids_[static_cast<int>(view)]; }
  ReportGridModel* Model(ReportView view) const { return models_[static_cast<int>(view)]; }
  QLabel* InfoLabel(ReportView view) const { return info_[static_cast<int>(view)]; }
  QComboBox* SearchCombo() const;
  QComboBox* RevisionCombo(ReportView view) const {
    return view == ReportView::Users ? cb_users_revision_ : cb_questions_revision_;
  }
  QTabBar* TabSet() const { return tab_set_; }
  QLabel* StatusLabel() const { return lb_status_; }
  QLabel* RevisionLabel() const { return lb_current_revision_; }
  QCheckBox* AutoSyncBox() const { return ck_auto_sync_; }
  QToolButton* SyncButton() const { return bt_sync_; }
  QTimer* SyncTimer() { return &timer_; }
  QToolButton* LockButton() const { return bt_lock_editing_; }
  HttpSyncTransport& Transport() { return transport_; }
  // Replaces the viewer, so tests can see which page would be shown.
  void SetReportShower(std::function<void(const QString&)> shower) { show_report_ = std::move(shower); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // SyncTarget
  bool DatabaseConnected() override { return db_.Connected(); }
  std::string PipeUrl() override { return quiz_.ScorevaultUrl(); }
  std::string QuizId() override { return quiz_.QuizId(); }
  std::string ReadKey() override { return quiz_.ReadKey(); }
  std::int64_t SyncStamp() override { return db_.GetSyncStamp(SyncStoreKey()); }
  void SetSyncStamp(std::int64_t stamp) override { db_.SetSyncStamp(SyncStoreKey(), stamp); }
  std::int64_t SyncValue(const std::string& name) override { return db_.GetSyncStamp(SyncValueKey(name)); }
  std::string SyncText(const std::string& name) override { return db_.GetSyncText(SyncValueKey(name)); }
  void SetSyncValues(const std::vector<std::pair<std::string, std::int64_t>>& values,
                     const std::vector<std::pair<std::string, std::string>>& texts) override;
  std::unordered_set<std::string> FinalSessions() override { return db_.FinalSessions(); }
  void BeginFetchedResults() override { db_.BeginResults(); }
  int StoreFetchedResult(const std::string& result_xml) override;
  void EndFetchedResults(bool round_done) override;
  void SaveFetchedResults() override;
  void ShowSyncStatus(const SyncStatus& status) override;
  void ShowStoreRefusals(const Refusals& refused) override;

  QWidget* BuildHistoryPage();
  // The test-takers or questions page: a revision box, its export button and the grid.
  QWidget* BuildRevisionPage(ReportView view);
  QTableView* BuildGrid(ReportView view);
  QToolButton* ToolButton(const QIcon& icon, const QString& hint, const QString& text = QString());
  void Fill(ReportView view, const ViewQuery& query, int select_row);
  // The History view's rows of these results, read when the grid first shows them.
  QueryTable ReadHistoryRows(const std::vector<std::int64_t>& ids);
  // The R_ID of the History view's current row, -1 when none.
  int CurrentHistoryId() const;
  // Shows the History grid (or its notice when empty) with the result's row current, the first
  // row when the result is not shown; a current row is left alone when the result is -1.
  void ShowHistoryRow(int result_id);
  // Puts the results a round stored into the History view.
  void ShowFetchedResults();
  void HeaderClicked(ReportView view, int column);
  void FitColumns(ReportView view);
  // The revision label and the History view of the database just opened.
  void ShowOpenedDatabase();
  void ClearFilters();
  void PollTransport();
  // The store and quiz a synchronisation stamp belongs to.
  std::string SyncStoreKey() { return quiz_.ScorevaultUrl() + " " + quiz_.QuizId(); }
  // The key under which the named value of this store's synchronisation is kept.
  std::string SyncValueKey(const std::string& name) { return SyncStoreKey() + "\n" + name; }
  // Where the quiz's results go when not to the results store; empty when they go there.
  QString ResultsElsewhere() const;
  void ShowError(const std::string& text, const std::string& detail = std::string());

  ReportsPageQuiz& quiz_;
  ReportsFrameHost& host_;
  ResultsDatabase db_;
  HttpSyncTransport transport_;
  SyncController sync_;
  QTimer timer_;                  // automatic synchronisation
  QTimer poll_timer_;             // moves the outstanding request on
  QElapsedTimer since_refresh_;   // since the History view last showed fetched results
  bool fetched_unshown_ = false;  // fetched results the History view does not show yet
  std::vector<int> fetched_ids_;  // their R_IDs

  // View state: filters, sort clauses and the column each view is sorted by.
  std::string search_;
  std::optional<int> users_revision_, questions_revision_;
  std::string sort_[3];
  int sort_column_[3] = {-1, -1, -1};
  SortState sort_state_[3] = {SortState::None, SortState::None, SortState::None};
  bool users_stale_ = true, questions_stale_ = true, search_stale_ = true, revisions_stale_ = true;
  std::vector<std::string> revision_entries_;

  QTabBar* tab_set_ = nullptr;
  QToolButton* bt_lock_editing_ = nullptr;
  QStackedWidget* notebook_ = nullptr;
  QTableView* grids_[3] = {};
  ReportGridModel* models_[3] = {};
  QLabel* info_[3] = {};
  SearchBox* cb_search_ = nullptr;
  QComboBox* cb_users_revision_ = nullptr;
  QComboBox* cb_questions_revision_ = nullptr;
  SyncIndicator* sync_indicator_ = nullptr;
  QLabel* lb_status_ = nullptr;
  QCheckBox* ck_auto_sync_ = nullptr;
  QLabel* lb_current_revision_ = nullptr;
  QToolButton* bt_sync_ = nullptr;
  std::function<void(const QString&)> show_report_;
  bool closing_ = false;
  bool views_pending_ = false;  // the History view waits for the page to be shown
};

}  // namespace zv
