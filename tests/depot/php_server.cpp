#include "depot/php_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/percent_encode.h"
#include "test_time.h"

namespace zv::testing {
namespace {

int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  close(fd);
  return port;
}

}  // namespace

int ConnectToLoopback(int port, const std::string& source) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  // The port is chosen at connect, as for an unbound socket, so that many short connections do not run
  // out of ports.
  const int on = 1;
  setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &on, sizeof on);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  if (inet_pton(AF_INET, source.c_str(), &from.sin_addr) != 1 ||
      bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
    close(fd);
    return -1;
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int ListenOnLoopback(int& port, int backlog) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, backlog) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(fd);
    return -1;
  }
  port = ntohs(addr.sin_port);
  return fd;
}

LoopbackServer::LoopbackServer(int backlog, Serve serve) {
  fd_ = ListenOnLoopback(port_, backlog);
  if (fd_ < 0) return;
  acceptor_ = std::thread([fd = fd_, state = state_, serve = std::move(serve)] {
    for (;;) {
      const int client = accept(fd, nullptr, nullptr);
      if (client < 0 || state->stopping) {
        if (client >= 0) close(client);
        return;
      }
      ++state->open;
      std::thread([client, state, serve] {
        serve(client, state->stopping);
        close(client);
        --state->open;
      }).detach();
    }
  });
}

LoopbackServer::~LoopbackServer() {
  state_->stopping = true;
  shutdown(fd_, SHUT_RDWR);
  close(fd_);
  if (acceptor_.joinable()) acceptor_.join();
  zv_test::PollUntil([this] { return state_->open == 0; }, 10000, "the loopback server's connections to end");
}

std::string UrlEncode(const std::string& text) { return PercentEncode(text); }

std::string EncodeForm(const FormFields& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out += '&';
    out += UrlEncode(name) + '=' + UrlEncode(value);
  }
  return out;
}

PhpServer::PhpServer(const std::string& php, const std::filesystem::path& root, int workers, Listen listen) {
  // The free port is closed again before PHP binds it, so another process can take it in between; PHP then
  // ends at once, and the server starts again on another free port. A PHP that ends for another reason
  // ends the same way each time.
  constexpr int kAttempts = 3;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    if (Start(php, root, workers, listen) != StartResult::EndedBeforeListening) return;
    if (attempt < kAttempts) std::fprintf(stderr, "PHP test server: starting again on another port\n");
  }
}

// PHP's log (its stderr), read on a thread of its own for the server's life so that PHP never blocks on a full
// pipe. PHP writes "... Development Server (http://...) started" once its socket listens; the log ending
// before that line says PHP has ended (after "Failed to listen on ..." when the port was taken).
struct PhpServer::Log {
  explicit Log(int fd) : reader([this, fd] { Read(fd); }) {}
  ~Log() { reader.join(); }

  enum class State { Waiting, Listening, Ended };
  // Waits for the start line or the end of the log, at most `limit_ms`.
  State Wait(int limit_ms) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::milliseconds(limit_ms), [this] { return state != State::Waiting; });
    return state;
  }

  void Read(int fd) {
    std::string pending;
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      std::lock_guard lock(mutex);
      pending.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (state == State::Listening) {
          after_start += line + '\n';
          // A server that logs thousands of requests keeps only its latest lines that no wait has searched past.
          if (after_start.size() > 2 * kKeptLog) {
            const std::size_t line_start = after_start.find('\n', after_start.size() - kKeptLog);
            after_start.erase(0, line_start + 1);
          }
          changed.notify_all();
        } else if (line.find("Development Server (") != std::string::npos &&
                   line.find(") started") != std::string::npos) {
          state = State::Listening;
          changed.notify_all();
        } else if (said.empty()) {
          said = line;
        }
      }
    }
    close(fd);
    std::lock_guard lock(mutex);
    if (state == State::Waiting) state = State::Ended;
    changed.notify_all();
  }

  std::mutex mutex;
  std::condition_variable changed;
  State state = State::Waiting;
  std::string said;  // PHP's first line when it was not the start line ("Failed to listen on ...")
  static constexpr std::size_t kKeptLog = 64 * 1024;
  std::string after_start;  // the lines after the start line and after what WaitForLog found, at most 2 kKeptLog
  std::thread reader;
};

PhpServer::StartResult PhpServer::Start(const std::string& php, const std::filesystem::path& root, int workers,
                                        Listen listen) {
  log_.reset();
  port_ = FreePort();
  if (port_ == 0) {
    std::fprintf(stderr, "PHP test server: no free port on 127.0.0.1\n");
    return StartResult::Failed;
  }
  int log_pipe[2];
  if (pipe2(log_pipe, O_CLOEXEC) != 0) {
    std::perror("PHP test server: pipe");
    return StartResult::Failed;
  }
  const std::string address =
      (listen == Listen::DualStack ? "[::ffff:127.0.0.1]:" : "127.0.0.1:") + std::to_string(port_);
  const std::string doc_root = root.string();
  std::fflush(nullptr);  // the child must not write out what is buffered here
  pid_ = fork();
  if (pid_ == 0) {
    setpgid(0, 0);
    if (workers > 1) setenv("PHP_CLI_SERVER_WORKERS", std::to_string(workers).c_str(), 1);
    int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
      dup2(null_fd, STDIN_FILENO);
      dup2(null_fd, STDOUT_FILENO);
    }
    dup2(log_pipe[1], STDERR_FILENO);
    execl(php.c_str(), php.c_str(), "-n", "-S", address.c_str(), "-t", doc_root.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(log_pipe[1]);
  if (pid_ < 0) {
    close(log_pipe[0]);
    std::perror("PHP test server: fork");
    return StartResult::Failed;
  }
  setpgid(pid_, pid_);
  log_ = std::make_unique<Log>(log_pipe[0]);
  const int limit = zv_test::ScaledMs(30000);
  switch (log_->Wait(limit)) {
    case Log::State::Listening:
      ready_ = true;
      return StartResult::Listening;
    case Log::State::Ended: {
      int status = 0;
      waitpid(pid_, &status, 0);
      std::fprintf(stderr, "PHP test server: %s ended (%s %d) before listening on 127.0.0.1:%d: %s\n", php.c_str(),
                   WIFEXITED(status) ? "exit status" : "signal",
                   WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status), port_, log_->said.c_str());
      pid_ = -1;
      log_.reset();
      return StartResult::EndedBeforeListening;
    }
    case Log::State::Waiting:
      break;
  }
  std::fprintf(stderr, "PHP test server: gave up after %d ms waiting for %s to listen on 127.0.0.1:%d\n", limit,
               php.c_str(), port_);
  return StartResult::Failed;
}

PhpServer::~PhpServer() {
  if (pid_ > 0) {
    kill(-pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  // The log ends once every PHP process has gone; the reader is joined as the log goes.
}

bool PhpServer::WaitForLog(const std::string& text) const {
  if (!log_) return false;
  std::unique_lock lock(log_->mutex);
  return log_->changed.wait_for(lock, std::chrono::milliseconds(zv_test::ScaledMs(30000)), [&] {
    const std::size_t at = log_->after_start.find(text);
    if (at == std::string::npos) return false;
    log_->after_start.erase(0, at + text.size());
    return true;
  });
}

HttpReply PhpServer::Get(const std::string& path_and_query) const {
  return Send("GET " + path_and_query + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
}

HttpReply PhpServer::Post(const std::string& path, const FormFields& fields) const {
  return PostFrom("127.0.0.1", path, fields);
}

HttpReply PhpServer::PostFrom(const std::string& source, const std::string& path, const FormFields& fields) const {
  const std::string body = EncodeForm(fields);
  return Send("POST " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
                  "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
              source);
}

HttpReply PhpServer::Send(const std::string& request, const std::string& source) const {
  HttpReply reply;
  if (!ready_) return reply;
  int fd = ConnectToLoopback(port_, source);
  if (fd < 0) return reply;
  size_t sent = 0;
  while (sent < request.size()) {
    ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  std::string raw;
  char buffer[8192];
  for (;;) {
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    raw.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  const size_t head_end = raw.find("\r\n\r\n");
  if (raw.compare(0, 5, "HTTP/") != 0 || head_end == std::string::npos) return reply;
  const size_t space = raw.find(' ');
  reply.status = std::atoi(raw.c_str() + space + 1);
  reply.headers = raw.substr(0, head_end);
  reply.body = raw.substr(head_end + 4);
  return reply;
}

void DeployServerScript(const std::filesystem::path& script, const std::filesystem::path& php_folder,
                        const std::filesystem::path& folder) {
  std::filesystem::copy_file(script, folder / script.filename());
  std::filesystem::copy_file(php_folder / "zv_answer.php", folder / "zv_answer.php");
}

}  // namespace zv::testing
