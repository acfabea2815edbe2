/*
 * Moves pictures between Qt images and the platform JPEG writer: an image is turned into 32-bit
 * rows and written by SaveBitmapAsJpeg, and a file is read with its format found from its content.
 */
#include "workspace/picture_files.h"

#include <QImageReader>
#include <cstring>

namespace zv {

Bitmap32 ImageToBitmap32(const QImage& image) {
  Bitmap32 bitmap;
  if (image.isNull()) return bitmap;
  // After ARGB32 conversion each pixel is 4 bytes. Rows are copied one at a time through
  // constScanLine, so the image's line stride does not matter.
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  bitmap.width = argb.width();
  bitmap.height = argb.height();
  bitmap.pixels.resize(static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height));
  for (int y = 0; y < bitmap.height; ++y) {
    std::memcpy(bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.width, argb.constScanLine(y),
                static_cast<std::size_t>(bitmap.width) * 4);
  }
  return bitmap;
}

bool SaveImageAsJpeg(const QImage& image, const std::filesystem::path& file) {
  const Bitmap32 bitmap = ImageToBitmap32(image);
  // A null image gives an empty bitmap, which returns false before the writer runs.
  return !bitmap.empty() && SaveBitmapAsJpeg(bitmap, file.string());
}

QImage LoadPicture(const std::filesystem::path& file) {
  QImageReader reader(QString::fromStdString(file.string()));
  // Going by content means a picture with a wrong extension still loads.
  reader.setDecideFormatFromContent(true);
  return reader.read();
}

bool ConvertPictureToJpeg(const std::filesystem::path& source, const std::filesystem::path& dest) {
  const QImage image = LoadPicture(source);
  return !image.isNull() && SaveImageAsJpeg(image, dest);
}

}  // namespace zv
