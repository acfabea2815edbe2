/*
 * Implements the bit writer, the helpers that size and range-check its fields, and a process-wide
 * pool of byte buffers. Every integer goes out through WriteBits; the UI writers split values into
 * little-endian 8-bit fields, so they work at any bit position. A chunk is recorded as an offset
 * into bytes_, a pointer and a length, and is only read in WritePieces, which interleaves chunks
 * with the owned bytes. Failures are thrown as zv::Error through SwfValueError and SwfOrderError.
 */
#include "swf/swf_stream.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/error.h"

namespace zv {

namespace {

// What several movies' fonts and bodies at once take; more is freed.
constexpr std::size_t kKeptBytesLimit = std::size_t{64} << 20;
// At most this many buffers are kept, whatever their total size.
constexpr std::size_t kKeptBuffersLimit = 16;

// bytes is the sum of the kept buffers' capacities. All fields are used only under mutex.
struct KeptBuffers {
  std::mutex mutex;
  std::vector<std::vector<std::uint8_t>> buffers;
  std::size_t bytes = 0;
};

KeptBuffers& Kept() {
  static KeptBuffers* kept = new KeptBuffers;  // never destroyed: a movie may be freed during exit
  return *kept;
}

}  // namespace

// Prefers a buffer that fits, the smallest such; failing that, it takes the largest. Example: with
// capacities 4 KB, 1 MB and 8 MB, wanting 512 KB takes 1 MB, wanting 2 MB takes 8 MB, and wanting
// 16 MB also takes 8 MB. With nothing kept, the result has no capacity.
std::vector<std::uint8_t> ReusedBytes(std::size_t wanted) {
  KeptBuffers& kept = Kept();
  const std::lock_guard<std::mutex> lock(kept.mutex);
  if (kept.buffers.empty()) return {};
  auto best = kept.buffers.end();
  for (auto it = kept.buffers.begin(); it != kept.buffers.end(); ++it) {
    const bool fits = it->capacity() >= wanted;
    if (best == kept.buffers.end()) {
      best = it;
    } else if (const bool best_fits = best->capacity() >= wanted; fits != best_fits) {
      if (fits) best = it;
    } else if (fits ? it->capacity() < best->capacity() : it->capacity() > best->capacity()) {
      best = it;
    }
  }
  std::vector<std::uint8_t> taken = std::move(*best);
  kept.buffers.erase(best);
  kept.bytes -= taken.capacity();
  return taken;
}

// The contents are cleared but the capacity stays. A buffer past either limit is freed when
// `buffer` goes out of scope.
void KeepBytes(std::vector<std::uint8_t>&& bytes) {
  std::vector<std::uint8_t> buffer = std::move(bytes);
  if (buffer.capacity() == 0) return;
  buffer.clear();
  KeptBuffers& kept = Kept();
  const std::lock_guard<std::mutex> lock(kept.mutex);
  if (kept.buffers.size() >= kKeptBuffersLimit || kept.bytes + buffer.capacity() > kKeptBytesLimit) return;
  kept.bytes += buffer.capacity();
  kept.buffers.push_back(std::move(buffer));
}

void SwfValueError(std::string_view what) { throw Error(Msg::SwfValueTooWide, TextF(Msg::SwfValueTooWide, {what})); }

void SwfOrderError(std::string_view what) { throw Error(Msg::SwfBuildOrder, TextF(Msg::SwfBuildOrder, {what})); }

// Example: BitsNeeded(5, 1) counts 3 bits for 101 and returns 4. BitsNeeded(0, 1) returns 1.
int BitsNeeded(std::uint32_t value, int extra) {
  int bits = 0;
  while (value != 0) {
    ++bits;
    value >>= 1;
  }
  const int n = bits + extra;
  if (n > 32) SwfValueError("bit width above 32");
  return n;
}

std::uint32_t MaxAbs(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  // Negating in unsigned arithmetic gives INT32_MIN the magnitude 2147483648 without signed
  // overflow.
  auto mag = [](std::int32_t v) { return v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v); };
  std::uint32_t m = mag(a);
  for (std::uint32_t x : {mag(b), mag(c), mag(d)}) m = x > m ? x : m;
  return m;
}

// The magnitude is checked against the mask, and then only the low n bits are kept, which yields
// two's complement for negatives. With n 0 the mask is 0, so only the value 0 passes.
void FSWFStream::WriteBits(std::int64_t value, int n) {
  if (n < 0 || n > 32) SwfValueError("bit width above 32");
  const std::uint64_t mask = (std::uint64_t{1} << n) - 1;
  const bool fits = value >= 0 ? static_cast<std::uint64_t>(value) <= mask : static_cast<std::uint64_t>(-value) <= mask;
  if (!fits) SwfValueError("bit field");
  const std::uint64_t bits = static_cast<std::uint64_t>(value) & mask;
  // The pending bits and the new field side by side (at most 7 + 32 bits); whole bytes go out.
  int total = 8 - bits_free_ + n;
  // pending_ holds its used bits at the top of the byte. Shifting right by bits_free_ right-aligns
  // them before the new field is joined on. Example: 3 pending bits and n 10 give a total of 13,
  // so one byte goes out and 5 bits are stored back left-aligned, leaving bits_free_ at 3.
  const std::uint64_t acc = ((static_cast<std::uint64_t>(pending_) >> bits_free_) << n) | bits;
  while (total >= 8) {
    total -= 8;
    bytes_.push_back(static_cast<std::uint8_t>(acc >> total));
  }
  pending_ = total == 0 ? 0 : static_cast<std::uint8_t>(acc << (8 - total));
  bits_free_ = 8 - total;
}

// This only emits a byte when part of one is pending; an aligned stream is left as it is.
void FSWFStream::FlushBits() {
  if (bits_free_ != 8) {
    bytes_.push_back(pending_);
    pending_ = 0;
    bits_free_ = 8;
  }
}

void FSWFStream::WriteUI8(std::int64_t value) { WriteBits(value, 8); }

void FSWFStream::WriteUI16(std::int64_t value) {
  // Accepts both signed and unsigned callers. The cast to uint16_t gives negatives their two's
  // complement.
  if (value < -32768 || value > 65535) SwfValueError("16-bit field");
  const auto v = static_cast<std::uint16_t>(value);
  WriteBits(v & 0xFF, 8);
  WriteBits(v >> 8, 8);
}

void FSWFStream::WriteUI32(std::int64_t value) {
  if (value < INT32_MIN || value > static_cast<std::int64_t>(UINT32_MAX)) SwfValueError("32-bit field");
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) WriteBits((v >> (8 * i)) & 0xFF, 8);
}

void FSWFStream::WriteBytes(const void* data, std::size_t length) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  // Off a byte boundary each byte goes through WriteBits. Aligned, the bytes are appended in bulk.
  if (!IsAligned()) {
    for (std::size_t i = 0; i < length; ++i) WriteBits(p[i], 8);
    return;
  }
  bytes_.insert(bytes_.end(), p, p + length);
}

// The offset counts only completed bytes. Bits still pending in an unfinished byte are not in
// bytes_ yet.
void FSWFStream::AddChunk(const std::uint8_t* data, std::size_t length) {
  chunks_.push_back({bytes_.size(), data, length});
}

std::uint64_t FSWFStream::GetSize() const {
  std::uint64_t size = bytes_.size();
  for (const Chunk& c : chunks_) size += c.length;
  return size;
}

// bits_free_ and pending_ need no reset, because the stream is required to be aligned here.
void FSWFStream::Clear() {
  if (!IsAligned()) SwfOrderError("a stream cleared inside a bit field");
  bytes_.clear();
  chunks_.clear();
}

// Copies the other stream's bytes segment by segment and registers each of its chunks again at the
// new offset here. Only the other stream's chunk list is emptied; its bytes stay.
void FSWFStream::AppendStream(FSWFStream& other) {
  if (!IsAligned()) SwfOrderError("a stream appended inside a bit field");
  std::size_t pos = 0;
  for (const Chunk& c : other.chunks_) {
    bytes_.insert(bytes_.end(), other.bytes_.begin() + pos, other.bytes_.begin() + c.offset);
    pos = c.offset;
    AddChunk(c.data, c.length);
  }
  other.chunks_.clear();
  bytes_.insert(bytes_.end(), other.bytes_.begin() + pos, other.bytes_.end());
}

// dest must have room for GetSize() bytes.
void FSWFStream::WriteToMemory(std::uint8_t* dest) {
  WritePieces([&dest](const std::uint8_t* data, std::size_t length) {
    std::memcpy(dest, data, length);
    dest += length;
  });
}

// The short form packs code*64 + length into one UI16, and 63 marks the long form, which adds a
// UI32 length. Example: code 2 with length 40 writes 168.
void FSWFStream::WriteTagHeader(int code, std::uint64_t length, FSWFStream* body) {
  if (length > UINT32_MAX) SwfValueError("tag length");
  const bool always_long = code == 20 || code == 21 || code == 35 || code == 36;
  if (length <= 62 && !always_long) {
    WriteUI16(code * 64 + static_cast<int>(length));
  } else {
    WriteUI16(code * 64 + 63);
    WriteUI32(static_cast<std::int64_t>(length));
  }
  if (body != nullptr) AppendStream(*body);
}

// Unlike WriteTagHeader, no code is forced into the long form here.
void FSWFStream::WriteChunkTagHeader(int code, std::uint64_t length, const std::uint8_t* data) {
  if (length > UINT32_MAX) SwfValueError("tag length");
  if (length <= 62) {
    WriteUI16(code * 64 + static_cast<int>(length));
  } else {
    WriteUI16(code * 64 + 63);
    WriteUI32(static_cast<std::int64_t>(length));
  }
  if (data != nullptr) AddChunk(data, length);
}

// The text goes through WriteBytes, so it works even when the stream is not aligned.
void FString::Write(FSWFStream& stream, bool terminate) const {
  stream.WriteBytes(text_.data(), text_.size());
  if (terminate) stream.WriteUI8(0);
}

}  // namespace zv
