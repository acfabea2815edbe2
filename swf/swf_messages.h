#pragma once
// Where the library's notices go (a missing template file, glyphs that could not be embedded). The program
// routes them to its message box; the library itself never opens a window.

#include <functional>
#include <string>

namespace zv {

using SwfMessageSink = std::function<void(const std::string& caption, const std::string& text)>;

// Replaces the sink (an empty one restores the default, which writes to standard error).
void SetSwfMessageSink(SwfMessageSink sink);
void ReportSwfMessage(const std::string& caption, const std::string& text);

}  // namespace zv
