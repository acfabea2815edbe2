#pragma once
// One view of the Reports page as a read-only table: the rows of the view's statement held in
// memory (so the database can be released at any time), shown through the view's columns and
// cell texts, with every second row slightly shaded.

#include <QAbstractTableModel>
#include <vector>

#include "reports/report_views.h"

namespace zv {

class ReportGridModel : public QAbstractTableModel {
 public:
  explicit ReportGridModel(ReportView view, QObject* parent = nullptr);

  void SetTable(QueryTable table);
  const QueryTable& Table() const { return table_; }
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

  ReportView view_;
  QueryTable table_;
  std::vector<int> query_columns_;  // per grid column, its index in the query (-1 when missing)
  std::vector<QString> titles_;
};

}  // namespace zv
