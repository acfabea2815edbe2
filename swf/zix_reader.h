#pragma once
// A bit and byte reader over a block of SWF data that it does not own. Every read is bounds-checked:
// reading past the end throws zv::Error (Msg::SwfTruncated) and leaves the data untouched.

#include <cstddef>
#include <cstdint>
#include <string>

namespace zv {

struct Zix_Rect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // Xmin, Ymin, Xmax, Ymax in twips
};

class Zix_Reader {
 public:
  Zix_Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint32_t ReadBits(int n);
  std::int32_t ReadSB(int n);
  // The byte reads drop a partly read byte first.
  std::uint8_t ReadUI8();
  std::uint16_t ReadUI16();
  std::uint32_t ReadUI32();
  std::string ReadString();  // up to and past a 0 byte
  Zix_Rect ReadRect();
  void Skip(std::size_t n);
  void SkipMatrix();
  void SkipCXFormWithAlpha();
  // A GRADIENT (and the focal point of a focal gradient) of a shape version 1 to 4.
  void SkipGradient(int shape_version, bool focal = false);
  void SkipLineStyles(int shape_version);

  std::size_t Position() const { return position_; }
  void SetPosition(std::size_t position);
  std::size_t Size() const { return size_; }
  const std::uint8_t* CurrentPointer() const { return data_ + position_; }

 private:
  void Need(std::size_t n) const;
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
  int bits_left_ = 0;
  std::uint8_t bits_ = 0;
};

}  // namespace zv
