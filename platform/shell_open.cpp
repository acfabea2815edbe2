#include "platform/shell_open.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace zv {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The scheme of an address ("http" of "http://..."), or empty for a plain path.
std::string SchemeOf(std::string_view target) {
  if (target.empty() || target[0] == '/') return std::string();
  std::string scheme;
  for (char c : target) {
    if (c == ':') return scheme;
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (!scheme.empty() && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return std::string();
    scheme.push_back(Lower(c));
  }
  return std::string();
}

std::string FindInPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t i = 0;
  while (i <= dirs.size()) {
    std::size_t j = dirs.find(':', i);
    if (j == std::string::npos) j = dirs.size();
    const std::string candidate = (j > i ? dirs.substr(i, j - i) : std::string(1, '.')) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    i = j + 1;
  }
  return std::string();
}

}  // namespace

bool IsOpenableTarget(std::string_view target) {
  if (target.empty() || target.find('\0') != std::string_view::npos) return false;
  const std::string scheme = SchemeOf(target);
  return scheme.empty() || scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "ftp";
}

bool OpenWithShell(std::string_view target) {
  if (!IsOpenableTarget(target)) return false;
  std::string arg(target);
  // A relative path starting with "-" would read as an option.
  if (SchemeOf(arg).empty() && arg[0] == '-') arg = "./" + arg;
  const std::string program = FindInPath("xdg-open");
  if (program.empty()) return false;

  // Everything the child needs is prepared before fork; the child only calls async-signal-safe
  // functions. An intermediate child lets the opener run on without leaving a zombie behind.
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), arg.data(), nullptr};
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::setsid();  // detached from the program's terminal and process group
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      const int null_fd = ::open("/dev/null", O_RDWR);
      if (null_fd >= 0) {
        ::dup2(null_fd, STDIN_FILENO);
        if (null_fd > STDERR_FILENO) ::close(null_fd);
      }
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::_exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace zv
