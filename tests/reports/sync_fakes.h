#pragma once
// A synchronisation target that records what the controller asks of the Reports page, and can
// store the fetched results in a real results database.

#include <string>
#include <vector>

#include "reports/results_database.h"
#include "reports/sync_controller.h"

namespace zv {

class RecordingSyncTarget : public SyncTarget {
 public:
  bool DatabaseConnected() override { return db ? db->Connected() : connected; }
  std::string PipeUrl() override { return url; }
  std::string QuizId() override { return quiz_id; }
  std::string ReadKey() override { return read_key; }
  void StoreFetchedResult(const std::string& result_xml) override {
    stored.push_back(result_xml);
    if (db) ids.push_back(db->ImportResultXml(result_xml, false));
  }
  void SaveFetchedResults() override { ++saves; }
  void ShowSyncStatus(const SyncStatus& status) override { statuses.push_back(status); }

  // "Checking...", the count, "failed" or "hidden" for each status shown.
  std::vector<std::string> StatusTexts() const;

  ResultsDatabase* db = nullptr;
  bool connected = true;
  std::string url = "http://h/storage/pipe.php";
  std::string quiz_id = "Q1";
  std::string read_key = "k1";
  std::vector<std::string> stored;
  std::vector<int> ids;
  std::vector<SyncStatus> statuses;
  int saves = 0;
};

}  // namespace zv
