#include "platform/quiz_id.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <random>

namespace zv {

namespace {

std::string HexDigits(const std::uint8_t* bytes, std::size_t count, const char* digits) {
  std::string out;
  out.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
  return out;
}

}  // namespace

std::string NewQuizId() {
  std::random_device rd;
  std::uint8_t bytes[16];
  for (int i = 0; i < 16; i += 4) {
    const std::uint32_t v = rd();
    for (int k = 0; k < 4; ++k) bytes[i + k] = static_cast<std::uint8_t>(v >> (8 * k));
  }
  // Version 4 (random) and the RFC 4122 variant, so the value is a well-formed GUID.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  return HexDigits(bytes, sizeof bytes, "0123456789ABCDEF");
}

std::string NewReadKey() {
  std::uint8_t bytes[32];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  // Without getrandom (an old kernel), the library's device reads the same kernel source; it
  // throws rather than hand out a predictable value.
  if (got < sizeof bytes) {
    std::random_device rd("/dev/urandom");
    for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<std::uint8_t>(rd());
  }
  return HexDigits(bytes, sizeof bytes, "0123456789abcdef");
}

bool IsValidReadKey(const std::string& key) {
  if (key.size() < 32 || key.size() > 128) return false;
  for (const char c : key) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

std::string ProgramVersionString() {
#ifdef ZV_VERSION
  std::string v = ZV_VERSION;
#else
  std::string v;
#endif
  if (v.empty()) return "2.00";
  // The project version may have fewer than four parts.
  int dots = 0;
  for (char c : v) dots += c == '.';
  for (; dots < 3; ++dots) v += ".0";
  return v;
}

}  // namespace zv
