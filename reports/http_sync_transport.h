#pragma once
// The results-store requests over HTTP with libcurl, without threads: the request runs while the
// owner calls Poll (from a timer on the user-interface thread), and its answer is delivered from
// there. Requests are POSTs to the pipe address with the parameters "action", "quizid" and
// "session" added to it, each URL-encoded; the read key (and a batch's session list) travel in the
// form body, so the key stays out of the server's and proxies' address logs. The key goes only to
// the address the author set: a redirect is followed only within the same origin (or from http to
// https on the same host), any other is answered "failed" with kFailedRedirect. A connection
// failure, an answer other than HTTP 200 or one larger than the limit is delivered as "failed",
// with the store's error code when it sent one. There is no limit on a whole request, which may
// be long on a busy server: a connection not made within the connect limit fails as unreachable
// (the only failure without a reason), one that then receives no byte for the stall limit
// (checked as Poll is called) fails with kFailedSlow, one the server closes before the answer is
// complete with kFailedClosed.

#include <memory>
#include <string>

#include "reports/sync_transport.h"

namespace zv {

class HttpSyncTransport : public SyncTransport {
 public:
  HttpSyncTransport();
  ~HttpSyncTransport() override;
  HttpSyncTransport(const HttpSyncTransport&) = delete;
  HttpSyncTransport& operator=(const HttpSyncTransport&) = delete;

  void CheckQuiz(const std::string& pipe_url, const std::string& quiz_id, const std::string& read_key,
                 std::int64_t since, const StorePosition& after) override;
  void GetSession(const std::string& pipe_url, const std::string& quiz_id, const std::string& session,
                  const std::string& read_key) override;
  void GetSessions(const std::string& pipe_url, const std::string& quiz_id, const std::vector<std::string>& sessions,
                   const std::string& read_key) override;
  void Cancel() override;

  // True while a request is outstanding (or its answer not yet delivered).
  bool Busy() const;
  // Moves the outstanding request on, waiting at most `wait_ms` on its sockets for network
  // activity (returning as soon as there is some), and delivers its answer when it is complete.
  void Poll(int wait_ms = 0);
  // How long a connection may take to be made, and how long a request may go without a byte.
  void SetLimits(long connect_ms, long stall_ms) {
    connect_ms_ = connect_ms;
    stall_ms_ = stall_ms;
  }

  // The request address: the pipe address with "?" or "&" and the encoded parameters added.
  static std::string RequestUrl(const std::string& pipe_url, const std::string& action, const std::string& quiz_id,
                                const std::string& session);
  // Whether a request to `from` may be sent on to `to` with the read key: the same scheme, host and
  // port, or http moved to https on the same host.
  static bool RedirectAllowed(const std::string& from, const std::string& to);

 private:
  struct Request;
  void Start(const std::string& command, const std::string& url, const std::string& form);
  // Sends the request on to `url`; false when it cannot be started.
  bool Launch(const std::string& url);
  // Whether the outstanding request went out, which means its connection was made.
  bool RequestSent() const;

  long connect_ms_ = 15000;
  long stall_ms_ = 30000;
  void* multi_ = nullptr;
  std::unique_ptr<Request> request_;
};

}  // namespace zv
