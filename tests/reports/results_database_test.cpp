/*
 * Tests ResultsDatabase, which keeps quiz results in an SQLite file "storage.abs" in a working
 * folder. The tests open new, empty, earlier and foreign files; they check how deeply a file is
 * verified according to where the quiz says it came from, and opening it on first use. Import
 * rules are covered: one row per session, an in-progress row replaced when the session finishes,
 * previews, rollback on failure, and batch file import with messages and one project save. The
 * remaining tests cover removal and compaction, releasing the file around a project save, and sync
 * stamps. The fixture links the fake quiz to the database so that SaveProject archives its file.
 */
#include "reports/results_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "platform/error.h"
#include "reports/reports_fakes.h"
#include "tests/build_paths.h"

namespace zv {
namespace {

using Row = std::vector<std::optional<std::string>>;

class ResultsDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With db set, FakeQuiz::SaveProject releases this database and copies its file to the archive
    // path.
    quiz.db = &db;
    quiz.archive = archive_folder.path() / "archived.abs";
    db.OpenDatabase(folder.path());
    ASSERT_TRUE(db.Connected());
  }

  std::vector<Row> Rows(const std::string& sql) { return db.Query(sql).rows; }
  // COUNT(*) always returns one row of digits, which stoul turns into the count.
  std::size_t Count(const std::string& table) {
    return std::stoul(*db.Query("SELECT COUNT(*) FROM " + table).rows.at(0).at(0));
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const auto& m : host.messages) texts.push_back(m.text);
    return texts;
  }

  TempFolder folder, archive_folder;
  FakeQuiz quiz;
  FakeHost host;
  ResultsDatabase db{quiz, host};
  const std::string result = FixtureText("result.xml");
};

TEST_F(ResultsDatabaseTest, NewDatabaseHasItsEmptyTables) {
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "storage.abs"));
  const auto tables = Rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'q%' ORDER BY name");
  EXPECT_EQ(tables,
            (std::vector<Row>{
                {"q_results"}, {"q_results_interactions"}, {"q_revisions"}, {"q_revisions_items"}, {"q_sync"}}));
  for (const char* t : {"q_results", "q_results_interactions", "q_revisions", "q_revisions_items", "q_sync"}) {
    EXPECT_EQ(Count(t), 0u) << t;
  }
  EXPECT_EQ(db.GetLastRevision(), 0);
  // The journal mode "delete" removes the rollback journal after each transaction, so no extra
  // file lies beside the database between writes.
  EXPECT_EQ(*Rows("PRAGMA journal_mode").at(0).at(0), "delete");
}

TEST(ResultsDatabaseFile, EmptyFileBecomesADatabase) {
  TempFolder folder;
  FakeQuiz quiz;
  FakeHost host;
  // A zero-byte file is set up as a new database without any message.
  WriteFileAtomic(folder.path() / "storage.abs", "");
  ResultsDatabase db(quiz, host);
  db.OpenDatabase(folder.path());
  ASSERT_TRUE(db.Connected());
  EXPECT_EQ(db.Query("SELECT COUNT(*) FROM q_results").rows.at(0).at(0), "0");
  EXPECT_TRUE(host.messages.empty());
}

TEST(ResultsDatabaseFile, ForeignFileIsLeftUntouchedAndReported) {
  TempFolder folder;
  FakeQuiz quiz;
  FakeHost host;
  // A file of another database engine, as older project files carry.
  std::string foreign(4096, '\0');
  foreign.replace(0, 24, "ABS Database File v4.0\x1a");
  const auto file = folder.path() / "storage.abs";
  WriteFileAtomic(file, foreign);
  ResultsDatabase db(quiz, host);
  db.OpenDatabase(folder.path());
  EXPECT_FALSE(db.Connected());
  EXPECT_TRUE(db.Unreadable());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, Text(Msg::ResultsDatabaseUnreadable));
  // With the file refused, imports return -1, the revision reads 0, storing a revision fails, and
  // suspending, resuming and closing still do not touch the file.
  EXPECT_EQ(db.ImportResultXml(FixtureText("result.xml"), true), -1);
  EXPECT_EQ(db.GetLastRevision(), 0);
  EXPECT_FALSE(db.StoreQuizRevision());
  db.SuspendDatabase();
  db.ResumeDatabase();
  db.CloseDatabase();
  EXPECT_EQ(ReadFileBytes(file), foreign);
  EXPECT_FALSE(std::filesystem::exists(file.string() + "-journal"));
}

// Writes "storage.abs" in `folder` with the four tables as every earlier version made them, plus `extra`.
void WriteDatabase(const std::filesystem::path& folder, const std::string& extra) {
  // The schema has no indexes and no q_sync table, so opening must bring it up to date. ASSERT in
  // a void function only returns early.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open((folder / "storage.abs").c_str(), &raw), SQLITE_OK);
  const std::string sql =
      "CREATE TABLE q_results (R_ID INTEGER PRIMARY KEY AUTOINCREMENT, R_SESSION VARCHAR(20), R_USER VARCHAR(30), "
      "R_TITLE VARCHAR(30), R_REVISION INTEGER, R_USERSCORE INTEGER, R_USERPOINTS INTEGER, R_PASSINGPOINTS INTEGER, "
      "R_MAXPOINTS INTEGER, R_STATUS VARCHAR(20), R_TIMESTAMP VARCHAR(20), R_TIMEELAPSED VARCHAR(20), "
      "R_CUSTOM VARCHAR(30), R_XML BLOB);"
      "CREATE TABLE q_results_interactions (R_ID INTEGER, V_ID INTEGER, I_ID INTEGER, I_STATUS VARCHAR(20));"
      "CREATE TABLE q_revisions (V_ID INTEGER, V_XML BLOB);"
      "CREATE TABLE q_revisions_items (V_ID INTEGER, I_ID INTEGER, I_TYPE VARCHAR(5), I_TXT VARCHAR(50));" +
      extra;
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  // sqlite3_free accepts a null pointer, so this runs whether or not exec failed.
  sqlite3_free(error);
  sqlite3_close(raw);
}

TEST(ResultsDatabaseFile, DatabaseHoldingMoreThanOurTablesIsRefused) {
  // Each would act on its own once results arrive, or change what the program stores.
  const std::vector<std::string> hostile = {
      "CREATE TABLE junk (x BLOB);"
      "CREATE TRIGGER grow AFTER INSERT ON q_results BEGIN INSERT INTO junk VALUES (zeroblob(1000000)); END;",
      "CREATE TRIGGER grow AFTER INSERT ON q_results BEGIN UPDATE q_revisions SET V_XML = NULL; END;",
      "CREATE VIEW q_view AS SELECT * FROM q_results;",
      "CREATE TABLE extra (x);",
      "CREATE INDEX q_results_session ON q_results (R_USER);",
      "DROP TABLE q_revisions; CREATE TABLE q_revisions (V_ID INTEGER, V_XML BLOB, V_X AS (zeroblob(1000000)));",
  };
  for (const std::string& extra : hostile) {
    TempFolder folder;
    FakeQuiz quiz;
    FakeHost host;
    WriteDatabase(folder.path(), extra);
    const std::string before = ReadFileBytes(folder.path() / "storage.abs");
    ResultsDatabase db(quiz, host);
    db.OpenDatabase(folder.path());
    EXPECT_FALSE(db.Connected()) << extra;
    EXPECT_TRUE(db.Unreadable()) << extra;
    ASSERT_EQ(host.messages.size(), 1u) << extra;
    EXPECT_EQ(host.messages[0].detail, Text(Msg::ResultsDatabaseForeignObjects));
    EXPECT_EQ(db.ImportResultXml(FixtureText("result.xml"), false), -1);
    db.CloseDatabase();
    // A refused file is closed with its bytes unchanged.
    EXPECT_EQ(ReadFileBytes(folder.path() / "storage.abs"), before) << extra;
  }
}

// The engine's check of every page runs for a file that did not come from this program's own save;
// one that did (its bytes vouched for by the archive's checksum) gets the bounded check of its header
// and schema, which still finds a file cut short.
TEST(ResultsDatabaseFile, OnlyFilesFromElsewhereGetTheWholeFileCheck) {
  TempFolder made;
  {
    FakeQuiz quiz;
    FakeHost host;
    ResultsDatabase db(quiz, host);
    db.OpenDatabase(made.path());
    db.BeginResults();
    const std::string result = FixtureText("result.xml");
    // 200 results give a file of many 4096-byte pages, so one page can be damaged deep inside it.
    for (int i = 0; i < 200; ++i) {
      ASSERT_GT(db.ImportResultXml(Replaced(result, "<session>", "<session>" + std::to_string(i)), false), 0);
    }
    db.EndResults();
  }
  const std::string whole = ReadFileBytes(made.path() / "storage.abs");
  const std::size_t page = 4096, pages = whole.size() / page;
  ASSERT_GE(pages, 8u);
  std::string deep_damage = whole;  // a page in the middle of the results overwritten
  // With 20 pages, for example, page 10 at offset 40960 is filled with 0xA5 bytes.
  deep_damage.replace(page * (pages / 2), page, std::string(page, '\xA5'));
  const std::string cut_short = whole.substr(0, whole.size() - page);

  struct Case {
    const char* what;
    DatabaseOrigin origin;
    const std::string* file;
    bool opens;
  };
  // An own save skips the full page check, so inner damage passes; the same damage fails for a
  // file from another program or one found loose in the folder.
  const Case cases[] = {
      {"own save, sound", DatabaseOrigin::OwnSave, &whole, true},
      {"own save, damaged inside: the archive's checksum vouched for it", DatabaseOrigin::OwnSave, &deep_damage, true},
      {"own save, cut short", DatabaseOrigin::OwnSave, &cut_short, false},
      {"another program's, damaged inside", DatabaseOrigin::Other, &deep_damage, false},
      {"lying in the working folder, damaged inside", DatabaseOrigin::Loose, &deep_damage, false},
      {"another program's, sound", DatabaseOrigin::Other, &whole, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    FakeQuiz quiz;
    FakeHost host;
    quiz.origin = c.origin;
    WriteFileAtomic(folder.path() / "storage.abs", *c.file);
    ResultsDatabase db(quiz, host);
    db.OpenDatabase(folder.path());
    EXPECT_EQ(db.Connected(), c.opens);
    EXPECT_EQ(db.Unreadable(), !c.opens);
    EXPECT_EQ(host.messages.size(), c.opens ? 0u : 1u);
    db.CloseDatabase();
    // Every case, opened or refused, leaves the file's bytes unchanged.
    EXPECT_EQ(ReadFileBytes(folder.path() / "storage.abs"), *c.file);
  }
}

// Put off, the database is opened (and the quiz asked to unpack it) by the first call that needs it.
TEST(ResultsDatabaseFile, OpeningWhenNeededWaitsForTheFirstUse) {
  TempFolder folder;
  FakeQuiz quiz;
  FakeHost host;
  ResultsDatabase db(quiz, host);
  db.OpenWhenNeeded(folder.path());
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "storage.abs"));
  EXPECT_FALSE(db.CheckedRevision());
  // Suspending and resuming do not count as a use; GetLastRevision does, creating the file and
  // recording 0 as the checked revision.
  db.SuspendDatabase();
  db.ResumeDatabase();
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "storage.abs"));
  EXPECT_EQ(db.GetLastRevision(), 0);
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "storage.abs"));
  EXPECT_EQ(db.CheckedRevision(), 0);
  EXPECT_TRUE(host.messages.empty());
}

TEST(ResultsDatabaseFile, EarlierDatabaseOpensAndImportsThroughTheIndex) {
  TempFolder folder;
  FakeQuiz quiz;
  FakeHost host;
  WriteDatabase(folder.path(), "");
  ResultsDatabase db(quiz, host);
  db.OpenDatabase(folder.path());
  ASSERT_TRUE(db.Connected());
  EXPECT_TRUE(host.messages.empty());
  EXPECT_GT(db.ImportResultXml(FixtureText("result.xml"), false), 0);
  // The import's lookups: the session of a result, and the interactions of a replaced result.
  const auto plan = [&](const std::string& sql) {
    std::string text;
    // "S1" is bound to ?1; the last column of each plan row is its detail text, which names the
    // index used.
    for (const auto& row : db.Query("EXPLAIN QUERY PLAN " + sql, {std::string("S1")}).rows) text += *row.back() + ";";
    return text;
  };
  // The earlier schema had no indexes, so these plans show the program added both when opening or
  // importing.
  EXPECT_NE(plan("SELECT R_ID, R_STATUS FROM q_results WHERE R_SESSION = ?1").find("USING INDEX q_results_session"),
            std::string::npos);
  EXPECT_NE(plan("DELETE FROM q_results_interactions WHERE R_ID = ?1").find("USING INDEX"), std::string::npos);
  // Reopening the file the program made is accepted.
  db.CloseDatabase();
  db.OpenDatabase(folder.path());
  EXPECT_TRUE(db.Connected());
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(ResultsDatabaseTest, ImportStoresTheResultAndItsInteractions) {
  // Ids start at 1, and the import marks the quiz modified.
  const int id = db.ImportResultXml(result, true);
  EXPECT_EQ(id, 1);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(quiz.modified);
  EXPECT_EQ(Rows("SELECT R_ID, R_SESSION, R_TITLE, R_REVISION, R_USER, R_CUSTOM, R_STATUS, R_USERPOINTS, "
                 "R_PASSINGPOINTS, R_MAXPOINTS, R_USERSCORE, R_TIMEELAPSED, R_TIMESTAMP FROM q_results"),
            (std::vector<Row>{{"1", "S20240101A", "Geography", "2", "O'Brien", "Class 4b", "passed", "7", "5", "10",
                               "70", "00:02:15", "2024-01-01 10:00"}}));
  // The result XML is stored byte for byte.
  EXPECT_EQ(db.ReadResultXml(1), result);
  // Each interaction row carries the result's revision 2 as V_ID, in file order, including
  // question 99.
  EXPECT_EQ(Rows("SELECT R_ID, V_ID, I_ID, I_STATUS FROM q_results_interactions ORDER BY rowid"),
            (std::vector<Row>{{"1", "2", "1", "correct"},
                              {"1", "2", "2", "wrong"},
                              {"1", "2", "99", "correct"},
                              {"1", "2", "3", "correct"},
                              {"1", "2", "4", "wrong"},
                              {"1", "2", "5", "correct"},
                              {"1", "2", "6", "wrong"},
                              {"1", "2", "7", "wrong"},
                              {"1", "2", "8", "incomplete"}}));
}

TEST_F(ResultsDatabaseTest, RefusalsStoreNothing) {
  const struct {
    const char* what;
    std::string text;
    std::string message;
  } cases[] = {
      {"other quiz", Replaced(result, "0123456789ABCDEF0123456789ABCDEF", "FFFF"), Text(Msg::ResultOtherQuiz)},
      {"points not a number", Replaced(result, "<userpoints>7<", "<userpoints>seven<"),
       TextF(Msg::ResultNotNumber, {"seven", "userpoints"})},
      {"interaction id not a number", Replaced(result, "<id>4</id>", "<id>x4</id>"),
       TextF(Msg::ResultNotNumber, {"x4", "id"})},
      {"not XML", "<quiz><general>", ""},
      {"no general", "<quiz><interactions/></quiz>", ""},
      {"blank", "  \n", ""},
  };
  for (bool interactive : {true, false}) {
    for (const auto& c : cases) {
      host.messages.clear();
      quiz.modified = false;
      // Interactive imports with nothing readable throw instead of messaging; non-interactive ones
      // return -1 silently.
      if (interactive && c.message.empty()) {
        // Nothing readable: the caller names the file it came from.
        EXPECT_THROW(db.ImportResultXml(c.text, interactive), Error) << c.what;
      } else {
        EXPECT_EQ(db.ImportResultXml(c.text, interactive), -1) << c.what;
      }
      const std::vector<std::string> want =
          interactive && !c.message.empty() ? std::vector<std::string>{c.message} : std::vector<std::string>{};
      EXPECT_EQ(Texts(), want) << c.what;
      // A refused import must not mark the quiz modified.
      EXPECT_FALSE(quiz.modified) << c.what;
    }
  }
  EXPECT_EQ(Count("q_results"), 0u);
  EXPECT_EQ(Count("q_results_interactions"), 0u);
}

TEST_F(ResultsDatabaseTest, SecondImportOfASessionIsRefused) {
  ASSERT_EQ(db.ImportResultXml(result, true), 1);
  // A repeat of a finished session is refused silently when not interactive, and with ResultExists
  // when interactive; the first row is kept.
  EXPECT_EQ(db.ImportResultXml(result, false), -1);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(db.ImportResultXml(Replaced(result, "<status>passed", "<status>failed"), true), -1);
  EXPECT_EQ(Texts(), std::vector<std::string>{Text(Msg::ResultExists)});
  EXPECT_EQ(Count("q_results"), 1u);
  EXPECT_EQ(Count("q_results_interactions"), 9u);
  EXPECT_EQ(Rows("SELECT R_STATUS FROM q_results"), std::vector<Row>{{"passed"}});
}

TEST_F(ResultsDatabaseTest, FinishedResultReplacesItsInProgressRow) {
  // Taken so far: two questions answered, with other values.
  std::string partial = Replaced(result, "<status>passed", "<status>in progress");
  partial = Replaced(partial, "<userpoints>7<", "<userpoints>2<");
  partial = Replaced(partial, "<user>O'Brien<", "<user>OBrien<");
  // Cutting before interaction 99 keeps the first two interactions and closes the XML again.
  partial = partial.substr(0, partial.find("<interaction><id>99")) + "</interactions></quiz>";
  ASSERT_EQ(db.ImportResultXml(partial, true), 1);
  EXPECT_EQ(Count("q_results_interactions"), 2u);
  ASSERT_EQ(db.ImportResultXml(Replaced(result, "<session>S20240101A", "<session>OTHER"), true), 2);

  // Finishing the same session reuses id 1 and replaces its values, XML and interactions, while
  // session OTHER keeps id 2.
  EXPECT_EQ(db.ImportResultXml(result, true), 1);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(Rows("SELECT R_ID, R_USER, R_STATUS, R_USERPOINTS FROM q_results WHERE R_SESSION = 'S20240101A'"),
            (std::vector<Row>{{"1", "O'Brien", "passed", "7"}}));
  EXPECT_EQ(db.ReadResultXml(1), result);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM q_results_interactions WHERE R_ID = 1"), std::vector<Row>{{"9"}});
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM q_results_interactions WHERE R_ID = 2"), std::vector<Row>{{"9"}});
}

TEST_F(ResultsDatabaseTest, PreviewResultHasNoInteractionRows) {
  // Revision 0 marks a preview: its result row is stored, but its interactions are not.
  EXPECT_EQ(db.ImportResultXml(Replaced(result, "<revision>2<", "<revision>0<"), true), 1);
  EXPECT_EQ(Rows("SELECT R_REVISION FROM q_results"), std::vector<Row>{{"0"}});
  EXPECT_EQ(Count("q_results_interactions"), 0u);
}

TEST_F(ResultsDatabaseTest, FailureDuringImportLeavesNoPartialRows) {
  // The engine refuses the second interaction row (all of them name the same revision).
  db.Query("CREATE UNIQUE INDEX refuse ON q_results_interactions (V_ID)");
  EXPECT_THROW(db.ImportResultXml(result, false), Error);
  EXPECT_EQ(Count("q_results"), 0u);
  EXPECT_EQ(Count("q_results_interactions"), 0u);
  EXPECT_FALSE(quiz.modified);
  db.Query("DROP INDEX refuse");
  // Id 1 comes back because the rollback also undid the AUTOINCREMENT counter.
  EXPECT_EQ(db.ImportResultXml(result, false), 1);
}

TEST_F(ResultsDatabaseTest, ResultFilesAreImportedAndTheProjectSaved) {
  const std::filesystem::path fixtures = std::string(ZV_FIXTURES) + "reports/";
  const std::filesystem::path second = folder.path() / "second.qresult";
  WriteFileAtomic(second, Replaced(result, "<session>S20240101A", "<session>S2"));
  const std::filesystem::path garbage = folder.path() / "garbage.qresult";
  WriteFileAtomic(garbage, "this is no result");
  const std::filesystem::path empty = folder.path() / "empty.qresult";
  WriteFileAtomic(empty, "");
  // The fixture .qresult and result.xml hold the same session, so the fourth file is refused as
  // existing.
  const std::vector<int> ids = db.ImportResultFiles({fixtures / "result.qresult", folder.path() / "missing.qresult",
                                                     second, fixtures / "result.xml", garbage, empty});
  EXPECT_EQ(ids, (std::vector<int>{1, -1, 2, -1, -1, -1}));
  ASSERT_EQ(host.messages.size(), 4u);
  EXPECT_EQ(host.messages[0].text, TextF(Msg::ResultFileNotImported, {(folder.path() / "missing.qresult").string()}));
  EXPECT_EQ(host.messages[1].text, Text(Msg::ResultExists));
  // Files that hold nothing readable are named too.
  EXPECT_EQ(host.messages[2].text, TextF(Msg::ResultFileNotImported, {garbage.string()}));
  EXPECT_EQ(host.messages[3].text, TextF(Msg::ResultFileNotImported, {empty.string()}));
  // The whole batch ends in a single project save.
  EXPECT_EQ(quiz.saves, 1);
  EXPECT_EQ(Rows("SELECT R_SESSION, R_USER FROM q_results ORDER BY R_ID"),
            (std::vector<Row>{{"S20240101A", "O'Brien"}, {"S2", "O'Brien"}}));
}

// A file far larger than any result is refused from its first megabytes, not read whole.
TEST_F(ResultsDatabaseTest, OversizedResultFileIsRefused) {
  const std::filesystem::path big = folder.path() / "big.qresult";
  std::string bytes = EncodeBase64String(result);
  // 9 << 20 is 9437184 bytes, above the 8 MB limit the message names.
  bytes.resize(9u << 20, ' ');  // blanks are ignored in a result file's Base64 text
  WriteFileAtomic(big, bytes);
  const std::vector<int> ids = db.ImportResultFiles({big});
  EXPECT_EQ(ids, std::vector<int>{-1});
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, TextF(Msg::ResultFileNotImported, {big.string()}));
  EXPECT_EQ(host.messages[0].detail, "It is larger than any quiz result can be (more than 8 MB).");
  EXPECT_TRUE(Rows("SELECT R_ID FROM q_results").empty());
}

TEST_F(ResultsDatabaseTest, RemovingAResultDeletesItsInteractionsAndNeverReusesItsId) {
  for (const char* session : {"A", "B", "C"}) {
    db.ImportResultXml(Replaced(result, "<session>S20240101A", std::string("<session>") + session), false);
  }
  db.RemoveResult(2);
  // Each removal saves the project.
  EXPECT_EQ(quiz.saves, 1);
  EXPECT_EQ(Rows("SELECT R_ID, R_SESSION FROM q_results ORDER BY R_ID"), (std::vector<Row>{{"1", "A"}, {"3", "C"}}));
  EXPECT_EQ(Rows("SELECT DISTINCT R_ID FROM q_results_interactions ORDER BY R_ID"), (std::vector<Row>{{"1"}, {"3"}}));
  db.RemoveResult(3);
  // AUTOINCREMENT never hands out the removed ids 2 and 3 again, even though 3 was the highest.
  EXPECT_EQ(db.ImportResultXml(Replaced(result, "<session>S20240101A", "<session>D"), false), 4);
}

// Opening compacts the file only when removed results left at least a quarter of it free.
TEST_F(ResultsDatabaseTest, OpeningCompactsOnlyAFileWithAQuarterFree) {
  // Each result about 8 KB, so a removed one frees pages of its own.
  const std::string custom = "<custom>" + std::string(8000, 'c') + "</custom>";
  db.BeginResults();
  for (int i = 0; i < 20; ++i) {
    db.ImportResultXml(Replaced(Replaced(result, "<custom>Class 4b</custom>", custom), "<session>S20240101A",
                                "<session>S" + std::to_string(i)),
                       false);
  }
  db.EndResults();
  // freelist_count is the number of unused pages in the file.
  const auto free_pages = [&] { return std::stoll(*Rows("PRAGMA freelist_count").at(0).at(0)); };
  const auto reopen = [&] {
    db.CloseDatabase();
    db.OpenDatabase(folder.path());
    ASSERT_TRUE(db.Connected());
  };
  db.RemoveResult(1);
  const long long few = free_pages();
  ASSERT_GT(few, 0);
  reopen();
  EXPECT_EQ(free_pages(), few);  // a little free space is not worth rewriting the file for

  // Eight of twenty results removed free well over a quarter, so reopening rewrites the file.
  for (int id = 2; id <= 8; ++id) db.RemoveResult(id);
  const auto size_before = std::filesystem::file_size(folder.path() / "storage.abs");
  reopen();
  EXPECT_EQ(free_pages(), 0);
  EXPECT_LT(std::filesystem::file_size(folder.path() / "storage.abs"), size_before);
  EXPECT_EQ(Count("q_results"), 12u);
}

TEST_F(ResultsDatabaseTest, ProjectSaveArchivesAClosedCompleteFile) {
  ASSERT_EQ(db.ImportResultXml(result, false), 1);
  quiz.SaveProject();
  // The fake save found the connection released and no journal beside the file, and the database
  // reconnected afterwards.
  EXPECT_FALSE(quiz.connected_during_save);
  EXPECT_FALSE(quiz.journal_during_save);
  EXPECT_TRUE(db.Connected());

  // While released, nothing reaches the file.
  db.SuspendDatabase();
  // While suspended, an import returns -1 and stores nothing.
  EXPECT_EQ(db.ImportResultXml(Replaced(result, "<session>S20240101A", "<session>LOST"), false), -1);
  db.ResumeDatabase();
  EXPECT_EQ(db.ImportResultXml(Replaced(result, "<session>S20240101A", "<session>S2"), false), 2);

  // Reopening the archived copy in a fresh working folder gives the rows saved then.
  TempFolder reopened;
  std::filesystem::copy_file(quiz.archive, reopened.path() / "storage.abs");
  FakeQuiz other_quiz;
  ResultsDatabase other(other_quiz, host);
  other.OpenDatabase(reopened.path());
  // The archive was taken before S2 was imported, so only the first result is in it.
  EXPECT_EQ(other.Query("SELECT R_SESSION, R_USER FROM q_results").rows, (std::vector<Row>{{"S20240101A", "O'Brien"}}));
  EXPECT_EQ(other.Query("SELECT COUNT(*) FROM q_results_interactions").rows, std::vector<Row>{{"9"}});
}

// The store's index id is digits whose leading zeros count: the project keeps it as it came, through a save and a
// reopening; an id an earlier version kept as a number reads as its digits (an id that lost a zero so stays lost).
TEST_F(ResultsDatabaseTest, SyncTextsKeepEveryByteAndEarlierNumbersReadAsDigits) {
  const std::string store = "http://h/storage/pipe.php\nQ1\nindex";
  // Numeric stamps are stored as digits; text stamps keep every byte, including a multi-line key
  // and leading zeros.
  db.SetSyncStamps({{"earlier", 123456789012345678}}, {{store, "000000000000000042"}});
  quiz.SaveProject();
  TempFolder reopened;
  std::filesystem::copy_file(quiz.archive, reopened.path() / "storage.abs");
  FakeQuiz other_quiz;
  ResultsDatabase other(other_quiz, host);
  other.OpenDatabase(reopened.path());
  ASSERT_TRUE(other.Connected());
  EXPECT_EQ(other.GetSyncText(store), "000000000000000042");
  EXPECT_EQ(other.GetSyncText("earlier"), "123456789012345678");
  // An unknown key reads as an empty string.
  EXPECT_EQ(other.GetSyncText("never kept"), "");
  // Replaced, not added beside.
  other.SetSyncStamps({}, {{store, "012"}});
  EXPECT_EQ(other.GetSyncText(store), "012");
  // Two rows: the store's key was overwritten and "earlier" remains.
  EXPECT_EQ(other.Query("SELECT COUNT(*) FROM q_sync").rows, std::vector<Row>{{"2"}});
}

TEST_F(ResultsDatabaseTest, ReleaseReconnectsWhenTheSaveFails) {
  try {
    // The release disconnects on construction; leaving its scope by an exception without Resume
    // still reconnects.
    DatabaseRelease release(db);
    EXPECT_FALSE(db.Connected());
    throw Error(Msg::CannotWriteFile, "zip failed");
  } catch (const Error&) {
  }
  EXPECT_TRUE(db.Connected());
  EXPECT_EQ(db.ImportResultXml(result, false), 1);
}

}  // namespace
}  // namespace zv
