// Any bytes as the other project of a question import: the tree is read, every question checked and
// imported into a quiz, whose document must then read back; nothing may land outside its working folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "document/files/question_import.h"
#include "document/fuzz/read_back.h"
#include "document/model/quiz.h"
#include "document/recording_host.h"
#include "platform/error.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zv_test::DocumentSandbox sandbox;
  static const fs::path other = sandbox.Depot().parent_path() / "other";
  fs::create_directories(other);
  std::ofstream(other / "Other.pzv", std::ios::binary).write(reinterpret_cast<const char*>(data), size);
  zv::TQuiz quiz(nullptr);
  zv::TQuestionImport import;
  if (import.LoadArchive(other / "Other.pzv")) {
    for (std::size_t c = 0; c < import.Categories.size(); ++c) import.ClickCategory(static_cast<int>(c));
    try {
      import.ImportSelection(quiz);
    } catch (const zv::Error&) {
      // A refused import (an id counter at its end) leaves the quiz as it was.
    }
    zv_fuzz::WriteAndReadBack(quiz, true);
  }
  for (const auto& entry : fs::directory_iterator(other)) {
    if (entry.path().filename() != "Other.pzv") std::abort();
  }
  return 0;
}
