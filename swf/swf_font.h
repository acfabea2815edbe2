#pragma once
// Embedded outline fonts: DefineFont2 (48) and DefineFont3 (75) built from a glyph source, with their
// layout (metrics, advances, bounds, kerning). Codes are UTF-16.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "swf/font_source.h"
#include "swf/swf_movie.h"
#include "swf/swf_records.h"
#include "swf/swf_shapes.h"

namespace zv {

class FKerningRec {
 public:
  FKerningRec(std::uint16_t code1, std::uint16_t code2, std::int16_t adjustment)
      : Code1(code1), Code2(code2), Adjustment(adjustment) {}
  // UI16 codes when WideCodes, else UI8; then SI16 Adjustment.
  void WriteToStream(FSWFStream& stream) const;

  bool WideCodes = false;
  std::uint16_t Code1, Code2;
  std::int16_t Adjustment;
};

// A glyph outline as SWF shape records: a style change moving to each contour's start with fill style 1,
// straight and curved edges, a closing edge where needed, the end record. Points are rounded half up;
// implied on-curve points are halfway between control points, truncated toward zero. `bounds` receives the
// box of the converted outline. Returns false when a segment of another kind was skipped.
bool GlyphShapeFromOutline(const GlyphOutline& outline, FShape& shape, FRect& bounds);

class FDTDefineFont2 : public FDT {
 public:
  // kind 1, 2 or 3 selects the encoding bits (the system uses 3). The name is 8-bit (Windows-1252).
  FDTDefineFont2(std::string font_name, int kind, bool italic, bool bold, std::uint16_t ascent, std::uint16_t descent,
                 std::int16_t leading);
  ~FDTDefineFont2() override;

  // The em square the glyphs are measured in: 1024 for DefineFont2, 20480 for DefineFont3.
  virtual int EmSize() const { return 1024; }
  // The glyph source; without one, the system's font of this name and style is opened when first needed.
  void SetGlyphSource(std::unique_ptr<GlyphSource> source) { source_ = std::move(source); }
  void SetGlyphSourceFactory(GlyphSourceFactory factory) { factory_ = std::move(factory); }
  // The Windows character set whose code page AddAnsiCharacters reads.
  void SetCharset(int charset) { charset_ = charset; }

  void ReadTextMetrics();
  // Collects distinct characters in order of first appearance, leaving out CR and LF.
  void AddCharacters(std::u16string_view text);
  void AddAnsiCharacters(std::string_view text);
  // Glyph records for the collected characters and kerning pairs among them. A glyph that cannot be
  // obtained or converted is left out and reported once; the others are still embedded.
  void BuildGlyphs();
  void AddGlyph(std::unique_ptr<FShape> shape, char16_t code, std::int32_t advance, FRect bounds);
  void AddKerning(std::unique_ptr<FKerningRec> kerning);

  const std::u16string& Characters() const { return characters_; }
  std::size_t GlyphCount() const { return glyphs_.size(); }
  std::size_t KerningCount() const { return kernings_.size(); }
  std::uint16_t Ascent() const { return ascent_; }
  std::uint16_t Descent() const { return descent_; }
  std::int16_t Leading() const { return leading_; }

  void WriteToStream(FSWFStream& stream) override;

 protected:
  virtual int TagCode() const { return 48; }

 private:
  // A glyph from AddGlyph keeps its shape; one from BuildGlyphs keeps its encoded SHAPE in shape_bytes_.
  struct Glyph {
    std::unique_ptr<FShape> shape;
    char16_t code;
    std::int16_t advance;
    FRect bounds;
    std::size_t bytes_at = 0, bytes_length = 0;
  };
  GlyphSource& Source();

  std::string name_;
  int kind_;
  bool italic_, bold_;
  bool has_layout_ = false;
  std::uint16_t ascent_, descent_;
  std::int16_t leading_;
  int charset_ = 0;
  std::vector<Glyph> glyphs_;
  std::vector<std::uint8_t> shape_bytes_;
  std::vector<FKerningRec> kernings_;
  std::u16string characters_;
  std::unique_ptr<GlyphSource> source_;
  GlyphSourceFactory factory_;
  // The last written body, which the stream refers to (with the glyph bytes in shape_bytes_) until it is
  // assembled.
  std::unique_ptr<FSWFStream> body_;
};

class FDTDefineFont3 : public FDTDefineFont2 {
 public:
  using FDTDefineFont2::FDTDefineFont2;
  int EmSize() const override { return 20480; }

 protected:
  int TagCode() const override { return 75; }
};

}  // namespace zv
