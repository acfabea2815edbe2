#include "faulty_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace zv::testing {
namespace {

// Waits for `fd` to be readable, giving up when the relay stops.
bool WaitReadable(int fd, const FaultyRelay::State& state) {
  while (!state.stopping) {
    pollfd p{fd, POLLIN, 0};
    const int n = poll(&p, 1, 50);
    if (n > 0) return true;
    if (n < 0) return false;
  }
  return false;
}

// The request: its head and as many body bytes as its Content-Length names; empty when the client
// went away first.
std::string ReadRequest(int fd, const FaultyRelay::State& state) {
  std::string data;
  char buffer[8192];
  for (;;) {
    const std::size_t head_end = data.find("\r\n\r\n");
    if (head_end != std::string::npos) {
      std::size_t length = 0;
      const std::size_t at = data.find("Content-Length: ");
      if (at != std::string::npos && at < head_end) length = std::stoul(data.substr(at + 16));
      if (data.size() >= head_end + 4 + length) return data;
    }
    if (!WaitReadable(fd, state)) return {};
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return {};
    data.append(buffer, static_cast<std::size_t>(n));
  }
}

// How many sessions a batch request asks for, or 0 for another request.
int BatchSessions(const std::string& request) {
  const std::size_t line_end = request.find("\r\n");
  if (request.substr(0, line_end).find("action=batch") == std::string::npos) return 0;
  const std::size_t list = request.find("sessions=", line_end);
  if (list == std::string::npos) return 0;
  int count = 1;
  for (std::size_t i = list; i < request.size(); ++i) {
    if (request[i] == '&') break;
    if (request[i] == ',' || request.compare(i, 3, "%2C") == 0 || request.compare(i, 3, "%2c") == 0) ++count;
  }
  return count;
}

void SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

int ConnectTo(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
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

void Serve(int client, int upstream_port, FaultyRelay::Fault fault, int max_sessions, std::size_t cut_after,
           FaultyRelay::State& state) {
  const std::string request = ReadRequest(client, state);
  if (request.empty()) return;
  const bool faulty = BatchSessions(request) > max_sessions;
  if (faulty) ++state.faults;
  if (faulty && fault == FaultyRelay::Fault::Stall) {
    // Held until the client gives up on it.
    char byte;
    while (WaitReadable(client, state) && recv(client, &byte, 1, 0) > 0) {
    }
    return;
  }
  const int server = ConnectTo(upstream_port);
  if (server < 0) return;
  SendAll(server, request.data(), request.size());
  std::string answer;
  char buffer[8192];
  while (WaitReadable(server, state)) {
    const ssize_t n = recv(server, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  close(server);
  if (faulty) answer.resize(std::min(answer.size(), cut_after));
  SendAll(client, answer.data(), answer.size());
}

}  // namespace

FaultyRelay::FaultyRelay(int upstream_port, Fault fault, int max_sessions, std::size_t cut_after) {
  listen_fd_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listen_fd_, 16) != 0 ||
      getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    return;
  }
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this, state = state_, upstream_port, fault, max_sessions, cut_after] {
    for (;;) {
      const int client = accept(listen_fd_, nullptr, nullptr);
      if (client < 0 || state->stopping) {
        if (client >= 0) close(client);
        return;
      }
      ++state->open;
      std::thread([=] {
        Serve(client, upstream_port, fault, max_sessions, cut_after, *state);
        close(client);
        --state->open;
      }).detach();
    }
  });
}

FaultyRelay::~FaultyRelay() {
  state_->stopping = true;
  shutdown(listen_fd_, SHUT_RDWR);
  close(listen_fd_);
  if (acceptor_.joinable()) acceptor_.join();
  // Each connection notices within one poll turn.
  for (int i = 0; i < 500 && state_->open > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace zv::testing
