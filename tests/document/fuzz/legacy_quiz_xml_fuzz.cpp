// Any bytes as "quiz.xml" with the program's real default captions and design in the data tree, so
// the reader of older files merges captions and fills design defaults as it does for users. What
// the reader accepts must write out and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "document/fuzz/read_back.h"
#include "document/model/quiz.h"
#include "document/recording_host.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "tests/build_paths.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zv_test::DocumentSandbox sandbox;
  static const bool filled = [] {
    for (const char* file : {"Captions/default.xml", "Design/default.zvdesign"}) {
      sandbox.WriteDepotFile(file, zv::ReadFileBytes(fs::path(ZV_SOURCE_DEPOT) / file));
    }
    return true;
  }();
  (void)filled;
  zv::TQuiz quiz(nullptr);
  try {
    quiz.ReadQuizXml(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const zv::Error&) {
    return 0;
  }
  zv_fuzz::WriteAndReadBack(quiz);
  return 0;
}
