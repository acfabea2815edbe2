#include "delay_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

namespace zv::bench {
namespace {

using Clock = std::chrono::steady_clock;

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
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// Passes what `from` sends on to `to`, each chunk `delay` after it arrived.
void Pump(int from, int to, Clock::duration delay, std::atomic<int>* requests) {
  struct Chunk {
    Clock::time_point due;
    std::string data;  // empty: the end
  };
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<Chunk> queue;
  std::thread sender([&] {
    for (;;) {
      Chunk chunk;
      {
        std::unique_lock lock(mutex);
        ready.wait(lock, [&] { return !queue.empty(); });
        chunk = std::move(queue.front());
        queue.pop_front();
      }
      std::this_thread::sleep_until(chunk.due);
      if (chunk.data.empty()) break;
      std::size_t sent = 0;
      while (sent < chunk.data.size()) {
        const ssize_t n = send(to, chunk.data.data() + sent, chunk.data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
    }
    shutdown(to, SHUT_WR);
  });
  char buffer[65536];
  for (;;) {
    const ssize_t n = recv(from, buffer, sizeof buffer, 0);
    if (requests && n > 5 && std::memcmp(buffer, "POST ", 5) == 0) ++*requests;
    std::lock_guard lock(mutex);
    queue.push_back({Clock::now() + delay, n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string()});
    ready.notify_one();
    if (n <= 0) break;
  }
  sender.join();
}

}  // namespace

DelayProxy::DelayProxy(int upstream_port, int round_trip_ms)
    : upstream_port_(upstream_port), round_trip_ms_(round_trip_ms) {
  listen_fd_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listen_fd_, 64) != 0 ||
      getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    return;
  }
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this, state = state_] {
    for (;;) {
      const int client = accept(listen_fd_, nullptr, nullptr);
      if (client < 0 || state->stopping) {
        if (client >= 0) close(client);
        return;
      }
      ++state->open;
      std::thread([client, state, port = upstream_port_, rtt = round_trip_ms_] {
        const auto half = std::chrono::microseconds(rtt * 500);
        std::this_thread::sleep_for(std::chrono::milliseconds(rtt));  // the handshake
        const int server = ConnectTo(port);
        if (server >= 0) {
          std::thread back(Pump, server, client, half, nullptr);
          Pump(client, server, half, &state->requests);
          back.join();
          close(server);
        }
        close(client);
        --state->open;
      }).detach();
    }
  });
}

DelayProxy::~DelayProxy() {
  state_->stopping = true;
  shutdown(listen_fd_, SHUT_RDWR);
  close(listen_fd_);
  if (acceptor_.joinable()) acceptor_.join();
  for (int i = 0; i < 500 && state_->open > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace zv::bench
