#pragma once
// A TCP relay on 127.0.0.1 that adds a round-trip delay: each connection first waits one round trip
// (the handshake of a real link), then every chunk is passed on half a round trip after it arrived,
// in each direction. It also counts the HTTP requests that pass through it.

#include <atomic>
#include <memory>
#include <thread>

namespace zv::bench {

class DelayProxy {
 public:
  DelayProxy(int upstream_port, int round_trip_ms);
  ~DelayProxy();
  DelayProxy(const DelayProxy&) = delete;
  DelayProxy& operator=(const DelayProxy&) = delete;

  int Port() const { return port_; }
  int Requests() const { return state_->requests.load(); }

  struct State {
    std::atomic<int> requests{0};
    std::atomic<int> open{0};
    std::atomic<bool> stopping{false};
  };

 private:
  int listen_fd_ = -1;
  int port_ = 0;
  int upstream_port_;
  int round_trip_ms_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::thread acceptor_;
};

}  // namespace zv::bench
