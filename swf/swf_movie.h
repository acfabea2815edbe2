#pragma once
// One movie under construction: an ordered list of tag objects written as an SWF file, plain ("FWS") or
// zlib-compressed ("CWS"), and the movie-wide character ids every definition tag draws from.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "swf/swf_stream.h"

namespace zv {

inline constexpr int kTwipsPerPixel = 20;

// Anything a collection, a sprite or a parser can hold.
class FObj {
 public:
  virtual ~FObj() = default;
  virtual void WriteToStream(FSWFStream& stream) = 0;
  virtual bool IsShowFrame() const { return false; }
};

// A definition tag: it draws its character id when constructed, so build it after its movie's collection.
class FDT : public FObj {
 public:
  FDT();
  std::uint16_t CharacterId() const { return character_id_; }

 protected:
  std::uint16_t character_id_;
};

// A control tag.
class FCT : public FObj {
 public:
  void WriteToStream(FSWFStream&) override {}
};

class FObjCollection {
 public:
  // Resets the movie-wide id counter: the first id drawn afterwards is 10001.
  FObjCollection();

  // Takes ownership; a ShowFrame object raises FrameCount.
  template <class T>
  T* Add(std::unique_ptr<T> object) {
    T* raw = object.get();
    AddObject(std::move(object));
    return raw;
  }
  void AddObject(std::unique_ptr<FObj> object);
  const std::vector<std::unique_ptr<FObj>>& Objects() const { return objects_; }

  // The whole file in memory. Width and height are in twips (pixels times 20).
  std::string BuildFile(std::int32_t width_twips, std::int32_t height_twips, int frame_rate, bool compressed);
  // Streams the file into a part file beside the target, tag by tag (through the compressor when
  // compressed), and renames it into place; throws zv::Error when it cannot be written, leaving
  // the old file as it was.
  void SaveToFile(const std::filesystem::path& file_name, std::int32_t width_twips, std::int32_t height_twips,
                  int frame_rate, bool compressed);

  // The next id of the movie being built (process-wide; throws when the 16-bit range is used up).
  static std::uint16_t NextCharacterId();

  std::uint32_t FrameCount = 0;
  std::int32_t OriginX = 0;  // stage origin in pixels
  std::int32_t OriginY = 0;
  std::uint8_t Version = 6;

 private:
  using ByteSink = std::function<void(const std::uint8_t*, std::size_t)>;
  // Hands the file from offset 8 on (the body, deflated when compressed) to `sink` in order and
  // returns the whole file's uncompressed length, which the 8-byte file header carries.
  std::uint32_t WriteBody(std::int32_t width_twips, std::int32_t height_twips, int frame_rate, bool compressed,
                          const ByteSink& sink);
  std::string FileHeader(bool compressed, std::uint32_t length) const;

  std::vector<std::unique_ptr<FObj>> objects_;
};

}  // namespace zv
