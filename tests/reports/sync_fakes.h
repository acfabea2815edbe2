#pragma once
// A synchronisation target that records what the controller asks of the Reports page, and can
// store the fetched results in a real results database.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "reports/results_database.h"
#include "reports/sync_controller.h"

namespace zv {

// The results store's index of a quiz (depot/PHP/storage/pipe.php) is made of lines of this many bytes, the
// LF included: a header, then one line for each result stored.
constexpr std::size_t kStoreIndexLine = 54;

// The index's header line as the store writes it: "#zvindex <id>" padded with blanks to the line's width.
inline std::string StoreIndexHeader(const std::string& id) {
  std::string line = "#zvindex " + id;
  line.resize(kStoreIndexLine - 1, ' ');
  return line + "\n";
}

class RecordingSyncTarget : public SyncTarget {
 public:
  bool DatabaseConnected() override { return db ? db->Connected() : connected; }
  std::string PipeUrl() override { return url; }
  std::string QuizId() override { return quiz_id; }
  std::string ReadKey() override { return read_key; }
  std::int64_t SyncStamp() override { return db ? db->GetSyncStamp(url) : stamp; }
  void SetSyncStamp(std::int64_t value) override {
    stamp = value;
    if (db) db->SetSyncStamp(url, value);
  }
  std::int64_t SyncValue(const std::string& name) override {
    if (db) return db->GetSyncStamp(url + "\n" + name);
    const auto it = values.find(name);
    return it == values.end() ? 0 : it->second;
  }
  std::string SyncText(const std::string& name) override {
    if (db) return db->GetSyncText(url + "\n" + name);
    const auto it = texts.find(name);
    return it == texts.end() ? std::string() : it->second;
  }
  void SetSyncValues(const std::vector<std::pair<std::string, std::int64_t>>& changed,
                     const std::vector<std::pair<std::string, std::string>>& changed_texts) override {
    std::vector<std::pair<std::string, std::int64_t>> stamps;
    for (const auto& [name, value] : changed) {
      values[name] = value;
      stamps.emplace_back(url + "\n" + name, value);
    }
    std::vector<std::pair<std::string, std::string>> kept;
    for (const auto& [name, text] : changed_texts) {
      texts[name] = text;
      kept.emplace_back(url + "\n" + name, text);
    }
    if (db) db->SetSyncStamps(stamps, kept);
  }
  std::unordered_set<std::string> FinalSessions() override { return db ? db->FinalSessions() : final_sessions; }
  void BeginFetchedResults() override {
    ++batches;
    if (db) db->BeginResults();
  }
  int StoreFetchedResult(const std::string& result_xml) override {
    stored.push_back(result_xml);
    const int id = db ? db->ImportResultXml(result_xml, false) : static_cast<int>(stored.size());
    ids.push_back(id);
    return id;
  }
  void EndFetchedResults(bool round_done) override {
    if (db) db->EndResults();
    if (round_done) ++rounds_done;
  }
  void SaveFetchedResults() override { ++saves; }
  void ShowSyncStatus(const SyncStatus& status) override { statuses.push_back(status); }
  // Noted among the statuses as "refused <code>:<count>...".
  void ShowStoreRefusals(const Refusals& refused) override {
    std::string text = "refused";
    for (const auto& [code, count] : refused) text += " " + code + ":" + std::to_string(count);
    statuses.push_back({SyncStatus::Kind::Hidden, 0, text});
  }

  // "Checking...", the count (and " slow" once a batch stalled), "failed" (and ":<reason>"), "refused
  // <code>:<count>..." or "hidden" for each status shown.
  std::vector<std::string> StatusTexts() const;

  ResultsDatabase* db = nullptr;
  bool connected = true;
  std::string url = "http://h/storage/pipe.php";
  std::string quiz_id = "Q1";
  std::string read_key = "k1";
  std::vector<std::string> stored;
  std::vector<int> ids;
  std::vector<SyncStatus> statuses;
  std::unordered_set<std::string> final_sessions;  // without a database
  std::int64_t stamp = 0;
  std::map<std::string, std::int64_t> values;  // SyncValue without a database
  std::map<std::string, std::string> texts;    // SyncText without a database
  int saves = 0;
  int batches = 0;  // answers whose results were stored together
  int rounds_done = 0;
};

}  // namespace zv
