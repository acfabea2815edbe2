#pragma once
// Bitmap definitions: DefineBitsJPEG2 (21) around a complete JPEG file, and DefineBitsLossless (20) /
// DefineBitsLossless2 (36) whose colour table and pixels are compressed once, at construction. The payloads
// are written by reference, never copied into the movie's streams.

#include <cstdint>
#include <span>
#include <vector>

#include "swf/swf_movie.h"

namespace zv {

class FDTDefineBitsJPEG2 : public FDT {
 public:
  // `data` is a whole JPEG file (FF D8 ... FF D9).
  explicit FDTDefineBitsJPEG2(std::vector<std::uint8_t> data) : data_(std::move(data)) {}
  void WriteToStream(FSWFStream& stream) override;

 private:
  std::vector<std::uint8_t> data_;
};

class FDTDefineBitsLosslessBase : public FDT {
 public:
  // Format 3: 8-bit colour-mapped, rows padded to 4 bytes; 4: 15-bit RGB, rows padded to even widths;
  // 5: 32-bit pixels. The colour table has 4 bytes per entry with alpha, else 3. The pixels and the table stay
  // the caller's; a buffer shorter than the format needs is an error.
  FDTDefineBitsLosslessBase(int format, int width, int height, int color_table_size,
                            std::span<const std::uint8_t> color_table, std::span<const std::uint8_t> pixels,
                            bool has_alpha);
  void WriteToStream(FSWFStream& stream) override;

  // Pixel bytes of a bitmap of this format and size, row padding included.
  static std::size_t PixelBytes(int format, int width, int height);

 private:
  int format_, width_, height_, color_table_size_;
  bool has_alpha_;
  std::vector<std::uint8_t> packed_;
};

class FDTDefineBitsLossless2 : public FDTDefineBitsLosslessBase {
 public:
  FDTDefineBitsLossless2(int format, int width, int height, int color_table_size,
                         std::span<const std::uint8_t> color_table, std::span<const std::uint8_t> pixels)
      : FDTDefineBitsLosslessBase(format, width, height, color_table_size, color_table, pixels, true) {}
};

}  // namespace zv
