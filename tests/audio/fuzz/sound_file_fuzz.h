#pragma once
// What the sound-file fuzz targets share: the input written to a file of this process's own, imported
// into a clip with and without rate conversion, and played through a reader.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "audio/audio_file.h"
#include "audio/sample_engine.h"

namespace zv_fuzz {

// The file the input is written to, named with the extension the readers choose by.
inline std::filesystem::path WriteInput(const std::uint8_t* data, std::size_t size, const std::string& extension) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("zv-fuzz-" + std::to_string(::getpid()) + extension);
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  return file;
}

// `import(file, clip, rate, convert)` runs once without and once with conversion to 11025 Hz.
template <class Import>
void ImportBothWays(const std::filesystem::path& file, Import import) {
  for (const bool convert : {false, true}) {
    zv::AudioClip clip;
    std::uint16_t rate = 0;
    import(file, clip, rate, convert);
  }
}

// Reads the file to its end through the reader; with `within_data_size` a reader that hands out more
// than its data size stops the run.
template <class Reader, std::uint32_t kBuffer = 4096>
void ReadThrough(const std::filesystem::path& file, bool within_data_size) {
  Reader reader;
  if (reader.Open(file) != 0) return;
  std::uint8_t buffer[kBuffer];
  std::uint64_t total = 0;
  for (std::uint32_t n = sizeof buffer; reader.Read(buffer, n); n = sizeof buffer) total += n;
  if (within_data_size && total > reader.DataSize()) std::abort();
}

}  // namespace zv_fuzz
