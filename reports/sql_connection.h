#pragma once
// A thin layer over the SQLite C interface: one connection, statements with bound parameters and
// a transaction guard. Every failure becomes zv::Error with the engine's own text.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zv {

class SqlConnection {
 public:
  SqlConnection() = default;
  SqlConnection(const SqlConnection&) = delete;
  SqlConnection& operator=(const SqlConnection&) = delete;
  ~SqlConnection();

  // Opens (and with `create` creates) the file with the engine's defensive settings: no triggers or
  // views run, and nothing in the file's schema may call a function with side effects. The engine
  // reads nothing yet, so a file of another format is only found out by the first statement.
  void Open(const std::filesystem::path& file, bool create);
  // Closes the file; every statement must be finalised by then, so the file is complete on disk.
  void Close();
  bool IsOpen() const { return db_ != nullptr; }

  // Runs statements without parameters or rows.
  void Exec(std::string_view sql);
  sqlite3* Handle() const { return db_; }
  std::int64_t LastInsertId() const;
  // The engine's primary result code of the last failure (SQLITE_NOTADB, ...), 0 when none.
  int LastErrorCode() const { return last_error_; }
  [[noreturn]] void Fail(int code);

 private:
  sqlite3* db_ = nullptr;
  int last_error_ = 0;
};

class SqlStatement {
 public:
  SqlStatement(SqlConnection& connection, std::string_view sql);
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;
  ~SqlStatement();

  // Parameters are numbered from 1.
  SqlStatement& Bind(int index, std::int64_t value);
  SqlStatement& Bind(int index, std::string_view text);
  // Bytes kept exactly as given: a column's affinity never turns them into a number.
  SqlStatement& BindBlob(int index, std::string_view bytes);
  // True while a row is available.
  bool Step();
  // Steps to the end, ignoring rows.
  void Run();
  // Makes the statement ready to run again with new values.
  void Reset();

  int ColumnCount() const;
  std::string ColumnName(int column) const;
  bool IsNull(int column) const;
  std::int64_t Int(int column) const;
  std::string Text(int column) const;
  std::optional<std::string> Value(int column) const;

 private:
  SqlConnection& connection_;
  sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN on construction; ROLLBACK on destruction unless Commit() ran.
class SqlTransaction {
 public:
  explicit SqlTransaction(SqlConnection& connection);
  SqlTransaction(const SqlTransaction&) = delete;
  SqlTransaction& operator=(const SqlTransaction&) = delete;
  ~SqlTransaction();
  void Commit();

 private:
  SqlConnection& connection_;
  bool done_ = false;
};

// A savepoint: nests inside a transaction (or starts one of its own). Rolls back to where it began
// on destruction unless Release() ran.
class SqlSavepoint {
 public:
  explicit SqlSavepoint(SqlConnection& connection);
  SqlSavepoint(const SqlSavepoint&) = delete;
  SqlSavepoint& operator=(const SqlSavepoint&) = delete;
  ~SqlSavepoint();
  void Release();

 private:
  SqlConnection& connection_;
  bool done_ = false;
};

using SqlParam = std::variant<std::int64_t, std::string>;

// The rows of a query as texts (NULL stays empty), with its column names, which the engine gives
// even when there are no rows.
struct QueryTable {
  std::vector<std::string> columns;
  std::vector<std::vector<std::optional<std::string>>> rows;
};

}  // namespace zv
