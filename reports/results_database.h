#pragma once
// The results database of the open project: the file "storage.abs" in the quiz's working folder
// with the results that test-takers produced, one row per answered question of each result, and
// the quiz revisions. The Reports page is a window over this class.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "document/model/database_link.h"
#include "reports/reports_host.h"
#include "reports/result_xml.h"
#include "reports/sql_connection.h"

namespace zv {

inline constexpr const char* kResultsDatabaseFile = "storage.abs";

// The History view's columns, without filter or sort.
inline constexpr const char* kHistorySelect =
    "SELECT R_ID,R_USER,R_TITLE,R_REVISION,R_USERSCORE,R_USERPOINTS,R_MAXPOINTS,R_STATUS,R_TIMESTAMP,R_TIMEELAPSED,"
    "R_CUSTOM FROM q_results";

// The quiz reaches it as its DatabaseLink (revision number, release around the project save).
class ResultsDatabase : public DatabaseLink {
 public:
  ResultsDatabase(ReportsQuiz& quiz, ReportsHost& host);
  ResultsDatabase(const ResultsDatabase&) = delete;
  ResultsDatabase& operator=(const ResultsDatabase&) = delete;
  ~ResultsDatabase() override;

  // Opens "storage.abs" in the working folder, creating it and its four tables when missing. A
  // file the engine cannot read (older projects carry one of another database format) is left
  // untouched: the author is told that its results cannot be shown and the database stays
  // disconnected.
  // A file this program saved after checking it (the quiz says so) gets a bounded check of its
  // header and schema; any other file the engine's check of every page.
  void OpenDatabase(const std::filesystem::path& working_folder);
  // The same, put off until something asks for the database (Connected and every call that reads or
  // writes it), so opening a project does not pay for its results.
  void OpenWhenNeeded(const std::filesystem::path& working_folder);
  void CloseDatabase();
  // Release the file around the project's zip step, so the archive holds it closed and complete.
  void SuspendDatabase() override;
  void ResumeDatabase() override;

  // Opens a database put off by OpenWhenNeeded; true while the file is connected.
  bool Connected();
  // True when the project's file could not be read as a results database.
  bool Unreadable() const { return unreadable_; }
  const std::filesystem::path& FileName() const { return file_; }

  // Stores one result (its XML, or a ".qresult" text decoded by ResultFileText) and returns its
  // R_ID, or -1 when nothing was stored. With `interactive` the reason of a refusal is shown, and a
  // text that holds no readable result throws zv::Error (Msg::ResultUnreadable).
  // A result is stored whole or not at all; an "In Progress" result of the same session is
  // replaced with its interactions. Marks the quiz modified.
  int ImportResultXml(std::string_view text, bool interactive);
  // Imports between these two calls go into the file together (one transaction), which is how
  // many results are stored quickly; each import still stays whole or absent on its own.
  void BeginResults();
  void EndResults();
  // The sessions stored as final results (any status but "In Progress").
  std::unordered_set<std::string> FinalSessions();
  // Where the last complete synchronisation with a store (its address and the quiz id) ended, in
  // the store's own time; 0 when there was none.
  std::int64_t GetSyncStamp(const std::string& store);
  void SetSyncStamp(const std::string& store, std::int64_t stamp);
  // A text kept beside the stamps byte for byte (the store's index id, digits whose leading zeros
  // count); empty when there is none. A number kept there by an earlier version reads as its digits.
  std::string GetSyncText(const std::string& store);
  // Replaces several stamps and texts at once: all of them are kept or none.
  void SetSyncStamps(const std::vector<std::pair<std::string, std::int64_t>>& stamps,
                     const std::vector<std::pair<std::string, std::string>>& texts = {});

  // Imports result files in order, then saves the project; the R_ID or -1 of each file.
  std::vector<int> ImportResultFiles(const std::vector<std::filesystem::path>& files);
  // Deletes a result with its interactions, then saves the project.
  void RemoveResult(int result_id);

  // The highest revision number, 0 when there is none.
  int GetLastRevision() override;
  std::optional<int> CheckedRevision() override;
  // The revision text of the open quiz; empty when it cannot be built.
  std::string BuildRevisionXml();
  // Stores the quiz as the next revision when it collects results and differs from the newest
  // stored revision, then saves the project. True when a revision was stored. Throws zv::Error
  // when the revision text cannot be built.
  bool StoreQuizRevision();
  // Writes a stored revision's text to the file (nothing when there is none); throws on a write error.
  void SaveRevisionXml(int revision, const std::filesystem::path& file);
  // "revision1.xml" ... up to the last revision, into the folder.
  void SaveRevisionFiles(const std::filesystem::path& folder);

  std::string ReadRevisionXml(int revision);
  std::string ReadResultXml(int result_id);
  // Runs a read-only query with the values bound to ?1, ?2, ...
  QueryTable Query(std::string_view sql, const std::vector<SqlParam>& params = {});

 private:
  void Connect(bool create);
  void StoreInteractions(int result_id, int revision, const ResultRecord& record);

  ReportsQuiz& quiz_;
  ReportsHost& host_;
  SqlConnection connection_;
  std::unique_ptr<SqlTransaction> results_;  // between BeginResults and EndResults
  std::filesystem::path file_;
  bool suspended_ = false;
  bool unreadable_ = false;
  bool pending_ = false;  // OpenWhenNeeded's file, not opened yet
};

// Releases the database for as long as it lives and reconnects it on every way out, also when the
// save fails.
class DatabaseRelease {
 public:
  explicit DatabaseRelease(ResultsDatabase& db) : db_(db) { db_.SuspendDatabase(); }
  DatabaseRelease(const DatabaseRelease&) = delete;
  DatabaseRelease& operator=(const DatabaseRelease&) = delete;
  ~DatabaseRelease();
  // Reconnects now, reporting a failure; the destructor then has nothing left to do.
  void Resume();

 private:
  ResultsDatabase& db_;
  bool resumed_ = false;
};

}  // namespace zv
