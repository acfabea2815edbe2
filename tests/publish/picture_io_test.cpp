// Pictures read for the movie build: PNG through libpng, PNG headers that promise more pixels than
// the file can hold, and which JPEG files a movie carries as they are.
#include "publish/picture_io.h"

#include <gtest/gtest.h>
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>
#include <sys/resource.h>
#include <zlib.h>

#include <filesystem>
#include <string>

#include "platform/atomic_file.h"
#include "platform/error.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

class PictureIo : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("zv-picture-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A PNG of the given BGRA pixels, written by libpng itself.
  static std::string Png(int width, int height, const std::vector<std::uint32_t>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::string bytes(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr));
    bytes.resize(size);
    return bytes;
  }

  fs::path folder_;
};

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST_F(PictureIo, PngPixelsAsArgb) {
  const std::vector<std::uint32_t> pixels = {0xFF112233, 0x80445566, 0x00000000, 0xFFFFFFFF, 0xFF0000FF, 0xFF00FF00};
  WriteFileAtomic(folder_ / "p.png", Png(3, 2, pixels));
  const Bitmap32 bitmap = LoadPictureArgb((folder_ / "p.png").string());
  EXPECT_EQ(bitmap.width, 3);
  EXPECT_EQ(bitmap.height, 2);
  EXPECT_EQ(bitmap.pixels[0], 0xFF112233u);
  EXPECT_EQ(bitmap.pixels[5], 0xFF00FF00u);
}

// The header of a tiny file claims 10000 x 10000 pixels: 400 MB that deflate could not have packed
// into it. Refused as a picture that cannot be loaded, before any room is made for the pixels.
TEST_F(PictureIo, PngClaimingMorePixelsThanItsBytesHoldIsRefusedUpFront) {
  std::string bytes = Png(1, 1, {0xFF000000});
  ASSERT_EQ(bytes.compare(12, 4, "IHDR"), 0);
  const std::string huge("\x00\x00\x27\x10\x00\x00\x27\x10", 8);  // 10000, 10000 big-endian
  bytes.replace(16, 8, huge);
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17);
  for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);
  WriteFileAtomic(folder_ / "huge.png", bytes);

  const long before = PeakKilobytes();
  try {
    LoadPictureArgb((folder_ / "huge.png").string());
    ADD_FAILURE() << "loaded";
  } catch (const Error& e) {
    EXPECT_EQ(e.id(), Msg::PictureNotLoaded);
  }
  EXPECT_LT(PeakKilobytes() - before, 64 * 1024) << "kilobytes touched";
}

// How a test picture is encoded, by libjpeg itself.
struct JpegKind {
  int quality = 75;
  J_COLOR_SPACE space = JCS_YCbCr;  // JCS_GRAYSCALE, JCS_RGB (Adobe transform 0) or JCS_CMYK
  bool progressive = false;
};

std::string EncodeWithLibjpeg(int width, int height, const JpegKind& kind) {
  const int components = kind.space == JCS_GRAYSCALE ? 1 : kind.space == JCS_CMYK ? 4 : 3;
  std::vector<unsigned char> row(std::size_t(width) * components);
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = components;
  cinfo.in_color_space = kind.space == JCS_YCbCr ? JCS_RGB : kind.space;
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, kind.space);
  jpeg_set_quality(&cinfo, kind.quality, TRUE);
  if (kind.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    for (std::size_t i = 0; i < row.size(); ++i)
      row[i] = static_cast<unsigned char>((i * 7 + cinfo.next_scanline * 5) & 0xFF);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return bytes;
}

bool HasMarker(const std::vector<std::uint8_t>& bytes, std::uint8_t marker) {
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == marker) return true;
  }
  return false;
}

// A movie takes a baseline YCbCr JPEG as it is when re-encoding at quality 80 could only lose detail;
// anything finer, progressive, in other colour spaces or cut short is re-encoded as a baseline
// JPEG of the same size.
TEST_F(PictureIo, MovieJpegCarriedAsItIsOnlyWhenNothingNeedsChanging) {
  struct Case {
    const char* name;
    JpegKind kind;
    std::size_t cut;  // bytes taken off the end
    bool as_is;
  };
  const Case cases[] = {
      {"baseline at quality 75", {75}, 0, true},
      {"baseline at quality 80", {80}, 0, true},
      {"baseline at quality 100, finer than 80", {100}, 0, false},
      {"progressive", {75, JCS_YCbCr, true}, 0, false},
      {"greyscale, one component", {75, JCS_GRAYSCALE}, 0, false},
      {"RGB components", {75, JCS_RGB}, 0, false},
      {"cut short", {75}, 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = EncodeWithLibjpeg(37, 23, c.kind);
    bytes.resize(bytes.size() - c.cut);
    const fs::path file = folder_ / "picture.jpg";
    WriteFileAtomic(file, bytes);
    const MovieJpeg jpeg = LoadJpegForMovie(file.string(), 80);
    EXPECT_EQ(jpeg.as_is, c.as_is);
    EXPECT_EQ(jpeg.width, 37);
    EXPECT_EQ(jpeg.height, 23);
    if (c.as_is) {
      EXPECT_EQ(std::string(jpeg.bytes.begin(), jpeg.bytes.end()), bytes);
    } else {
      EXPECT_NE(std::string(jpeg.bytes.begin(), jpeg.bytes.end()), bytes);
      EXPECT_TRUE(HasMarker(jpeg.bytes, 0xC0)) << "baseline frame";
      EXPECT_FALSE(HasMarker(jpeg.bytes, 0xC2)) << "progressive frame";
    }
  }
}

// CMYK has no conversion to the movie's colours: refused as before, never passed on unread.
TEST_F(PictureIo, MovieJpegInCmykIsRefused) {
  WriteFileAtomic(folder_ / "cmyk.jpg", EncodeWithLibjpeg(16, 16, {75, JCS_CMYK}));
  try {
    LoadJpegForMovie((folder_ / "cmyk.jpg").string(), 80);
    ADD_FAILURE() << "loaded";
  } catch (const Error& e) {
    EXPECT_EQ(e.id(), Msg::PictureNotLoaded);
  }
}

}  // namespace
}  // namespace zv
