#include "publish/picture_io.h"

// clang-format off
#include <algorithm>
#include <array>
#include <cstdio>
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

std::vector<std::uint8_t> EncodeJpeg(const Bitmap32& bitmap, int quality) {
  std::string bytes;
  if (!EncodeBitmapJpeg(bitmap, quality, bytes)) {
    throw Error(Msg::PictureNotLoaded, TextF(Msg::PictureNotLoaded, {bitmap.empty() ? "(empty)" : "(JPEG)"}));
  }
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace zv
