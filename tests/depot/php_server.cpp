#include "depot/php_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

int Connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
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

}  // namespace

std::string UrlEncode(const std::string& text) { return PercentEncode(text); }

std::string EncodeForm(const FormFields& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out += '&';
    out += UrlEncode(name) + '=' + UrlEncode(value);
  }
  return out;
}

PhpServer::PhpServer(const std::string& php, const std::filesystem::path& root, int workers) {
  // The free port is closed again before PHP binds it, so another process can take it in between; PHP then
  // ends at once, and the server starts again on another free port. A PHP that ends for another reason
  // ends the same way each time.
  constexpr int kAttempts = 3;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    if (Start(php, root, workers) != StartResult::EndedBeforeListening) return;
    if (attempt < kAttempts) std::fprintf(stderr, "PHP test server: starting again on another port\n");
  }
}

PhpServer::StartResult PhpServer::Start(const std::string& php, const std::filesystem::path& root, int workers) {
  port_ = FreePort();
  if (port_ == 0) {
    std::fprintf(stderr, "PHP test server: no free port on 127.0.0.1\n");
    return StartResult::Failed;
  }
  const std::string listen = "127.0.0.1:" + std::to_string(port_);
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
      dup2(null_fd, STDERR_FILENO);
    }
    execl(php.c_str(), php.c_str(), "-n", "-S", listen.c_str(), "-t", doc_root.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid_ < 0) {
    std::perror("PHP test server: fork");
    return StartResult::Failed;
  }
  setpgid(pid_, pid_);
  const int limit = zv_test::ScaledMs(30000);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit);
  while (!ready_) {
    int fd = Connect(port_);
    if (fd >= 0) {
      close(fd);
      ready_ = true;
      break;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      std::fprintf(stderr, "PHP test server: %s ended (%s %d) before listening on 127.0.0.1:%d\n", php.c_str(),
                   WIFEXITED(status) ? "exit status" : "signal",
                   WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status), port_);
      pid_ = -1;
      return StartResult::EndedBeforeListening;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "PHP test server: gave up after %d ms waiting for %s to listen on 127.0.0.1:%d\n", limit,
                   php.c_str(), port_);
      return StartResult::Failed;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return StartResult::Listening;
}

PhpServer::~PhpServer() {
  if (pid_ > 0) {
    kill(-pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

HttpReply PhpServer::Get(const std::string& path_and_query) const {
  return Send("GET " + path_and_query + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
}

HttpReply PhpServer::Post(const std::string& path, const FormFields& fields) const {
  const std::string body = EncodeForm(fields);
  return Send("POST " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
              "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

HttpReply PhpServer::Send(const std::string& request) const {
  HttpReply reply;
  if (!ready_) return reply;
  int fd = Connect(port_);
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

}  // namespace zv::testing
