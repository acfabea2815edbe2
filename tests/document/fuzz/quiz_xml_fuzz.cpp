// Any bytes as "quiz.xml": the reader either fills the quiz or refuses the file with its own error.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/model/quiz.h"
#include "document/recording_host.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zv_test::DocumentSandbox sandbox;
  zv::TQuiz quiz(nullptr);
  try {
    quiz.ReadQuizXml(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string player;
    quiz.WriteQuizXml({.For = zv::QuizXmlFor::Player}, &player);
  } catch (const zv::Error&) {
  }
  return 0;
}
