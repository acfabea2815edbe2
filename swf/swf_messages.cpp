/*
 * Routes notices to one process-wide callback, held in a function-local static so it exists on
 * first use; with no callback set, notices go to standard error.
 */
#include "swf/swf_messages.h"

#include <cstdio>

namespace zv {

namespace {
SwfMessageSink& Sink() {
  static SwfMessageSink sink;
  return sink;
}
}  // namespace

void SetSwfMessageSink(SwfMessageSink sink) { Sink() = std::move(sink); }

void ReportSwfMessage(const std::string& caption, const std::string& text) {
  // An empty sink tests false, so clearing it falls back to standard error.
  if (Sink()) {
    Sink()(caption, text);
    return;
  }
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

}  // namespace zv
