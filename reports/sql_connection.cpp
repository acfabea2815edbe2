/*
 * Wraps one SQLite connection, its prepared statements, a transaction and a savepoint guard.
 * SqlConnection owns the handle; SqlStatement, SqlTransaction and SqlSavepoint each hold a
 * reference to it and report failures through its Fail, which records the primary code and throws
 * zv::Error. Statements must be finalised before Close, and guards must end before their
 * connection closes.
 */
#include "reports/sql_connection.h"

#include <sqlite3.h>

#include "platform/error.h"

namespace zv {

SqlConnection::~SqlConnection() {
  // sqlite3_close_v2 never refuses: with statements still open it closes once the last one is
  // finalised.
  if (db_) sqlite3_close_v2(db_);
}

void SqlConnection::Fail(int code) {
  // The low byte is the primary code, e.g. SQLITE_IOERR_READ (266) gives SQLITE_IOERR (10).
  last_error_ = code & 0xFF;
  const std::string detail = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
  throw Error(Msg::ResultsDatabaseError, TextF(Msg::ResultsDatabaseError, {detail}));
}

void SqlConnection::Open(const std::filesystem::path& file, bool create) {
  // Any earlier file is released first, so Open may be called again on the same object.
  Close();
  last_error_ = 0;
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  const int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    last_error_ = rc & 0xFF;
    const std::string detail = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    // The engine may allocate a handle even when opening fails; it is freed and db_ cleared so
    // IsOpen stays false.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw Error(Msg::ResultsDatabaseError, TextF(Msg::ResultsDatabaseError, {detail}));
  }
  sqlite3_extended_result_codes(db_, 0);
  // The file comes inside a project from anyone: nothing stored in it may run code or write on its
  // own. Defensive mode refuses writes that corrupt the file on purpose; with the schema untrusted,
  // triggers and views may not call functions with side effects; and triggers and views are off.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
}

void SqlConnection::Close() {
  if (!db_) return;
  // sqlite3_close fails with SQLITE_BUSY while statements are unfinalised; db_ is cleared in every
  // case.
  const int rc = sqlite3_close(db_);
  if (rc != SQLITE_OK) {
    // A statement still open would keep the file busy; that is a fault of ours, never of the user.
    sqlite3_close_v2(db_);
  }
  db_ = nullptr;
}

void SqlConnection::Exec(std::string_view sql) {
  // sqlite3_exec needs NUL-terminated text, which a string_view does not guarantee; several
  // statements separated by ';' all run.
  const std::string text(sql);
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Fail(rc);
}

std::int64_t SqlConnection::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

SqlStatement::SqlStatement(SqlConnection& connection, std::string_view sql) : connection_(connection) {
  // The explicit length means the view needs no terminator; only the first statement is compiled.
  const int rc = sqlite3_prepare_v2(connection.Handle(), sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) connection_.Fail(rc);
}

SqlStatement::~SqlStatement() { sqlite3_finalize(stmt_); }

SqlStatement& SqlStatement::Bind(int index, std::int64_t value) {
  const int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) connection_.Fail(rc);
  return *this;
}

SqlStatement& SqlStatement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes the engine copy the bytes, so the caller's buffer may go after Bind
  // returns.
  const int rc = sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) connection_.Fail(rc);
  return *this;
}

SqlStatement& SqlStatement::BindBlob(int index, std::string_view bytes) {
  const int rc = sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) connection_.Fail(rc);
  return *this;
}

bool SqlStatement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Fail throws, so no value is returned on this path.
  connection_.Fail(rc);
}

void SqlStatement::Run() {
  while (Step()) {
  }
}

void SqlStatement::Reset() {
  sqlite3_reset(stmt_);
  // Cleared bindings read as NULL on the next run unless bound again.
  sqlite3_clear_bindings(stmt_);
}

int SqlStatement::ColumnCount() const { return sqlite3_column_count(stmt_); }

std::string SqlStatement::ColumnName(int column) const {
  const char* name = sqlite3_column_name(stmt_, column);
  return name ? name : "";
}

bool SqlStatement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::int64_t SqlStatement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string SqlStatement::Text(int column) const {
  // Blob and text columns alike give their bytes exactly.
  const void* data = sqlite3_column_blob(stmt_, column);
  const int size = sqlite3_column_bytes(stmt_, column);
  if (!data || size <= 0) return {};
  return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

std::optional<std::string> SqlStatement::Value(int column) const {
  if (IsNull(column)) return std::nullopt;
  if (sqlite3_column_type(stmt_, column) == SQLITE_BLOB) return Text(column);
  // The text form is asked for before its size, so a number column gives its digits, e.g. 42 as
  // "42".
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  const int size = sqlite3_column_bytes(stmt_, column);
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

SqlTransaction::SqlTransaction(SqlConnection& connection) : connection_(connection) {
  // IMMEDIATE takes the write lock at once, so a busy file fails here rather than at the first
  // write.
  connection_.Exec("BEGIN IMMEDIATE");
}

SqlTransaction::~SqlTransaction() {
  // A raw call rather than Exec: its errors are ignored, so the destructor cannot throw.
  if (!done_ && connection_.IsOpen()) sqlite3_exec(connection_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqlTransaction::Commit() {
  connection_.Exec("COMMIT");
  done_ = true;
}

// Every savepoint is named "sp"; ROLLBACK TO and RELEASE act on the most recent one of that name,
// so nested guards unwind innermost first.
SqlSavepoint::SqlSavepoint(SqlConnection& connection) : connection_(connection) { connection_.Exec("SAVEPOINT sp"); }

SqlSavepoint::~SqlSavepoint() {
  if (done_ || !connection_.IsOpen()) return;
  // ROLLBACK TO undoes the changes but keeps the savepoint; RELEASE then removes it, ending a
  // transaction that it started itself.
  sqlite3_exec(connection_.Handle(), "ROLLBACK TO sp", nullptr, nullptr, nullptr);
  sqlite3_exec(connection_.Handle(), "RELEASE sp", nullptr, nullptr, nullptr);
}

void SqlSavepoint::Release() {
  connection_.Exec("RELEASE sp");
  done_ = true;
}

}  // namespace zv
