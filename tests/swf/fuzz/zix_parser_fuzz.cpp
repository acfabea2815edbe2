// libFuzzer target: any bytes through the reader, the renumbering patchers, the text and placement
// patchers and the re-emitter. Damaged input may be refused with zv::Error, never read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/error.h"
#include "swf/swf_messages.h"
#include "swf/zix_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zv::SetSwfMessageSink([](const std::string&, const std::string&) {});
  zv::FObjCollection movie;
  zv::Zix_Parser parser;
  try {
    parser.LoadFromMemory(std::string(reinterpret_cast<const char*>(data), size), "fuzz.swf");
    zv::TConversionArray pairs;
    for (auto& tag : parser.Tags) tag->RemapIds(pairs);
    for (auto& tag : parser.Tags) {
      if (auto* placed = dynamic_cast<zv::Zix_TagPlaceObject2*>(tag.get())) {
        std::uint16_t id = 0;
        std::string name;
        placed->ReadInstanceName(id, name);
        placed->SetPlacement(id, 60002);
      }
      tag->SetFont(10001, 12, 0x102030);
    }
    zv::FSWFStream out;
    parser.WriteToStream(out);
    std::string bytes(out.GetSize(), '\0');
    out.WriteToMemory(reinterpret_cast<std::uint8_t*>(bytes.data()));
  } catch (const zv::Error&) {
  }
  return 0;
}
