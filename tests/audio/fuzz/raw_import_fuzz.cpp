// Any bytes as a raw clip (".raw"): imported or refused with a status; the reader never hands out
// more than its data size.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "audio/audio_file.h"
#include "audio/sample_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("zv-fuzz-" + std::to_string(::getpid()) + ".raw");
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  for (const bool convert : {false, true}) {
    zv::AudioClip clip;
    std::uint16_t rate = 0;
    zv::memImportRaw(file, clip, rate, 11025, convert, false, 0);
  }
  zv::KRawAudioFile reader;
  if (reader.Open(file) == 0) {
    std::uint8_t buffer[4096];
    std::uint64_t total = 0;
    for (std::uint32_t n = sizeof buffer; reader.Read(buffer, n); n = sizeof buffer) total += n;
    if (total > reader.dataSize()) std::abort();
  }
  std::filesystem::remove(file);
  return 0;
}
