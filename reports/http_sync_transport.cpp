#include "reports/http_sync_transport.h"

#include <curl/curl.h>

#include <chrono>

#include "document/text/text_helpers.h"
#include "platform/percent_encode.h"

namespace zv {

namespace {

// The largest answer taken: a batch of results is about 4 MB, a result at most 512 KB, a session
// list of the most sessions a check takes about 5 MB.
constexpr std::size_t kMaxAnswer = 8u << 20;

bool IsHttpAddress(const std::string& url) {
  const std::string lower = AsciiLower(url);
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// The parts of an address that make its origin; empty when it cannot be read.
struct Origin {
  std::string scheme, host, port;
};

Origin OriginOf(const std::string& url) {
  Origin origin;
  CURLU* u = curl_url();
  if (!u) return origin;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    const auto part = [&](CURLUPart which, unsigned flags) {
      char* text = nullptr;
      std::string value;
      if (curl_url_get(u, which, &text, flags) == CURLUE_OK && text) value = AsciiLower(text);
      curl_free(text);
      return value;
    };
    origin = {part(CURLUPART_SCHEME, 0), part(CURLUPART_HOST, 0), part(CURLUPART_PORT, CURLU_DEFAULT_PORT)};
  }
  curl_url_cleanup(u);
  return origin;
}

// The store's error code of a refusal ("status=error&code=<code>"), or empty.
std::string ErrorCode(const std::string& body) {
  const std::string prefix = "status=error&code=";
  if (body.rfind(prefix, 0) != 0) return {};
  std::string code = body.substr(prefix.size(), 20);
  const std::size_t end = code.find_first_not_of("abcdefghijklmnopqrstuvwxyz");
  if (end != std::string::npos) code.erase(end);
  return code;
}

constexpr int kMaxRedirects = 5;

}  // namespace

struct HttpSyncTransport::Request {
  std::string command;
  std::string url;   // where the request went last
  std::string form;  // the POST body, sent again on a redirect
  int redirects = 0;
  CURL* easy = nullptr;
  std::string body;
  bool too_large = false;
  bool done = false;
  bool ok = false;
  std::string reason;                               // why it failed, when known
  std::chrono::steady_clock::time_point last_byte;  // when the request started or last received

  ~Request() {
    if (easy) curl_easy_cleanup(easy);
  }

  static size_t Header(char*, size_t size, size_t count, void* user) {
    static_cast<Request*>(user)->last_byte = std::chrono::steady_clock::now();
    return size * count;
  }
  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Request*>(user);
    self->last_byte = std::chrono::steady_clock::now();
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

bool HttpSyncTransport::RedirectAllowed(const std::string& from, const std::string& to) {
  const Origin a = OriginOf(from), b = OriginOf(to);
  if (a.host.empty() || b.host.empty() || a.host != b.host) return false;
  if (a.scheme == b.scheme) return a.port == b.port;
  // Moving to the encrypted address of the same host keeps the key with the same party.
  return a.scheme == "http" && b.scheme == "https";
}

void HttpSyncTransport::CheckQuiz(const std::string& pipe_url, const std::string& quiz_id, const std::string& read_key,
                                  std::int64_t since, const StorePosition& after) {
  // `since` for a store of the version before, which does not know `after`.
  std::string form = "key=" + PercentEncode(read_key) + "&after=" + std::to_string(after.number);
  if (!after.index.empty()) form += "&index=" + PercentEncode(after.index);
  if (since > 0) form += "&since=" + std::to_string(since);
  Start("check", IsHttpAddress(pipe_url) ? RequestUrl(pipe_url, "check", quiz_id, "") : std::string(), form);
}

void HttpSyncTransport::GetSession(const std::string& pipe_url, const std::string& quiz_id, const std::string& session,
                                   const std::string& read_key) {
  Start("get", IsHttpAddress(pipe_url) ? RequestUrl(pipe_url, "get", quiz_id, session) : std::string(),
        "key=" + PercentEncode(read_key));
}

void HttpSyncTransport::GetSessions(const std::string& pipe_url, const std::string& quiz_id,
                                    const std::vector<std::string>& sessions, const std::string& read_key) {
  std::string list;
  for (const std::string& session : sessions) list += (list.empty() ? "" : ",") + session;
  Start("batch", IsHttpAddress(pipe_url) ? RequestUrl(pipe_url, "batch", quiz_id, "") : std::string(),
        "key=" + PercentEncode(read_key) + "&sessions=" + PercentEncode(list));
}

void HttpSyncTransport::Start(const std::string& command, const std::string& url, const std::string& form) {
  Cancel();
  request_ = std::make_unique<Request>();
  request_->command = command;
  request_->form = form;
  // Not an address we can ask: answered as a failed connection by the next Poll.
  if (url.empty() || !Launch(url)) request_->done = true;
}

bool HttpSyncTransport::Launch(const std::string& url) {
  if (request_->easy) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), request_->easy);
    curl_easy_cleanup(request_->easy);
    request_->easy = nullptr;
  }
  CURL* easy = multi_ ? curl_easy_init() : nullptr;
  if (!easy) return false;
  request_->easy = easy;
  request_->url = url;
  request_->body.clear();
  request_->last_byte = std::chrono::steady_clock::now();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request_->form.c_str());
  // Redirects are followed here, one by one, after their target is checked.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connect_ms_);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Request::Header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, request_.get());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Zentrova");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Request::Write);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, request_.get());
  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
    curl_easy_cleanup(easy);
    request_->easy = nullptr;
    return false;
  }
  return true;
}

void HttpSyncTransport::Cancel() {
  if (!request_) return;
  if (request_->easy) curl_multi_remove_handle(static_cast<CURLM*>(multi_), request_->easy);
  request_.reset();
}

bool HttpSyncTransport::Busy() const { return request_ != nullptr; }

bool HttpSyncTransport::RequestSent() const {
  long sent = 0;
  curl_easy_getinfo(request_->easy, CURLINFO_REQUEST_SIZE, &sent);
  return sent > 0;
}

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
      const bool transferred = msg->data.result == CURLE_OK && !request_->too_large;
      if (transferred && status >= 300 && status < 400 && status != 304) {
        const char* location = nullptr;
        curl_easy_getinfo(request_->easy, CURLINFO_REDIRECT_URL, &location);
        const std::string target = location ? location : "";
        if (!target.empty() && request_->redirects < kMaxRedirects && RedirectAllowed(request_->url, target) &&
            Launch(target)) {
          ++request_->redirects;
          return;
        }
        request_->reason = kFailedRedirect;
      } else if (transferred && status != 200) {
        request_->reason = ErrorCode(request_->body);
        if (request_->reason.empty()) request_->reason = kFailedHttp + std::to_string(status);
      } else if (request_->too_large) {
        request_->reason = kFailedTooLarge;
      } else if (!transferred && RequestSent()) {
        // The request went out, so the connection was made: the server ended it too early.
        request_->reason = kFailedClosed;
      }
      request_->ok = transferred && status == 200;
      request_->done = true;
      break;
    }
    if (!request_->done &&
        std::chrono::steady_clock::now() - request_->last_byte > std::chrono::milliseconds(stall_ms_)) {
      // Nothing came for the stall limit. When the request went out the server was reached: it is
      // busy, not gone.
      if (RequestSent()) request_->reason = kFailedSlow;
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
    Deliver("failed", finished->reason);
  }
}

}  // namespace zv
