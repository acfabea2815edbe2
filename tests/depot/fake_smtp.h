#pragma once
// A one-connection SMTP server on 127.0.0.1 for the tests of the e-mail script: it accepts every command and
// keeps the envelope and the message.

#include <string>
#include <thread>

namespace zv::testing {

class FakeSmtp {
 public:
  FakeSmtp();
  ~FakeSmtp();
  FakeSmtp(const FakeSmtp&) = delete;
  FakeSmtp& operator=(const FakeSmtp&) = delete;
  int port() const { return port_; }
  // Waits for the conversation to end; the two records below are complete afterwards.
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  std::string envelope;
  std::string message;

 private:
  void Serve();

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace zv::testing
