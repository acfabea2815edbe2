/*
 * Serves one report view to a Qt table. Held rows live in table_, and shown_ maps each grid row to
 * a held row once the search has filtered them. SetTable holds complete rows. SetKeys holds only
 * R_ID and R_USER per row plus a reader, and Row() calls ReadAround to fetch a window of whole
 * rows by id the first time a grid row is asked for. FindColumns must run after table_ has its
 * columns and before any filtering, because the search and the key lookups use the indexes it
 * finds. MergeNewest puts re-read rows back in place and new ones at the top.
 */
#include "reports/ui/report_grid_model.h"

#include <QBrush>
#include <QColor>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <unordered_map>

namespace zv {

namespace {
// The low byte is red, the next green and the third blue, so 0x0000FF gives pure red; the top byte
// is ignored.
QColor FromBgr(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
}  // namespace

ReportGridModel::ReportGridModel(ReportView view, QObject* parent) : QAbstractTableModel(parent), view_(view) {
  for (const ViewColumn& column : ViewColumns(view_)) titles_.push_back(QString::fromUtf8(column.title));
  // Every grid column starts unmapped, so data() shows blank cells until FindColumns runs for a
  // table.
  query_columns_.assign(titles_.size(), -1);
}

namespace {
// Rows read at once around a row the grid asks for: a screenful or two each way.
constexpr int kReadBefore = 64;
// For example, shown row 10 reads grid rows 0 to 201: the start is clamped at 0 and the end at
// rowCount(), exclusive.
constexpr int kReadAfter = 192;
}  // namespace

void ReportGridModel::SetTable(QueryTable table) {
  beginResetModel();
  reader_ = nullptr;
  unread_.clear();
  keys_.clear();
  table_ = std::move(table);
  // Columns are looked up only after table_ holds the new columns, and Filtered() needs
  // user_column_ from this call.
  FindColumns();
  shown_ = Filtered();
  endResetModel();
}

void ReportGridModel::SetKeys(QueryTable keys, RowReader reader) {
  beginResetModel();
  reader_ = std::move(reader);
  // Calling the reader with no ids yields only the column names, which FindColumns needs before
  // any row is read.
  table_ = reader_ ? reader_({}) : QueryTable{};
  FindColumns();
  // Every row empty until it is read; its keys are moved out of `keys`, not copied.
  table_.rows.clear();
  table_.rows.resize(keys.rows.size());
  keys_.clear();
  keys_.reserve(keys.rows.size());
  for (auto& key : keys.rows) {
    HeldKeys& held = keys_.emplace_back();
    // The keys table is taken as R_ID first and R_USER second; a shorter key row leaves the
    // missing key as nullopt.
    if (!key.empty()) held.id = std::move(key[0]);
    if (key.size() > 1) held.user = std::move(key[1]);
  }
  // With no rows, unread_ stays empty, which the rest of the class reads as "every row read".
  unread_.assign(table_.rows.size(), 1);
  shown_ = Filtered();
  endResetModel();
}

void ReportGridModel::FindColumns() {
  id_column_ = QueryColumn("R_ID");
  user_column_ = QueryColumn("R_USER");
  const auto columns = ViewColumns(view_);
  for (std::size_t c = 0; c < columns.size(); ++c) query_columns_[c] = QueryColumn(columns[c].field);
}

const std::vector<std::optional<std::string>>& ReportGridModel::Row(int shown_row) const {
  const auto held = static_cast<std::size_t>(shown_[static_cast<std::size_t>(shown_row)]);
  if (!unread_.empty() && unread_[held]) ReadAround(shown_row);
  auto& row = table_.rows[held];
  if (row.size() != table_.columns.size()) {
    // Not read (the database was away or did not give it): shown with its keys alone.
    row.resize(table_.columns.size());
    // After the resize the row size matches the columns, so this runs once per row and HeldKey
    // reads the row itself from then on.
    if (id_column_ >= 0) row[static_cast<std::size_t>(id_column_)] = keys_[held].id;
    if (user_column_ >= 0) row[static_cast<std::size_t>(user_column_)] = keys_[held].user;
  }
  return row;
}

const std::optional<std::string>& ReportGridModel::HeldKey(std::size_t held, int column,
                                                           std::optional<std::string> HeldKeys::*key) const {
  static const std::optional<std::string> none;
  // A missing R_ID or R_USER column gives a shared nullopt, so a search never matches and no id is
  // found.
  if (column < 0) return none;
  const auto& row = table_.rows[held];
  return row.empty() ? keys_[held].*key : row[static_cast<std::size_t>(column)];
}

void ReportGridModel::ReadAround(int shown_row) const {
  // Without a reader or an R_ID column, rows keep showing their keys alone and are never asked for
  // again.
  if (!reader_ || id_column_ < 0) return;
  const int first = std::max(0, shown_row - kReadBefore);
  const int last = std::min(rowCount(), shown_row + kReadAfter);
  std::unordered_map<std::string, std::size_t> wanted;
  std::vector<std::int64_t> ids;
  for (int r = first; r < last; ++r) {
    const auto held = static_cast<std::size_t>(shown_[static_cast<std::size_t>(r)]);
    if (!unread_[held]) continue;
    // Read or not, a row is asked for once: a failed read leaves its keys.
    unread_[held] = 0;
    const std::string key = HeldKey(held, id_column_, &HeldKeys::id).value_or(std::string());
    std::int64_t value = 0;
    // The whole key must parse as a 64-bit integer: "12" passes, while "12a" or an empty key is
    // skipped but stays marked as read.
    const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), value);
    if (ec != std::errc() || end != key.data() + key.size()) continue;
    // Returned rows are matched by the exact text of R_ID; when two held rows share an id, only
    // the first is filled.
    wanted.emplace(key, held);
    ids.push_back(value);
  }
  if (ids.empty()) return;
  QueryTable read = reader_(ids);
  if (read.columns.empty()) {
    // The database is away (released for a save): the rows are asked for again when next shown.
    for (const auto& [key, held] : wanted) unread_[held] = 1;
    return;
  }
  // Rows with other columns are dropped; they stay marked as read and show their keys.
  if (read.columns != table_.columns) return;
  for (auto& row : read.rows) {
    const auto found = wanted.find(row[static_cast<std::size_t>(id_column_)].value_or(std::string()));
    if (found != wanted.end()) table_.rows[found->second] = std::move(row);
  }
}

void ReportGridModel::SetSearch(const std::string& search) {
  const std::string pattern = SearchPattern(search);
  // A search that normalises to the pattern already in force resets nothing.
  if (pattern == search_) return;
  beginResetModel();
  const bool narrower = SearchNarrows(search_, pattern);
  search_ = pattern;
  if (narrower) {
    // Typed further: only the rows shown now can still pass.
    std::vector<int> shown;
    shown.reserve(shown_.size());
    for (int r : shown_) {
      // search_ is already the new pattern here, and the kept rows stay in their current order.
      if (HeldMatches(static_cast<std::size_t>(r))) shown.push_back(r);
    }
    shown_ = std::move(shown);
  } else {
    shown_ = Filtered();
  }
  endResetModel();
}

bool ReportGridModel::Matches(const std::vector<std::optional<std::string>>& row) const {
  if (search_.empty()) return true;
  // Without an R_USER column, a non-blank search lets no row through.
  return user_column_ >= 0 && MatchesSearch(search_, row[static_cast<std::size_t>(user_column_)]);
}

bool ReportGridModel::HeldMatches(std::size_t held) const {
  if (search_.empty()) return true;
  return user_column_ >= 0 && MatchesSearch(search_, HeldKey(held, user_column_, &HeldKeys::user));
}

std::vector<int> ReportGridModel::Filtered() const {
  std::vector<int> shown;
  shown.reserve(table_.rows.size());
  for (std::size_t r = 0; r < table_.rows.size(); ++r) {
    if (HeldMatches(r)) shown.push_back(static_cast<int>(r));
  }
  return shown;
}

void ReportGridModel::MergeNewest(QueryTable fresh) {
  if (id_column_ < 0 || fresh.columns != table_.columns) return SetTable(std::move(fresh));
  const auto id_of = [&](const std::vector<std::optional<std::string>>& row) {
    return row[static_cast<std::size_t>(id_column_)].value_or(std::string());
  };
  // Unread rows are indexed by their held key; when ids repeat, the first held row wins.
  std::unordered_map<std::string, int> held;
  for (std::size_t r = 0; r < table_.rows.size(); ++r)
    held.emplace(HeldKey(r, id_column_, &HeldKeys::id).value_or(std::string()), static_cast<int>(r));
  std::vector<std::vector<std::optional<std::string>>> added;
  bool filter_changed = false, replaced = false;
  for (auto& row : fresh.rows) {
    const auto found = held.find(id_of(row));
    if (found == held.end()) {
      added.push_back(std::move(row));
      continue;
    }
    const auto at = static_cast<std::size_t>(found->second);
    // Compared before the replace, because HeldMatches reads the held row, which still has its old
    // cells here.
    filter_changed = filter_changed || HeldMatches(at) != Matches(row);
    table_.rows[at] = std::move(row);
    if (!unread_.empty()) unread_[at] = 0;
    replaced = true;
  }
  if (filter_changed) {
    // A changed row now passes the search or no longer does: the grid is laid out again.
    beginResetModel();
    shown_ = Filtered();
    endResetModel();
  } else if (replaced && !shown_.empty()) {
    // Replaced rows are not tracked by grid position, so the whole shown range is repainted.
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  }
  if (added.empty()) return;
  // Newest first, as the table is ordered.
  std::sort(added.begin(), added.end(), [&](const auto& a, const auto& b) {
    // Descending by numeric id, with an empty id counting as 0.
    return std::stoll(id_of(a).empty() ? "0" : id_of(a)) > std::stoll(id_of(b).empty() ? "0" : id_of(b));
  });
  int passing = 0;
  for (const auto& row : added) passing += Matches(row) ? 1 : 0;
  // Only added rows that pass the search become grid rows, and they take positions 0 to passing -
  // 1.
  if (passing > 0) beginInsertRows(QModelIndex(), 0, passing - 1);
  const int count = static_cast<int>(added.size());
  table_.rows.insert(table_.rows.begin(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
  if (!unread_.empty()) {
    unread_.insert(unread_.begin(), static_cast<std::size_t>(count), 0);
    keys_.insert(keys_.begin(), static_cast<std::size_t>(count), HeldKeys{});
  }
  std::vector<int> shown;
  shown.reserve(shown_.size() + static_cast<std::size_t>(passing));
  for (int r = 0; r < count; ++r) {
    if (Matches(table_.rows[static_cast<std::size_t>(r)])) shown.push_back(r);
  }
  // Every held row moved down by count when the new rows went in at the front, so old grid rows
  // point count further.
  for (int r : shown_) shown.push_back(r + count);
  shown_ = std::move(shown);
  if (passing > 0) endInsertRows();
}

QueryTable ReportGridModel::ShownTable() const {
  QueryTable shown;
  shown.columns = table_.columns;
  shown.rows.reserve(shown_.size());
  // Row() reads any unread row here, so an export of the History view fetches every shown row in
  // windows.
  for (int r = 0; r < rowCount(); ++r) shown.rows.push_back(Row(r));
  return shown;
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
  return Row(row)[static_cast<std::size_t>(c)].value_or(std::string());
}

int ReportGridModel::RowOfId(int id) const {
  const std::string wanted = std::to_string(id);
  if (id_column_ < 0) return -1;
  // The held keys suffice: no row is read to find one.
  for (int r = 0; r < rowCount(); ++r) {
    const auto held = static_cast<std::size_t>(shown_[static_cast<std::size_t>(r)]);
    // A result hidden by the search is not found and gives -1.
    if (HeldKey(held, id_column_, &HeldKeys::id) == wanted) return r;
  }
  return -1;
}

int ReportGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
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
      const auto& row = Row(index.row());
      const std::optional<std::string> value = c >= 0 ? row[static_cast<std::size_t>(c)] : std::nullopt;
      // Points cells also take the same row's R_MAXPOINTS value, when that column exists.
      const int max_column = column.kind == CellKind::Points ? QueryColumn("R_MAXPOINTS") : -1;
      const CellText cell =
          RenderCell(column.kind, value, max_column >= 0 ? row[static_cast<std::size_t>(max_column)] : std::nullopt);
      if (role == Qt::ForegroundRole) {
        // The default colour returns no brush, so the view's palette applies.
        return cell.color == kCellDefaultColor ? QVariant() : QVariant(QBrush(FromBgr(cell.color)));
      }
      return QString::fromUtf8(cell.text);
    }
    case Qt::BackgroundRole:
      // Shading follows the grid row, not the held row, so it stays alternating after filtering.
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
