#pragma once
// A TCP relay on 127.0.0.1 that adds a round-trip delay: each connection first waits one round trip
// (the handshake of a real link), then every chunk is passed on half a round trip after it arrived,
// in each direction. It also counts the HTTP requests that pass through it.

#include <atomic>
#include <memory>

#include "depot/php_server.h"

namespace zv::bench {

class DelayProxy {
 public:
  DelayProxy(int upstream_port, int round_trip_ms);

  int Port() const { return server_.Port(); }
  int Requests() const { return requests_->load(); }

 private:
  std::shared_ptr<std::atomic<int>> requests_ = std::make_shared<std::atomic<int>>(0);
  zv::testing::LoopbackServer server_;
};

}  // namespace zv::bench
