#pragma once
// Hands a file, folder or web address to the desktop's default application (xdg-open). The
// target travels as one argument of a program started directly, never through a shell.

#include <string_view>

namespace zv {

// Web addresses are opened only with the schemes http, https, mailto and ftp; anything else with a
// scheme is refused. Returns false when the target is refused or xdg-open cannot be started; the
// program is not waited for.
bool OpenWithShell(std::string_view target);

// Whether OpenWithShell accepts the target's scheme (true for plain paths).
bool IsOpenableTarget(std::string_view target);

}  // namespace zv
