#include "reports/results_database.h"

// In this file, in order: reading a result file within its limit; the schema the program makes and
// the checks that a file holds only it; opening, closing, suspending and resuming the database;
// importing results and their interactions; sync stamps; removing results; quiz revisions stored
// and written out; queries; DatabaseRelease.

#include <sqlite3.h>

#include <cstring>
#include <fstream>

#include "document/text/text_helpers.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "reports/revision_xml.h"

namespace zv {

namespace {

// A result file is the player's result, which the results store already holds to 512 KB: a file far
// larger is no result and is refused from its first bytes, never read whole.
constexpr std::size_t kMaxResultFileSize = 8u << 20;

// Read as a stream up to one byte past the limit, so neither a huge file nor a device that never ends
// is taken in whole; an unreadable file throws as ReadFileBytes does.
std::string ReadResultFile(const std::filesystem::path& file) {
  if (!RegularFileExists(file)) return ReadFileBytes(file);
  std::ifstream in(file, std::ios::binary);
  if (!in) return ReadFileBytes(file);
  std::string bytes(kMaxResultFileSize + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() > kMaxResultFileSize) {
    throw Error(Msg::ResultFileTooLarge, TextF(Msg::ResultFileTooLarge, {std::to_string(kMaxResultFileSize >> 20)}));
  }
  return bytes;
}

// Every object the program makes in the file, with the text the engine keeps for it. R_ID never
// reuses an id, so 0 can keep meaning "no result" to the views. The indexes serve the import's
// lookup of a session and its replacement of a result's interactions; q_sync keeps where the last
// synchronisation with each results store ended.
struct SchemaObject {
  const char* type;
  const char* name;
  const char* sql;
  bool made_by_engine = false;
};

constexpr SchemaObject kSchema[] = {
    {"table", "q_results",
     "CREATE TABLE q_results (R_ID INTEGER PRIMARY KEY AUTOINCREMENT, R_SESSION VARCHAR(20), "
     "R_USER VARCHAR(30), R_TITLE VARCHAR(30), R_REVISION INTEGER, R_USERSCORE INTEGER, R_USERPOINTS INTEGER, "
     "R_PASSINGPOINTS INTEGER, R_MAXPOINTS INTEGER, R_STATUS VARCHAR(20), R_TIMESTAMP VARCHAR(20), "
     "R_TIMEELAPSED VARCHAR(20), R_CUSTOM VARCHAR(30), R_XML BLOB)"},
    {"table", "sqlite_sequence", "CREATE TABLE sqlite_sequence(name,seq)", true},
    {"table", "q_results_interactions",
     "CREATE TABLE q_results_interactions (R_ID INTEGER, V_ID INTEGER, I_ID INTEGER, I_STATUS VARCHAR(20))"},
    {"table", "q_revisions", "CREATE TABLE q_revisions (V_ID INTEGER, V_XML BLOB)"},
    {"table", "q_revisions_items",
     "CREATE TABLE q_revisions_items (V_ID INTEGER, I_ID INTEGER, I_TYPE VARCHAR(5), I_TXT VARCHAR(50))"},
    {"index", "q_results_session", "CREATE INDEX q_results_session ON q_results (R_SESSION)"},
    {"index", "q_results_interactions_result",
     "CREATE INDEX q_results_interactions_result ON q_results_interactions (R_ID)"},
    {"table", "q_sync", "CREATE TABLE q_sync (S_URL TEXT, S_STAMP INTEGER)"},
};

// The statement that makes the object when it is missing.
std::string CreateIfMissing(const SchemaObject& object) {
  std::string sql = object.sql;
  const std::string head = std::string("CREATE ") + (std::string(object.type) == "table" ? "TABLE " : "INDEX ");
  return head + "IF NOT EXISTS " + sql.substr(head.size());
}

// True when everything in the file is an object the program makes, exactly as it makes it. Anything
// else (a trigger, a view, another table, a changed column list) could run or store what the
// program never asked for, so such a file is refused.
bool SchemaIsOurs(SqlConnection& connection) {
  SqlStatement objects(connection, "SELECT type, name, sql FROM sqlite_schema");
  while (objects.Step()) {
    const std::string type = objects.Text(0), name = objects.Text(1);
    const std::optional<std::string> sql = objects.Value(2);
    bool known = false;
    for (const SchemaObject& object : kSchema) {
      if (type != object.type || name != object.name) continue;
      known = sql == std::string(object.sql);
      break;
    }
    if (!known) return false;
  }
  return true;
}

// The bounded check of a file this program saved: the database header is whole and agrees with the
// file's size. The archive's checksum already vouched for every byte since that save; what this
// catches is a file cut short or not a database at all. False sends the file to the full check.
bool HeaderAgreesWithFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char header[100] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  if (std::memcmp(header, "SQLite format 3", 16) != 0) return false;
  const auto be32 = [&](int at) {
    return (std::uint32_t{header[at]} << 24) | (std::uint32_t{header[at + 1]} << 16) |
           (std::uint32_t{header[at + 2]} << 8) | std::uint32_t{header[at + 3]};
  };
  const std::uint32_t raw_page = (std::uint32_t{header[16]} << 8) | header[17];
  const std::uint64_t page = raw_page == 1 ? 65536 : raw_page;
  if (page < 512 || page > 65536 || (page & (page - 1)) != 0) return false;
  // The page count in the header holds only when it was written by the same change as the counter.
  if (be32(24) != be32(92) || be32(28) == 0) return false;
  std::error_code ec;
  const std::uint64_t size = std::filesystem::file_size(file, ec);
  return !ec && size == page * be32(28);
}

// Compacting rewrites the whole file, seconds for a large one, so it is done only when at least a
// quarter of the file is free pages (left by removed results). The rewrite is one transaction of the
// rollback journal: a stop midway leaves the file as it was before.
bool WorthCompacting(SqlConnection& connection) {
  SqlStatement pages(connection, "PRAGMA page_count");
  SqlStatement free_pages(connection, "PRAGMA freelist_count");
  if (!pages.Step() || !free_pages.Step()) return false;
  return free_pages.Int(0) > 0 && free_pages.Int(0) * 4 >= pages.Int(0);
}

}  // namespace

ResultsDatabase::ResultsDatabase(ReportsQuiz& quiz, ReportsHost& host) : quiz_(quiz), host_(host) {}

ResultsDatabase::~ResultsDatabase() { CloseDatabase(); }

void ResultsDatabase::Connect(bool create) {
  connection_.Open(file_, create);
  // The default rollback journal leaves one complete file after closing; a write-ahead log
  // would leave part of the data beside it, outside the project archive.
  connection_.Exec("PRAGMA journal_mode=DELETE");
}

void ResultsDatabase::OpenWhenNeeded(const std::filesystem::path& working_folder) {
  CloseDatabase();
  file_ = working_folder / kResultsDatabaseFile;
  pending_ = true;
}

bool ResultsDatabase::Connected() {
  if (pending_) {
    pending_ = false;
    try {
      OpenDatabase(file_.parent_path());
    } catch (const Error& e) {
      host_.ShowMessage(MessageKind::Error, e.what(), "");
    }
  }
  return connection_.IsOpen();
}

void ResultsDatabase::OpenDatabase(const std::filesystem::path& working_folder) {
  CloseDatabase();
  file_ = working_folder / kResultsDatabaseFile;
  const DatabaseOrigin origin = quiz_.UnpackDatabase();
  std::error_code ec;
  const bool existed = std::filesystem::exists(file_, ec);
  bool foreign_objects = false;
  try {
    // The engine's check reads every page of the file: seconds for a large one, so it is kept for
    // files that did not come from this program's own save.
    const bool bounded = existed && origin == DatabaseOrigin::OwnSave && HeaderAgreesWithFile(file_);
    Connect(!existed);
    bool sound = true;
    if (!bounded) {
      SqlStatement check(connection_, "PRAGMA quick_check");
      sound = check.Step() && check.Text(0) == "ok";
    }
    foreign_objects = sound && !SchemaIsOurs(connection_);
    if (!sound || foreign_objects) {
      connection_.Close();
      unreadable_ = true;
    } else {
      if (existed && WorthCompacting(connection_)) {
        try {
          connection_.Exec("VACUUM");
        } catch (const Error&) {
          // Compacting only saves space.
        }
      }
      for (const SchemaObject& object : kSchema) {
        if (!object.made_by_engine) connection_.Exec(CreateIfMissing(object));
      }
    }
  } catch (const Error&) {
    const int code = connection_.LastErrorCode();
    connection_.Close();
    if (code != SQLITE_NOTADB && code != SQLITE_CORRUPT) throw;
    unreadable_ = true;
  }
  if (unreadable_)
    host_.ShowMessage(
        MessageKind::Error, Text(Msg::ResultsDatabaseUnreadable),
        Text(foreign_objects ? Msg::ResultsDatabaseForeignObjects : Msg::ResultsDatabaseUnreadableDetail));
}

void ResultsDatabase::CloseDatabase() {
  pending_ = false;
  EndResults();
  connection_.Close();
  suspended_ = false;
  unreadable_ = false;
}

void ResultsDatabase::SuspendDatabase() {
  if (!connection_.IsOpen()) return;
  EndResults();
  connection_.Close();
  suspended_ = true;
}

void ResultsDatabase::ResumeDatabase() {
  if (!suspended_) return;
  Connect(false);
  suspended_ = false;
}

int ResultsDatabase::ImportResultXml(std::string_view text, bool interactive) {
  if (!Connected()) return -1;
  const std::string cleaned = CleanResultText(text);
  const ResultRead read = cleaned.empty() ? ResultRead{} : ParseResultXml(cleaned);
  if (cleaned.empty() || read.status == ResultReadStatus::Unreadable) {
    // A file the author chose must not vanish without a word; results arriving unasked are dropped.
    if (interactive) throw Error(Msg::ResultUnreadable);
    return -1;
  }
  if (read.status == ResultReadStatus::NotANumber) {
    if (interactive) {
      host_.ShowMessage(MessageKind::Error, TextF(Msg::ResultNotNumber, {read.bad_value, read.bad_element}), "");
    }
    return -1;
  }
  const ResultRecord& r = read.record;
  if (r.quiz_id != quiz_.QuizId()) {
    if (interactive) host_.ShowMessage(MessageKind::Error, Text(Msg::ResultOtherQuiz), "");
    return -1;
  }

  std::int64_t id = -1;
  {
    // A savepoint, so that an import inside a batch of results stays whole or absent on its own.
    SqlSavepoint transaction(connection_);
    std::int64_t update_id = -1;
    bool duplicate = false;
    {
      SqlStatement find(connection_, "SELECT R_ID, R_STATUS FROM q_results WHERE R_SESSION = ?1");
      find.Bind(1, r.session);
      if (find.Step()) {
        if (EqualsIgnoreCase(find.Text(1), "In Progress")) {
          update_id = find.Int(0);
        } else {
          duplicate = true;
        }
      }
    }
    if (duplicate) {
      if (interactive) host_.ShowMessage(MessageKind::Error, Text(Msg::ResultExists), "");
      return -1;
    }
    SqlStatement write(connection_, update_id < 0
                                        ? "INSERT INTO q_results (R_SESSION, R_TITLE, R_REVISION, R_USER, R_CUSTOM, "
                                          "R_STATUS, R_USERPOINTS, R_PASSINGPOINTS, R_MAXPOINTS, R_USERSCORE, "
                                          "R_TIMEELAPSED, R_TIMESTAMP, R_XML) "
                                          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)"
                                        : "UPDATE q_results SET R_SESSION = ?1, R_TITLE = ?2, R_REVISION = ?3, "
                                          "R_USER = ?4, R_CUSTOM = ?5, R_STATUS = ?6, R_USERPOINTS = ?7, "
                                          "R_PASSINGPOINTS = ?8, R_MAXPOINTS = ?9, R_USERSCORE = ?10, "
                                          "R_TIMEELAPSED = ?11, R_TIMESTAMP = ?12, R_XML = ?13 WHERE R_ID = ?14");
    write.Bind(1, r.session).Bind(2, r.title).Bind(3, r.revision).Bind(4, r.user).Bind(5, r.custom);
    write.Bind(6, r.status).Bind(7, r.user_points).Bind(8, r.passing_points).Bind(9, r.max_points);
    write.Bind(10, r.user_score).Bind(11, r.time_elapsed).Bind(12, r.timestamp).Bind(13, cleaned);
    if (update_id >= 0) write.Bind(14, update_id);
    write.Run();
    id = update_id >= 0 ? update_id : connection_.LastInsertId();
    if (update_id >= 0) {
      // The finished result replaces the answers stored while it was in progress.
      SqlStatement clear(connection_, "DELETE FROM q_results_interactions WHERE R_ID = ?1");
      clear.Bind(1, id).Run();
    }
    StoreInteractions(static_cast<int>(id), r.revision, r);
    transaction.Release();
  }
  quiz_.SetModified(true);
  return static_cast<int>(id);
}

void ResultsDatabase::StoreInteractions(int result_id, int revision, const ResultRecord& record) {
  if (!record.has_interactions || revision == 0) return;
  SqlStatement insert(connection_,
                      "INSERT INTO q_results_interactions (R_ID, V_ID, I_ID, I_STATUS) VALUES (?1, ?2, ?3, ?4)");
  for (const ResultInteraction& interaction : record.interactions) {
    insert.Reset();
    insert.Bind(1, result_id).Bind(2, revision).Bind(3, interaction.question_id).Bind(4, interaction.status).Run();
  }
}

void ResultsDatabase::BeginResults() {
  if (!Connected() || results_) return;
  results_ = std::make_unique<SqlTransaction>(connection_);
}

void ResultsDatabase::EndResults() {
  if (!results_) return;
  std::unique_ptr<SqlTransaction> transaction = std::move(results_);
  if (connection_.IsOpen()) transaction->Commit();
}

std::unordered_set<std::string> ResultsDatabase::FinalSessions() {
  std::unordered_set<std::string> sessions;
  if (!Connected()) return sessions;
  SqlStatement query(connection_,
                     "SELECT R_SESSION FROM q_results WHERE UPPER(COALESCE(R_STATUS, '')) <> 'IN PROGRESS'");
  while (query.Step()) sessions.insert(query.Text(0));
  return sessions;
}

std::int64_t ResultsDatabase::GetSyncStamp(const std::string& store) {
  if (!Connected()) return 0;
  SqlStatement query(connection_, "SELECT MAX(S_STAMP) FROM q_sync WHERE S_URL = ?1");
  query.Bind(1, store);
  return query.Step() && !query.IsNull(0) ? query.Int(0) : 0;
}

void ResultsDatabase::SetSyncStamp(const std::string& store, std::int64_t stamp) { SetSyncStamps({{store, stamp}}); }

std::string ResultsDatabase::GetSyncText(const std::string& store) {
  if (!Connected()) return {};
  SqlStatement query(connection_, "SELECT S_STAMP FROM q_sync WHERE S_URL = ?1");
  query.Bind(1, store);
  return query.Step() ? query.Value(0).value_or(std::string()) : std::string();
}

void ResultsDatabase::SetSyncStamps(const std::vector<std::pair<std::string, std::int64_t>>& stamps,
                                    const std::vector<std::pair<std::string, std::string>>& texts) {
  if (!Connected()) return;
  SqlSavepoint transaction(connection_);
  const auto replace = [&](const std::string& store, const auto& bind) {
    SqlStatement(connection_, "DELETE FROM q_sync WHERE S_URL = ?1").Bind(1, store).Run();
    SqlStatement insert(connection_, "INSERT INTO q_sync (S_URL, S_STAMP) VALUES (?1, ?2)");
    insert.Bind(1, store);
    bind(insert);
    insert.Run();
  };
  for (const auto& stamp : stamps) replace(stamp.first, [&](SqlStatement& s) { s.Bind(2, stamp.second); });
  // A text goes in as bytes: the column's integer affinity would turn "0012" into 12.
  for (const auto& text : texts) replace(text.first, [&](SqlStatement& s) { s.BindBlob(2, text.second); });
  transaction.Release();
}

std::vector<int> ResultsDatabase::ImportResultFiles(const std::vector<std::filesystem::path>& files) {
  std::vector<int> ids;
  if (!Connected()) return ids;
  for (const std::filesystem::path& file : files) {
    int id = -1;
    try {
      id = ImportResultXml(ResultFileText(ReadResultFile(file)), true);
    } catch (const Error& e) {
      host_.ShowMessage(MessageKind::Error, TextF(Msg::ResultFileNotImported, {file.string()}), e.what());
    }
    ids.push_back(id);
  }
  quiz_.SetModified(true);
  quiz_.SaveProject();
  return ids;
}

void ResultsDatabase::RemoveResult(int result_id) {
  if (!Connected()) return;
  {
    SqlTransaction transaction(connection_);
    SqlStatement(connection_, "DELETE FROM q_results WHERE R_ID = ?1").Bind(1, result_id).Run();
    SqlStatement(connection_, "DELETE FROM q_results_interactions WHERE R_ID = ?1").Bind(1, result_id).Run();
    transaction.Commit();
  }
  quiz_.SetModified(true);
  quiz_.SaveProject();
}

int ResultsDatabase::GetLastRevision() {
  if (!Connected()) return 0;
  SqlStatement max(connection_, "SELECT MAX(V_ID) AS VMAX FROM q_revisions");
  if (!max.Step() || max.IsNull(0)) return 0;
  return static_cast<int>(max.Int(0));
}

std::optional<int> ResultsDatabase::CheckedRevision() {
  if (!connection_.IsOpen()) return std::nullopt;
  return GetLastRevision();
}

std::string ResultsDatabase::BuildRevisionXml() {
  try {
    return zv::BuildRevisionXml(quiz_.WriteQuizXml());
  } catch (const std::exception&) {
    return {};
  }
}

bool ResultsDatabase::StoreQuizRevision() {
  if (!Connected()) return false;
  // Results that come back to the author: posted, mailed or stored; course results stay with the
  // learning management system.
  const TReportingMethod method = quiz_.ReportingMethod();
  const bool returns_results = method == TReportingMethod::ServerScript || method == TReportingMethod::SendEmail ||
                               method == TReportingMethod::Scorevault;
  const bool collects = (quiz_.ReportingEnabled() && returns_results) || quiz_.FinishSaveButton();
  if (!collects) return false;
  const int last = GetLastRevision();
  const std::string text = BuildRevisionXml();
  // A revision without text would be announced to the player yet could never show a report.
  if (text.empty()) throw Error(Msg::RevisionNotBuilt);
  if (last > 0 && ReadRevisionXml(last) == text) return false;

  const int revision = last + 1;
  {
    SqlTransaction transaction(connection_);
    SqlStatement(connection_, "INSERT INTO q_revisions (V_ID, V_XML) VALUES (?1, ?2)")
        .Bind(1, revision)
        .Bind(2, text)
        .Run();
    for (const RevisionItem& item : ReadRevisionItems(text)) {
      SqlStatement(connection_, "INSERT INTO q_revisions_items (V_ID, I_ID, I_TYPE, I_TXT) VALUES (?1, ?2, ?3, ?4)")
          .Bind(1, revision)
          .Bind(2, item.question_id)
          .Bind(3, item.type)
          .Bind(4, item.text)
          .Run();
    }
    transaction.Commit();
  }
  quiz_.SetModified(true);
  quiz_.SaveProject();
  return true;
}

std::string ResultsDatabase::ReadRevisionXml(int revision) {
  if (!Connected()) return {};
  SqlStatement read(connection_, "SELECT V_XML FROM q_revisions WHERE V_ID = ?1");
  read.Bind(1, revision);
  return read.Step() ? read.Text(0) : std::string();
}

std::string ResultsDatabase::ReadResultXml(int result_id) {
  if (!Connected()) return {};
  SqlStatement read(connection_, "SELECT R_XML FROM q_results WHERE R_ID = ?1");
  read.Bind(1, result_id);
  return read.Step() ? read.Text(0) : std::string();
}

void ResultsDatabase::SaveRevisionXml(int revision, const std::filesystem::path& file) {
  const std::string text = ReadRevisionXml(revision);
  if (!text.empty()) WriteFileAtomic(file, text);
}

void ResultsDatabase::SaveRevisionFiles(const std::filesystem::path& folder) {
  const int last = GetLastRevision();
  for (int n = 1; n <= last; ++n) SaveRevisionXml(n, folder / ("revision" + std::to_string(n) + ".xml"));
}

QueryTable ResultsDatabase::Query(std::string_view sql, const std::vector<SqlParam>& params) {
  QueryTable table;
  if (!Connected()) return table;
  SqlStatement query(connection_, sql);
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    std::visit([&](const auto& value) { query.Bind(index, value); }, params[i]);
  }
  for (int c = 0; c < query.ColumnCount(); ++c) table.columns.push_back(query.ColumnName(c));
  const int columns = query.ColumnCount();
  while (query.Step()) {
    auto& row = table.rows.emplace_back();
    row.reserve(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) row.push_back(query.Value(c));
  }
  return table;
}

DatabaseRelease::~DatabaseRelease() {
  if (resumed_) return;
  try {
    db_.ResumeDatabase();
  } catch (const Error&) {
    // A destructor cannot report; Resume() is the way that does.
  }
}

void DatabaseRelease::Resume() {
  resumed_ = true;
  db_.ResumeDatabase();
}

}  // namespace zv
