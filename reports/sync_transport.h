#pragma once
// How the Reports page reaches the results store of a published quiz ("storage/pipe.php"): three
// requests, and answers delivered later as (command, argument) events:
//   "check"  the list of stored sessions, an XML text beginning with "<q>";
//   "get"    one stored result XML;
//   "batch"  several stored results in the store's batch format (see ParseBatchAnswer);
//   "failed" the server could not be reached, stalled or refused the request; the argument says
//            why when the server or the transport knows (kFailedKeyRefused, kFailedRedirect,
//            kFailedSlow, or the store's own error code), else it is empty.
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

class SyncTransport {
 public:
  using Receiver = std::function<void(const std::string& command, const std::string& argument)>;

  virtual ~SyncTransport() = default;
  void SetReceiver(Receiver receiver) { receiver_ = std::move(receiver); }

  // A new request replaces one still outstanding, whose answer is then never delivered. `read_key`
  // is the quiz's key without which the store hands out nothing. With `since` above 0 the store
  // lists only the sessions stored at that time (in its own seconds) or later.
  virtual void CheckQuiz(const std::string& pipe_url, const std::string& quiz_id, const std::string& read_key,
                         std::int64_t since) = 0;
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
