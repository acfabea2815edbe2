#include "reports/mhtml_writer.h"

#include <random>

#include "document/text_helpers.h"
#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "platform/percent_encode.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCrLf = "\r\n";

void AppendBase64Lines(std::string& out, std::string_view bytes) {
  const std::string encoded = EncodeBase64String(bytes);
  for (std::size_t at = 0; at < encoded.size(); at += 76) {
    out.append(encoded, at, 76);
    out += kCrLf;
  }
}

void AppendPart(std::string& out, std::string_view boundary, std::string_view type, std::string_view location,
                std::string_view bytes) {
  for (const std::string_view line : {std::string_view("--"), boundary, kCrLf, std::string_view("Content-Type: "), type,
                                      kCrLf, std::string_view("Content-Transfer-Encoding: base64"), kCrLf,
                                      std::string_view("Content-Location: "), location, kCrLf, kCrLf}) {
    out += line;
  }
  AppendBase64Lines(out, bytes);
  out += kCrLf;
}

std::string ContentType(const fs::path& file) {
  const std::string ext = AsciiLower(file.extension().string());
  if (ext == ".gif") return "image/gif";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".css") return "text/css";
  return "application/octet-stream";
}

bool SafeRelative(std::string_view address) {
  if (address.empty() || address.front() == '/' || address.front() == '\\') return false;
  if (address.find(':') != std::string_view::npos || address.find('\\') != std::string_view::npos) return false;
  for (const auto& part : fs::path(address)) {
    if (part == "..") return false;
  }
  return true;
}

}  // namespace

std::string WriteMhtml(std::string_view html, std::string_view page_location, const std::vector<MhtmlPart>& resources,
                       std::string_view boundary) {
  std::string out = "MIME-Version: 1.0\r\nContent-Type: multipart/related; type=\"text/html\"; boundary=\"";
  out += boundary;
  out += "\"\r\n\r\nThis is a multi-part message in MIME format.\r\n\r\n";
  AppendPart(out, boundary, "text/html; charset=\"utf-8\"", page_location, html);
  for (const MhtmlPart& part : resources) AppendPart(out, boundary, part.content_type, part.location, part.bytes);
  out += "--";
  out += boundary;
  out += "--\r\n";
  return out;
}

std::string NewMhtmlBoundary() {
  static const char kHex[] = "0123456789abcdef";
  std::random_device random;
  std::string boundary = "----=_Part_";
  for (int i = 0; i < 8; ++i) {
    const unsigned value = random();
    for (int shift = 28; shift >= 0; shift -= 4) boundary += kHex[(value >> shift) & 15];
  }
  return boundary;
}

std::string FileUrl(const fs::path& path) {
  return "file://" + PercentEncode(fs::absolute(path).lexically_normal().generic_string(), true);
}

std::vector<std::string> PageResources(std::string_view html) {
  std::vector<std::string> found;
  const std::string lower = AsciiLower(html);
  for (std::size_t at = lower.find("src"); at != std::string::npos; at = lower.find("src", at + 3)) {
    // Only an attribute: "src" after a blank, then optional blanks, "=", optional blanks, a quote.
    if (at == 0 || static_cast<unsigned char>(lower[at - 1]) > ' ') continue;
    std::size_t p = at + 3;
    while (p < lower.size() && lower[p] == ' ') ++p;
    if (p >= lower.size() || lower[p] != '=') continue;
    ++p;
    while (p < lower.size() && lower[p] == ' ') ++p;
    if (p >= lower.size() || (lower[p] != '"' && lower[p] != '\'')) continue;
    const std::size_t end = lower.find(lower[p], p + 1);
    if (end == std::string::npos) break;
    std::string address(html.substr(p + 1, end - p - 1));
    if (!SafeRelative(address)) continue;
    bool seen = false;
    for (const std::string& f : found) seen = seen || f == address;
    if (!seen) found.push_back(std::move(address));
  }
  return found;
}

void SaveWebArchive(const fs::path& page, const fs::path& output) {
  const std::string html = ReadFileBytes(page);
  const fs::path folder = page.parent_path();
  std::vector<MhtmlPart> parts;
  for (const std::string& address : PageResources(html)) {
    const fs::path file = folder / address;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) continue;
    try {
      parts.push_back({FileUrl(file), ContentType(file), ReadFileBytes(file)});
    } catch (const std::exception&) {
      // A picture that cannot be read is left out; the page itself is what matters.
    }
  }
  WriteFileAtomic(output, WriteMhtml(html, FileUrl(page), parts, NewMhtmlBoundary()));
}

}  // namespace zv
