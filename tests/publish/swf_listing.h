#pragma once
// A small SWF reader for the tests, written from the file format alone: the header, the top-level
// tags, and the Push values of a DoAction, so the movies are checked without the library's reader.

#include <cstdint>
#include <string>
#include <vector>

namespace zv::testing {

struct SwfTag {
  int code = 0;
  std::string body;
};

struct SwfFile {
  std::string signature;  // "FWS" or "CWS"
  int version = 0;
  std::int32_t xmax = 0, ymax = 0;  // twips; the movies start at 0
  int frame_rate = 0;
  int frame_count = 0;
  std::vector<SwfTag> tags;
};

SwfFile ParseSwf(const std::string& file_bytes);

struct SwfAction {
  int code = 0;
  std::string text;        // string pushes
  std::int32_t value = 0;  // integer pushes
  bool is_string = false;
};
// One entry per action; a Push of several values gives one entry per value.
std::vector<SwfAction> ParseActions(const std::string& do_action_body);

std::uint16_t Ui16(const std::string& body, std::size_t at);
// The exported name and id of an ExportAssets body with one asset.
std::string ExportName(const std::string& body, std::uint16_t* id = nullptr);
// The character codes a DefineFont2 or DefineFont3 body carries, from its code table (wide codes).
std::vector<std::uint16_t> FontCodes(const std::string& body);
// PlaceObject2: its depth.
inline std::uint16_t PlaceDepth(const std::string& body) { return Ui16(body, 1); }

}  // namespace zv::testing
