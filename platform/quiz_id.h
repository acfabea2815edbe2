#pragma once
// Identifiers that must be unique across quizzes and machines, and the program's version text.

#include <string>

namespace zv {

// A new random GUID as 32 upper-case hexadecimal digits, without braces or dashes.
std::string NewQuizId();

// "a.b.c.d" from the project version.
std::string ProgramVersionString();

}  // namespace zv
