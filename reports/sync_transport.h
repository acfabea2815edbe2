#pragma once
// How the Reports page reaches the results store of a published quiz ("storage/pipe.php"): three
// requests, and answers delivered later as (command, argument) events:
//   "check"  the list of stored sessions, an XML text beginning with "<q>";
//   "get"    one stored result XML;
//   "batch"  several stored results in the store's batch format (see ParseBatchAnswer);
//   "failed" the server could not be reached, stalled, closed the connection or refused the
//            request; the argument says why (kFailedKeyRefused, kFailedRedirect, kFailedSlow,
//            kFailedClosed, kFailedTooLarge, kFailedHttp and the status, or the store's own error
//            code); it is empty only when no connection could be made.
// An answer is never delivered from inside the call that asked for it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zv {

// The store refused the read key.
inline constexpr const char* kFailedKeyRefused = "denied";
// The server sent the request on to another address, where the read key must not go.
inline constexpr const char* kFailedRedirect = "redirect";
// The store does not know the request (a store deployed before batches existed answers so).
inline constexpr const char* kFailedBadRequest = "badrequest";
// The server took the request but sent nothing for the stall limit: it is reachable, but busy.
inline constexpr const char* kFailedSlow = "slow";
// The server took the request but closed the connection before its answer was complete.
inline constexpr const char* kFailedClosed = "closed";
// The server answered with an HTTP status other than 200 and no error code of the store; the
// status follows ("http 404").
inline constexpr const char* kFailedHttp = "http ";

// The answer was larger than any the store sends.
inline constexpr const char* kFailedTooLarge = "large";
// An answer that is not one the store gives (another script answers at the address); named by the
// synchronisation when it reads the answer, never by a transport.
inline constexpr const char* kFailedNotStore = "notstore";

// Where a page's last complete round left the store's numbering of its results: the id of the
// store's index and the last number read from it (empty and 0 before any). The id is the store's
// text, sent back byte for byte: it is digits whose leading zeros count.
struct StorePosition {
  std::string index;
  std::int64_t number = 0;

  bool operator==(const StorePosition&) const = default;
};

class SyncTransport {
 public:
  using Receiver = std::function<void(const std::string& command, const std::string& argument)>;

  virtual ~SyncTransport() = default;
  void SetReceiver(Receiver receiver) { receiver_ = std::move(receiver); }

  // A new request replaces one still outstanding, whose answer is then never delivered. `read_key`
  // is the quiz's key without which the store hands out nothing. The store lists the sessions it
  // numbered after `after`; a store of the version before numbers nothing and, with `since` above
  // 0, lists only the sessions stored at that time (in its own seconds) or later.
  virtual void CheckQuiz(const std::string& pipe_url, const std::string& quiz_id, const std::string& read_key,
                         std::int64_t since, const StorePosition& after) = 0;
  virtual void GetSession(const std::string& pipe_url, const std::string& quiz_id, const std::string& session,
                          const std::string& read_key) = 0;
  virtual void GetSessions(const std::string& pipe_url, const std::string& quiz_id,
                           const std::vector<std::string>& sessions, const std::string& read_key) = 0;
  // Drops the outstanding request, if any.
  virtual void Cancel() = 0;

 protected:
  void Deliver(const std::string& command, const std::string& argument) {
    if (receiver_) receiver_(command, argument);
  }

 private:
  Receiver receiver_;
};

}  // namespace zv
