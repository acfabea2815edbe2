#pragma once
// Runs PHP's built-in web server on 127.0.0.1 over a document root for the scripts under test, and sends
// plain HTTP/1.0 requests to it.

#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zv::testing {

struct HttpReply {
  int status = 0;  // 0 when no answer came
  std::string headers;
  std::string body;
};

using FormFields = std::vector<std::pair<std::string, std::string>>;

std::string UrlEncode(const std::string& text);
// A TCP socket connected to 127.0.0.1:`port` from the loopback address `source`, or -1.
int ConnectToLoopback(int port, const std::string& source = "127.0.0.1");
// A socket listening on a free port of 127.0.0.1, whose number goes to `port`, or -1.
int ListenOnLoopback(int& port, int backlog);

// A server on a free port of 127.0.0.1 that runs `serve` for each connection on a thread of its own and
// closes the connection after it. `serve` may watch `stopping`, set when the server goes; the destructor
// waits a few seconds for the connections still open.
class LoopbackServer {
 public:
  using Serve = std::function<void(int client, const std::atomic<bool>& stopping)>;
  LoopbackServer(int backlog, Serve serve);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  int Port() const { return port_; }

 private:
  struct State {
    std::atomic<int> open{0};
    std::atomic<bool> stopping{false};
  };
  int fd_ = -1;
  int port_ = 0;
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::thread acceptor_;
};
std::string EncodeForm(const FormFields& fields);

// Lays the server script `script` into `folder` under its own name as the export deploys it: with the answer
// functions of the PHP folder `php_folder` ("zv_answer.php"), which every script requires from its own folder,
// beside it.
void DeployServerScript(const std::filesystem::path& script, const std::filesystem::path& php_folder,
                        const std::filesystem::path& folder);

// Where the server listens: 127.0.0.1 on an IPv4 socket, or the same address on a dual-stack IPv6 socket
// ([::ffff:127.0.0.1]), which hands every IPv4 client to the script as an IPv4-mapped address
// (REMOTE_ADDR "::ffff:a.b.c.d") as a server listening on [::] does, while taking loopback clients only.
enum class Listen { Ipv4, DualStack };

class PhpServer {
 public:
  // Starts "php -S 127.0.0.1:<free port> -t root" with `workers` worker processes, in a process group of
  // its own so that the workers end with it; Running() tells whether it answers.
  PhpServer(const std::string& php, const std::filesystem::path& root, int workers = 1, Listen listen = Listen::Ipv4);
  ~PhpServer();
  PhpServer(const PhpServer&) = delete;
  PhpServer& operator=(const PhpServer&) = delete;

  bool Running() const { return ready_; }
  int Port() const { return port_; }
  // Waits for PHP's log (a line per connection accepted and closed, and per request) to hold `text` after its
  // start line and after the text an earlier wait found; false when it did not come within the scaled limit.
  // The log keeps its latest lines only (tens of kilobytes): wait for a line soon after what makes it.
  bool WaitForLog(const std::string& text) const;
  HttpReply Get(const std::string& path_and_query) const;
  HttpReply Post(const std::string& path, const FormFields& fields) const;
  // The same from another loopback address (127.0.0.0/8 all reaches this host), as another client would.
  HttpReply PostFrom(const std::string& source, const std::string& path, const FormFields& fields) const;

 private:
  enum class StartResult { Listening, EndedBeforeListening, Failed };
  struct Log;
  StartResult Start(const std::string& php, const std::filesystem::path& root, int workers, Listen listen);
  HttpReply Send(const std::string& request, const std::string& source = "127.0.0.1") const;

  pid_t pid_ = -1;
  int port_ = 0;
  bool ready_ = false;
  std::unique_ptr<Log> log_;
};

}  // namespace zv::testing
