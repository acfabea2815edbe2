#pragma once
// A sample quiz for tests of every library that reads the document: every quiz-wide setting away
// from its default, one question of every type with answers, formatted texts with every range kind,
// CR paragraph breaks, letters outside ASCII (and outside Windows-1252 in wide texts), characters
// that XML escapes, and the media and sound files of the working folder under their fixed names.

#include <filesystem>
#include <string>

#include "document/model/quiz.h"

namespace zv_test {

// Texts the sample uses, for tests that look for them in output. 8-bit texts are Windows-1252.
inline constexpr const char* kSampleTitle = "Sample \xC3\xA9t\xC3\xA9 \xCE\xA9 quiz & <more>";  // wide
inline constexpr const char* kSampleQuestionText = "Caf\xE9 costs \x80 5?\rSecond \"line\" & <tag>";
inline constexpr const char* kSampleCaption = "Start \xE9";

struct SampleQuizOptions {
  // Writes small media and sound files into the working folder (pictures, a video with its
  // thumbnail, question, feedback, review, answer, quiz, finish and grade sounds, a server script,
  // the user accounts).
  bool media_files = true;
  // Adds a Numerical question, which the quiz XML does not read back as its own type.
  bool numerical = true;
};

// Fills a new quiz (as TQuiz's constructor leaves it) with the sample.
void BuildSampleQuiz(zv::TQuiz& quiz, const SampleQuizOptions& options = {});
// Sets every quiz-wide setting, design value and caption to a value other than its default.
void SetEverySetting(zv::TQuiz& quiz);
// Appends a question of the type with `answers` answers (click map: none), texts formatted.
zv::TQuestion* AddSampleQuestion(zv::TCategory& category, int type, int answers, int seed);
// A quiz of `questions` questions over categories of 50, all types in turn, four answers each.
void BuildLargeQuiz(zv::TQuiz& quiz, int questions);
// Writes a file of the given bytes.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// Compares two questions field by field, answers and formatted texts included. With `player_types`
// the types change as the player's document writes them: a Numerical question of `a` is expected
// back as Single Answer with the same answer texts, ids and points, and True/False does not shuffle.
void ExpectSameQuestion(const zv::TQuestion& a, const zv::TQuestion& b, const std::string& where, bool player_types);

// Compares two quizzes with GoogleTest expectations: every setting of the settings table, the design,
// captions, grades and outline, field by field. A Numerical question of `a` is expected back as a
// Single Answer question with the same answer texts, ids and points.
void ExpectSameQuiz(const zv::TQuiz& a, const zv::TQuiz& b);

}  // namespace zv_test
