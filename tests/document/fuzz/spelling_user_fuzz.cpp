// Any bytes as the spelling user files: up to the first NUL byte "Spelling.adu", the rest the learned
// replacements. What loads saves and loads again to the same lists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "document/recording_host.h"
#include "document/spelling/spell_checker.h"
#include "platform/atomic_file.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zv_test::DocumentSandbox sandbox;
  static const std::filesystem::path folder = sandbox.Depot().parent_path() / "spelling";
  std::filesystem::create_directories(folder);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = bytes.find('\0');
  zv::SpellUserData user(folder);
  zv::WriteFileAtomic(user.CustomFile(), bytes.substr(0, nul));
  zv::WriteFileAtomic(user.LearningFile(), nul == std::string_view::npos ? std::string_view() : bytes.substr(nul + 1));
  user.Load();
  for (const auto& [word, picks] : user.Learned) {
    for (const auto& [replacement, count] : picks) {
      if (count <= 0) std::abort();
    }
  }
  try {
    user.Save();
  } catch (const zv::Error&) {
    std::abort();
  }
  zv::SpellUserData again(folder);
  again.Load();
  if (again.Learned != user.Learned || again.Words != user.Words || again.AutoCorrect != user.AutoCorrect) std::abort();
  return 0;
}
