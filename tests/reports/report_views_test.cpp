/*
 * Runs the report views' queries against a results database filled in SetUp. Covered are the
 * Users, Questions and History views with revision filters and sort clauses, and search patterns
 * checked both in the database's LIKE and against rows already held. Also covered are whether a
 * longer search only narrows a shorter one, the sort-state cycle and its column check, the
 * revision list entries, and how single cells render.
 */
#include "reports/report_views.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "document/text/text_helpers.h"
#include "reports/reports_fakes.h"
#include "reports/results_database.h"

namespace zv {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Results of four test-takers over revisions 0 to 2, and two revisions of three questions.
class ReportViewsTest : public ::testing::Test {
 protected:
  // Six results from five user names, including an empty one, with ann twice. Only revisions 1 and
  // 2 get question rows, and question 10's text differs between them.
  void SetUp() override {
    db.OpenDatabase(folder.path());
    ASSERT_TRUE(db.Connected());
    Add("s1", "ann", 1, 80, "passed", {{10, "correct"}, {11, "WRONG"}});
    Add("s2", "Joanna", 1, 30, "failed", {{10, "Correct"}, {11, "incomplete"}});
    Add("s3", "O'Brien", 2, 50, "failed", {{10, "wrong"}, {12, "correct"}});
    // Revision 0 becomes the "(Design-Time)" entry, and the empty user sorts first in the Users
    // view.
    Add("s4", "", 0, 10, "In Progress", {{10, "correct"}});
    Add("s5", "ann", 2, 80, "failed", {{10, "correct"}});
    // A score of -1 and no interactions, which gives the Users view a negative maximum.
    Add("s6", "bob", 2, -1, "incomplete", {});
    Exec(
        "INSERT INTO q_revisions_items VALUES (1, 10, 'tf', 'Paris?'), (1, 11, 'mc', 'Rome?'), "
        "(2, 10, 'tf', 'Paris is?'), (2, 11, 'mc', 'Rome?'), (2, 12, 'odd', 'Order')");
  }

  // Builds the smallest result XML the import accepts, tied to the fake quiz's id. Verdicts keep
  // the mixed letter case given here, and each import must return a positive value.
  void Add(const std::string& session, const std::string& user, int revision, int score, const std::string& status,
           const std::vector<std::pair<int, std::string>>& interactions) {
    std::string xml = "<quiz><general><quizid>" + quiz.quiz_id + "</quizid><session>" + session + "</session><user>" +
                      user + "</user><revision>" + std::to_string(revision) + "</revision><userscore>" +
                      std::to_string(score) + "</userscore><status>" + status +
                      "</status><userpoints>3</userpoints><maxpoints>9</maxpoints></general><interactions>";
    for (const auto& [id, verdict] : interactions) {
      xml += "<i><id>" + std::to_string(id) + "</id><result>" + verdict + "</result></i>";
    }
    ASSERT_GT(db.ImportResultXml(xml + "</interactions></quiz>", false), 0) << session;
  }
  // The result table is thrown away; only the statement's effect matters.
  void Exec(const std::string& sql) { db.Query(sql); }

  // The rows as texts, NULL as "null".
  Rows Run(const ViewQuery& q) {
    Rows rows;
    // The parameters go with the statement, so search texts are bound rather than pasted into the
    // SQL.
    for (const auto& row : db.Query(q.sql, q.params).rows) {
      auto& out = rows.emplace_back();
      for (const auto& v : row) out.push_back(v.value_or("null"));
    }
    return rows;
  }
  std::vector<std::string> Column(const ViewQuery& q, std::size_t c) {
    std::vector<std::string> out;
    for (const auto& row : Run(q)) out.push_back(row.at(c));
    return out;
  }

  TempFolder folder;
  FakeQuiz quiz;
  FakeHost host;
  ResultsDatabase db{quiz, host};
};

// ann has one row per status, each with a count of 2. With revision 1 only her passed result
// remains, with a count of 1. The order ann, bob, Joanna, O'Brien shows names compared ignoring
// case; by byte value, capital letters would come before "ann".
TEST_F(ReportViewsTest, TestTakersView) {
  const std::string sort = InitialSortClause(ReportView::Users);
  EXPECT_EQ(Run(UsersQuery(std::nullopt, sort)), (Rows{{"", "1", "10", "In Progress"},
                                                       {"ann", "2", "80", "failed"},
                                                       {"ann", "2", "80", "passed"},
                                                       {"bob", "1", "-1", "incomplete"},
                                                       {"Joanna", "1", "30", "failed"},
                                                       {"O'Brien", "1", "50", "failed"}}));
  EXPECT_EQ(Run(UsersQuery(1, sort)), (Rows{{"ann", "1", "80", "passed"}, {"Joanna", "1", "30", "failed"}}));
  EXPECT_EQ(Run(UsersQuery(0, sort)), (Rows{{"", "1", "10", "In Progress"}}));
  EXPECT_EQ(db.Query(UsersQuery(std::nullopt, sort).sql).columns,
            (std::vector<std::string>{"R_USER", "R_COUNT", "R_MAXSCORE", "R_STATUS"}));
}

// Revision 0 has no question rows, so s4's answer is not counted. Question 10 therefore has three
// correct (s1, s2, s5) and one wrong (s3), and both of its texts show those totals. A verdict with
// no answers gives NULL, not 0.
TEST_F(ReportViewsTest, QuestionsView) {
  const std::string sort = InitialSortClause(ReportView::Questions);
  // Question 10 changed its text between the revisions: listed once per text.
  EXPECT_EQ(Run(QuestionsQuery(std::nullopt, sort)), (Rows{{"10", "tf", "Paris?", "3", "1", "null"},
                                                           {"10", "tf", "Paris is?", "3", "1", "null"},
                                                           {"11", "mc", "Rome?", "null", "1", "1"},
                                                           {"12", "odd", "Order", "1", "null", "null"}}));
  // Within revision 1, "Correct" and "WRONG" count like their lower-case forms: question 10 has 2
  // correct, and question 11 has 1 wrong and 1 incomplete.
  EXPECT_EQ(Run(QuestionsQuery(1, sort)),
            (Rows{{"10", "tf", "Paris?", "2", "null", "null"}, {"11", "mc", "Rome?", "null", "1", "1"}}));
  EXPECT_EQ(db.Query(QuestionsQuery(2, sort).sql, QuestionsQuery(2, sort).params).columns,
            (std::vector<std::string>{"I_ID", "I_TYPE", "I_TXT", "CORRECT", "WRONG", "INCOMPLETE"}));
}

// The initial History order puts the newest result first (s6 down to s1). A blank search keeps
// every row, an apostrophe is matched as a plain character, and the text with quotes and OR
// matches nobody instead of every row.
TEST_F(ReportViewsTest, SearchFiltersTheHistory) {
  const std::string sort = InitialSortClause(ReportView::History);
  struct Case {
    std::string search;
    std::vector<std::string> users;
  };
  const std::vector<Case> cases = {
      {"ann", {"ann", "Joanna", "ann"}},  // LIKE ignores letter case
      {"O'Brien", {"O'Brien"}},
      {"'", {"O'Brien"}},
      {"  ", {"bob", "ann", "", "O'Brien", "Joanna", "ann"}},
      {"", {"bob", "ann", "", "O'Brien", "Joanna", "ann"}},
      {"x' OR '1'='1", {}},
  };
  // Fetched once unfiltered, then filtered in memory per case, to compare with the database's
  // filtering.
  const QueryTable all = db.Query(HistoryQuery("", sort).sql);
  for (const Case& c : cases) {
    EXPECT_EQ(Column(HistoryQuery(c.search, sort), 1), c.users) << c.search;
    // The page filters the rows it holds the same way.
    const std::string pattern = SearchPattern(c.search);
    std::vector<std::string> kept;
    for (const auto& row : all.rows) {
      if (MatchesSearch(pattern, row[1])) kept.push_back(row[1].value_or("null"));
    }
    EXPECT_EQ(kept, c.users) << c.search;
  }
  EXPECT_EQ(db.Query(HistoryQuery("", sort).sql).columns,
            (std::vector<std::string>{"R_ID", "R_USER", "R_TITLE", "R_REVISION", "R_USERSCORE", "R_USERPOINTS",
                                      "R_MAXPOINTS", "R_STATUS", "R_TIMESTAMP", "R_TIMEELAPSED", "R_CUSTOM"}));
}

// A search typed further is tried only on the rows shown: right only when every user the longer search
// lets through, the shorter one let through too, as the database's LIKE compares them.
TEST_F(ReportViewsTest, TypingFurtherOnlyNarrowsTheSearch) {
  const std::string sort = InitialSortClause(ReportView::History);
  struct Case {
    std::string before, after;
    bool narrows;
  };
  const std::vector<Case> cases = {
      {"an", "ann", true},  {"a", "a%", true},    {"a", "a_", true},           {"_", "_n", true},
      {"O'", "O'B", true},  {"ann", "an", false}, {"ann", "bnn", false},       {"", "a", false},
      {"  ", "  a", false}, {"an", "an", false},  {"\xC3", "\xC3\xA9", false},  // "é" typed half-way
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SearchNarrows(SearchPattern(c.before), SearchPattern(c.after)), c.narrows)
        << c.before << " -> " << c.after;
    // The database check only applies where narrowing is claimed.
    if (!c.narrows) continue;
    const std::vector<std::string> before = Column(HistoryQuery(c.before, sort), 1);
    for (const std::string& user : Column(HistoryQuery(c.after, sort), 1)) {
      EXPECT_NE(std::find(before.begin(), before.end(), user), before.end()) << user << " for " << c.after;
    }
  }
}

// Every column of every view sorts both ways in the database (numbers as numbers, texts ignoring case).
TEST_F(ReportViewsTest, EveryColumnSorts) {
  // A value made only of digits and '-' compares as a number through stol; anything else compares
  // as lower-cased text.
  auto key = [](const std::string& v) {
    const bool number = !v.empty() && v != "null" &&
                        std::all_of(v.begin(), v.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
    return std::make_pair(number ? std::stol(v) : 0L, number ? std::string() : AsciiLower(v));
  };
  for (ReportView view : {ReportView::History, ReportView::Users, ReportView::Questions}) {
    const auto columns = ViewColumns(view);
    for (std::size_t c = 0; c < columns.size(); ++c) {
      for (SortState state : {SortState::Ascending, SortState::Descending}) {
        const std::string sort = SortClause(view, columns[c].field, state);
        const ViewQuery q = view == ReportView::History ? HistoryQuery("", sort)
                            : view == ReportView::Users ? UsersQuery(std::nullopt, sort)
                                                        : QuestionsQuery(std::nullopt, sort);
        const auto names = db.Query(q.sql, q.params).columns;
        // Columns are found by name in the result, since each view places its fields differently.
        const auto at = std::find(names.begin(), names.end(), columns[c].field) - names.begin();
        ASSERT_LT(static_cast<std::size_t>(at), names.size()) << columns[c].field;
        std::vector<std::string> values = Column(q, static_cast<std::size_t>(at));
        // At least four rows, so a wrong order has a chance to show.
        ASSERT_GE(values.size(), 4u) << columns[c].field;
        auto less = [&](const std::string& a, const std::string& b) {
          // In descending order this read backwards puts NULL last.
          if (a == "null" || b == "null") return a == "null" && b != "null";  // NULL sorts first
          return key(a) < key(b);
        };
        if (state == SortState::Ascending) {
          EXPECT_TRUE(std::is_sorted(values.begin(), values.end(), less)) << columns[c].field << sort;
        } else {
          EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend(), less)) << columns[c].field << sort;
        }
      }
    }
  }
}

// The cycle runs None, Ascending, Descending and back to None. Field names are double-quoted in
// the clause, and None gives the view's initial clause.
TEST(ReportViewsSort, CycleAndClauses) {
  EXPECT_EQ(NextSortState(SortState::None), SortState::Ascending);
  EXPECT_EQ(NextSortState(SortState::Ascending), SortState::Descending);
  EXPECT_EQ(NextSortState(SortState::Descending), SortState::None);
  EXPECT_EQ(SortClause(ReportView::History, "R_USERSCORE", SortState::Descending), " ORDER BY \"R_USERSCORE\" DESC");
  EXPECT_EQ(SortClause(ReportView::History, "R_USERSCORE", SortState::None), InitialSortClause(ReportView::History));
  // Names from outside the view's columns never reach the statement.
  EXPECT_EQ(SortClause(ReportView::Users, "R_XML\" --", SortState::Ascending), InitialSortClause(ReportView::Users));
  // A plain column name is still refused when the Users view does not list it.
  EXPECT_EQ(SortClause(ReportView::Users, "R_SESSION", SortState::Ascending), InitialSortClause(ReportView::Users));
}

// "All Revisions" comes first, then revisions in ascending order, with revision 0 shown as
// "(Design-Time)". Index 0 means no filter, and any "Revision n" text, even a negative one, gives
// n. An unknown revision maps back to index 0.
TEST_F(ReportViewsTest, RevisionBoxes) {
  const auto entries = RevisionEntries(db.Query(kRevisionListQuery));
  EXPECT_EQ(entries, (std::vector<std::string>{"All Revisions", "(Design-Time)", "Revision 1", "Revision 2"}));
  EXPECT_EQ(RevisionOfEntry(0, entries[0]), std::nullopt);
  EXPECT_EQ(RevisionOfEntry(1, entries[1]), 0);
  EXPECT_EQ(RevisionOfEntry(3, entries[3]), 2);
  EXPECT_EQ(RevisionOfEntry(1, "Revision -1"), -1);
  EXPECT_EQ(EntryOfRevision(entries, 2), 3);
  EXPECT_EQ(EntryOfRevision(entries, 0), 1);
  EXPECT_EQ(EntryOfRevision(entries, std::nullopt), 0);
  EXPECT_EQ(EntryOfRevision(entries, 7), 0);
}

// Blank users show as "Anonymous". A score or points value of -1, and a NULL score, show nothing.
// Passed and failed are recognised in any case and coloured green and red, while other statuses
// keep the default colour. Unknown type codes are shown as they are, and a NULL count reads "0".
TEST(ReportViewsCells, TextsAndColours) {
  struct Case {
    CellKind kind;
    std::optional<std::string> value, max;
    std::string text;
    // Default colour, so only the status cases name one.
    std::uint32_t color = kCellDefaultColor;
  };
  const std::vector<Case> cases = {
      {CellKind::User, "", {}, "Anonymous"},
      {CellKind::User, "  ", {}, "Anonymous"},
      {CellKind::User, "ann", {}, "ann"},
      {CellKind::Score, "-1", {}, ""},
      {CellKind::Score, "70", {}, "70%"},
      {CellKind::Score, std::nullopt, {}, ""},
      {CellKind::Points, "-1", "9", ""},
      {CellKind::Points, "7", "10", "7/10 pts"},
      {CellKind::Status, "passed", {}, "Passed", kCellGreen},
      {CellKind::Status, "FAILED", {}, "Failed", kCellRed},
      {CellKind::Status, "In Progress", {}, "In progress"},
      {CellKind::Type, "MDD", {}, "Match"},
      {CellKind::Type, "ed", {}, "Fill in the Blank"},
      {CellKind::Type, "xx", {}, "xx"},
      {CellKind::Count, std::nullopt, {}, "0"},
      {CellKind::Count, "3", {}, "3"},
      {CellKind::Plain, std::nullopt, {}, ""},
  };
  for (const Case& c : cases) {
    const CellText cell = RenderCell(c.kind, c.value, c.max);
    EXPECT_EQ(cell.text, c.text) << c.value.value_or("null");
    EXPECT_EQ(cell.color, c.color) << c.value.value_or("null");
  }
}

}  // namespace
}  // namespace zv
