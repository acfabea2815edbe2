/*
 * Encodes and decodes standard Base64 with "=" padding. Encoding packs each three bytes into a
 * 24-bit value and emits four 6-bit indexes into the alphabet, padding a one- or two-byte tail.
 * Decoding maps characters back through a table built at compile time and accepts padding only in
 * the last group. The length functions let callers size their buffers before converting.
 */
#include "platform/base64.h"

#include <array>
#include <cstdint>

namespace zv {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
  std::array<std::int8_t, 256> t{};
  // Every byte outside the alphabet maps to -1, including '=', and the decoder treats -1 as
  // invalid.
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return t;
}
constexpr auto kDecode = MakeDecodeTable();

int Value(char c) { return kDecode[static_cast<unsigned char>(c)]; }

}  // namespace

// For example, 4 bytes give (4 + 2) / 3 * 4 = 8 characters, with the last group padded.
std::size_t Base64EncodedLength(std::size_t byte_count) { return (byte_count + 2) / 3 * 4; }

void EncodeBase64Buffer(const void* source, char* dest, std::size_t count) {
  const auto* s = static_cast<const unsigned char*>(source);
  std::size_t i = 0;
  for (; i + 3 <= count; i += 3) {
    const std::uint32_t v = (s[i] << 16) | (s[i + 1] << 8) | s[i + 2];
    *dest++ = kAlphabet[(v >> 18) & 63];
    *dest++ = kAlphabet[(v >> 12) & 63];
    *dest++ = kAlphabet[(v >> 6) & 63];
    *dest++ = kAlphabet[v & 63];
  }
  const std::size_t tail = count - i;
  if (tail == 0) return;
  // With one byte 0x4D left over, v is 0x4D0000. That yields indexes 19 and 16, followed by "==".
  const std::uint32_t v = (s[i] << 16) | (tail == 2 ? s[i + 1] << 8 : 0);
  *dest++ = kAlphabet[(v >> 18) & 63];
  *dest++ = kAlphabet[(v >> 12) & 63];
  *dest++ = tail == 2 ? kAlphabet[(v >> 6) & 63] : '=';
  *dest++ = '=';
}

std::string EncodeBase64String(std::string_view bytes) {
  std::string out(Base64EncodedLength(bytes.size()), '\0');
  EncodeBase64Buffer(bytes.data(), out.data(), bytes.size());
  return out;
}

std::size_t Base64DecodedLength(std::string_view text) {
  const std::size_t n = text.size();
  if (n == 0 || n % 4 != 0) return 0;
  std::size_t len = n / 4 * 3;
  // Two padding characters mean the last group held one byte, and one means two. For example,
  // "TQ==" gives 3 - 2 = 1. Since n is a nonzero multiple of 4, n - 2 is always in range.
  if (text[n - 2] == '=') {
    len -= 2;
  } else if (text[n - 1] == '=') {
    len -= 1;
  }
  return len;
}

bool DecodeBase64Buffer(std::string_view text, char* dest) {
  const std::size_t n = text.size();
  if (n % 4 != 0) return false;
  for (std::size_t g = 0; g < n; g += 4) {
    const bool last = g + 4 == n;
    const int a = Value(text[g]);
    const int b = Value(text[g + 1]);
    if (a < 0 || b < 0) return false;
    *dest++ = static_cast<char>((a << 2) | (b >> 4));
    // A '=' stops decoding only in the last group. Anywhere earlier, Value returns -1 and decoding
    // fails, so the bytes written always equal Base64DecodedLength.
    if (last && text[g + 2] == '=') return true;
    const int c = Value(text[g + 2]);
    if (c < 0) return false;
    *dest++ = static_cast<char>(((b & 15) << 4) | (c >> 2));
    if (last && text[g + 3] == '=') return true;
    const int d = Value(text[g + 3]);
    if (d < 0) return false;
    *dest++ = static_cast<char>(((c & 3) << 6) | d);
  }
  return true;
}

std::string DecodeBase64String(std::string_view text) {
  if (text.size() % 4 != 0) return std::string();
  // The string is sized by Base64DecodedLength, and the decoder then overwrites exactly that many
  // placeholder bytes.
  std::string out(Base64DecodedLength(text), '.');
  if (!DecodeBase64Buffer(text, out.data())) return std::string();
  return out;
}

}  // namespace zv
