#pragma once
// How the Reports page reaches the results store of a published quiz ("storage/pipe.php"): two
// requests, and three answers delivered later as (command, argument) events:
//   "check"  the list of stored sessions, an XML text beginning with "<q>";
//   "get"    one stored result XML;
//   "failed" the server could not be reached or refused the request (argument unused).
// An answer is never delivered from inside the call that asked for it.

#include <functional>
#include <string>

namespace zv {

class SyncTransport {
 public:
  using Receiver = std::function<void(const std::string& command, const std::string& argument)>;

  virtual ~SyncTransport() = default;
  void SetReceiver(Receiver receiver) { receiver_ = std::move(receiver); }

  // A new request replaces one still outstanding, whose answer is then never delivered. `read_key`
  // is the quiz's key without which the store hands out nothing.
  virtual void CheckQuiz(const std::string& pipe_url, const std::string& quiz_id, const std::string& read_key) = 0;
  virtual void GetSession(const std::string& pipe_url, const std::string& quiz_id, const std::string& session,
                          const std::string& read_key) = 0;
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
