#pragma once
// Limits of the program's own process.

namespace zv {

// Raises the soft limit on open files to the hard one. The default soft limit (1024 on most systems)
// is low for a program that serves pages to a browser while it works on files: connections held open
// by someone else must not leave it unable to open the author's files. Failure changes nothing.
void RaiseOpenFileLimit();

}  // namespace zv
