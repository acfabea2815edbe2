#include "platform/bitmap_jpeg.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "platform/atomic_file.h"
#include "platform/error.h"

namespace zv {

namespace {

// Pictures larger than this are refused rather than risking an allocation that cannot succeed.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 27;

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// libjpeg reports fatal errors through this hook; it must not return, and C++ exceptions cannot
// cross the C library, so it jumps back to the caller's set-up point.
[[noreturn]] void OnJpegError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

void Quiet(j_common_ptr, int) {}

// The stages below keep only trivially destructible locals between setjmp and the libjpeg calls.
bool Compress(const Bitmap32& bitmap, int quality, unsigned char** out, unsigned long* out_size) {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnJpegError;
  err.pub.emit_message = Quiet;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, out, out_size);
  cinfo.image_width = static_cast<JDIMENSION>(bitmap.width);
  cinfo.image_height = static_cast<JDIMENSION>(bitmap.height);
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_EXT_BGRX;  // 0xAARRGGBB little-endian is B, G, R, A in memory
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(
        const_cast<std::uint32_t*>(bitmap.pixels.data() + std::size_t{cinfo.next_scanline} * bitmap.width));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

bool Decompress(const std::string& data, Bitmap32& bitmap) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnJpegError;
  err.pub.emit_message = Quiet;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
    jpeg_destroy_decompress(&cinfo);
    return false;  // no conversion to RGB exists for these in the library
  }
  cinfo.out_color_space = JCS_EXT_BGRA;
  if (std::uint64_t{cinfo.image_width} * cinfo.image_height > kMaxPixels || cinfo.image_width == 0 ||
      cinfo.image_height == 0) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // The bitmap is sized before decoding starts; a jump back leaves it to be cleared by the caller.
  bitmap.width = static_cast<int>(cinfo.image_width);
  bitmap.height = static_cast<int>(cinfo.image_height);
  bitmap.pixels.assign(std::size_t{cinfo.image_width} * cinfo.image_height, 0xFF000000u);
  jpeg_start_decompress(&cinfo);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(bitmap.pixels.data() + std::size_t{cinfo.output_scanline} * bitmap.width);
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

bool EncodeBitmapJpeg(const Bitmap32& bitmap, int quality, std::string& bytes) {
  bytes.clear();
  if (bitmap.empty() || bitmap.pixels.size() != std::size_t(bitmap.width) * std::size_t(bitmap.height)) return false;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const bool ok = Compress(bitmap, quality, &out, &size);
  if (ok && out != nullptr) bytes.assign(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return ok && !bytes.empty();
}

bool SaveBitmapAsJpeg(const Bitmap32& bitmap, const std::string& file) {
  std::string bytes;
  if (!EncodeBitmapJpeg(bitmap, 100, bytes)) return false;
  try {
    WriteFileAtomic(file, bytes);
    return true;
  } catch (const Error&) {
    return false;
  }
}

bool LoadJpegIntoBitmap(Bitmap32& bitmap, const std::string& file) {
  bitmap.Clear();
  std::string data;
  try {
    data = ReadFileBytes(file);
  } catch (const Error&) {
    return false;
  }
  if (data.empty() || !Decompress(data, bitmap)) {
    bitmap.Clear();
    return false;
  }
  return true;
}

}  // namespace zv
