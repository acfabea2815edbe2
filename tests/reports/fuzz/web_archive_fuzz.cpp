// Any bytes as a report page saved as a web archive: the resources it names are scanned and packed.
// Every address taken stays below the page's folder, so a file beside that folder never enters the
// archive.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/atomic_file.h"
#include "platform/error.h"
#include "reports/mhtml_writer.h"
#include "reports/reports_fakes.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zv::TempFolder root;
  static const fs::path page_folder = [] {
    const fs::path folder = root.path() / "page";
    fs::create_directories(folder / "img");
    zv::WriteFileAtomic(folder / "img" / "a.gif", "GIF89a-inside");
    zv::WriteFileAtomic(root.path() / "secret.txt", "OUTSIDE-SECRET");
    return folder;
  }();
  const std::string_view html(reinterpret_cast<const char*>(data), size);
  for (const std::string& address : zv::PageResources(html)) {
    if (address.empty() || address[0] == '/' || address.find(':') != std::string::npos) std::abort();
    const fs::path resolved = (page_folder / address).lexically_normal();
    const fs::path relative = resolved.lexically_relative(page_folder);
    if (relative.empty() || *relative.begin() == "..") std::abort();
  }
  zv::WriteFileAtomic(page_folder / "report.html", html);
  try {
    zv::SaveWebArchive(page_folder / "report.html", root.path() / "report.mht");
  } catch (const zv::Error&) {
    return 0;
  }
  // Parts are Base64 (the file's own text reads "T1VUU0lERS1TRUNSRVQ=") and named by their file address; a
  // page that holds the text itself may show the same Base64.
  const std::string archive = zv::ReadFileBytes(root.path() / "report.mht");
  if ((html.find("OUTSIDE-SECRET") == std::string_view::npos &&
       archive.find("T1VUU0lERS1TRUNSRVQ=") != std::string::npos) ||
      archive.find("secret.txt\r\n") != std::string::npos) {
    std::abort();
  }
  return 0;
}
