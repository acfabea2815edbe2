#pragma once
// The three views of the Reports page over the results database: their columns, the statements
// that fill them (filters bound as parameters, sorting done by the database), the header's sort
// cycle, the revision boxes and the texts the cells show.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "reports/sql_connection.h"

namespace zv {

enum class ReportView { History = 0, Users = 1, Questions = 2 };

// How a cell shows its stored value.
enum class CellKind { Plain, User, Score, Points, Status, Type, Count };

struct ViewColumn {
  const char* field;
  const char* title;
  int width;
  CellKind kind;
  bool centred = false;
  bool hidden = false;
};

// The grid's columns in order (fields as the view's statement names them).
std::span<const ViewColumn> ViewColumns(ReportView view);

// A header click cycles None -> Ascending -> Descending -> None.
enum class SortState { None, Ascending, Descending };
SortState NextSortState(SortState state);

// The view's sort clause before any header click.
std::string InitialSortClause(ReportView view);
// " ORDER BY "FIELD" ASC|DESC" for one of the view's columns; the initial clause for None or for
// a field that is not one of the view's columns.
std::string SortClause(ReportView view, const std::string& field, SortState state);

struct ViewQuery {
  std::string sql;
  std::vector<SqlParam> params;
};

// History: every result, or those whose user contains `search` (as LIKE compares; '%' and '_'
// typed stay wildcards) when its trimmed text is not empty.
ViewQuery HistoryQuery(const std::string& search, const std::string& sort);
// The History view's rows as their R_ID and R_USER, sorted by `sort` (which may name any of the view's
// columns): what the grid holds of each row until it shows it.
ViewQuery HistoryKeysQuery(const std::string& sort);
// The History view's whole rows of these results, in no particular order.
std::string HistoryRowsQuery(const std::vector<std::int64_t>& ids);
// The History search as a LIKE pattern over R_USER, as HistoryQuery applies it; empty when the
// search is blank and every result passes.
std::string SearchPattern(const std::string& search);
// True when a user passes the pattern as the database's LIKE compares it (ASCII letter case ignored,
// '%' and '_' wildcards); NULL never passes.
bool MatchesSearch(const std::string& pattern, const std::optional<std::string>& user);
// True when `after` is `before` typed further (both patterns of SearchPattern, `before` not blank):
// every user `after` lets through, `before` lets through too, so only those need trying again.
bool SearchNarrows(const std::string& before, const std::string& after);
// Test-takers: per user the count of results, the best score and the status reached with it,
// within one revision when given.
ViewQuery UsersQuery(std::optional<int> revision, const std::string& sort);
// Questions: every question of the stored revisions with how often it was answered correctly,
// wrongly or left incomplete, within one revision when given.
ViewQuery QuestionsQuery(std::optional<int> revision, const std::string& sort);

inline constexpr const char* kSearchListQuery = "SELECT DISTINCT R_USER FROM q_results ORDER BY R_USER";
inline constexpr const char* kRevisionListQuery = "SELECT DISTINCT R_REVISION FROM q_results ORDER BY R_REVISION ASC";

// The revision boxes' entries: "All Revisions", then "(Design-Time)" for 0 and "Revision N" for
// every other revision of the list, in its order.
std::vector<std::string> RevisionEntries(const QueryTable& revisions);
// The revision an entry stands for: none for the first entry, 0 for "(Design-Time)", otherwise
// the number after the entry's first blank (none when it is not a number).
std::optional<int> RevisionOfEntry(int index, const std::string& entry);
// The index of the entry that stands for the revision (0 when none does).
int EntryOfRevision(const std::vector<std::string>& entries, std::optional<int> revision);

// Colours of a cell's text, 0x00BBGGRR; kCellDefaultColor leaves the grid's colour.
inline constexpr std::uint32_t kCellDefaultColor = 0xFFFFFFFFu;
inline constexpr std::uint32_t kCellGreen = 0x008000u;
inline constexpr std::uint32_t kCellRed = 0x0000FFu;

struct CellText {
  std::string text;
  std::uint32_t color = kCellDefaultColor;
};

// The text a cell shows for its stored value (NULL as nullopt); `max_points` is the row's
// R_MAXPOINTS, which the points cell adds.
CellText RenderCell(CellKind kind, const std::optional<std::string>& value,
                    const std::optional<std::string>& max_points = std::nullopt);

}  // namespace zv
