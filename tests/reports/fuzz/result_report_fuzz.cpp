// Any bytes as a fetched result and the revision it names: up to the first NUL byte the revision XML,
// the rest the result XML, built into the report page with the data tree's templates. Every text of
// theirs must reach the page escaped: no tag of the input may appear in it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "reports/result_report.h"
#include "tests/build_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = bytes.find('\0');
  const std::string_view revision = bytes.substr(0, nul);
  const std::string_view result = nul == std::string_view::npos ? std::string_view() : bytes.substr(nul + 1);
  std::string page;
  try {
    page = zv::BuildResultReport(revision, result, {false, "Class"}, std::string(ZV_SOURCE_DEPOT) + "Report/");
  } catch (const zv::Error&) {
    return 0;
  }
  if (page.find("<zvinjected") != std::string::npos) std::abort();
  return 0;
}
