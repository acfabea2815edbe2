// Any bytes as a raw clip (".raw"): imported or refused with a status; the reader never hands out
// more than its data size.
#include "audio/fuzz/sound_file_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = zv_fuzz::WriteInput(data, size, ".raw");
  zv_fuzz::ImportBothWays(file, [](const auto& f, zv::AudioClip& clip, std::uint16_t& rate, bool convert) {
    zv::memImportRaw(f, clip, rate, 11025, convert, false, 0);
  });
  zv_fuzz::ReadThrough<zv::KRawAudioFile>(file, true);
  std::filesystem::remove(file);
  return 0;
}
