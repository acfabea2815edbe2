/*
 * Reads SWF's little-endian integers and its bit fields (most significant bit first) from a cursor
 * over borrowed bytes. Bit reads take whole bytes as needed and keep the unread rest in bits_ and
 * bits_left_. Every byte-aligned read and every SetPosition discard that rest, which gives the
 * format's padding to a byte boundary. The Skip helpers step over records whose content is not
 * needed, sizing them from their own counts and bit widths.
 */
#include "swf/zix_reader.h"

#include "platform/error.h"

namespace zv {

void Zix_Reader::Need(std::size_t n) const {
  // Written as a subtraction so position_ + n cannot overflow; position_ > size_ is tested first
  // so the subtraction cannot wrap.
  if (position_ > size_ || n > size_ - position_) throw Error(Msg::SwfTruncated);
}

void Zix_Reader::SetPosition(std::size_t position) {
  if (position > size_) throw Error(Msg::SwfTruncated);
  position_ = position;
  bits_left_ = 0;
}

std::uint32_t Zix_Reader::ReadBits(int n) {
  std::uint32_t value = 0;
  for (int i = 0; i < n; ++i) {
    if (bits_left_ == 0) {
      Need(1);
      // Bits come out from the high end of each byte. With n = 0 nothing is read and 0 is
      // returned.
      bits_ = data_[position_++];
      bits_left_ = 8;
    }
    --bits_left_;
    value = (value << 1) | ((bits_ >> bits_left_) & 1u);
  }
  return value;
}

std::int32_t Zix_Reader::ReadSB(int n) {
  const std::uint32_t v = ReadBits(n);
  // Sign-extends an n-bit two's-complement value: for n = 5, 0b11110 (30) becomes -2. At n = 32
  // the bits already fill the result, and n = 0 gives 0.
  if (n > 0 && n < 32 && (v & (1u << (n - 1))) != 0) return static_cast<std::int32_t>(v | (~0u << n));
  return static_cast<std::int32_t>(v);
}

std::uint8_t Zix_Reader::ReadUI8() {
  bits_left_ = 0;
  Need(1);
  return data_[position_++];
}

std::uint16_t Zix_Reader::ReadUI16() {
  bits_left_ = 0;
  Need(2);
  const std::uint16_t v = static_cast<std::uint16_t>(data_[position_] | (data_[position_ + 1] << 8));
  position_ += 2;
  return v;
}

std::uint32_t Zix_Reader::ReadUI32() {
  bits_left_ = 0;
  Need(4);
  std::uint32_t v = 0;
  // The value is built from the last byte down, so bytes 01 02 03 04 give 0x04030201.
  for (int i = 3; i >= 0; --i) v = (v << 8) | data_[position_ + static_cast<std::size_t>(i)];
  position_ += 4;
  return v;
}

std::string Zix_Reader::ReadString() {
  bits_left_ = 0;
  std::string s;
  for (;;) {
    Need(1);
    const char c = static_cast<char>(data_[position_++]);
    if (c == 0) return s;
    s.push_back(c);
  }
}

Zix_Rect Zix_Reader::ReadRect() {
  bits_left_ = 0;
  // A RECT opens with a 5-bit width shared by its four signed fields, and is padded to a byte that
  // the next byte read drops.
  const int n = static_cast<int>(ReadBits(5));
  Zix_Rect r;
  r.left = ReadSB(n);
  r.right = ReadSB(n);
  r.top = ReadSB(n);
  r.bottom = ReadSB(n);
  return r;
}

void Zix_Reader::Skip(std::size_t n) {
  bits_left_ = 0;
  Need(n);
  position_ += n;
}

void Zix_Reader::SkipMatrix() {
  bits_left_ = 0;
  // The optional scale and rotate parts each have a flag bit and a 5-bit width; the translate part
  // that follows is always present.
  if (ReadBits(1)) {
    const int n = static_cast<int>(ReadBits(5));
    ReadBits(n);
    ReadBits(n);
  }
  if (ReadBits(1)) {
    const int n = static_cast<int>(ReadBits(5));
    ReadBits(n);
    ReadBits(n);
  }
  const int n = static_cast<int>(ReadBits(5));
  ReadBits(n);
  ReadBits(n);
  // A MATRIX ends on a byte boundary, so any partial byte is dropped.
  bits_left_ = 0;
}

void Zix_Reader::SkipCXFormWithAlpha() {
  bits_left_ = 0;
  const bool add = ReadBits(1) != 0, mult = ReadBits(1) != 0;
  const int n = static_cast<int>(ReadBits(4));
  // Each present part holds four n-bit terms (r, g, b, a). Multiply terms come before add terms in
  // the data, even though the add flag is read first.
  if (mult) ReadBits(4 * n);
  if (add) ReadBits(4 * n);
  bits_left_ = 0;
}

void Zix_Reader::SkipGradient(int shape_version, bool focal) {
  // The low four bits count the records; the high ones are spread and interpolation modes.
  const int count = ReadUI8() & 0x0F;
  // Each record is a ratio byte plus a colour: RGBA for shape version 3 and up, RGB below. Three
  // records in version 3 take 15 bytes. A focal gradient adds a 2-byte focal point.
  Skip(static_cast<std::size_t>(count) * (1 + (shape_version >= 3 ? 4 : 3)));
  if (focal) Skip(2);
}

void Zix_Reader::SkipLineStyles(int shape_version) {
  std::size_t count = ReadUI8();
  // 255 marks an extended 16-bit count. Each style is a 2-byte width plus a colour; version 4 line
  // styles are walked by the tag code instead.
  if (count == 255) count = ReadUI16();
  Skip(count * (2 + (shape_version >= 3 ? 4 : 3)));
}

}  // namespace zv
