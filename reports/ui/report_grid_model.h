#pragma once
// One view of the Reports page as a read-only table: the rows of the view's statement held in
// memory (so the database can be released at any time), shown through the view's columns and
// cell texts, with every second row slightly shaded. The History search filters the held rows
// here, so a keystroke never goes back to the database.
//
// The History view of a large database holds, for each row, only its R_ID and R_USER in the order
// the database sorted them (SetKeys): the other cells are read in windows around the rows the grid
// asks for, so the page shows its first rows without reading every result.

#include <QAbstractTableModel>
#include <cstdint>
#include <functional>
#include <vector>

#include "reports/report_views.h"

namespace zv {

class ReportGridModel : public QAbstractTableModel {
 public:
  explicit ReportGridModel(ReportView view, QObject* parent = nullptr);

  // All rows of the view's statement; the search in force still applies.
  void SetTable(QueryTable table);
  // Reads the whole rows of these R_IDs (in any order; the columns even when there are none).
  using RowReader = std::function<QueryTable(const std::vector<std::int64_t>& ids)>;
  // The rows as their R_ID and R_USER (`keys`, in the order shown); the other cells are read by
  // `reader` when first needed. The search in force still applies.
  void SetKeys(QueryTable keys, RowReader reader);
  // Shows only the rows whose R_USER matches as the History search does (all of them when blank).
  void SetSearch(const std::string& search);
  // Rows read again after they were stored: each replaces the held row with its R_ID, and the
  // others (new results, all newer than any held row) go in at the top, newest first. Rows are
  // inserted and changed in place, so the grid keeps its selection and current row. Only for a
  // table ordered newest first.
  void MergeNewest(QueryTable fresh);
  // The rows shown, for the CSV export.
  QueryTable ShownTable() const;
  ReportView View() const { return view_; }

  // The raw value of a query column by name (empty for NULL or an unknown name).
  std::string Value(int row, const char* field) const;
  // The row whose R_ID is `id`, -1 when none.
  int RowOfId(int id) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void SetColumnTitle(int column, const QString& title);

 private:
  struct HeldKeys {
    std::optional<std::string> id, user;
  };

  int QueryColumn(const char* field) const;
  // Finds the R_ID and R_USER columns and each grid column's column in the query, for a new table_.
  void FindColumns();
  bool Matches(const std::vector<std::optional<std::string>>& row) const;
  // The search over the held row `held`, read or not.
  bool HeldMatches(std::size_t held) const;
  // The held row's cell in `column` (R_ID or R_USER), from its keys (`key`) while it is not read.
  const std::optional<std::string>& HeldKey(std::size_t held, int column,
                                            std::optional<std::string> HeldKeys::*key) const;
  // The indexes of the held rows that the search lets through.
  std::vector<int> Filtered() const;
  // The held row, read first when only its keys are held.
  const std::vector<std::optional<std::string>>& Row(int shown_row) const;
  // Reads the held rows around the shown row that only have their keys.
  void ReadAround(int shown_row) const;

  ReportView view_;
  // Rows not read yet (unread_ marks them) are empty in table_ and hold only their R_ID and R_USER,
  // in keys_: a row of every column for each of 100,000 results took more memory than the page needs.
  // Reading fills a row in place, which changes nothing the grid shows of it, hence `mutable`.
  mutable QueryTable table_;
  mutable std::vector<char> unread_;  // per held row; empty when every row is read
  std::vector<HeldKeys> keys_;        // per held row while unread_ is not empty
  int id_column_ = -1, user_column_ = -1;
  RowReader reader_;
  std::string search_;
  std::vector<int> shown_;          // per grid row, its row in table_
  std::vector<int> query_columns_;  // per grid column, its index in the query (-1 when missing)
  std::vector<QString> titles_;
};

}  // namespace zv
