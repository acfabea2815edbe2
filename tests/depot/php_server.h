#pragma once
// Runs PHP's built-in web server on 127.0.0.1 over a document root for the scripts under test, and sends
// plain HTTP/1.0 requests to it.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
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
std::string EncodeForm(const FormFields& fields);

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
