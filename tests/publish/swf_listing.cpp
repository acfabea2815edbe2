/*
 * Reads SWF movie bytes for tests. ParseSwf checks the 8-byte header, inflates a CWS body with
 * zlib, reads the stage size, frame rate and frame count, and splits the body into top-level tags
 * up to the End tag. ParseActions, ExportName, FontCodes and PlaceDepth then decode the bodies of
 * single tags. Malformed input throws std::runtime_error.
 */
#include "swf_listing.h"

#include <zlib.h>

#include <stdexcept>
#include <vector>

namespace zv::testing {

// Little-endian: bytes 0x34 0x12 give 0x1234. Throws when both bytes are not present.
std::uint16_t Ui16(const std::string& body, std::size_t at) {
  if (at + 2 > body.size()) throw std::runtime_error("short body");
  return static_cast<std::uint16_t>(static_cast<unsigned char>(body[at]) |
                                    (static_cast<unsigned char>(body[at + 1]) << 8));
}

namespace {
// Two Ui16 halves, low half first, so both halves are range-checked.
std::uint32_t Ui32(const std::string& b, std::size_t at) {
  return Ui16(b, at) | (static_cast<std::uint32_t>(Ui16(b, at + 2)) << 16);
}
}  // namespace

SwfFile ParseSwf(const std::string& bytes) {
  SwfFile f;
  if (bytes.size() < 8) throw std::runtime_error("not a movie");
  f.signature = bytes.substr(0, 3);
  f.version = static_cast<unsigned char>(bytes[3]);
  // The length field counts the whole file, so the body is length - 8 bytes.
  const std::uint32_t length = Ui32(bytes, 4);
  std::string body;
  if (f.signature == "CWS") {
    body.resize(length - 8);
    uLongf out = length - 8;
    // The inflated size must equal the declared body length exactly.
    if (uncompress(reinterpret_cast<Bytef*>(body.data()), &out, reinterpret_cast<const Bytef*>(bytes.data() + 8),
                   bytes.size() - 8) != Z_OK ||
        out != length - 8) {
      throw std::runtime_error("bad zlib body");
    }
  } else if (f.signature == "FWS") {
    body = bytes.substr(8);
    if (body.size() != length - 8) throw std::runtime_error("length field differs from the file");
  } else {
    throw std::runtime_error("bad signature");
  }
  // RECT: 5 bits width, then four values.
  const int nbits = static_cast<unsigned char>(body[0]) >> 3;
  // Bits are read most significant first within each byte.
  auto bit = [&](std::size_t i) { return (static_cast<unsigned char>(body[i / 8]) >> (7 - i % 8)) & 1; };
  std::size_t pos = 5;
  std::int32_t values[4];
  for (int k = 0; k < 4; ++k) {
    std::int32_t x = 0;
    for (int i = 0; i < nbits; ++i) x = (x << 1) | bit(pos++);
    // Sign extension: with nbits 5, raw 30 (11110) becomes 30 - 32 = -2.
    if (nbits > 0 && (x >> (nbits - 1)) & 1) x -= (1 << nbits);
    values[k] = x;
  }
  // The values come in the order xmin, xmax, ymin, ymax; only the maxima are kept.
  f.xmax = values[1];
  f.ymax = values[3];
  // The rectangle is padded to a whole byte. The frame rate is 8.8 fixed-point, so p + 1 holds its
  // integer part.
  std::size_t p = (pos + 7) / 8;
  f.frame_rate = static_cast<unsigned char>(body[p + 1]);
  f.frame_count = Ui16(body, p + 2);
  p += 4;
  while (p < body.size()) {
    const std::uint16_t head = Ui16(body, p);
    p += 2;
    // A tag header is code << 6 | length; a length of 0x3F means the real length follows in 4
    // bytes.
    std::uint32_t len = head & 0x3F;
    if (len == 0x3F) {
      len = Ui32(body, p);
      p += 4;
    }
    if (p + len > body.size()) throw std::runtime_error("tag runs past the end");
    const int code = head >> 6;
    // The End tag stops the scan and is not stored.
    if (code == 0) break;
    f.tags.push_back({code, body.substr(p, len)});
    p += len;
  }
  return f;
}

std::vector<SwfAction> ParseActions(const std::string& b) {
  std::vector<SwfAction> out;
  std::size_t p = 0;
  while (p < b.size()) {
    const int code = static_cast<unsigned char>(b[p++]);
    if (code == 0) break;
    // Codes below 0x80 carry no data; higher codes carry a 2-byte length and their data.
    if (code < 0x80) {
      SwfAction a;
      a.code = code;
      out.push_back(a);
      continue;
    }
    const std::uint16_t len = Ui16(b, p);
    p += 2;
    const std::string data = b.substr(p, len);
    p += len;
    // Actions other than Push keep their raw data in text.
    if (code != 0x96) {
      SwfAction a;
      a.code = code;
      a.text = data;
      out.push_back(a);
      continue;
    }
    std::size_t q = 0;
    while (q < data.size()) {
      const int type = static_cast<unsigned char>(data[q++]);
      SwfAction a;
      a.code = code;
      if (type == 0) {
        // A string push runs up to its terminating zero.
        const std::size_t end = data.find('\0', q);
        a.text = data.substr(q, end - q);
        a.is_string = true;
        q = end + 1;
      } else if (type == 7) {
        a.value = static_cast<std::int32_t>(Ui32(data, q));
        q += 4;
      } else if (type == 5) {
        a.value = static_cast<unsigned char>(data[q++]);
      } else {
        throw std::runtime_error("push type not expected here");
      }
      out.push_back(a);
    }
  }
  return out;
}

std::string ExportName(const std::string& body, std::uint16_t* id) {
  // Body layout: asset count, then id, then the zero-terminated name.
  if (Ui16(body, 0) != 1) throw std::runtime_error("more than one asset");
  if (id) *id = Ui16(body, 2);
  return body.substr(4, body.find('\0', 4) - 4);
}

std::vector<std::uint16_t> FontCodes(const std::string& body) {
  const auto u8 = [&](std::size_t at) { return static_cast<unsigned char>(body.at(at)); };
  const auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(u8(at) | u8(at + 1) << 8); };
  // Flag bit 0x08 selects 4-byte offsets. Byte 4 is the name length and the name starts at 5. With
  // a name of length 5 and 3 glyphs with narrow offsets, the count is at 10, the table at 12 and
  // the code-table offset at 18.
  const bool wide_offsets = (u8(2) & 0x08) != 0;
  const std::size_t count_at = 5 + u8(4);
  const std::size_t glyphs = u16(count_at);
  const std::size_t table = count_at + 2;
  const std::size_t code_offset_at = table + glyphs * (wide_offsets ? 4 : 2);
  const std::size_t code_offset = wide_offsets
                                      ? u16(code_offset_at) | static_cast<std::size_t>(u16(code_offset_at + 2)) << 16
                                      : u16(code_offset_at);
  std::vector<std::uint16_t> codes;
  // The code-table offset is relative to the start of the offset table.
  for (std::size_t i = 0; i < glyphs; ++i) codes.push_back(u16(table + code_offset + 2 * i));
  return codes;
}

}  // namespace zv::testing
