// Any bytes as speech markup: the SSML made from it is always a well-formed document, so no text the
// author typed can change what the synthesiser parses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <pugixml.hpp>
#include <string_view>

#include "audio/speech_markup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string ssml = zv::SpeechMarkupToSsml(std::string_view(reinterpret_cast<const char*>(data), size));
  pugi::xml_document doc;
  if (!doc.load_buffer(ssml.data(), ssml.size()) || std::string_view(doc.document_element().name()) != "speak") {
    std::abort();
  }
  return 0;
}
