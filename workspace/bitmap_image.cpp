/*
 * Converts pictures between QImage and Bitmap32 by copying raw rows. Both sides hold 4 bytes per
 * pixel, and the bitmap stores its rows packed, one after another, width pixels each.
 */
#include "workspace/bitmap_image.h"

#include <QPainter>
#include <cstring>

namespace zv {

QImage ImageFromBitmap(const Bitmap32& bitmap) {
  if (bitmap.empty()) return {};
  QImage image(bitmap.width, bitmap.height, QImage::Format_RGB32);
  for (int y = 0; y < bitmap.height; ++y) {
    // The copy goes row by row through scanLine because the QImage controls its own line layout,
    // while the bitmap row y starts at pixel y * width.
    std::memcpy(image.scanLine(y), bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.width,
                static_cast<std::size_t>(bitmap.width) * 4);
  }
  return image;
}

Bitmap32 BitmapFromImage(const QImage& image) {
  Bitmap32 bitmap;
  if (image.isNull()) return bitmap;
  // Transparent parts go onto white, as a picture without alpha shows them.
  QImage flat(image.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  {
    QPainter p(&flat);
    p.drawImage(0, 0, image);
  }
  bitmap.width = flat.width();
  bitmap.height = flat.height();
  bitmap.pixels.resize(static_cast<std::size_t>(bitmap.width) * bitmap.height);
  for (int y = 0; y < bitmap.height; ++y) {
    std::memcpy(bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.width, flat.constScanLine(y),
                static_cast<std::size_t>(bitmap.width) * 4);
  }
  return bitmap;
}

}  // namespace zv
