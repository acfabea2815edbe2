#pragma once
// The check the document fuzz targets end with: a quiz that took the input writes its document, and
// that document must read back; our own output failing to read stops the run.
#include <cstdlib>
#include <string>

#include "document/model/quiz.h"
#include "platform/atomic_file.h"
#include "platform/error.h"

namespace zv_fuzz {

// With `player_too` the player's form of the document is written as well.
inline void WriteAndReadBack(zv::TQuiz& quiz, bool player_too = false) {
  try {
    if (player_too) {
      std::string player;
      quiz.WriteQuizXml({.For = zv::QuizXmlFor::Player}, &player);
    }
    quiz.WriteQuizXml({.For = zv::QuizXmlFor::ProjectSave});
    zv::TQuiz back(nullptr);
    back.ReadQuizXml(zv::ReadFileBytes(quiz.QuizFolder / "quiz.xml"));
  } catch (const zv::Error&) {
    std::abort();
  }
}

}  // namespace zv_fuzz
