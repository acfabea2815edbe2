#pragma once
// A relay on 127.0.0.1 in front of a test's web server that lets every request through but the results
// store's batch requests asking for more than `max_sessions` sessions: those it stalls (keeps the
// connection open and never answers) or cuts (passes the first `cut_after` bytes of the answer on, then
// closes the connection). One connection carries one request, as the store's server answers with
// "Connection: close".

#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>

namespace zv::testing {

class FaultyRelay {
 public:
  enum class Fault { Stall, Cut };

  FaultyRelay(int upstream_port, Fault fault, int max_sessions, std::size_t cut_after = 0);
  ~FaultyRelay();
  FaultyRelay(const FaultyRelay&) = delete;
  FaultyRelay& operator=(const FaultyRelay&) = delete;

  int Port() const { return port_; }
  // The batches it stalled or cut so far.
  int Faults() const { return state_->faults.load(); }

  struct State {
    std::atomic<int> faults{0};
    std::atomic<int> open{0};
    std::atomic<bool> stopping{false};
  };

 private:
  int listen_fd_ = -1;
  int port_ = 0;
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::thread acceptor_;
};

}  // namespace zv::testing
