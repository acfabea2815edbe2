// Any bytes as an MP3 file: imported into a clip, read for its information and played through the
// reader, or refused with a decoder status.
#include "audio/fuzz/sound_file_fuzz.h"
#include "audio/mp3_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = zv_fuzz::WriteInput(data, size, ".mp3");
  zv_fuzz::ImportBothWays(file, [](const auto& f, zv::AudioClip& clip, std::uint16_t& rate, bool convert) {
    zv::memImportMp3(f, clip, rate, 11025, convert, false, 0);
  });
  zv::Mp3Info info;
  zv::ReadMp3Info(file, info);
  zv_fuzz::ReadThrough<zv::KMp3LameAudioFile, 4608>(file, false);
  std::filesystem::remove(file);
  return 0;
}
