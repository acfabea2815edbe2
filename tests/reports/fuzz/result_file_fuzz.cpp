// libFuzzer entry: a result file's bytes through everything that reads them before the database.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "reports/result_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = zv::ResultFileText(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string cleaned = zv::CleanResultText(text);
  if (!cleaned.empty()) zv::ParseResultXml(cleaned);
  return 0;
}
