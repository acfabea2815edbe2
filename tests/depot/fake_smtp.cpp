/*
 * Runs a one-connection SMTP listener on the loopback address. The constructor binds a free port
 * and starts Serve on a thread. Serve answers one client line by line and fills envelope and
 * message. The destructor shuts the listener before joining.
 */
#include "depot/fake_smtp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zv::testing {

FakeSmtp::FakeSmtp() {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // Port 0 lets the system pick a free port, which getsockname reads back; on any failure port_
  // stays 0 and no thread starts.
  if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener_, 1) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    return;
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

FakeSmtp::~FakeSmtp() {
  // Shutting the listener down makes a pending accept fail, so Serve returns and the join cannot
  // hang.
  shutdown(listener_, SHUT_RDWR);
  close(listener_);
  if (thread_.joinable()) thread_.join();
}

void FakeSmtp::Serve() {
  const int fd = accept(listener_, nullptr, nullptr);
  if (fd < 0) return;
  auto say = [fd](const std::string& line) { send(fd, line.data(), line.size(), MSG_NOSIGNAL); };
  say("220 fake ready\r\n");
  std::string buffer;
  bool in_data = false;
  char chunk[4096];
  for (;;) {
    const size_t end = buffer.find(in_data ? "\r\n.\r\n" : "\r\n");
    if (end == std::string::npos) {
      const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      buffer.append(chunk, static_cast<size_t>(n));
      continue;
    }
    if (in_data) {
      // The message keeps the line break ending its last line but not the dot line; erasing end +
      // 5 drops the whole terminator.
      message = buffer.substr(0, end + 2);
      buffer.erase(0, end + 5);
      in_data = false;
      say("250 queued\r\n");
      continue;
    }
    const std::string line = buffer.substr(0, end);
    buffer.erase(0, end + 2);
    if (line.rfind("EHLO", 0) == 0) {
      say("250-fake\r\n250 8BITMIME\r\n");
    } else if (line == "DATA") {
      in_data = true;
      say("354 go on\r\n");
    } else if (line == "QUIT") {
      say("221 bye\r\n");
      break;
    } else {
      envelope += line + "\n";
      say("250 ok\r\n");
    }
  }
  close(fd);
}

}  // namespace zv::testing
