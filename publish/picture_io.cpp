#include "publish/picture_io.h"

// clang-format off
#include <cstdio>
#include <csetjmp>
#include <jpeglib.h>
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

struct JpegErrors {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1); }
void QuietJpeg(j_common_ptr, int) {}

// Only trivially destructible state lives between setjmp and the libjpeg calls.
bool CompressJpeg(const Bitmap32& bitmap, int quality, unsigned char** out, unsigned long* out_size) {
  jpeg_compress_struct cinfo;
  JpegErrors err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnJpegError;
  err.pub.emit_message = QuietJpeg;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, out, out_size);
  cinfo.image_width = static_cast<JDIMENSION>(bitmap.width);
  cinfo.image_height = static_cast<JDIMENSION>(bitmap.height);
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_EXT_BGRA;  // 0xAARRGGBB in native (little-endian) order
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<std::uint32_t*>(bitmap.pixels.data()) +
                                              std::size_t{cinfo.next_scanline} * bitmap.width);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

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
  if (bitmap.empty() || bitmap.pixels.size() != std::size_t(bitmap.width) * std::size_t(bitmap.height)) {
    throw Error(Msg::PictureNotLoaded, TextF(Msg::PictureNotLoaded, {"(empty)"}));
  }
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const bool ok = CompressJpeg(bitmap, quality, &out, &size);
  std::vector<std::uint8_t> bytes;
  if (ok) bytes.assign(out, out + size);
  std::free(out);
  if (!ok) throw Error(Msg::PictureNotLoaded, TextF(Msg::PictureNotLoaded, {"(JPEG)"}));
  return bytes;
}

}  // namespace zv
