#include "publish/picture_io.h"

// clang-format off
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

bool LoadPng(const std::string& bytes, Bitmap32& bitmap) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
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
