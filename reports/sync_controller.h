#pragma once
// Synchronisation of the Reports page with the results store: a check asks for the sessions the
// server holds for the quiz, then the results are fetched one at a time, the last session of the
// server's list first, each next request sent when the previous answer has been stored; the
// project is saved once, after the last one.

#include <string>
#include <vector>

#include "reports/sync_transport.h"

namespace zv {

// The status shown beside the synchronisation button.
struct SyncStatus {
  enum class Kind { Hidden, Checking, Fetching, Failed };
  Kind kind = Kind::Hidden;
  int remaining = 0;  // Fetching: sessions still to fetch, the one requested included

  bool operator==(const SyncStatus&) const = default;
};

// What synchronisation needs of the Reports page.
class SyncTarget {
 public:
  virtual ~SyncTarget() = default;
  // Answers are dropped while the database is not connected (during a project save).
  virtual bool DatabaseConnected() = 0;
  virtual std::string PipeUrl() = 0;
  virtual std::string QuizId() = 0;
  // The quiz's read key, sent with every request that reads results.
  virtual std::string ReadKey() = 0;
  // Stores one fetched result without messages and brings the views up to date.
  virtual void StoreFetchedResult(const std::string& result_xml) = 0;
  // Marks the quiz modified and saves the project.
  virtual void SaveFetchedResults() = 0;
  virtual void ShowSyncStatus(const SyncStatus& status) = 0;
};

class SyncController {
 public:
  SyncController(SyncTransport& transport, SyncTarget& target);
  ~SyncController();
  SyncController(const SyncController&) = delete;
  SyncController& operator=(const SyncController&) = delete;

  // The "CHECK" button and the automatic timer.
  void Check();
  // An answer of the transport.
  void OnAnswer(const std::string& command, const std::string& argument);
  // Forgets the sessions still to fetch and drops the outstanding request.
  void FreeSessionList();

  const std::vector<std::string>& Pending() const { return pending_; }

  // The session ids of a "check" answer, in document order; ids that do not match the store's
  // pattern (1 to 40 of A-Z, a-z, 0-9, '-', '_') are left out. Empty for a text that is empty,
  // does not begin with "<q>" (any case) after trimming, or cannot be parsed.
  static std::vector<std::string> ParseCheckAnswer(const std::string& text);

 private:
  void RequestNext();

  SyncTransport& transport_;
  SyncTarget& target_;
  std::vector<std::string> pending_;
};

}  // namespace zv
