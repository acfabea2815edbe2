/*
 * Relays each accepted loopback connection to the upstream port, one Pump per direction, after
 * first waiting a full round trip. Each Pump stamps the chunks it receives with a due time and
 * queues them for its own sender thread, so the delays of successive chunks overlap instead of
 * adding up.
 */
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

#include "depot/php_server.h"

namespace zv::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Turning off Nagle's algorithm keeps small delayed chunks from being held back further by the
// kernel.
int ConnectTo(int port) {
  const int fd = zv::testing::ConnectToLoopback(port);
  const int one = 1;
  if (fd >= 0) setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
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
    // Half-closing passes the end of the stream on, so the far side's recv returns 0 and its own
    // Pump ends.
    shutdown(to, SHUT_WR);
  });
  char buffer[65536];
  for (;;) {
    const ssize_t n = recv(from, buffer, sizeof buffer, 0);
    // Only a chunk that begins with POST is counted, and only once per chunk.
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
    : server_(64, [requests = requests_, upstream_port, round_trip_ms](int client, const std::atomic<bool>&) {
        // Half the round trip in microseconds: 100 ms gives 50,000 µs of delay in each direction.
        const auto half = std::chrono::microseconds(round_trip_ms * 500);
        std::this_thread::sleep_for(std::chrono::milliseconds(round_trip_ms));  // the handshake
        const int server = ConnectTo(upstream_port);
        if (server >= 0) {
          // Responses are pumped on their own thread; only the requests direction feeds the
          // counter.
          std::thread back(Pump, server, client, half, nullptr);
          Pump(client, server, half, requests.get());
          back.join();
          close(server);
        }
      }) {}

}  // namespace zv::bench
