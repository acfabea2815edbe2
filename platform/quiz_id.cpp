#include "platform/quiz_id.h"

#include <cstdint>
#include <random>

namespace zv {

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
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(32);
  for (std::uint8_t b : bytes) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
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
