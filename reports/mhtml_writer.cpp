/*
 * Packs an HTML page on disk and the files its src attributes name into one MIME multipart/related
 * archive. SaveWebArchive drives the flow. PageResources, built on SrcValues, lists the relative
 * addresses, and each readable file becomes an MhtmlPart with a "cid:" address. The page's
 * matching src values are then rewritten to those addresses, and WriteMhtml lays out the header,
 * the page part, the resource parts and the closing delimiter. One boundary serves both as the
 * separator and as the source of the Content-IDs, so it is made before any part.
 */
#include "reports/mhtml_writer.h"

#include <algorithm>
#include <map>
#include <random>

#include "document/text/text_helpers.h"
#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "platform/percent_encode.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Breaks the Base64 text into lines of at most 76 characters, each ending in CR LF. append clamps
// the count at the end, so 100 encoded characters give lines of 76 and 24, and empty bytes add
// nothing.
void AppendBase64Lines(std::string& out, std::string_view bytes) {
  const std::string encoded = EncodeBase64String(bytes);
  for (std::size_t at = 0; at < encoded.size(); at += 76) {
    out.append(encoded, at, 76);
    out += kCrLf;
  }
}

// The Content-ID header is left out when the id is empty, as it is for the page part.
void AppendPart(std::string& out, std::string_view boundary, std::string_view type, std::string_view location,
                std::string_view content_id, std::string_view bytes) {
  for (const std::string_view line : {std::string_view("--"), boundary, kCrLf, std::string_view("Content-Type: "), type,
                                      kCrLf, std::string_view("Content-Transfer-Encoding: base64"), kCrLf}) {
    out += line;
  }
  if (!content_id.empty()) {
    out += "Content-ID: <";
    out += content_id;
    out += ">";
    out += kCrLf;
  }
  out += "Content-Location: ";
  out += location;
  out += kCrLf;
  out += kCrLf;
  AppendBase64Lines(out, bytes);
  // The body already ends in CR LF, so this leaves an empty line before the next delimiter.
  out += kCrLf;
}

// The extension is lowered first, so "A.PNG" gives image/png; an unlisted extension, or none,
// gives application/octet-stream.
std::string ContentType(const fs::path& file) {
  const std::string ext = AsciiLower(file.extension().string());
  if (ext == ".gif") return "image/gif";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".css") return "text/css";
  return "application/octet-stream";
}

// Rejects empty and rooted addresses, any colon (schemes, drive letters), any backslash and any
// ".." component: "img/a.gif" passes, "img/../../x" fails.
bool SafeRelative(std::string_view address) {
  if (address.empty() || address.front() == '/' || address.front() == '\\') return false;
  if (address.find(':') != std::string_view::npos || address.find('\\') != std::string_view::npos) return false;
  for (const auto& part : fs::path(address)) {
    if (part == "..") return false;
  }
  return true;
}

// Where the value of one src attribute sits in the page.
struct SrcValue {
  // at is the offset just after the opening quote; size leaves out both quotes.
  std::size_t at, size;
};

// Every src attribute's quoted value, in page order.
std::vector<SrcValue> SrcValues(std::string_view html) {
  std::vector<SrcValue> values;
  const std::string lower = AsciiLower(html);
  // Matching in the lowered copy also finds "SRC", and its offsets are used on the original page,
  // so lowering must keep every byte in place.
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
    // An unclosed quote ends the scan, so no value after it is reported.
    if (end == std::string::npos) break;
    // For <img src="a.gif">, "src" is at 5, the quote at 9 and the closing quote at 15, giving
    // {10, 5}, the span of a.gif.
    values.push_back({p + 1, end - p - 1});
  }
  return values;
}

}  // namespace

std::string WriteMhtml(std::string_view html, std::string_view page_location, const std::vector<MhtmlPart>& resources,
                       std::string_view boundary) {
  std::string out = "MIME-Version: 1.0\r\nContent-Type: multipart/related; type=\"text/html\"; boundary=\"";
  out += boundary;
  out += "\"\r\n\r\nThis is a multi-part message in MIME format.\r\n\r\n";
  AppendPart(out, boundary, "text/html; charset=\"utf-8\"", page_location, {}, html);
  for (const MhtmlPart& part : resources) {
    AppendPart(out, boundary, part.content_type, part.location, part.content_id, part.bytes);
  }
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
    // Each draw gives its low 32 bits as eight hex digits, highest first: the 11-character prefix
    // is followed by 64 digits.
    for (int shift = 28; shift >= 0; shift -= 4) boundary += kHex[(value >> shift) & 15];
  }
  return boundary;
}

std::string FileUrl(const fs::path& path) {
  return "file://" + PercentEncode(fs::absolute(path).lexically_normal().generic_string(), true);
}

std::vector<std::string> PageResources(std::string_view html) {
  std::vector<std::string> found;
  for (const SrcValue& src : SrcValues(html)) {
    std::string address(html.substr(src.at, src.size));
    if (!SafeRelative(address)) continue;
    // Only the first occurrence is kept, so a picture used twice is archived once.
    if (std::find(found.begin(), found.end(), address) == found.end()) found.push_back(std::move(address));
  }
  return found;
}

void SaveWebArchive(const fs::path& page, const fs::path& output) {
  std::string html = ReadFileBytes(page);
  const fs::path folder = page.parent_path();
  const std::string boundary = NewMhtmlBoundary();
  // Content-IDs unique to this archive: a running number and the boundary's random part.
  const std::string id_tail = "." + boundary.substr(boundary.size() - 16) + "@archive";
  std::vector<MhtmlPart> parts;
  std::map<std::string, std::string> cid_of;  // archived address -> its "cid:" address
  for (const std::string& address : PageResources(html)) {
    const fs::path file = folder / address;
    std::error_code ec;
    // The error_code form does not throw: missing files and folders are skipped.
    if (!fs::is_regular_file(file, ec)) continue;
    try {
      // parts.size() counts only files already read. When ReadFileBytes throws, nothing is pushed
      // and the next file reuses the number.
      const std::string id = "part" + std::to_string(parts.size() + 1) + id_tail;
      parts.push_back({"cid:" + id, ContentType(file), ReadFileBytes(file), id});
      cid_of[address] = "cid:" + id;
    } catch (const std::exception&) {
      // A picture that cannot be read is left out; the page itself is what matters.
    }
  }
  // Back to front, so the places of the values not yet replaced stay where they were found.
  const std::vector<SrcValue> values = SrcValues(html);
  for (auto v = values.rbegin(); v != values.rend(); ++v) {
    // Only values whose exact text was archived change; other addresses keep their text.
    const auto cid = cid_of.find(html.substr(v->at, v->size));
    if (cid != cid_of.end()) html.replace(v->at, v->size, cid->second);
  }
  WriteFileAtomic(output, WriteMhtml(html, FileUrl(page), parts, boundary));
}

}  // namespace zv
