#pragma once
// Small movies written with our SWF library for the player tests.

#include <filesystem>

namespace zv_test {

// A SWF 8 movie whose first frame registers the external-interface functions askHost() (returns
// what the page's hostAnswer("q") returns), twice(a) (returns a + a), zvGetVariable(n) and
// zvSetVariable(n, v) (root variables), then sends the FSCommand
// "hello" with a fixed non-ASCII text and "greeting" with the root variable greeting, and stops.
void WriteBridgeMovie(const std::filesystem::path& file);

// The fixed argument of "hello": UTF-8, with markup characters.
inline constexpr char kHelloArgs[] =
    "Gr\xC3\xBC\xC3\x9F"
    "e \xE2\x9C\x93 & <x>";

}  // namespace zv_test
