// Pictures read for the movie build: PNG through libpng, and PNG headers that promise more pixels
// than the file can hold.
#include "publish/picture_io.h"

#include <gtest/gtest.h>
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

}  // namespace
}  // namespace zv
