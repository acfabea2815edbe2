#pragma once
// One view of the Reports page as a read-only table: the rows of the view's statement held in
// memory (so the database can be released at any time), shown through the view's columns and
// cell texts, with every second row slightly shaded. The History search filters the held rows
// here, so a keystroke never goes back to the database.

#include <QAbstractTableModel>
#include <vector>

#include "reports/report_views.h"

namespace zv {

class ReportGridModel : public QAbstractTableModel {
 public:
  explicit ReportGridModel(ReportView view, QObject* parent = nullptr);

  // All rows of the view's statement; the search in force still applies.
  void SetTable(QueryTable table);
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
  int QueryColumn(const char* field) const;
  bool Matches(const std::vector<std::optional<std::string>>& row) const;
  // The indexes of the held rows that the search lets through.
  std::vector<int> Filtered() const;
  const std::vector<std::optional<std::string>>& Row(int shown_row) const {
    return table_.rows[static_cast<std::size_t>(shown_[static_cast<std::size_t>(shown_row)])];
  }

  ReportView view_;
  QueryTable table_;
  std::string search_;
  std::vector<int> shown_;  // per grid row, its row in table_
  std::vector<int> query_columns_;  // per grid column, its index in the query (-1 when missing)
  std::vector<QString> titles_;
};

}  // namespace zv
