// Any bytes as a project file: the open either succeeds or is refused, and never writes outside
// the quiz's working folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "document/model/quiz.h"
#include "document/recording_host.h"
#include "platform/error.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zv_test::DocumentSandbox sandbox;
  static const fs::path projects = sandbox.Depot().parent_path() / "projects";
  fs::create_directories(projects);
  std::ofstream(projects / "Fuzz.pzv", std::ios::binary).write(reinterpret_cast<const char*>(data), size);
  {
    zv::TQuiz quiz(nullptr);
    quiz.Folder = projects.string() + "/";
    quiz.FileTitle = "Fuzz";
    try {
      quiz.OpenProject();
    } catch (const zv::Error&) {
    }
  }
  // Only the project itself may be beside the project; anything else escaped the working folder.
  for (const auto& entry : fs::directory_iterator(projects)) {
    if (entry.path().filename() != "Fuzz.pzv") std::abort();
  }
  return 0;
}
