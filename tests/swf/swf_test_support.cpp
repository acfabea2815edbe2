/*
 * Gives the SWF tests byte-level helpers. Hex and ToHex convert between spaced hex text and byte
 * vectors. StreamBytes and TagBytes capture what an FSWFStream or a tag writes, Inflate undoes
 * zlib compression, and MakeJpeg encodes a flat grey picture in memory with libjpeg.
 * CheckWithIndependentParser writes a movie to a temporary file and runs node on the check script
 * in a child process, sending standard output and error to sibling files. It waits for the child,
 * reads those files back and deletes all three.
 */
#include "swf_test_support.h"

#include <fcntl.h>
#include <jpeglib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tests/build_paths.h"

namespace zvtest {

// Builds one byte from each two hex digits, high nibble first, and skips any other character. So
// "A0 0012" gives A0 00 12, and a lone trailing digit is dropped because a byte is pushed only
// when its second nibble arrives.
Bytes Hex(std::string_view hex) {
  Bytes out;
  int nibbles = 0, value = 0;
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else
      continue;
    value = value * 16 + v;
    if (++nibbles == 2) {
      out.push_back(static_cast<std::uint8_t>(value));
      // Both counters restart so the next digit begins a new byte.
      nibbles = value = 0;
    }
  }
  return out;
}

std::string ToHex(const Bytes& bytes) {
  std::string s;
  // Room for two digits, the space and the terminating null.
  char buf[4];
  for (auto b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", b);
    s += buf;
  }
  // Drops the final space, so {0xA0, 0x12} gives "A0 12"; an empty input stays an empty string.
  if (!s.empty()) s.pop_back();
  return s;
}

Bytes StreamBytes(zv::FSWFStream& stream) {
  // Sized from GetSize before WriteToMemory copies the content into it.
  Bytes out(stream.GetSize());
  stream.WriteToMemory(out.data());
  return out;
}

Bytes TagBytes(zv::FObj& tag) {
  zv::FSWFStream s;
  tag.WriteToStream(s);
  return StreamBytes(s);
}

// Inflates in 16 KiB passes until inflate returns anything but Z_OK. Only Z_STREAM_END counts as a
// complete stream, so truncated or corrupt input throws.
Bytes Inflate(const std::uint8_t* data, std::size_t size) {
  z_stream z{};
  inflateInit(&z);
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  Bytes out;
  std::uint8_t buf[16384];
  int rc;
  do {
    z.next_out = buf;
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    // Appends only the part of buf filled in this pass: 16384 minus what is left in avail_out.
    out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
  } while (rc == Z_OK);
  inflateEnd(&z);
  // The zlib state is released before the throw, so a failure leaks nothing.
  if (rc != Z_STREAM_END) throw std::runtime_error("inflate failed");
  return out;
}

Bytes MakeJpeg(int width, int height) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long mem_size = 0;
  // libjpeg allocates and grows mem itself; after jpeg_finish_compress, mem and mem_size describe
  // the whole file.
  jpeg_mem_dest(&c, &mem, &mem_size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // Defaults must come after in_color_space is set, because jpeg_set_defaults chooses them from
  // it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 80, TRUE);
  jpeg_start_compress(&c, TRUE);
  // One mid-grey row (0x80 on all three channels), written again for every scanline.
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3, 0x80);
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  // The bytes are copied out before the compressor and its buffer are released.
  Bytes out(mem, mem + mem_size);
  jpeg_destroy_compress(&c);
  free(mem);
  return out;
}

namespace {
// Reads until end of file; a read error also ends the loop, keeping what was read so far.
std::string ReadAll(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
  return s;
}
}  // namespace

IndependentCheckResult CheckWithIndependentParser(const std::string& movie) {
  IndependentCheckResult result;
  namespace fs = std::filesystem;
  // The process id in the name keeps test processes that run at the same time from sharing a file.
  const fs::path file = fs::temp_directory_path() / ("zv_swfcheck_" + std::to_string(getpid()) + ".swf");
  std::ofstream(file, std::ios::binary).write(movie.data(), static_cast<std::streamsize>(movie.size()));
  const fs::path out_file = file.string() + ".out", err_file = file.string() + ".err";
  const pid_t pid = fork();
  // In the child, descriptors 1 and 2 point at the two files before exec, so node's output lands
  // there. If execvp returns, the message goes to the error file, and _exit(127) leaves the
  // parent's buffers and exit handlers alone.
  if (pid == 0) {
    const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(err, 2);
    const char* argv[] = {"node", ZV_SWF_CHECK_SCRIPT, file.c_str(), nullptr};
    execvp("node", const_cast<char* const*>(argv));
    std::fputs("The SWF check needs Node.js (node) on the PATH; scripts/install-deps.sh installs it.\n", stderr);
    _exit(127);
  }
  int status = 0;
  // The files are read only after the child has ended, so they are complete.
  waitpid(pid, &status, 0);
  {
    const int fd = open(out_file.c_str(), O_RDONLY);
    result.out = ReadAll(fd);
    close(fd);
    const int fe = open(err_file.c_str(), O_RDONLY);
    result.err = ReadAll(fe);
    close(fe);
  }
  fs::remove(file);
  fs::remove(out_file);
  fs::remove(err_file);
  // Success needs a normal exit with status 0; a signal or the 127 from a missing node gives
  // false.
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

}  // namespace zvtest

// fontconfig keeps its configuration for the life of the process; the leak checker should not count it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
