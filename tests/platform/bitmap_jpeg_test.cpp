// JPEG save and load of the 32-bit picture, and damaged files.
#include "platform/bitmap_jpeg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/atomic_file.h"
#include "scratch_folder.h"

namespace {

// Takes one 8-bit channel out of a packed pixel: for 0xFFFF0000 shift 16 gives 255, while shifts 8
// and 0 give 0.
int Channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

TEST(BitmapJpeg, RoundTripKeepsSizeAndColours) {
  zv_test::ScratchFolder box("jpeg");
  zv::Bitmap32 pic;
  pic.width = 40;
  pic.height = 24;
  // Four flat quarters: red, green, blue, white. Flat areas survive quality 100 almost exactly.
  for (int y = 0; y < pic.height; ++y) {
    for (int x = 0; x < pic.width; ++x) {
      const std::uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
      // The index is (y >= 12) * 2 + (x >= 20), which makes 20 by 12 quarters: x=30, y=5 gives 1
      // (green) and x=30, y=20 gives 2 + 1 = 3 (white).
      pic.pixels.push_back(colours[(y >= 12) * 2 + (x >= 20)]);
    }
  }
  const std::string file = box.str() + "pic.jpg";
  ASSERT_TRUE(zv::SaveBitmapAsJpeg(pic, file));
  // Every JPEG file starts with the two bytes FF D8, so this shows a JPEG was written, not some
  // other format.
  EXPECT_EQ(zv::ReadFileBytes(file).substr(0, 2), "\xFF\xD8");

  zv::Bitmap32 back;
  ASSERT_TRUE(zv::LoadJpegIntoBitmap(back, file));
  ASSERT_EQ(back.width, 40);
  ASSERT_EQ(back.height, 24);
  const struct {
    int x, y;
    std::uint32_t want;
  } probes[] = {{5, 5, 0xFFFF0000u}, {30, 5, 0xFF00FF00u}, {5, 20, 0xFF0000FFu}, {30, 20, 0xFFFFFFFFu}};
  for (const auto& p : probes) {
    const std::uint32_t got = back.pixels[p.y * back.width + p.x];
    // The top byte must come back as exactly 0xFF, while each colour channel may drift by up to 8
    // through lossy compression.
    EXPECT_EQ(got >> 24, 0xFFu);
    for (int shift : {0, 8, 16}) EXPECT_NEAR(Channel(got, shift), Channel(p.want, shift), 8) << p.x << "," << p.y;
  }
}

TEST(BitmapJpeg, DamagedOrMissingFilesGiveAnEmptyPicture) {
  zv_test::ScratchFolder box("jpeg");
  zv::Bitmap32 pic;
  pic.width = pic.height = 8;
  pic.pixels.assign(64, 0xFF808080u);
  const std::string good = box.str() + "good.jpg";
  ASSERT_TRUE(zv::SaveBitmapAsJpeg(pic, good));
  const std::string bytes = zv::ReadFileBytes(good);

  const std::pair<std::string, std::string> bad[] = {
      {"empty.jpg", ""},
      {"text.jpg", "not a picture at all"},
      {"header.jpg", bytes.substr(0, 20)},
      {"png.jpg", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, '\0')},
  };
  for (const auto& [name, content] : bad) {
    zv::WriteFileAtomic(box.str() + name, content);
    // Each load starts from a copy of the 8x8 grey picture, so the checks below prove a failed
    // load empties the bitmap rather than leaving the old pixels.
    zv::Bitmap32 out = pic;
    EXPECT_FALSE(zv::LoadJpegIntoBitmap(out, box.str() + name)) << name;
    EXPECT_TRUE(out.empty()) << name;
    EXPECT_TRUE(out.pixels.empty()) << name;
  }
  zv::Bitmap32 out;
  EXPECT_FALSE(zv::LoadJpegIntoBitmap(out, box.str() + "missing.jpg"));

  zv::Bitmap32 broken;
  broken.width = 4;
  broken.height = 4;
  // A 4 by 4 picture needs 16 pixels, so saving must refuse it rather than read past the three
  // that exist.
  broken.pixels.resize(3);  // fewer pixels than the size says
  EXPECT_FALSE(zv::SaveBitmapAsJpeg(broken, box.str() + "broken.jpg"));
  // A missing folder makes the save report false, like the bad picture above.
  EXPECT_FALSE(zv::SaveBitmapAsJpeg(pic, box.str() + "no/folder/x.jpg"));
}

}  // namespace
