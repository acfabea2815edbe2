#pragma once
// Bytes of the video files the media tests write by hand.

#include <cstdint>
#include <string>

namespace zv_test {

// `v` as `bytes` bytes, most significant first (FLV's byte order).
inline std::string BigEndian(std::uint64_t v, int bytes) {
  std::string s;
  for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

}  // namespace zv_test
