// Any bytes as an MP3 file: imported into a clip, read for its information and played through the
// reader, or refused with a decoder status.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "audio/audio_file.h"
#include "audio/mp3_decoder.h"
#include "audio/sample_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("zv-fuzz-" + std::to_string(::getpid()) + ".mp3");
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  for (const bool convert : {false, true}) {
    zv::AudioClip clip;
    std::uint16_t rate = 0;
    zv::memImportMp3(file, clip, rate, 11025, convert, false, 0);
  }
  zv::Mp3Info info;
  zv::ReadMp3Info(file, info);
  zv::KMp3LameAudioFile reader;
  if (reader.Open(file) == 0) {
    std::uint8_t buffer[4608];
    for (std::uint32_t n = sizeof buffer; reader.Read(buffer, n); n = sizeof buffer) {
    }
  }
  std::filesystem::remove(file);
  return 0;
}
