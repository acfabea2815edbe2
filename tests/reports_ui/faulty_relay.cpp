/*
 * Each accepted connection runs Serve, which reads one whole request and counts the sessions a
 * batch request asks for. Past the limit, it either holds the client without answering or forwards
 * the request and truncates the answer. The fault counter is shared with the server's handler
 * through a copied shared_ptr. Every wait polls in 50 ms steps, so each handler ends when the
 * relay stops.
 */
#include "faulty_relay.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "depot/php_server.h"

namespace zv::testing {
namespace {

// Waits for `fd` to be readable, giving up when the relay stops.
bool WaitReadable(int fd, const std::atomic<bool>& stopping) {
  while (!stopping) {
    pollfd p{fd, POLLIN, 0};
    const int n = poll(&p, 1, 50);
    if (n > 0) return true;
    if (n < 0) return false;
  }
  return false;
}

// The request: its head and as many body bytes as its Content-Length names; empty when the client
// went away first.
std::string ReadRequest(int fd, const std::atomic<bool>& stopping) {
  std::string data;
  char buffer[8192];
  for (;;) {
    const std::size_t head_end = data.find("\r\n\r\n");
    if (head_end != std::string::npos) {
      std::size_t length = 0;
      const std::size_t at = data.find("Content-Length: ");
      // The header is matched only with this exact spelling and only inside the head. stoul reads
      // the digits after the 16-character prefix, e.g. "Content-Length: 12\r\n" gives 12.
      if (at != std::string::npos && at < head_end) length = std::stoul(data.substr(at + 16));
      if (data.size() >= head_end + 4 + length) return data;
    }
    if (!WaitReadable(fd, stopping)) return {};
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
  // A list with no separator counts one session. Each comma, raw or percent-encoded as %2C or %2c,
  // adds one up to the next '&', so "sessions=4%2C5,6" gives 3.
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

void Serve(int client, int upstream_port, FaultyRelay::Fault fault, int max_sessions, std::size_t cut_after,
           std::atomic<int>& faults, const std::atomic<bool>& stopping) {
  const std::string request = ReadRequest(client, stopping);
  if (request.empty()) return;
  // Non-batch requests count 0, so with a max_sessions of 0 or more they are always passed through
  // unchanged.
  const bool faulty = BatchSessions(request) > max_sessions;
  if (faulty) ++faults;
  if (faulty && fault == FaultyRelay::Fault::Stall) {
    // Held until the client gives up on it.
    char byte;
    // Reading and discarding keeps the connection open without an answer, until the client closes
    // it or the relay stops.
    while (WaitReadable(client, stopping) && recv(client, &byte, 1, 0) > 0) {
    }
    return;
  }
  const int server = ConnectToLoopback(upstream_port);
  if (server < 0) return;
  SendAll(server, request.data(), request.size());
  std::string answer;
  char buffer[8192];
  while (WaitReadable(server, stopping)) {
    const ssize_t n = recv(server, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  close(server);
  // The whole answer is gathered before cutting, so exactly the first cut_after bytes reach the
  // client. With the default of 0 the client receives none.
  if (faulty) answer.resize(std::min(answer.size(), cut_after));
  SendAll(client, answer.data(), answer.size());
}

}  // namespace

// faults_ is declared before server_, so it is already set when the handler's capture copies it.
FaultyRelay::FaultyRelay(int upstream_port, Fault fault, int max_sessions, std::size_t cut_after)
    : server_(16, [faults = faults_, upstream_port, fault, max_sessions, cut_after](int client,
                                                                                    const std::atomic<bool>& stopping) {
        Serve(client, upstream_port, fault, max_sessions, cut_after, *faults, stopping);
      }) {}

}  // namespace zv::testing
