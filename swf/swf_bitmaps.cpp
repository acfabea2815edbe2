/*
 * Builds the bodies of the bitmap definition tags. The lossless constructor checks the size and
 * the table bounds, copies the colour table followed by the pixels into one buffer and compresses
 * it with zlib at level 9. WriteToStream later puts only a short header in front of the compressed
 * bytes.
 */
#include "swf/swf_bitmaps.h"

#include <zlib.h>

#include <algorithm>

namespace zv {

void FDTDefineBitsJPEG2::WriteToStream(FSWFStream& stream) {
  static const std::uint8_t kPrefix[] = {0xFF, 0xD9, 0xFF, 0xD8};
  FSWFStream body;
  body.WriteUI16(character_id_);
  body.WriteBytes(kPrefix, sizeof kPrefix);
  body.AddChunk(data_.data(), data_.size());
  body.WriteUI8(0xFF);
  body.WriteUI8(0xD9);
  stream.WriteTagHeader(21, body.GetSize(), &body);
}

// Format 5 at 10x3 gives 120 bytes. Format 4 pads the width to even, so 3x2 gives 2*4*2 = 16.
// Format 3 pads rows to a multiple of 4, so 5x2 gives 16. Other formats use 1 << format bits per
// pixel without padding, with out-of-range formats taking 1 bit, so format 2 at 3x3 gives (36 + 7)
// / 8 = 5.
std::size_t FDTDefineBitsLosslessBase::PixelBytes(int format, int width, int height) {
  const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  switch (format) {
    case 5:
      return w * h * 4;
    case 4:
      return h * ((w + 1) / 2 * 2) * 2;
    case 3:
      return h * ((w + 3) / 4 * 4);
    default: {
      const std::size_t bits = std::size_t{1} << (format < 0 || format > 5 ? 0 : format);
      return (w * h * bits + 7) / 8;
    }
  }
}

FDTDefineBitsLosslessBase::FDTDefineBitsLosslessBase(int format, int width, int height, int color_table_size,
                                                     std::span<const std::uint8_t> color_table,
                                                     std::span<const std::uint8_t> pixels, bool has_alpha)
    : format_(format), width_(width), height_(height), color_table_size_(color_table_size), has_alpha_(has_alpha) {
  if (width < 0 || width > 65535 || height < 0 || height > 65535) SwfValueError("bitmap size");
  // A colour-mapped bitmap writes its table size less one in a byte: 1..256 entries.
  if (format <= 3 && (color_table_size < 1 || color_table_size > 256)) SwfValueError("colour table size");
  const std::size_t table_bytes = format <= 3 ? static_cast<std::size_t>(color_table_size) * (has_alpha ? 4 : 3) : 0;
  const std::size_t pixel_bytes = PixelBytes(format, width, height);
  // Longer buffers are accepted; only their first table_bytes and pixel_bytes bytes are used.
  if (color_table.size() < table_bytes || pixels.size() < pixel_bytes) SwfValueError("bitmap data");
  std::vector<std::uint8_t> plain(table_bytes + pixel_bytes);
  std::copy_n(color_table.begin(), table_bytes, plain.begin());
  std::copy_n(pixels.begin(), pixel_bytes, plain.begin() + static_cast<std::ptrdiff_t>(table_bytes));
  // compressBound gives the worst-case size, and the buffer is shrunk to the real size after
  // compressing.
  uLongf packed_size = compressBound(static_cast<uLong>(plain.size()));
  packed_.resize(packed_size);
  if (compress2(packed_.data(), &packed_size, plain.data(), plain.size(), 9) != Z_OK) SwfValueError("compression");
  packed_.resize(packed_size);
}

void FDTDefineBitsLosslessBase::WriteToStream(FSWFStream& stream) {
  FSWFStream body;
  body.WriteUI16(character_id_);
  body.WriteUI8(format_);
  body.WriteUI16(width_);
  body.WriteUI16(height_);
  // A table of 256 entries is written as 255.
  if (format_ <= 3) body.WriteUI8(color_table_size_ - 1);
  body.AddChunk(packed_.data(), packed_.size());
  stream.WriteTagHeader(has_alpha_ ? 36 : 20, body.GetSize(), &body);
}

}  // namespace zv
