// Any bytes as "certificate.xml": the fields read are written again, and that text reads back to the
// same fields; laying a field out from them keeps to whole, ordered numbers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "document/model/certificate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zv::CertificateFields fields{};
  if (!zv::ReadCertificateXml(std::string_view(reinterpret_cast<const char*>(data), size), fields)) return 0;
  const std::string written = zv::WriteCertificateXml(fields);
  zv::CertificateFields back{};
  if (!zv::ReadCertificateXml(written, back) || zv::WriteCertificateXml(back) != written) std::abort();
  for (const auto& f : back) {
    const zv::CertificateFieldBox box = zv::RenderCertificateField(f.left, f.top, f.right, 100, 20);
    if (!(box.right >= box.left) || box.text_x < 0) std::abort();
  }
  return 0;
}
