#pragma once
// The checks every reader of a project archive applies to an entry before it takes anything from
// it: a relative name without ".." parts, and no symbolic link.

#include <zip.h>

namespace zv {

// True when entry `index` of `zip` may be read into the working folder.
bool IsSafeProjectEntry(zip_t* zip, zip_uint64_t index);

}  // namespace zv
