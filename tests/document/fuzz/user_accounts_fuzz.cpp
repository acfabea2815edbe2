// Any bytes as "ua.txt" in the working folder: the accounts go into the quiz document, which reads
// back and turns them into the file again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "document/fuzz/read_back.h"
#include "document/model/quiz.h"
#include "document/recording_host.h"
#include "platform/atomic_file.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zv_test::DocumentSandbox sandbox;
  zv::TQuiz quiz(nullptr);
  std::ofstream(quiz.QuizFolder / "ua.txt", std::ios::binary).write(reinterpret_cast<const char*>(data), size);
  zv_fuzz::WriteAndReadBack(quiz);
  return 0;
}
