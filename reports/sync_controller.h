#pragma once
// Synchronisation of the Reports page with the results store. A check asks for the sessions the
// store holds for the quiz that changed since the last round ended; those not already stored as
// final results (and in-progress ones not changed since they were fetched) are then fetched, the
// last session of the store's list first, many per request, each next request sent when the
// previous answer has been stored. Every result still reaches the page as one "get", in that
// order. The project is saved once, when a round ends having stored something new. The store
// numbers what it stores: the next round asks for what it numbered after the last number the
// round read, under the store's index id as the store wrote it. A store that lists a check a page
// at a time is asked for each next page within the round, up to where its index ended when the
// round began. With a store of the version before, which answers with times, the next round starts
// at the latest time the store listed, never past the server's own clock. A batch the server
// stalls on, or whose connection it closes, is asked again in smaller ones; a stall says at once
// that the server is slow and how far the round has come. Refused attempts are counted and shown
// when a round ends.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "reports/sync_transport.h"

namespace zv {

// The status shown beside the synchronisation button.
struct SyncStatus {
  enum class Kind { Hidden, Checking, Fetching, Failed };
  Kind kind = Kind::Hidden;
  int remaining = 0;   // Fetching and Failed: sessions still to fetch, the one requested included
  std::string reason;  // Failed: why, when known (see SyncTransport); Fetching: kFailedSlow once a batch stalled
  int total = 0;       // Fetching and Failed: the sessions this round set out to fetch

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
  // The store's time at which the last complete round with this store ended (0: none), and its
  // replacement when a round completes.
  virtual std::int64_t SyncStamp() = 0;
  virtual void SetSyncStamp(std::int64_t stamp) = 0;
  // Further values kept with the stamp for this store: the numbers "number" (of the StorePosition
  // of the last complete round) and "refused <reason>" (the store's running total of refused
  // attempts last seen), 0 when none; the text "index" (the position's index id, kept byte for
  // byte), empty when none. Several are replaced together.
  virtual std::int64_t SyncValue(const std::string& name) = 0;
  virtual std::string SyncText(const std::string& name) = 0;
  virtual void SetSyncValues(const std::vector<std::pair<std::string, std::int64_t>>& values,
                             const std::vector<std::pair<std::string, std::string>>& texts) = 0;
  // The sessions stored as final results, which are never fetched again.
  virtual std::unordered_set<std::string> FinalSessions() = 0;
  // The results of one answer arrive between these two calls, one StoreFetchedResult each: the
  // page stores them together and brings its views up to date at the end (at once when
  // `round_done`, otherwise at most a few times a second).
  virtual void BeginFetchedResults() {}
  // Stores one fetched result without messages; its R_ID, or -1 when nothing was stored.
  virtual int StoreFetchedResult(const std::string& result_xml) = 0;
  virtual void EndFetchedResults(bool round_done) { (void)round_done; }
  // Marks the quiz modified and saves the project.
  virtual void SaveFetchedResults() = 0;
  virtual void ShowSyncStatus(const SyncStatus& status) = 0;
  // How many attempts the store refused since the last round that saw its refusals, by the store's
  // reason ("full", "toomany", "refused"), in the order the reasons first came: shown in place of
  // the hidden status when a round ends with everything fetched.
  using Refusals = std::vector<std::pair<std::string, int>>;
  virtual void ShowStoreRefusals(const Refusals& refused) = 0;
};

class SyncController {
 public:
  // The most sessions asked in one request, and the most a check answer is taken for.
  static constexpr std::size_t kBatchSessions = 1000;
  static constexpr std::size_t kMaxCheckSessions = 100000;

  struct CheckEntry {
    std::string session;
    std::int64_t stamp = 0;   // when the store last stored it (seconds), 0 when the store did not say
    std::string version;      // tells two results stored in the same second apart
    std::int64_t number = 0;  // the store's number of its latest store, 0 from a store that numbers nothing

    bool operator==(const CheckEntry&) const = default;
  };
  // A <refused> entry of a check answer: how many results the store refused in one second for one
  // reason.
  struct Refusal {
    std::int64_t stamp = 0;
    std::string code;
    int count = 0;

    bool operator==(const Refusal&) const = default;
  };
  // What a check answer holds besides the sessions: the server's own time (0 when it did not say);
  // from a numbering store its position after this answer, the last number its index held when
  // it answered (`end`, past `last` when the store listed one page of many; 0 from a store that
  // lists everything at once) and its running totals of refused attempts by reason; from a store
  // of the version before the refusals at or after the `since` asked.
  struct CheckExtras {
    std::int64_t now = 0;
    bool numbered = false;
    StorePosition last;
    std::int64_t end = 0;
    std::vector<std::pair<std::string, std::int64_t>> refusal_totals;
    std::vector<Refusal> refusals;
  };
  struct BatchEntry {
    std::string session;
    bool stored = false;  // false: the store no longer holds it
    std::string result;
  };

  SyncController(SyncTransport& transport, SyncTarget& target);
  ~SyncController();
  SyncController(const SyncController&) = delete;
  SyncController& operator=(const SyncController&) = delete;

  // The "CHECK" button and the automatic timer; a round still running is dropped (what it stored
  // stays stored).
  void Check();
  // An answer of the transport.
  void OnAnswer(const std::string& command, const std::string& argument);
  // Forgets the sessions still to fetch and drops the outstanding request.
  void FreeSessionList();
  // True from a check until its round has ended (done, failed or dropped).
  bool Busy() const { return busy_; }

  const std::vector<std::string>& Pending() const { return pending_; }

  // The sessions of a "check" answer, in document order, each once (the first time it appears),
  // at most kMaxCheckSessions; ids that do not match the store's pattern (1 to 40 of A-Z, a-z,
  // 0-9, '-', '_') are left out. Empty for a text that is empty, does not begin with "<q>" (any
  // case) after trimming, or cannot be parsed.
  static std::vector<CheckEntry> ParseCheckAnswer(const std::string& text);
  static CheckExtras ParseCheckExtras(const std::string& text);
  // The entries of a "batch" answer up to the first that is not well formed. `cut` (when given) tells
  // whether the text ends inside an entry, as an answer whose connection closed early does.
  static std::vector<BatchEntry> ParseBatchAnswer(const std::string& text, bool* cut = nullptr);

 private:
  // Takes one page of a numbering store's check answer. False when the next page was asked for;
  // true when the round's list is complete, which `entries` then holds, each session once.
  bool TakeCheckPage(const CheckExtras& extras, std::vector<CheckEntry>& entries);
  void RequestNext();
  void StoreAnswer(const std::vector<BatchEntry>& entries);
  void EndRound(bool complete);
  void NoteRefusals(const std::vector<Refusal>& refusals);
  void NoteRefusalTotals(const std::vector<std::pair<std::string, std::int64_t>>& totals);
  void AddRefused(const std::string& code, std::int64_t added);
  // Puts the outstanding batch back to be asked again in batches of a quarter of its size.
  void AskAgainSmaller();
  void ShowFetching();

  SyncTransport& transport_;
  SyncTarget& target_;
  std::vector<std::string> pending_;    // fetched from the back
  std::vector<std::string> in_flight_;  // asked in the outstanding request, in the order asked
  bool in_flight_batch_ = false;
  std::unordered_map<std::string, std::string> listed_versions_;   // this round's check answer
  std::unordered_map<std::string, std::string> fetched_versions_;  // what each fetched result was
  std::int64_t round_stamp_ = 0;
  bool numbered_ = false;         // this round's store numbers its results
  StorePosition round_position_;  // where the next round starts when this one completes
  // A numbering store's list, page by page: what the pages so far listed, where the index ended
  // when the round began, whether a next page was asked for, and whether the index was made again
  // between pages.
  std::vector<CheckEntry> round_entries_;
  std::int64_t round_end_ = 0;
  bool paging_ = false;
  bool reindexed_ = false;
  bool slow_ = false;            // a batch of this round stalled
  std::size_t round_total_ = 0;  // sessions this round set out to fetch
  // The store's running totals of refused attempts already counted, by reason; each read from the
  // page when the store first names it.
  std::map<std::string, std::int64_t> refusal_totals_seen_;
  bool rechecked_ = false;  // this round asked again from the start after a `since` past the server's time
  // The most sessions asked in the next batch: smaller after a batch stalled, growing again with
  // each batch that came.
  std::size_t batch_limit_ = kBatchSessions;
  std::map<std::pair<std::int64_t, std::string>, int> refusals_seen_;  // by second and reason
  SyncTarget::Refusals refused_;                                       // since the page was opened
  bool busy_ = false;
  bool unsaved_ = false;  // results stored since the project was last saved by a round
  bool batches_ = true;   // the store answers batch requests
};

}  // namespace zv
