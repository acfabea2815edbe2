#pragma once
// An existing SWF movie split into raw tags that can be written again into a new movie, renumbered into it
// (RemapIds on every tag, in order, with one pair array) or wrapped as one sprite (Zix_TagDefineSprite).
// Create the new movie's collection first, so the fresh ids come from it; then load, switch off (Used) what
// must not be written, renumber, and add the parser whole or move its tags into the collection.
// A missing file is reported through the library's message sink; a damaged one keeps the tags read before
// the damage and is reported once.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "swf/swf_movie.h"
#include "swf/zix_reader.h"
#include "swf/zix_tags.h"

namespace zv {

class Zix_Parser : public FObj {
 public:
  // False when the file does not exist (reported). Throws zv::Error when it cannot be read, is too short to
  // be a movie or cannot be inflated.
  bool LoadFromFile(const std::string& file_name);
  // The same over a file's bytes; `name` is used in messages.
  void LoadFromMemory(const std::string& bytes, const std::string& name);
  // Splits the reader's data into tags from its current position; throws on damaged data, keeping the tags
  // read so far.
  void ParseTags(Zix_Reader& reader);

  int GetMovieWidth() const { return (Rect.right - Rect.left) / 20; }
  int GetMovieHeight() const { return (Rect.bottom - Rect.top) / 20; }

  // Every Used tag in order.
  void WriteToStream(FSWFStream& stream) override;

  std::uint8_t Header[8] = {};
  Zix_Rect Rect;
  int FrameRate = 0;  // the integer part
  int FrameCount = 0;
  std::uint16_t AltHeader[4] = {};  // the four values of a header that is neither "FWS" nor "CWS"
  std::vector<std::unique_ptr<Zix_Tag>> Tags;
  int ShowFrameCount = 0;
  int UnknownTags = 0;  // dropped tags, nested sprites' included
  int Depth = 0;        // sprite nesting level of this parser
};

}  // namespace zv
