#pragma once
// Raw tags read from an existing movie. Each keeps its body as bytes and can give its character a fresh id
// from the movie being built (RemapIds), patching the references to renumbered ids inside the bytes. A
// patcher that meets a layout it does not understand stops rather than patch on a guess.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "swf/swf_movie.h"

namespace zv {

class Zix_Parser;

struct TConversionPair {
  std::uint16_t OldId, NewId;
};
using TConversionArray = std::vector<TConversionPair>;

class Zix_Tag : public FObj {
 public:
  // Written (as a chunk) only when Used.
  void WriteToStream(FSWFStream& stream) override;
  // Keeps the code and a copy of the body.
  virtual void SetData(int code, const std::uint8_t* body, std::size_t length);
  virtual void RemapIds(TConversionArray&) {}
  // Restyles text fields (font id, height in points, colour 0xRRGGBB); font tags switch themselves off.
  virtual void SetFont(std::uint16_t, int, std::uint32_t) {}
  virtual void SetPlacement(std::uint16_t, std::uint16_t) {}

  int Code = 0;
  std::vector<std::uint8_t> Data;
  bool IsControl = true;  // written inside a sprite's timeline; false for definitions
  bool Used = false;
};

class Zix_TagUsed : public Zix_Tag {
 public:
  Zix_TagUsed() { Used = true; }
};

class Zix_TagShowFrame : public Zix_TagUsed {
 public:
  bool IsShowFrame() const override { return true; }
};

// A definition whose first two body bytes are its character id.
class Zix_TagDefineChar : public Zix_TagUsed {
 public:
  Zix_TagDefineChar() { IsControl = false; }
  void SetData(int code, const std::uint8_t* body, std::size_t length) override;
  void RemapIds(TConversionArray& pairs) override;
  std::uint16_t OldId = 0, NewId = 0;
};

// DefineShape 1 to 4: also the bitmap ids of its fill styles.
class Zix_TagDefineShape : public Zix_TagDefineChar {
 public:
  explicit Zix_TagDefineShape(int shape_version) : version_(shape_version) {}
  void RemapIds(TConversionArray& pairs) override;

 private:
  int version_;
};

class Zix_TagDefineButton2 : public Zix_TagDefineChar {
 public:
  void RemapIds(TConversionArray& pairs) override;
};

class Zix_TagDefineEditText : public Zix_TagDefineChar {
 public:
  void RemapIds(TConversionArray& pairs) override;
  void SetFont(std::uint16_t font_id, int size, std::uint32_t colour) override;
  bool Restyled = false;
};

class Zix_TagDefineFont2 : public Zix_TagDefineChar {
 public:
  void SetFont(std::uint16_t, int, std::uint32_t) override { Used = false; }
};

class Zix_TagPlaceObject2 : public Zix_TagUsed {
 public:
  void RemapIds(TConversionArray& pairs) override;
  void SetPlacement(std::uint16_t character_id, std::uint16_t depth) override;
  // The instance name and, when the placement has a character, its id; an unnamed placement gives an empty
  // name and leaves character_id alone.
  void ReadInstanceName(std::uint16_t& character_id, std::string& name) const;
};

// ExportAssets: every exported id; DoInitAction: the sprite its code belongs to.
class Zix_TagExportAssets : public Zix_TagUsed {
 public:
  void RemapIds(TConversionArray& pairs) override;
};

class Zix_TagDoInitAction : public Zix_TagUsed {
 public:
  Zix_TagDoInitAction() { IsControl = false; }
  void RemapIds(TConversionArray& pairs) override;
};

// CSMTextSettings and DefineFontAlignZones: the id in their first two bytes (the first matching pair).
class Zix_TagIdReference : public Zix_TagUsed {
 public:
  void RemapIds(TConversionArray& pairs) override;
};

class Zix_TagDefineSprite : public Zix_TagUsed {
 public:
  Zix_TagDefineSprite();
  ~Zix_TagDefineSprite() override;
  // Parses the body's tags into the nested parser and drops the raw body; it is written again from them.
  void SetData(int code, const std::uint8_t* body, std::size_t length) override;
  // Wraps a whole movie file as this sprite; false when it could not be read.
  bool LoadFromFile(const std::string& file_name);
  void RemapIds(TConversionArray& pairs) override;
  void SetFont(std::uint16_t font_id, int size, std::uint32_t colour) override;
  // An external sprite's definitions go first, at the level the sprite is written to.
  void WriteToStream(FSWFStream& stream) override;

  std::uint16_t OldId = 0, NewId = 0;
  std::unique_ptr<Zix_Parser> NestedParser;
  bool External = false;
  int Depth = 0;  // nesting level, to refuse absurdly deep files
};

// The tag object for a code, or nullptr for codes that are dropped.
std::unique_ptr<Zix_Tag> CreateZixTag(int code);

}  // namespace zv
