#include "reports/http_sync_transport.h"

#include <curl/curl.h>

#include "document/text_helpers.h"
#include "platform/percent_encode.h"

namespace zv {

namespace {

// The largest answer taken: a result is at most 512 KB on the server, a session list far less.
constexpr std::size_t kMaxAnswer = 8u << 20;

bool IsHttpAddress(const std::string& url) {
  const std::string lower = AsciiLower(url);
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

}  // namespace

struct HttpSyncTransport::Request {
  std::string command;
  CURL* easy = nullptr;
  std::string body;
  bool too_large = false;
  bool done = false;
  bool ok = false;

  ~Request() {
    if (easy) curl_easy_cleanup(easy);
  }

  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Request*>(user);
    const size_t n = size * count;
    if (self->body.size() + n > kMaxAnswer) {
      self->too_large = true;
      return 0;  // aborts the transfer
    }
    self->body.append(data, n);
    return n;
  }
};

HttpSyncTransport::HttpSyncTransport() {
  static CurlGlobal global;
  multi_ = curl_multi_init();
}

HttpSyncTransport::~HttpSyncTransport() {
  Cancel();
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::string HttpSyncTransport::RequestUrl(const std::string& pipe_url, const std::string& action,
                                          const std::string& quiz_id, const std::string& session) {
  std::string url = pipe_url;
  // A fragment would swallow the parameters.
  const std::size_t hash = url.find('#');
  if (hash != std::string::npos) url.erase(hash);
  url += url.find('?') == std::string::npos ? '?' : '&';
  url += "action=" + PercentEncode(action) + "&quizid=" + PercentEncode(quiz_id);
  if (!session.empty()) url += "&session=" + PercentEncode(session);
  return url;
}

void HttpSyncTransport::CheckQuiz(const std::string& pipe_url, const std::string& quiz_id,
                                  const std::string& read_key) {
  Start("check", IsHttpAddress(pipe_url) ? RequestUrl(pipe_url, "check", quiz_id, "") : std::string(), read_key);
}

void HttpSyncTransport::GetSession(const std::string& pipe_url, const std::string& quiz_id, const std::string& session,
                                   const std::string& read_key) {
  Start("get", IsHttpAddress(pipe_url) ? RequestUrl(pipe_url, "get", quiz_id, session) : std::string(), read_key);
}

void HttpSyncTransport::Start(const std::string& command, const std::string& url, const std::string& read_key) {
  Cancel();
  request_ = std::make_unique<Request>();
  request_->command = command;
  CURL* easy = url.empty() || !multi_ ? nullptr : curl_easy_init();
  if (!easy) {
    // Not an address we can ask: answered as a failed connection by the next Poll.
    request_->done = true;
    return;
  }
  request_->easy = easy;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  const std::string form = "key=" + PercentEncode(read_key);
  curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, form.c_str());
  // A moved script (http to https) is asked again with the same form, key included.
  curl_easy_setopt(easy, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_301 | CURL_REDIR_POST_302));
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeout_ms_);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms_);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Zentrova");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Request::Write);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, request_.get());
  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
    curl_easy_cleanup(easy);
    request_->easy = nullptr;
    request_->done = true;
  }
}

void HttpSyncTransport::Cancel() {
  if (!request_) return;
  if (request_->easy) curl_multi_remove_handle(static_cast<CURLM*>(multi_), request_->easy);
  request_.reset();
}

bool HttpSyncTransport::Busy() const { return request_ != nullptr; }

void HttpSyncTransport::Poll(int wait_ms) {
  if (!request_) return;
  auto* multi = static_cast<CURLM*>(multi_);
  if (!request_->done) {
    int running = 0;
    curl_multi_perform(multi, &running);
    if (running > 0 && wait_ms > 0) {
      curl_multi_poll(multi, nullptr, 0, wait_ms, nullptr);
      curl_multi_perform(multi, &running);
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE || msg->easy_handle != request_->easy) continue;
      long status = 0;
      curl_easy_getinfo(request_->easy, CURLINFO_RESPONSE_CODE, &status);
      request_->ok = msg->data.result == CURLE_OK && status == 200 && !request_->too_large;
      request_->done = true;
    }
  }
  if (!request_->done) return;
  // The request is finished before its answer goes out, so the receiver may start the next one.
  std::unique_ptr<Request> finished = std::move(request_);
  if (finished->easy) curl_multi_remove_handle(multi, finished->easy);
  if (finished->ok) {
    Deliver(finished->command, finished->body);
  } else {
    Deliver("failed", std::string());
  }
}

}  // namespace zv
