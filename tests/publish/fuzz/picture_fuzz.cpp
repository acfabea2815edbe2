// Any bytes as a picture file (PNG by its signature, else JPEG): loaded with as many pixels as its
// size says, or refused as a picture that cannot be loaded. As a movie's JPEG, it is the file itself
// or a re-encoded picture of a real size, or refused the same way.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/error.h"
#include "publish/picture_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("zv-fuzz-" + std::to_string(::getpid()) + ".pic");
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  try {
    const zv::Bitmap32 bitmap = zv::LoadPictureArgb(file.string());
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.pixels.size() != static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height)) {
      std::abort();
    }
  } catch (const zv::Error&) {
  }
  try {
    const zv::MovieJpeg jpeg = zv::LoadJpegForMovie(file.string(), 80);
    if (jpeg.width <= 0 || jpeg.height <= 0 || jpeg.bytes.empty() ||
        (jpeg.as_is && (jpeg.bytes.size() != size || !std::equal(jpeg.bytes.begin(), jpeg.bytes.end(), data)))) {
      std::abort();
    }
  } catch (const zv::Error&) {
  }
  std::filesystem::remove(file);
  return 0;
}
