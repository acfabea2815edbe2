#pragma once
// Pictures of the working folder on the window side: any picture the author picks (JPEG, GIF, PNG
// or BMP) is kept as a JPEG file at quality 100, the form the quiz stores pictures in.

#include <QImage>
#include <QString>
#include <filesystem>

#include "platform/bitmap_jpeg.h"

namespace zv {

// The image as 32-bit pixels (alpha kept as it is).
Bitmap32 ImageToBitmap32(const QImage& image);

// Saves the image as a JPEG file; false on any error.
bool SaveImageAsJpeg(const QImage& image, const std::filesystem::path& file);

// Loads a picture file of any of the usual formats (told by content); a null image when it cannot.
QImage LoadPicture(const std::filesystem::path& file);

// Reads `source` and writes it as a JPEG file to `dest`; false (and no file written) when it cannot
// be read or written.
bool ConvertPictureToJpeg(const std::filesystem::path& source, const std::filesystem::path& dest);

}  // namespace zv
