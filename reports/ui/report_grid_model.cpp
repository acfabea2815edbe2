#include "reports/ui/report_grid_model.h"

#include <QBrush>
#include <QColor>
#include <cstring>

namespace zv {

namespace {
QColor FromBgr(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
}  // namespace

ReportGridModel::ReportGridModel(ReportView view, QObject* parent) : QAbstractTableModel(parent), view_(view) {
  for (const ViewColumn& column : ViewColumns(view_)) titles_.push_back(QString::fromUtf8(column.title));
  query_columns_.assign(titles_.size(), -1);
}

void ReportGridModel::SetTable(QueryTable table) {
  beginResetModel();
  table_ = std::move(table);
  const auto columns = ViewColumns(view_);
  for (std::size_t c = 0; c < columns.size(); ++c) query_columns_[c] = QueryColumn(columns[c].field);
  endResetModel();
}

int ReportGridModel::QueryColumn(const char* field) const {
  for (std::size_t i = 0; i < table_.columns.size(); ++i) {
    if (table_.columns[i] == field) return static_cast<int>(i);
  }
  return -1;
}

std::string ReportGridModel::Value(int row, const char* field) const {
  const int c = QueryColumn(field);
  if (row < 0 || row >= rowCount() || c < 0) return {};
  return table_.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)].value_or(std::string());
}

int ReportGridModel::RowOfId(int id) const {
  const std::string wanted = std::to_string(id);
  for (int r = 0; r < rowCount(); ++r) {
    if (Value(r, "R_ID") == wanted) return r;
  }
  return -1;
}

int ReportGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(table_.rows.size());
}

int ReportGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(titles_.size());
}

QVariant ReportGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const ViewColumn& column = ViewColumns(view_)[static_cast<std::size_t>(index.column())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::ForegroundRole: {
      const int c = query_columns_[static_cast<std::size_t>(index.column())];
      const auto& row = table_.rows[static_cast<std::size_t>(index.row())];
      const std::optional<std::string> value = c >= 0 ? row[static_cast<std::size_t>(c)] : std::nullopt;
      const int max_column = column.kind == CellKind::Points ? QueryColumn("R_MAXPOINTS") : -1;
      const CellText cell =
          RenderCell(column.kind, value, max_column >= 0 ? row[static_cast<std::size_t>(max_column)] : std::nullopt);
      if (role == Qt::ForegroundRole) {
        return cell.color == kCellDefaultColor ? QVariant() : QVariant(QBrush(FromBgr(cell.color)));
      }
      return QString::fromUtf8(cell.text);
    }
    case Qt::BackgroundRole:
      return index.row() % 2 == 1 ? QVariant(QBrush(QColor(0xFD, 0xFD, 0xFD))) : QVariant(QBrush(Qt::white));
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignVCenter | (column.centred ? Qt::AlignHCenter : Qt::AlignLeft));
    default:
      return {};
  }
}

QVariant ReportGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  if (role == Qt::DisplayRole) return titles_[static_cast<std::size_t>(section)];
  return {};
}

void ReportGridModel::SetColumnTitle(int column, const QString& title) {
  if (column < 0 || column >= columnCount()) return;
  titles_[static_cast<std::size_t>(column)] = title;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

}  // namespace zv
