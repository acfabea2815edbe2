#pragma once
// Pictures read into movies: PNG (with alpha) and JPEG files as 32-bit ARGB, and the JPEG form of a
// picture at a given quality, kept in memory for a bitmap tag.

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

}  // namespace zv
