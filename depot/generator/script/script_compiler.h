#pragma once
// The compiler of the movie script language (README.md beside this file): source text to the body of one
// DoAction tag, for the movies the data-tree generator writes.

#include <memory>
#include <string>

#include "depot/generator/script/script_syntax.h"
#include "swf/swf_actions.h"

namespace zv::script {

// The action bytes of the whole script (constant pool first), without the closing end action.
// Throws ScriptError, whose text starts with "<fileName>:<line>:".
std::string CompileScript(const std::string& source, const std::string& fileName);

// The same, as a record for FCTDoAction.
std::unique_ptr<FActionRecord> CompileScriptRecord(const std::string& source, const std::string& fileName);

}  // namespace zv::script
