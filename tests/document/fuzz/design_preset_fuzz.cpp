// Any bytes as a ".zvdesign" preset: loaded or refused, and what was loaded writes out as a preset
// that loads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "document/model/design.h"
#include "document/recording_host.h"
#include "platform/atomic_file.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zv_test::DocumentSandbox sandbox;
  static const std::filesystem::path file = sandbox.Depot().parent_path() / "fuzz.zvdesign";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  zv::TQDesign design;
  zv::TDesignQuizTexts texts;
  zv::SetDefaultDesign(design, texts);
  try {
    if (!zv::LoadDesignPreset(file.string(), design, texts)) return 0;
  } catch (const zv::Error&) {
    return 0;
  }
  zv::SaveDesignPreset(file.string(), design, {});
  zv::TQDesign again;
  zv::TDesignQuizTexts again_texts;
  zv::SetDefaultDesign(again, again_texts);
  if (!zv::LoadDesignPreset(file.string(), again, again_texts)) std::abort();
  return 0;
}
