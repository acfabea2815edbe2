#pragma once
// Pictures between the window side (QImage) and the document's 32-bit bitmaps, whose JPEG writer
// saves the quiz's pictures.

#include <QImage>

#include "platform/bitmap_jpeg.h"

namespace zv {

QImage ImageFromBitmap(const Bitmap32& bitmap);
// Opaque pixels; an empty image gives an empty bitmap.
Bitmap32 BitmapFromImage(const QImage& image);

}  // namespace zv
