#pragma once
// The bit and byte writer every SWF record and tag writes itself into. Large payloads (picture data, raw
// template tags) are registered as chunks: they are not copied into the stream but written out in place
// when the movie is finally assembled, so their owners must outlive that step.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Raises the library's error for a value that does not fit its field or a record built out of order.
[[noreturn]] void SwfValueError(std::string_view what);
[[noreturn]] void SwfOrderError(std::string_view what);

// The bits needed for an unsigned value plus `extra` (0 needs only `extra`); more than 32 is an error.
int BitsNeeded(std::uint32_t value, int extra);
// The largest of four magnitudes (INT32_MIN included).
std::uint32_t MaxAbs(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);

// Byte buffers kept from one movie to the next. A movie's glyph bytes and its assembled body run to
// megabytes: a buffer made afresh for each export was written into memory the system hands out anew (a
// page fault every 4 KB) and regrown by copying as it filled, which cost more than writing the bytes.
// ReusedBytes gives an empty buffer, with the room of one kept earlier when there is one: the smallest
// with at least `wanted` bytes, else the largest. KeepBytes keeps a buffer for that (up to a limit on
// all kept; beyond it the buffer is freed). Both may be called from any thread.
std::vector<std::uint8_t> ReusedBytes(std::size_t wanted);
void KeepBytes(std::vector<std::uint8_t>&& bytes);

class FSWFStream {
 public:
  FSWFStream() { bytes_.reserve(64); }  // most tag bodies fit without regrowing
  FSWFStream(const FSWFStream&) = delete;
  FSWFStream& operator=(const FSWFStream&) = delete;

  // An n-bit field (0..32), most significant bit first; negative values as n-bit two's complement.
  // A value whose magnitude does not fit n bits is an error.
  void WriteBits(std::int64_t value, int n);
  // Pads the pending byte with zero bits.
  void FlushBits();
  // Little-endian integers; none of them aligns first. UI16 takes -32768..65535 (SI16 callers too),
  // UI32 takes INT32_MIN..UINT32_MAX; anything else is an error rather than a silently cut value.
  void WriteUI8(std::int64_t value);
  void WriteUI16(std::int64_t value);
  void WriteUI32(std::int64_t value);
  // Whole bytes, as 8-bit fields.
  void WriteBytes(const void* data, std::size_t length);

  // Registers `length` external bytes that follow the bytes written so far.
  void AddChunk(const std::uint8_t* data, std::size_t length);

  std::vector<std::uint8_t>& GetBuffer() { return bytes_; }
  const std::vector<std::uint8_t>& GetBuffer() const { return bytes_; }
  // Bytes written plus all chunk lengths.
  std::uint64_t GetSize() const;
  bool IsAligned() const { return bits_free_ == 8; }

  // Empties the stream for reuse, keeping its buffer's capacity; a pending bit field is an error.
  void Clear();
  // Appends the other stream's logical content; its chunks move here still by reference.
  void AppendStream(FSWFStream& other);
  // Copies the logical content (GetSize bytes) to dest and consumes the chunk list.
  void WriteToMemory(std::uint8_t* dest);
  // Hands the logical content to `sink` piece by piece (bytes and chunks in order) and consumes the chunk list.
  template <class Sink>
  void WritePieces(Sink&& sink) {
    std::size_t pos = 0;
    for (const Chunk& c : chunks_) {
      if (c.offset < pos || c.offset > bytes_.size()) SwfOrderError("chunks out of order");
      if (c.offset > pos) sink(bytes_.data() + pos, c.offset - pos);
      pos = c.offset;
      if (c.length != 0) sink(c.data, c.length);
    }
    chunks_.clear();
    if (bytes_.size() > pos) sink(bytes_.data() + pos, bytes_.size() - pos);
  }

  // A tag header; the body, when given, is appended. Codes 20, 21, 35 and 36 always take the long form.
  void WriteTagHeader(int code, std::uint64_t length, FSWFStream* body);
  // A tag header (short whenever length <= 62) whose body, when given, is an external chunk.
  void WriteChunkTagHeader(int code, std::uint64_t length, const std::uint8_t* data);

 private:
  struct Chunk {
    std::size_t offset;
    const std::uint8_t* data;
    std::size_t length;
  };
  std::vector<std::uint8_t> bytes_;
  std::vector<Chunk> chunks_;
  int bits_free_ = 8;
  std::uint8_t pending_ = 0;
};

// One 8-bit string (Windows-1252 or UTF-8 bytes, as the caller gives them).
class FString {
 public:
  FString() = default;
  explicit FString(std::string text) : text_(std::move(text)) {}
  std::size_t Length() const { return text_.size(); }
  const std::string& Str() const { return text_; }
  // The bytes, then a 0 byte when terminate is true.
  void Write(FSWFStream& stream, bool terminate) const;

 private:
  std::string text_;
};

}  // namespace zv
