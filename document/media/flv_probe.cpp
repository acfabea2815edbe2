/*
 * Reads the width, height and duration of an FLV video from its "onMetaData" script tag, checking
 * every length in the file against the bytes at hand. A Reader walks the header and tags; once a
 * read would pass the end it stays failed and returns zeros, so callers test ok() after a group of
 * reads. ReadValue and ReadProperties recurse through the AMF0 value, skip everything but numbers,
 * and record the top-level ones in a Found. ProbeFlvBytes turns those into pixel sizes and whole
 * seconds, and the file and query functions wrap it.
 */
#include "document/media/flv_probe.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>

#include "platform/rounding.h"

namespace zv {

namespace {

// The metadata tag comes first in every file we know of; a file is read no further than this.
constexpr std::size_t kReadLimit = 4u << 20;
// At most 64 tags are examined and nesting past 32 levels is refused, bounding the work and
// recursion any file can cause.
constexpr int kMaxTags = 64;
constexpr int kMaxDepth = 32;

// AMF0 value markers.
enum : std::uint8_t {
  kNumber = 0x00,
  kBoolean = 0x01,
  kString = 0x02,
  kObject = 0x03,
  kNull = 0x05,
  kUndefined = 0x06,
  kReference = 0x07,
  kEcmaArray = 0x08,
  kObjectEnd = 0x09,
  kStrictArray = 0x0A,
  kDate = 0x0B,
  kLongString = 0x0C,
};

class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}

  bool ok() const { return ok_; }
  // Zero once any read has failed, which also ends the tag loop in ProbeFlvBytes.
  std::size_t left() const { return ok_ ? data_.size() - pos_ : 0; }

  // Big-endian: bytes 0x01 0x02 read with Uint(2) give 0x0102 = 258.
  std::uint32_t Uint(int bytes) {
    if (!Need(static_cast<std::size_t>(bytes))) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<std::uint8_t>(data_[pos_++]);
    return v;
  }
  double Double() {
    if (!Need(8)) return 0;
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | static_cast<std::uint8_t>(data_[pos_++]);
    return std::bit_cast<double>(bits);
  }
  std::string_view Bytes(std::size_t n) {
    if (!Need(n)) return {};
    std::string_view s = data_.substr(pos_, n);
    pos_ += n;
    return s;
  }
  void Skip(std::size_t n) { Bytes(n); }

 private:
  bool Need(std::size_t n) {
    // Once false, ok_ stays false; pos_ never passes the end, so the subtraction cannot wrap.
    if (!ok_ || data_.size() - pos_ < n) ok_ = false;
    return ok_;
  }
  std::string_view data_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// The flags tell a property that was present apart from one that is merely zero.
struct Found {
  bool width = false, height = false, duration = false;
  double w = 0, h = 0, d = 0;
};

bool ReadValue(Reader& r, int depth, const std::string_view* name, Found* found);

// Properties of an object or ECMA array up to the empty name followed by the end marker.
bool ReadProperties(Reader& r, int depth, Found* found) {
  while (r.ok()) {
    // Each property is a 2-byte name length, the name, then a value; a zero length marks the end.
    const std::uint32_t len = r.Uint(2);
    const std::string_view name = r.Bytes(len);
    if (!r.ok()) return false;
    if (len == 0) {
      // The end marker; some writers leave it out at the very end of the tag.
      if (r.left() == 0) return true;
      return r.Uint(1) == kObjectEnd && r.ok();
    }
    if (!ReadValue(r, depth + 1, &name, found)) return false;
  }
  return false;
}

bool ReadValue(Reader& r, int depth, const std::string_view* name, Found* found) {
  // The metadata value itself is read at depth 0 and ReadProperties reads its values at depth + 1,
  // so a "width" directly in the metadata arrives at depth 1, while one inside a nested object
  // arrives at depth 2 and is ignored.
  if (depth > kMaxDepth) return false;
  const std::uint8_t marker = static_cast<std::uint8_t>(r.Uint(1));
  if (!r.ok()) return false;
  switch (marker) {
    case kNumber: {
      const double v = r.Double();
      // Only the top-level properties of the metadata describe the video.
      if (found && name && depth == 1 && std::isfinite(v)) {
        if (*name == "width") found->width = true, found->w = v;
        if (*name == "height") found->height = true, found->h = v;
        if (*name == "duration") found->duration = true, found->d = v;
      }
      return r.ok();
    }
    case kBoolean:
      r.Skip(1);
      return r.ok();
    case kString:
      r.Skip(r.Uint(2));
      return r.ok();
    case kLongString:
      r.Skip(r.Uint(4));
      return r.ok();
    case kNull:
    case kUndefined:
      return true;
    case kReference:
      r.Skip(2);
      return r.ok();
    case kDate:
      r.Skip(10);
      return r.ok();
    case kObject:
      return ReadProperties(r, depth, found);
    case kEcmaArray:
      r.Skip(4);
      return r.ok() && ReadProperties(r, depth, found);
    // Array elements carry no names and get no Found, so numbers in them are never recorded.
    case kStrictArray: {
      const std::uint32_t count = r.Uint(4);
      for (std::uint32_t i = 0; i < count && r.ok(); ++i) {
        if (!ReadValue(r, depth + 1, nullptr, nullptr)) return false;
      }
      return r.ok();
    }
    default:
      return false;
  }
}

// A pixel size as the player takes it: a whole positive number that fits.
bool SizeValue(double v, int& out) {
  // The negated test also turns away NaN; 640.0 gives 640, while 0 or 20000 leave the caller's
  // value alone.
  if (!(v >= 1 && v <= 16384)) return false;
  out = static_cast<int>(RoundHalfEven(v));
  return true;
}

}  // namespace

bool ProbeFlvBytes(std::string_view bytes, FlvVideoInfo& info) {
  info = FlvVideoInfo{};
  Reader r(bytes);
  if (r.Bytes(3) != "FLV") return false;
  r.Skip(2);  // version, stream flags
  const std::uint32_t header_size = r.Uint(4);
  // A header size under 9 or beyond the data ends the probe.
  if (!r.ok() || header_size < 9 || header_size > bytes.size()) return false;
  Reader body(bytes.substr(header_size));
  body.Skip(4);  // size of the tag before the first: 0
  // A tag needs 11 header bytes: the type byte, a 3-byte size, and the 7 skipped bytes.
  for (int tag = 0; tag < kMaxTags && body.left() >= 11; ++tag) {
    const std::uint8_t type = static_cast<std::uint8_t>(body.Uint(1) & 0x1F);
    const std::uint32_t size = body.Uint(3);
    body.Skip(7);  // time stamp, its extension, stream id
    const std::string_view data = body.Bytes(size);
    if (!body.ok()) return false;
    // If this trailing size is cut off, body fails and the loop ends after this tag, but the tag
    // just read is still examined.
    body.Skip(4);  // size of this tag
    if (type != 18) continue;
    Reader script(data);
    if (script.Uint(1) != kString) continue;
    // Only the first script tag named "onMetaData" is parsed; the function returns after it
    // whether or not both sizes were found.
    if (script.Bytes(script.Uint(2)) != "onMetaData" || !script.ok()) continue;
    Found found;
    ReadValue(script, 0, nullptr, &found);  // values read before damage still count
    bool have_width = found.width && SizeValue(found.w, info.width);
    bool have_height = found.height && SizeValue(found.h, info.height);
    if (!have_width) info.width = 320;
    if (!have_height) info.height = 240;
    // The range check before rounding keeps the cast to int from overflowing; a negative duration
    // leaves 0.
    if (found.duration && found.d >= 0 && found.d < static_cast<double>(std::numeric_limits<int>::max())) {
      info.duration = static_cast<int>(RoundHalfEven(found.d));
    }
    return have_width && have_height;
  }
  return false;
}

bool ProbeFlvFile(const std::string& file, FlvVideoInfo& info) {
  info = FlvVideoInfo{};
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  // At most kReadLimit, 4 MiB, is read, so a metadata tag beyond that is never reached; a shorter
  // file shrinks the buffer to what gcount reports.
  std::string bytes(kReadLimit, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return ProbeFlvBytes(bytes, info);
}

// The outputs are copied even on failure, so they then hold the defaults 320, 240 and 0.
bool QueryVideo(const std::string& file, int& width, int& height, int& duration) {
  FlvVideoInfo info;
  const bool found = ProbeFlvFile(file, info);
  width = info.width;
  height = info.height;
  duration = info.duration;
  return found;
}

}  // namespace zv
