// Any bytes as the settings record and the outline appearance record in the registry store: each is
// loaded or refused (defaults stay), and what was loaded encodes again to a record of its size.
// Inputs of at least a settings record's size split into the two records; shorter ones serve as both.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/environment/settings_data.h"
#include "document/outline/appearance_scheme.h"
#include "document/recording_host.h"
#include "platform/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zv_test::DocumentSandbox sandbox;
  static zv::Registry registry((sandbox.Depot().parent_path() / "registry").string() + "/");
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const bool split = bytes.size() >= zv::kSettingsRecordSize;
  const std::string settings = split ? bytes.substr(0, zv::kSettingsRecordSize) : bytes;
  const std::string appearance = split ? bytes.substr(zv::kSettingsRecordSize) : bytes;
  registry.WriteValue(zv::kSettingsKey, zv::kSettingsValue, settings);
  registry.WriteValue(zv::kAppearanceKey, zv::kAppearanceValue, appearance);

  zv::TSettingsData record;
  zv::LoadSettings(registry, record);
  if (zv::EncodeSettings(record).size() != zv::kSettingsRecordSize) std::abort();
  zv::TAppearanceScheme scheme;
  zv::SetDefaultAppearanceScheme(scheme);
  zv::LoadAppearanceScheme(registry, scheme);
  if (zv::EncodeAppearanceScheme(scheme).size() != zv::kAppearanceSchemeSize) std::abort();
  return 0;
}
