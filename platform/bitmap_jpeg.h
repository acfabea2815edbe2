#pragma once
// A plain 32-bit picture (screenshots, click-map and certificate pictures) and its JPEG form.

#include <cstdint>
#include <string>
#include <vector>

namespace zv {

// Pixels row by row from the top, each 0xAARRGGBB in native order (the layout of a 32-bit RGB
// image on the window side, so it converts without copying pixel by pixel).
struct Bitmap32 {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  bool empty() const { return width <= 0 || height <= 0; }
  void Clear() {
    width = height = 0;
    pixels.clear();
  }
};

// The picture as a baseline JPEG file at `quality` (alpha dropped) into `out`; false on any error.
bool EncodeBitmapJpeg(const Bitmap32& bitmap, int quality, std::string& out);

// Saves at quality 100 (alpha is dropped), written atomically; false on any error.
bool SaveBitmapAsJpeg(const Bitmap32& bitmap, const std::string& file);

// Loads the picture into `bitmap` (alpha 0xFF); on any error `bitmap` is left empty and the
// result is false.
bool LoadJpegIntoBitmap(Bitmap32& bitmap, const std::string& file);

}  // namespace zv
