// Any bytes as a captions file: loaded or refused, and a quiz with the captions loaded writes its
// document, which reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "document/fuzz/read_back.h"
#include "document/model/quiz.h"
#include "document/recording_host.h"
#include "platform/atomic_file.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zv_test::DocumentSandbox sandbox;
  static const std::filesystem::path file = sandbox.Depot().parent_path() / "captions.xml";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  zv::TQuiz quiz(nullptr);
  if (!quiz.LoadCaptions(file)) return 0;
  zv_fuzz::WriteAndReadBack(quiz, true);
  return 0;
}
