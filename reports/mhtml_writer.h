#pragma once
// Single-file web archives (MIME "multipart/related", the ".mht" format): the page and every
// picture it refers to, each as one Base64 part. The page refers to its pictures by "cid:"
// addresses of the parts' Content-IDs, which archive readers resolve inside the archive; browsers
// refuse file addresses from a page loaded out of an archive, so those would show broken pictures.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct MhtmlPart {
  std::string location;      // the absolute address the page refers to the part by
  std::string content_type;  // "image/gif", ...
  std::string bytes;
  std::string content_id;  // without the angle brackets; empty: no Content-ID header
};

// The archive text, lines ending in CR LF. `boundary` must not occur in any part; a Base64 body
// never contains "-" or "=_", so a boundary beginning with "----=_" is safe.
std::string WriteMhtml(std::string_view html, std::string_view page_location, const std::vector<MhtmlPart>& resources,
                       std::string_view boundary);

// A boundary with a random part.
std::string NewMhtmlBoundary();

// "file://" followed by the absolute path, every byte outside the unreserved set and "/"
// percent-encoded.
std::string FileUrl(const std::filesystem::path& path);

// The relative addresses of the pictures and other files a page loads (src attributes), in order
// of first appearance. Addresses with a scheme, absolute paths and paths that climb out of the
// page's folder are left out.
std::vector<std::string> PageResources(std::string_view html);

// Writes the page file and every file its resources name below its folder as an archive; the
// archived page's src attributes of those files are turned into the parts' "cid:" addresses. Throws
// zv::Error when the page cannot be read or the archive cannot be written; a missing picture is
// left out.
void SaveWebArchive(const std::filesystem::path& page, const std::filesystem::path& output);

}  // namespace zv
