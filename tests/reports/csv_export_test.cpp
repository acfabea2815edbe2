/*
 * Checks how query results become CSV text and files. The header row comes from the column names,
 * with an "R_" prefix dropped. Rows end in CRLF, and a field is quoted only when it holds a comma,
 * a quote or a line break. Values that start like a formula get a leading apostrophe. Write
 * failures throw Error, and ".csv" is added to file names that lack it.
 */
#include "reports/csv_export.h"

#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "platform/error.h"
#include "reports/reports_fakes.h"
#include "reports/results_database.h"

namespace zv {
namespace {

// Even an empty history writes its header line. Two imports of one fixture, the second with a
// changed user and session, then give two rows.
TEST(GridCsv, HistoryViewHeaderAndRows) {
  TempFolder folder;
  FakeQuiz quiz;
  FakeHost host;
  ResultsDatabase db(quiz, host);
  db.OpenDatabase(folder.path());
  const auto file = folder.path() / "history.csv";
  const std::string header =
      "ID,USER,TITLE,REVISION,USERSCORE,USERPOINTS,MAXPOINTS,STATUS,TIMESTAMP,TIMEELAPSED,CUSTOM\r\n";
  ExportGridCsv(db.Query(kHistorySelect), file);
  EXPECT_EQ(ReadFileBytes(file), header);

  std::string result = FixtureText("result.xml");
  ASSERT_EQ(db.ImportResultXml(result, false), 1);
  // The 13 characters "<user>O'Brien" become "<user>Doe, Jane", so that user name carries a comma
  // and must come out quoted, while the apostrophe in O'Brien needs no quoting.
  result.replace(result.find("<user>O'Brien"), 13, "<user>Doe, Jane");
  // The ten-character session text is shortened to "S2", so the second import is expected to
  // return 2 and add a second row.
  result.replace(result.find("S20240101A"), 10, "S2");
  ASSERT_EQ(db.ImportResultXml(result, false), 2);
  // Ordering by R_ID makes the row order fixed, so the file can be compared byte for byte.
  ExportGridCsv(db.Query(std::string(kHistorySelect) + " ORDER BY R_ID"), file);
  EXPECT_EQ(ReadFileBytes(file),
            header +
                "1,O'Brien,Geography,2,70,7,10,passed,2024-01-01 10:00,00:02:15,Class 4b\r\n"
                "2,\"Doe, Jane\",Geography,2,70,7,10,passed,2024-01-01 10:00,00:02:15,Class 4b\r\n");
}

// Column names without the "R_" prefix pass unchanged, and a NULL cell and an empty string both
// write an empty field.
TEST(GridCsv, RawValuesQuotedOnlyWhereNeeded) {
  QueryTable table;
  table.columns = {"I_ID", "I_TYPE", "I_TXT", "CORRECT", "WRONG", "INCOMPLETE"};
  table.rows = {
      {"1", "tf", "Plain text", "2", std::nullopt, "0"},
      {"2", "mc", "Paris, France", "1", "1", std::nullopt},
      {"3", "ed", "Say \"hi\"", std::nullopt, std::nullopt, std::nullopt},
      {"4", "wb", "two\r\nlines", "", "x", "y"},
  };
  // Inner quotes are doubled, and the CRLF inside the fourth row's text stays inside quotes rather
  // than ending the record.
  EXPECT_EQ(GridCsvText(table),
            "I_ID,I_TYPE,I_TXT,CORRECT,WRONG,INCOMPLETE\r\n"
            "1,tf,Plain text,2,,0\r\n"
            "2,mc,\"Paris, France\",1,1,\r\n"
            "3,ed,\"Say \"\"hi\"\"\",,,\r\n"
            "4,wb,\"two\r\nlines\",,x,y\r\n");
  // With no rows only the header is written.
  QueryTable users;
  users.columns = {"R_USER", "R_COUNT", "R_MAXSCORE", "R_STATUS"};
  EXPECT_EQ(GridCsvText(users), "USER,COUNT,MAXSCORE,STATUS\r\n");
}

// A leading '=', '+', '-', '@' or tab gets an apostrophe, but a plain signed number such as "-5"
// or "+3.5" does not, and an '=' further in is left alone. A lone "-" is still prefixed. The first
// case is also quoted, with the apostrophe inside the quotes.
TEST(GridCsv, FormulaLikeValuesStayText) {
  QueryTable table;
  table.columns = {"R_USER"};
  const std::pair<const char*, const char*> cases[] = {
      {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"+1+cmd", "'+1+cmd"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tTab", "'\tTab"},
      {"-5", "-5"},
      {"+3.5", "+3.5"},
      {"a=b", "a=b"},
      {"-", "'-"},
  };
  for (const auto& [value, field] : cases) {
    table.rows = {{value}};
    EXPECT_EQ(GridCsvText(table), std::string("USER\r\n") + field + "\r\n") << value;
  }
}

TEST(GridCsv, WriteErrorIsReported) {
  TempFolder folder;
  QueryTable table;
  table.columns = {"R_ID"};
  // The target's parent folder does not exist, so the write must fail with Error.
  EXPECT_THROW(ExportGridCsv(table, folder.path() / "no such folder" / "x.csv"), Error);
}

// The extension test ignores letter case. A different extension gets ".csv" appended rather than
// replaced, and a dot in a folder name does not count.
TEST(GridCsv, FileNameGetsItsExtension) {
  EXPECT_EQ(WithCsvExtension("/tmp/report"), "/tmp/report.csv");
  EXPECT_EQ(WithCsvExtension("/tmp/report.CSV"), "/tmp/report.CSV");
  EXPECT_EQ(WithCsvExtension("/tmp/report.txt"), "/tmp/report.txt.csv");
  EXPECT_EQ(WithCsvExtension("/tmp/v1.2/report"), "/tmp/v1.2/report.csv");
}

}  // namespace
}  // namespace zv
