#pragma once
// Pictures read into movies: PNG (with alpha) and JPEG files as 32-bit ARGB, the JPEG form of a
// picture at a given quality, kept in memory for a bitmap tag, and JPEG files that a movie can carry
// as they are.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap_jpeg.h"

namespace zv {

// A PNG or JPEG file (told apart by its first bytes). Throws zv::Error (Msg::PictureNotLoaded)
// when the file cannot be read or decoded.
Bitmap32 LoadPictureArgb(const std::string& file);
// The picture as a baseline JPEG file at `quality` (alpha dropped); throws zv::Error on failure.
std::vector<std::uint8_t> EncodeJpeg(const Bitmap32& bitmap, int quality);

// A JPEG picture as a movie's bitmap tag holds it.
struct MovieJpeg {
  std::vector<std::uint8_t> bytes;  // a whole JPEG file
  int width = 0;
  int height = 0;
  bool as_is = false;  // the file's own bytes
};

// The file's own bytes, read from its header alone, when a movie can carry them unchanged: a whole
// baseline JPEG (8-bit, Huffman-coded, its last bytes the end-of-image marker) in YCbCr with three
// components, whose quantisation is nowhere finer than that of `quality`, so re-encoding could only
// lose detail. Any other file is decoded and re-encoded at `quality`. Throws zv::Error
// (Msg::PictureNotLoaded) when the file cannot be read or decoded.
MovieJpeg LoadJpegForMovie(const std::string& file, int quality);

}  // namespace zv
