#pragma once
// The results-store requests over HTTP with libcurl, without threads: the request runs while the
// owner calls Poll (from a timer on the user-interface thread), and its answer is delivered from
// there. Requests are POSTs to the pipe address with the parameters "action", "quizid" and
// "session" added to it, each URL-encoded; the read key travels in the form body, so it stays out
// of the server's and proxies' address logs. A connection failure, a time-out, an answer other
// than HTTP 200 or one larger than the limit is delivered as "failed".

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

  void CheckQuiz(const std::string& pipe_url, const std::string& quiz_id, const std::string& read_key) override;
  void GetSession(const std::string& pipe_url, const std::string& quiz_id, const std::string& session,
                  const std::string& read_key) override;
  void Cancel() override;

  // True while a request is outstanding (or its answer not yet delivered).
  bool Busy() const;
  // Moves the outstanding request on, waiting at most `wait_ms` for network activity, and
  // delivers its answer when it is complete.
  void Poll(int wait_ms = 0);
  // Whole-request limit; a request that takes longer is answered "failed".
  void SetTimeoutMs(long timeout_ms) { timeout_ms_ = timeout_ms; }

  // The request address: the pipe address with "?" or "&" and the encoded parameters added.
  static std::string RequestUrl(const std::string& pipe_url, const std::string& action, const std::string& quiz_id,
                                const std::string& session);

 private:
  struct Request;
  void Start(const std::string& command, const std::string& url, const std::string& read_key);

  long timeout_ms_ = 30000;
  void* multi_ = nullptr;
  std::unique_ptr<Request> request_;
};

}  // namespace zv
