#include "reports/report_views.h"

#include <sqlite3.h>

#include <charconv>

#include "document/text/text_helpers.h"

namespace zv {

namespace {

constexpr ViewColumn kHistoryColumns[] = {
    {"R_ID", "ID", 40, CellKind::Plain},
    {"R_USER", "Test-Taker", 70, CellKind::User},
    {"R_TITLE", "Title", 55, CellKind::Plain},
    {"R_REVISION", "Revision", 33, CellKind::Plain, true},
    {"R_USERSCORE", "Score", 42, CellKind::Score},
    {"R_USERPOINTS", "Points", 50, CellKind::Points},
    {"R_STATUS", "Status", 47, CellKind::Status},
    {"R_TIMESTAMP", "Date", 43, CellKind::Plain},
    {"R_TIMEELAPSED", "Time Elapsed", 46, CellKind::Plain},
    {"R_CUSTOM", "Custom", 131, CellKind::Plain, false, true},
};

constexpr ViewColumn kUsersColumns[] = {
    {"R_USER", "Test-Taker", 146, CellKind::Plain},
    {"R_COUNT", "Count", 55, CellKind::Plain},
    {"R_MAXSCORE", "Max Score", 54, CellKind::Score},
    {"R_STATUS", "Status", 176, CellKind::Status},
};

constexpr ViewColumn kQuestionsColumns[] = {
    {"I_ID", "ID", 40, CellKind::Plain},     {"I_TXT", "Question", 152, CellKind::Plain},
    {"I_TYPE", "Type", 48, CellKind::Type},  {"CORRECT", "Correct", 48, CellKind::Count},
    {"WRONG", "Wrong", 48, CellKind::Count}, {"INCOMPLETE", "Incomplete", 93, CellKind::Count},
};

// Columns holding texts sort without regard to letter case.
bool IsTextField(const std::string& field) {
  static const char* const kText[] = {"R_USER",        "R_TITLE",  "R_STATUS", "R_TIMESTAMP",
                                      "R_TIMEELAPSED", "R_CUSTOM", "I_TXT",    "I_TYPE"};
  for (const char* f : kText) {
    if (field == f) return true;
  }
  return false;
}

std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::span<const ViewColumn> ViewColumns(ReportView view) {
  switch (view) {
    case ReportView::History:
      return kHistoryColumns;
    case ReportView::Users:
      return kUsersColumns;
    case ReportView::Questions:
      return kQuestionsColumns;
  }
  return {};
}

SortState NextSortState(SortState state) {
  switch (state) {
    case SortState::None:
      return SortState::Ascending;
    case SortState::Ascending:
      return SortState::Descending;
    case SortState::Descending:
      return SortState::None;
  }
  return SortState::None;
}

std::string InitialSortClause(ReportView view) {
  switch (view) {
    case ReportView::History:
      return " ORDER BY R_ID DESC";
    case ReportView::Users:
      return " ORDER BY R_USER COLLATE NOCASE ASC";
    case ReportView::Questions:
      return " ORDER BY I_ID ASC";
  }
  return {};
}

std::string SortClause(ReportView view, const std::string& field, SortState state) {
  if (state == SortState::None) return InitialSortClause(view);
  // Only the view's own column names reach the statement.
  for (const ViewColumn& column : ViewColumns(view)) {
    if (field != column.field) continue;
    return std::string(" ORDER BY \"") + column.field + "\"" + (IsTextField(field) ? " COLLATE NOCASE" : "") +
           (state == SortState::Ascending ? " ASC" : " DESC");
  }
  return InitialSortClause(view);
}

ViewQuery HistoryQuery(const std::string& search, const std::string& sort) {
  ViewQuery q;
  q.sql =
      "SELECT R_ID,R_USER,R_TITLE,R_REVISION,R_USERSCORE,R_USERPOINTS,R_MAXPOINTS,R_STATUS,R_TIMESTAMP,"
      "R_TIMEELAPSED,R_CUSTOM FROM q_results";
  if (!TrimText(search).empty()) {
    q.sql += " WHERE R_USER LIKE '%' || ?1 || '%'";
    q.params.emplace_back(search);
  }
  q.sql += sort;
  return q;
}

ViewQuery HistoryKeysQuery(const std::string& sort) { return {"SELECT R_ID, R_USER FROM q_results" + sort, {}}; }

std::string HistoryRowsQuery(const std::vector<std::int64_t>& ids) {
  // Numbers only, written by this program: nothing from outside reaches the statement's text.
  std::string sql = HistoryQuery(std::string(), std::string()).sql + " WHERE R_ID IN (";
  for (std::size_t i = 0; i < ids.size(); ++i) sql += (i ? "," : "") + std::to_string(ids[i]);
  return sql + ")";
}

std::string SearchPattern(const std::string& search) {
  return TrimText(search).empty() ? std::string() : "%" + search + "%";
}

bool MatchesSearch(const std::string& pattern, const std::optional<std::string>& user) {
  if (pattern.empty()) return true;
  return user && sqlite3_strlike(pattern.c_str(), user->c_str(), 0) == 0;
}

bool SearchNarrows(const std::string& before, const std::string& after) {
  // "%abc%" and "%abcd%": a user matching the longer one has "abc" followed by more, which the
  // closing '%' of the shorter one takes whatever it is, wildcards included. The added text must
  // begin a letter of its own (not a UTF-8 continuation byte), so that "abc" reads the same in both.
  if (before.size() < 2 || after.size() <= before.size()) return false;
  const std::size_t kept = before.size() - 1;  // without the closing '%'
  const auto next = static_cast<unsigned char>(after[kept]);
  return after.compare(0, kept, before, 0, kept) == 0 && (next & 0xC0) != 0x80;
}

ViewQuery UsersQuery(std::optional<int> revision, const std::string& sort) {
  ViewQuery q;
  const std::string filter = revision ? " WHERE R_REVISION = ?1" : "";
  // Per user, each distinct score and status with the user's count and best score beside it, then
  // the statuses reached with the best score: one pass over the results, where joining a per-user
  // summary to the distinct scores read them twice and matched every user against every other.
  // Users and scores that are NULL never match, as in such a join. Every output column carries its
  // own name, so the sort clause and the CSV header can use it.
  q.sql =
      "SELECT R_USER, R_COUNT, R_MAXSCORE, R_STATUS FROM ( SELECT DISTINCT R_USER, R_USERSCORE, R_STATUS, "
      "count(*) OVER (PARTITION BY R_USER) AS R_COUNT, max(R_USERSCORE) OVER (PARTITION BY R_USER) AS R_MAXSCORE "
      "FROM q_results" +
      filter + " ) WHERE R_USER = R_USER AND R_USERSCORE = R_MAXSCORE" + sort;
  // A user's statuses reached with the same best score follow in one order, whatever the plan.
  if (!sort.empty()) q.sql += ", R_STATUS";
  if (revision) q.params.emplace_back(std::int64_t{*revision});
  return q;
}

ViewQuery QuestionsQuery(std::optional<int> revision, const std::string& sort) {
  ViewQuery q;
  const std::string w1 = revision ? " WHERE ( V_ID = ?1 ) " : " ";
  const std::string w2 = revision ? " AND ( V_ID = ?1 ) " : " ";
  auto count = [&](const char* name, const char* verdict, const char* alias) {
    return std::string("LEFT JOIN ( SELECT I_ID, count(*) AS ") + name +
           " FROM q_results_interactions WHERE ( LOWER(I_STATUS) = '" + verdict + "' )" + w2 + "GROUP BY I_ID ) AS " +
           alias + " ON I.I_ID = " + alias + ".I_ID ";
  };
  q.sql =
      "SELECT I.I_ID AS I_ID, I.I_TYPE AS I_TYPE, I.I_TXT AS I_TXT, A.CORRECT AS CORRECT, B.WRONG AS WRONG, "
      "C.INCOMPLETE AS INCOMPLETE FROM ( SELECT DISTINCT I_ID, I_TYPE, I_TXT FROM q_revisions_items" +
      w1 + ") AS I " + count("CORRECT", "correct", "A") + count("WRONG", "wrong", "B") +
      count("INCOMPLETE", "incomplete", "C") + sort;
  if (revision) q.params.emplace_back(std::int64_t{*revision});
  return q;
}

std::vector<std::string> RevisionEntries(const QueryTable& revisions) {
  std::vector<std::string> entries{"All Revisions"};
  for (const auto& row : revisions.rows) {
    if (row.empty() || !row[0]) continue;
    const std::string& value = *row[0];
    entries.push_back(ParseInt(value) == 0 ? std::string("(Design-Time)") : "Revision " + value);
  }
  return entries;
}

std::optional<int> RevisionOfEntry(int index, const std::string& entry) {
  if (index <= 0) return std::nullopt;
  if (entry == "(Design-Time)") return 0;
  const std::size_t blank = entry.find(' ');
  if (blank == std::string::npos) return std::nullopt;
  return ParseInt(std::string_view(entry).substr(blank + 1));
}

int EntryOfRevision(const std::vector<std::string>& entries, std::optional<int> revision) {
  if (!revision) return 0;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (RevisionOfEntry(static_cast<int>(i), entries[i]) == revision) return static_cast<int>(i);
  }
  return 0;
}

CellText RenderCell(CellKind kind, const std::optional<std::string>& value,
                    const std::optional<std::string>& max_points) {
  const std::string text = value.value_or(std::string());
  const bool blank = TrimText(text).empty();
  switch (kind) {
    case CellKind::Plain:
      return {text};
    case CellKind::User:
      return {blank ? std::string("Anonymous") : text};
    case CellKind::Score:
      return {text == "-1" || blank ? std::string() : text + "%"};
    case CellKind::Points:
      return {text == "-1" || blank ? std::string() : text + "/" + max_points.value_or(std::string()) + " pts"};
    case CellKind::Status: {
      std::string shown = AsciiLower(text);
      if (!shown.empty() && shown[0] >= 'a' && shown[0] <= 'z') shown[0] = static_cast<char>(shown[0] - 'a' + 'A');
      const std::uint32_t color = EqualsIgnoreCase(text, "passed")   ? kCellGreen
                                  : EqualsIgnoreCase(text, "failed") ? kCellRed
                                                                     : kCellDefaultColor;
      return {shown, color};
    }
    case CellKind::Type: {
      static const std::pair<const char*, const char*> kTypes[] = {
          {"tf", "True/False"}, {"mc", "Single Answer"}, {"mr", "Multiple Answers"},  {"wb", "Word Bank"},
          {"mdd", "Match"},     {"odd", "Order"},        {"ed", "Fill in the Blank"}, {"cz", "Click Map"}};
      for (const auto& [code, name] : kTypes) {
        if (EqualsIgnoreCase(text, code)) return {name};
      }
      return {text};
    }
    case CellKind::Count:
      return {text.empty() ? std::string("0") : text};
  }
  return {text};
}

}  // namespace zv
