/*
 * Writes web archives and reads them back through a small MIME reader. ReadHeaders, Param and
 * ParseMime split the archive into top headers and parts with decoded bodies, and record whether
 * every line ended in CRLF, the longest line and whether the closing delimiter came. The tests use
 * that result to check line form, the parts kept, the picture addresses rewritten to Content-ID
 * references, boundary generation and which addresses the resource scan accepts.
 */
#include "reports/mhtml_writer.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "reports/reports_fakes.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// A small reader of MIME multipart messages (RFC 2045/2046), enough to take an archive apart.
struct MimePart {
  // Names are lower-cased, so lookups work whatever case the writer used.
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;                            // decoded
};

// Line facts are gathered while splitting, before any header is read.
struct MimeMessage {
  std::map<std::string, std::string> headers;
  std::vector<MimePart> parts;
  // Stays true only while every line, including the last one, ends in CR before its LF.
  bool crlf_only = true;
  // Counted without the CR, so it compares directly with the 998-character limit.
  std::size_t longest_line = 0;
  // Set when the part loop stops at the "--boundary--" line.
  bool closed = false;
};

// Reads header lines from i up to the first blank line and leaves i just past that blank line. A
// line starting with a space or tab continues the previous header and is joined with one space.
// Lines without a colon are skipped, and a repeated name keeps its last value.
std::map<std::string, std::string> ReadHeaders(const std::vector<std::string>& lines, std::size_t& i) {
  std::map<std::string, std::string> headers;
  std::string last;
  for (; i < lines.size() && !lines[i].empty(); ++i) {
    if ((lines[i][0] == ' ' || lines[i][0] == '\t') && !last.empty()) {
      headers[last] += " " + lines[i].substr(1);
      continue;
    }
    const std::size_t colon = lines[i].find(':');
    if (colon == std::string::npos) continue;
    std::string name = lines[i].substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t v = colon + 1;
    while (v < lines[i].size() && lines[i][v] == ' ') ++v;
    headers[name] = lines[i].substr(v);
    last = name;
  }
  // When the headers run to the end, i lands one past the last line; every later loop checks i
  // against the size first.
  ++i;  // the blank line
  return headers;
}

// Only a quoted value is found. For `multipart/related; type="text/html"; boundary="b"`, asking
// for "boundary" returns "b"; a missing parameter gives an empty string.
std::string Param(const std::string& header, const std::string& name) {
  const std::size_t at = header.find(name + "=\"");
  if (at == std::string::npos) return {};
  const std::size_t from = at + name.size() + 2;
  return header.substr(from, header.find('"', from) - from);
}

// Splits the text at LF and strips one trailing CR per line, then reads the top headers and skips
// any preamble to the first delimiter. Each part runs from its headers to the next line starting
// with "--" plus the boundary. The loop continues only while that line is exactly a delimiter, so
// the closing delimiter ends it.
MimeMessage ParseMime(const std::string& text) {
  MimeMessage m;
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t lf = text.find('\n', start);
    const std::size_t end = lf == std::string::npos ? text.size() : lf;
    std::string line = text.substr(start, end - start);
    if (line.empty() || line.back() != '\r') {
      m.crlf_only = false;
    } else {
      line.pop_back();
    }
    m.longest_line = std::max(m.longest_line, line.size());
    lines.push_back(line);
    start = end + 1;
  }
  std::size_t i = 0;
  m.headers = ReadHeaders(lines, i);
  const std::string boundary = Param(m.headers["content-type"], "boundary");
  // Without a boundary parameter the message is treated as having no parts.
  if (boundary.empty()) return m;
  while (i < lines.size() && lines[i] != "--" + boundary) ++i;
  while (i < lines.size() && lines[i] == "--" + boundary) {
    ++i;
    MimePart part;
    part.headers = ReadHeaders(lines, i);
    std::string encoded;
    // Body lines are joined without breaks, since Base64 line breaks carry no data. The rfind with
    // position 0 is a prefix test.
    for (; i < lines.size() && lines[i].rfind("--" + boundary, 0) != 0; ++i) encoded += lines[i];
    part.body = part.headers["content-transfer-encoding"] == "base64" ? DecodeBase64String(encoded) : encoded;
    m.parts.push_back(part);
    if (i < lines.size() && lines[i] == "--" + boundary + "--") m.closed = true;
  }
  return m;
}

// The page mixes a repeated picture, upper-case tags, a missing file, a parent-folder path, an
// absolute path, a web address and a "data-src" that is only paragraph text. Only pictures that
// exist below the page's folder should be archived, each once.
TEST(MhtmlWriter, ArchiveHoldsThePageAndEveryPicture) {
  TempFolder folder;
  const fs::path page = folder.path() / "my report.html";
  const std::string html =
      "<html><body><img src=\"img/radio_on.gif\" border=\"0\"><IMG SRC='img/check_on.gif'>"
      "<img src=\"img/radio_on.gif\"><img src=\"img/missing.gif\"><img src=\"../secret.gif\">"
      "<img src=\"/etc/hostname\"><img src=\"http://example.com/x.gif\"><p>data-src=\"img/no.gif\" Zoë</p>"
      "</body></html>";
  WriteFileAtomic(page, html);
  fs::create_directories(folder.path() / "img");
  // 5006 bytes encode to 4 × ceil(5006 / 3) = 6676 Base64 characters, far past the 998-character
  // line limit, so the writer must wrap lines. The i × 7 pattern includes NUL, CR and LF bytes.
  std::string big(5000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  WriteFileAtomic(folder.path() / "img" / "radio_on.gif", "GIF89a" + big);
  WriteFileAtomic(folder.path() / "img" / "check_on.gif", "GIF89a-check");
  WriteFileAtomic(folder.path() / "img" / "no.gif", "GIF89a-no");
  // Placed where "../secret.gif" from the page would reach, and removed once the archive is
  // written.
  WriteFileAtomic(folder.path().parent_path() / "secret.gif", "secret");

  const fs::path archive = folder.path() / "report.mht";
  SaveWebArchive(page, archive);
  fs::remove(folder.path().parent_path() / "secret.gif");
  const MimeMessage m = ParseMime(ReadFileBytes(archive));

  EXPECT_TRUE(m.crlf_only);
  EXPECT_LE(m.longest_line, 998u);  // RFC 5322 line limit
  EXPECT_TRUE(m.closed);
  EXPECT_EQ(m.headers.at("mime-version"), "1.0");
  const std::string type = m.headers.at("content-type");
  EXPECT_EQ(type.rfind("multipart/related;", 0), 0u) << type;
  EXPECT_EQ(Param(type, "type"), "text/html");

  // The three parts are the page, radio_on.gif once despite two references, and check_on.gif.
  ASSERT_EQ(m.parts.size(), 3u);
  EXPECT_EQ(m.parts[0].headers.at("content-type"), "text/html; charset=\"utf-8\"");
  // The space in the page's file name is percent-encoded as %20 in its file URL.
  EXPECT_EQ(m.parts[0].headers.at("content-location"), "file://" + folder.path().string() + "/my%20report.html");
  EXPECT_EQ(m.parts[1].headers.at("content-type"), "image/gif");
  EXPECT_EQ(m.parts[1].body, "GIF89a" + big);
  EXPECT_EQ(m.parts[2].body, "GIF89a-check");
  // A picture part is named by its Content-ID (RFC 2392): the page refers to it as "cid:" + the id
  // without its angle brackets, which archive readers resolve inside the archive.
  std::string cids[2];
  for (int i = 0; i < 2; ++i) {
    const std::string id = m.parts[i + 1].headers.at("content-id");
    ASSERT_TRUE(id.size() > 2 && id.front() == '<' && id.back() == '>') << id;
    cids[i] = "cid:" + id.substr(1, id.size() - 2);
    EXPECT_EQ(m.parts[i + 1].headers.at("content-location"), cids[i]);
  }
  // Distinct pictures must get distinct ids, or the page could not tell them apart.
  EXPECT_NE(cids[0], cids[1]);
  // Only the archived pictures' addresses change, at every place they occur; the rest of the page is as
  // it was.
  const std::string archived_page =
      "<html><body><img src=\"" + cids[0] + "\" border=\"0\"><IMG SRC='" + cids[1] + "'><img src=\"" + cids[0] +
      "\"><img src=\"img/missing.gif\"><img src=\"../secret.gif\"><img src=\"/etc/hostname\">"
      "<img src=\"http://example.com/x.gif\"><p>data-src=\"img/no.gif\" Zoë</p></body></html>";
  EXPECT_EQ(m.parts[0].body, archived_page);
  // Every part, including the HTML page, is Base64-encoded.
  for (const MimePart& part : m.parts) EXPECT_EQ(part.headers.at("content-transfer-encoding"), "base64");
}

TEST(MhtmlWriter, BoundaryIsFreshAndNeverInTheParts) {
  const std::string a = NewMhtmlBoundary(), b = NewMhtmlBoundary();
  EXPECT_NE(a, b);
  EXPECT_EQ(a.rfind("----=_", 0), 0u);
  // Base64 has no '-' or '=' inside a line, so the boundary cannot appear in an encoded body even
  // when the page itself contains it.
  const std::string text = WriteMhtml("--" + a + "\r\n", "file:///p.html", {{"file:///i.gif", "image/gif", a, {}}}, a);
  const MimeMessage m = ParseMime(text);
  ASSERT_EQ(m.parts.size(), 2u);
  EXPECT_EQ(m.parts[0].body, "--" + a + "\r\n");
  EXPECT_EQ(m.parts[1].body, a);
}

// Spaces around '=' and single quotes are accepted, a script's src counts too, and addresses keep
// their order of appearance.
TEST(MhtmlWriter, ResourceAddresses) {
  EXPECT_EQ(PageResources("<img src=\"a.gif\"><img  src = 'b/c.png'><script src=\"d.js\"></script>"),
            (std::vector<std::string>{"a.gif", "b/c.png", "d.js"}));
  // A path that climbs out through "..", one holding a drive colon and an empty address are all
  // refused.
  EXPECT_TRUE(PageResources("<img src=\"img/../../x.gif\"><img src=\"C:\\x.gif\"><img src=\"\">").empty());
}

}  // namespace
}  // namespace zv
