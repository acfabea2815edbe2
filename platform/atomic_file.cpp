#include "platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/error.h"

namespace zv {

namespace {
[[noreturn]] void Fail(Msg id, const std::filesystem::path& path, int err) {
  std::string text = TextF(id, {path.string()});
  if (err != 0) text += std::string(" (") + std::strerror(err) + ")";
  throw Error(id, text);
}
}  // namespace

void WriteFileAtomic(const std::filesystem::path& path, std::string_view data, unsigned mode) {
  std::random_device rd;
  const std::filesystem::path tmp =
      path.parent_path() / ("." + path.filename().string() + ".tmp" + std::to_string(rd() & 0xFFFFFF));
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) Fail(Msg::CannotWriteFile, path, errno);
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      Fail(Msg::CannotWriteFile, path, err);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    Fail(Msg::CannotWriteFile, path, err);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    Fail(Msg::CannotWriteFile, path, err);
  }
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(Msg::CannotReadFile, path, errno);
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) Fail(Msg::CannotReadFile, path, errno);
  return ss.str();
}

}  // namespace zv
