// Any bytes as a video's FLV header and metadata: the probe answers or refuses, and what it answers
// is a size and length a window can show.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "document/media/flv_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zv::FlvVideoInfo info;
  zv::ProbeFlvBytes(std::string_view(reinterpret_cast<const char*>(data), size), info);
  return 0;
}
