#include "publish/picture_io.h"

// clang-format off
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <png.h>
// clang-format on

#include "platform/atomic_file.h"
#include "platform/error.h"

namespace zv {
namespace {

[[noreturn]] void Fail(const std::string& file) {
  throw Error(Msg::PictureNotLoaded, TextF(Msg::PictureNotLoaded, {file}));
}

constexpr std::uint64_t kMaxPixels = 100'000'000;

// Deflate packs at most about 1032 bytes into one; with margin, no PNG holds more image data than this
// many times its own size.
constexpr std::uint64_t kMaxInflation = 1100;

// True when the bytes can hold the image data the header declares: the unfiltered rows at the
// declared bit depth and channels (a filter byte each), packed at best. Checked before the pixels
// are allocated, so a tiny file cannot make the loader fill hundreds of megabytes.
bool HeaderFitsFile(const std::string& bytes) {
  if (bytes.size() < 33 || bytes.compare(12, 4, "IHDR") != 0) return false;
  auto be32 = [&bytes](std::size_t at) {
    std::uint64_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  const std::uint64_t width = be32(16), height = be32(20);
  const unsigned depth = static_cast<unsigned char>(bytes[24]);
  const unsigned channels = std::array<unsigned, 7>{1, 0, 3, 1, 2, 0, 4}[std::min<unsigned>(bytes[25] & 0xFF, 6)];
  if (width == 0 || height == 0 || width * height > kMaxPixels) return false;
  const std::uint64_t row = (width * depth * std::max(channels, 1u) + 7) / 8 + 1;
  return row * height <= std::uint64_t{bytes.size()} * kMaxInflation;
}

bool LoadPng(const std::string& bytes, Bitmap32& bitmap) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!HeaderFitsFile(bytes)) return false;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  if (image.width == 0 || image.height == 0 || std::uint64_t{image.width} * image.height > kMaxPixels) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_BGRA;  // bytes B, G, R, A: 0xAARRGGBB as a little-endian word
  bitmap.width = static_cast<int>(image.width);
  bitmap.height = static_cast<int>(image.height);
  bitmap.pixels.assign(std::size_t{image.width} * image.height, 0);
  if (!png_image_finish_read(&image, nullptr, bitmap.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    bitmap.Clear();
    return false;
  }
  return true;
}

// The quantisation tables of the JPEG standard's example (luminance, chrominance) in zigzag order,
// the order in which a file's DQT segment lists them.
// clang-format off
constexpr std::array<std::array<std::uint8_t, 64>, 2> kBaseTables = {{
    {16, 11, 12, 14, 12, 10, 16, 14, 13, 14, 18, 17, 16, 19, 24, 40, 26, 24, 22, 22, 24, 49,
     35, 37, 29, 40, 58, 51, 61, 60, 57, 51, 56, 55, 64, 72, 92, 78, 64, 68, 87, 69, 55, 56,
     80, 109, 81, 87, 95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99},
    {17, 18, 18, 24, 21, 24, 47, 26, 26, 47, 99, 66, 56, 66, 99, 99, 99, 99, 99, 99, 99, 99,
     99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
     99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99},
}};
// clang-format on

// A table entry as an encoder at `quality` (1..100) writes it for a baseline file.
int ScaledEntry(int base, int quality) {
  quality = std::clamp(quality, 1, 100);
  const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
  return std::clamp((base * scale + 50) / 100, 1, 255);
}

struct JpegHeader {
  bool baseline = false;
  int width = 0, height = 0;
  std::vector<std::uint8_t> component_tables;  // quantisation table of each frame component
  std::vector<std::uint8_t> component_ids;
  std::array<std::optional<std::array<std::uint8_t, 64>>, 4> tables;
  std::optional<int> adobe_transform;
};

// The markers up to the first scan. False when the bytes are not a JPEG stream this reading can follow.
bool ReadJpegHeader(const std::string& bytes, JpegHeader& header) {
  auto byte = [&bytes](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
  if (bytes.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return false;
  bool frame_seen = false;
  std::size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (byte(at) != 0xFF) return false;
    const unsigned marker = byte(at + 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length follows
      at += 2;
      continue;
    }
    const std::size_t length = std::size_t{byte(at + 2)} << 8 | byte(at + 3);
    if (length < 2 || at + 2 + length > bytes.size()) return false;
    const std::size_t data = at + 4, end = at + 2 + length;
    if (marker == 0xDA) return frame_seen;  // start of scan: the header is complete
    if (marker == 0xD9) return false;
    if (marker == 0xDB) {  // quantisation tables, one or more
      for (std::size_t p = data; p < end;) {
        const unsigned precision = byte(p) >> 4, slot = byte(p) & 0x0F;
        if (precision != 0 || slot > 3 || p + 65 > end) return false;  // 16-bit entries are not baseline
        std::array<std::uint8_t, 64> table{};
        for (int k = 0; k < 64; ++k) table[k] = byte(p + 1 + k);
        header.tables[slot] = table;
        p += 65;
      }
    } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (frame_seen || length < 8) return false;
      frame_seen = true;
      header.baseline = marker == 0xC0 && byte(data) == 8;
      header.height = byte(data + 1) << 8 | byte(data + 2);
      header.width = byte(data + 3) << 8 | byte(data + 4);
      const std::size_t components = byte(data + 5);
      if (length != 8 + 3 * components) return false;
      for (std::size_t c = 0; c < components; ++c) {
        header.component_ids.push_back(byte(data + 6 + 3 * c));
        header.component_tables.push_back(byte(data + 8 + 3 * c));
      }
    } else if (marker == 0xEE && length >= 14 && bytes.compare(data, 5, "Adobe") == 0) {
      header.adobe_transform = byte(data + 11);
    }
    at = end;
  }
  return false;
}

// True when a movie can show the file as it is and re-encoding it at `quality` would not make it coarser.
bool CarriedAsIs(const std::string& bytes, int quality, int& width, int& height) {
  JpegHeader h;
  if (!ReadJpegHeader(bytes, h) || !h.baseline || h.width == 0 || h.height == 0) return false;
  if (std::uint64_t{static_cast<unsigned>(h.width)} * static_cast<unsigned>(h.height) > kMaxPixels) return false;
  // Three components are YCbCr unless an Adobe marker says otherwise or the ids spell R, G, B.
  if (h.component_ids.size() != 3) return false;
  if (h.adobe_transform ? *h.adobe_transform != 1 : h.component_ids == std::vector<std::uint8_t>{'R', 'G', 'B'}) {
    return false;
  }
  for (std::size_t c = 0; c < 3; ++c) {
    const std::uint8_t slot = h.component_tables[c];
    if (slot > 3 || !h.tables[slot]) return false;
    const auto& base = kBaseTables[c == 0 ? 0 : 1];
    for (int k = 0; k < 64; ++k) {
      if ((*h.tables[slot])[k] < ScaledEntry(base[k], quality)) return false;
    }
  }
  // Whole: the bitmap tag closes the data with one more end-of-image marker of its own.
  const std::size_t n = bytes.size();
  if (static_cast<unsigned char>(bytes[n - 2]) != 0xFF || static_cast<unsigned char>(bytes[n - 1]) != 0xD9) {
    return false;
  }
  width = h.width;
  height = h.height;
  return true;
}

}  // namespace

Bitmap32 LoadPictureArgb(const std::string& file) {
  std::string bytes;
  try {
    bytes = ReadFileBytes(file);
  } catch (const Error&) {
    Fail(file);
  }
  Bitmap32 bitmap;
  if (bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0) {
    if (!LoadPng(bytes, bitmap)) Fail(file);
  } else if (!LoadJpegIntoBitmap(bitmap, file)) {
    Fail(file);
  }
  return bitmap;
}

MovieJpeg LoadJpegForMovie(const std::string& file, int quality) {
  MovieJpeg jpeg;
  std::string bytes;
  try {
    bytes = ReadFileBytes(file);
  } catch (const Error&) {
    Fail(file);
  }
  if (CarriedAsIs(bytes, quality, jpeg.width, jpeg.height)) {
    jpeg.bytes.assign(bytes.begin(), bytes.end());
    jpeg.as_is = true;
    return jpeg;
  }
  Bitmap32 picture;
  if (!LoadJpegIntoBitmap(picture, file)) Fail(file);
  jpeg.bytes = EncodeJpeg(picture, quality);
  jpeg.width = picture.width;
  jpeg.height = picture.height;
  return jpeg;
}

std::vector<std::uint8_t> EncodeJpeg(const Bitmap32& bitmap, int quality) {
  std::string bytes;
  if (!EncodeBitmapJpeg(bitmap, quality, bytes)) {
    throw Error(Msg::PictureNotLoaded, TextF(Msg::PictureNotLoaded, {bitmap.empty() ? "(empty)" : "(JPEG)"}));
  }
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace zv
