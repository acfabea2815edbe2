#pragma once
// A relay on 127.0.0.1 in front of a test's web server that lets every request through but the results
// store's batch requests asking for more than `max_sessions` sessions: those it stalls (keeps the
// connection open and never answers) or cuts (passes the first `cut_after` bytes of the answer on, then
// closes the connection). One connection carries one request, as the store's server answers with
// "Connection: close".

#include <atomic>
#include <cstddef>
#include <memory>

#include "depot/php_server.h"

namespace zv::testing {

class FaultyRelay {
 public:
  enum class Fault { Stall, Cut };

  FaultyRelay(int upstream_port, Fault fault, int max_sessions, std::size_t cut_after = 0);

  int Port() const { return server_.Port(); }
  // The batches it stalled or cut so far.
  int Faults() const { return faults_->load(); }

 private:
  std::shared_ptr<std::atomic<int>> faults_ = std::make_shared<std::atomic<int>>(0);
  LoopbackServer server_;
};

}  // namespace zv::testing
