#pragma once
// Identifiers that must be unique across quizzes and machines, and the program's version text.

#include <string>

namespace zv {

// A new random GUID as 32 upper-case hexadecimal digits, without braces or dashes.
std::string NewQuizId();

// A new secret for reading a quiz's stored results: 64 lower-case hexadecimal digits (256 bits) from
// the kernel's cryptographic random source. Throws std::exception when that source fails.
std::string NewReadKey();
// A read key as NewReadKey makes it, or one of 32 to 128 letters and digits: nothing else may
// reach the deployed key file.
bool IsValidReadKey(const std::string& key);

// "a.b.c.d" from the project version.
std::string ProgramVersionString();

}  // namespace zv
