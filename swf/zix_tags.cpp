/*
 * Each tag class copies its body bytes and, where the body holds character ids, rewrites them in
 * place. RemapIds gives a definition a fresh id, appends the old/new pair to the array shared by
 * all tags, then patches the references it can locate by walking the body with a Zix_Reader over
 * the same bytes. A reference is renumbered only if its pair is already in the array when its tag
 * is remapped. Sprites keep their tags in a nested parser and rebuild their body when written.
 */
#include "swf/zix_tags.h"

// In this file, in order: byte and id patching helpers (fill and line styles, button filters); the
// tags one by one (define char, shape, button, edit text, place object, export assets, init action,
// id references, sprite), each with its id remapping; CreateZixTag, which picks the class of a tag.

#include "platform/error.h"
#include "swf/zix_parser.h"
#include "swf/zix_reader.h"

namespace zv {

namespace {

// A sprite nested deeper than this is refused with SwfTruncated when its data is set; the
// top-level parser counts as depth 0 and its sprites as 1.
constexpr int kMaxSpriteDepth = 16;

// Reads a little-endian 16-bit value; callers check the range first.
std::uint16_t Get16(const std::vector<std::uint8_t>& d, std::size_t at) {
  return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}

void Put16(std::vector<std::uint8_t>& d, std::size_t at, std::uint16_t v) {
  d[at] = static_cast<std::uint8_t>(v & 0xFF);
  d[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A reference to a character: the last pair whose old id matches gives the new id.
void PatchLastMatch(std::vector<std::uint8_t>& d, std::size_t at, const TConversionArray& pairs) {
  // An id too close to the end to hold two bytes is left alone. old_id is read once, so each later
  // pair compares against the original id, not a value just written, and the last match is what
  // remains.
  if (at + 2 > d.size()) return;
  const std::uint16_t old_id = Get16(d, at);
  for (const auto& p : pairs)
    if (p.OldId == old_id) Put16(d, at, p.NewId);
}

// The first matching pair wins; ExportAssets and the id-reference tags use this.
void PatchFirstMatch(std::vector<std::uint8_t>& d, std::size_t at, const TConversionArray& pairs) {
  if (at + 2 > d.size()) return;
  const std::uint16_t old_id = Get16(d, at);
  for (const auto& p : pairs)
    if (p.OldId == old_id) {
      Put16(d, at, p.NewId);
      return;
    }
}

// Walks a fill style, patching the id of a bitmap fill; false for a fill type it does not know.
bool WalkFillStyle(Zix_Reader& r, std::vector<std::uint8_t>& d, int version, const TConversionArray& pairs) {
  const int type = r.ReadUI8();
  // Types 0x40 to 0x43 hold a 16-bit bitmap id and a matrix. 0x10, 0x12 and 0x13 are gradients,
  // 0x13 the focal one. 0x00 is a solid colour sized by shape version.
  if (type >= 0x40 && type <= 0x43) {
    // Put16 writes into Data without resizing it, so the reader's pointer into those same bytes
    // stays valid.
    const std::size_t at = r.Position();
    r.ReadUI16();
    PatchLastMatch(d, at, pairs);
    r.SkipMatrix();
  } else if (type == 0x10 || type == 0x12 || type == 0x13) {
    r.SkipMatrix();
    r.SkipGradient(version, type == 0x13);
  } else if (type == 0x00) {
    r.Skip(version >= 3 ? 4 : 3);
  } else {
    // A fill of unknown type cannot be sized, so the walk stops here.
    return false;
  }
  return true;
}

bool WalkFillStyles(Zix_Reader& r, std::vector<std::uint8_t>& d, int version, const TConversionArray& pairs) {
  std::size_t count = r.ReadUI8();
  if (count == 255) count = r.ReadUI16();
  for (std::size_t i = 0; i < count; ++i)
    if (!WalkFillStyle(r, d, version, pairs)) return false;
  return true;
}

// DefineShape4 line styles carry a fill style of their own when HasFillFlag is set.
bool WalkLineStyles(Zix_Reader& r, std::vector<std::uint8_t>& d, int version, const TConversionArray& pairs) {
  // Line styles before version 4 hold no ids, so they are skipped whole.
  if (version < 4) {
    r.SkipLineStyles(version);
    return true;
  }
  std::size_t count = r.ReadUI8();
  if (count == 255) count = r.ReadUI16();
  for (std::size_t i = 0; i < count; ++i) {
    r.ReadUI16();  // width
    const int flags1 = r.ReadUI8();
    r.ReadUI8();                                 // NoClose, end cap
    // Bits 4 and 5 hold the join style; only value 2 carries the extra 16 bits.
    if (((flags1 >> 4) & 3) == 2) r.ReadUI16();  // miter limit
    // Flag 0x08 means a full fill style, possibly holding a bitmap id, replaces the 4-byte colour.
    if (flags1 & 0x08) {
      if (!WalkFillStyle(r, d, version, pairs)) return false;
    } else {
      r.Skip(4);
    }
  }
  return true;
}

// The filter list of a button record (version 8 movies): the fixed sizes of the format's eight filters.
bool SkipFilters(Zix_Reader& r) {
  // Used only to step past a record's filters so that the next record's id can be found. An
  // unknown filter id returns false, and the caller stops.
  const int count = r.ReadUI8();
  for (int i = 0; i < count; ++i) {
    switch (r.ReadUI8()) {
      case 0:
        r.Skip(23);
        break;  // drop shadow
      case 1:
        r.Skip(9);
        break;  // blur
      case 2:
        r.Skip(15);
        break;  // glow
      case 3:
        r.Skip(27);
        break;  // bevel
      case 4:
      case 7: {  // gradient glow, gradient bevel
        const int colours = r.ReadUI8();
        // One count byte, then count colours of 4 bytes and ratios of 1 byte, then 19 fixed bytes;
        // two colours skip 29.
        r.Skip(static_cast<std::size_t>(colours) * 5 + 19);
        break;
      }
      case 5: {  // convolution
        const int x = r.ReadUI8(), y = r.ReadUI8();
        // Two size bytes, 8 bytes, x*y values of 4 bytes, then 5 more; a 3x3 matrix skips 49.
        r.Skip(8 + static_cast<std::size_t>(x) * static_cast<std::size_t>(y) * 4 + 5);
        break;
      }
      case 6:
        r.Skip(80);
        break;  // colour matrix
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

void Zix_Tag::WriteToStream(FSWFStream& stream) {
  // An empty body is written with nullptr rather than a pointer into an empty vector.
  if (Used) stream.WriteChunkTagHeader(Code, Data.size(), Data.empty() ? nullptr : Data.data());
}

void Zix_Tag::SetData(int code, const std::uint8_t* body, std::size_t length) {
  Code = code;
  Data.assign(body, body + length);
}

void Zix_TagDefineChar::SetData(int code, const std::uint8_t* body, std::size_t length) {
  // An id needs two bytes, so a shorter body is treated as damage before anything is copied.
  if (length < 2) throw Error(Msg::SwfTruncated);
  Zix_Tag::SetData(code, body, length);
  OldId = Get16(Data, 0);
  IsControl = false;
}

void Zix_TagDefineChar::RemapIds(TConversionArray& pairs) {
  // The new id is written into the body's first two bytes and the pair appended, so references in
  // this tag and in tags remapped later are renumbered.
  NewId = FObjCollection::NextCharacterId();
  Put16(Data, 0, NewId);
  pairs.push_back({OldId, NewId});
}

void Zix_TagDefineShape::RemapIds(TConversionArray& pairs) {
  Zix_TagDefineChar::RemapIds(pairs);
  Zix_Reader r(Data.data(), Data.size());
  try {
    // Skips the id and the shape bounds; version 4 adds edge bounds and a flags byte before the
    // styles.
    r.SetPosition(2);
    r.ReadRect();
    if (version_ == 4) {
      r.ReadRect();  // edge bounds
      r.ReadUI8();   // flags
    }
    // A style of unknown layout ends patching; ids patched so far stay.
    if (!WalkFillStyles(r, Data, version_, pairs) || !WalkLineStyles(r, Data, version_, pairs)) return;
    // These are the bit widths of the style indices in the shape records; a new style block below
    // replaces them.
    int fill_bits = static_cast<int>(r.ReadBits(4)), line_bits = static_cast<int>(r.ReadBits(4));
    for (;;) {
      // An edge record. A straight edge is either general (two deltas) or vertical/horizontal (a
      // direction bit and one delta); a curve has four deltas. Each width is the stored 4 bits
      // plus 2.
      if (r.ReadBits(1)) {  // edge
        if (r.ReadBits(1)) {
          const int n = static_cast<int>(r.ReadBits(4)) + 2;
          if (r.ReadBits(1)) {
            r.ReadBits(n);
            r.ReadBits(n);
          } else {
            r.ReadBits(1);
            r.ReadBits(n);
          }
        } else {
          const int n = static_cast<int>(r.ReadBits(4)) + 2;
          for (int i = 0; i < 4; ++i) r.ReadBits(n);
        }
        continue;
      }
      const std::uint32_t flags = r.ReadBits(5);
      // A non-edge record with all five flags clear is the end of the shape.
      if (flags == 0) break;
      // 0x01 is a move with its own 5-bit width; 0x02 and 0x04 are fill style indices and 0x08 a
      // line style index, each sized by the current widths.
      if (flags & 0x01) {
        const int n = static_cast<int>(r.ReadBits(5));
        r.ReadBits(n);
        r.ReadBits(n);
      }
      if (flags & 0x02) r.ReadBits(fill_bits);
      if (flags & 0x04) r.ReadBits(fill_bits);
      if (flags & 0x08) r.ReadBits(line_bits);
      // 0x10 brings new style arrays, which may hold more bitmap ids, followed by new index
      // widths.
      if (flags & 0x10) {
        if (!WalkFillStyles(r, Data, version_, pairs) || !WalkLineStyles(r, Data, version_, pairs)) return;
        fill_bits = static_cast<int>(r.ReadBits(4));
        line_bits = static_cast<int>(r.ReadBits(4));
      }
    }
  } catch (const Error&) {
    // The shape ends before its records do: the ids patched so far stay, the rest is left alone.
  }
}

void Zix_TagDefineButton2::RemapIds(TConversionArray& pairs) {
  Zix_TagDefineChar::RemapIds(pairs);
  Zix_Reader r(Data.data(), Data.size());
  try {
    // Skips the 2-byte id, a flags byte and a 2-byte action offset to reach the first button
    // record.
    r.SetPosition(5);
    for (;;) {
      const int flags = r.ReadUI8();
      // A flags byte of 0 ends the record list.
      if (flags == 0) break;
      const std::size_t at = r.Position();
      r.ReadUI16();
      PatchLastMatch(Data, at, pairs);
      r.ReadUI16();  // depth
      r.SkipMatrix();
      r.SkipCXFormWithAlpha();
      // 0x10 adds a filter list and 0x20 a blend mode byte. A filter list that cannot be sized
      // ends patching.
      if ((flags & 0x10) && !SkipFilters(r)) break;
      if (flags & 0x20) r.ReadUI8();  // blend mode
    }
  } catch (const Error&) {
  }
}

namespace {
// The first flags byte of a DefineEditText body: after the id and the bounds RECT.
std::size_t EditTextFlagsOffset(const std::vector<std::uint8_t>& d) {
  // Byte 2 starts the RECT, whose top five bits give n, so it spans 5 + 4n bits rounded up to
  // bytes. With n = 15 that is 65 bits, 9 bytes, and the flags sit at offset 11.
  const std::size_t n = d.size() > 2 ? d[2] >> 3 : 0;
  return 2 + (5 + 4 * n + 7) / 8;
}
}  // namespace

void Zix_TagDefineEditText::RemapIds(TConversionArray& pairs) {
  Zix_TagDefineChar::RemapIds(pairs);
  // After SetFont the font id already names a font of the new movie, so it must not be matched
  // against old ids.
  if (Restyled) return;
  const std::size_t p = EditTextFlagsOffset(Data);
  // Bit 0x01 of the first flags byte marks a font id, which follows the two flags bytes.
  if (p + 4 <= Data.size() && (Data[p] & 0x01)) PatchLastMatch(Data, p + 2, pairs);
}

void Zix_TagDefineEditText::SetFont(std::uint16_t font_id, int size, std::uint32_t colour) {
  const std::size_t p = EditTextFlagsOffset(Data);
  if (p + 6 <= Data.size() && (Data[p] & 0x01)) {
    Put16(Data, p + 2, font_id);
    // The height is stored in twips, so 12 points become 240.
    Put16(Data, p + 4, static_cast<std::uint16_t>(size * 20));
    // The colour lies here only when the field has one; otherwise these bytes are other fields.
    if ((Data[p] & 0x04) && p + 10 <= Data.size()) {
      // 0xRRGGBB is split into its three bytes, followed by full alpha.
      Data[p + 6] = static_cast<std::uint8_t>(colour >> 16);
      Data[p + 7] = static_cast<std::uint8_t>(colour >> 8);
      Data[p + 8] = static_cast<std::uint8_t>(colour);
      Data[p + 9] = 255;
    }
    Data[p + 1] |= 0x40;  // AutoSize
  }
  // This is set even when the field has no font, so RemapIds never patches this tag's font bytes
  // afterwards.
  Restyled = true;
}

void Zix_TagPlaceObject2::RemapIds(TConversionArray& pairs) {
  // The body is a flags byte, a 2-byte depth, then a character id only when flag 0x02 is set; a
  // placement without one has nothing to patch.
  if (Data.size() >= 5 && (Data[0] & 0x02)) PatchLastMatch(Data, 3, pairs);
}

void Zix_TagPlaceObject2::SetPlacement(std::uint16_t character_id, std::uint16_t depth) {
  if (Data.size() < 3) return;
  Put16(Data, 1, depth);
  // The depth is always written; the character id only where the placement carries one.
  if ((Data[0] & 0x02) && Data.size() >= 5) Put16(Data, 3, character_id);
}

void Zix_TagPlaceObject2::ReadInstanceName(std::uint16_t& character_id, std::string& name) const {
  name.clear();
  if (Data.empty() || !(Data[0] & 0x20)) return;
  const int flags = Data[0];
  Zix_Reader r(Data.data(), Data.size());
  try {
    r.SetPosition(1);
    r.ReadUI16();
    std::uint16_t id = character_id;
    if (flags & 0x02) id = r.ReadUI16();
    // The matrix, colour transform and 16-bit ratio come before the name, each only when its flag
    // is set.
    if (flags & 0x04) r.SkipMatrix();
    if (flags & 0x08) r.SkipCXFormWithAlpha();
    if (flags & 0x10) r.ReadUI16();
    name = r.ReadString();
    // character_id changes only after the name has been read, so a damaged tag leaves it as given.
    character_id = id;
  } catch (const Error&) {
    name.clear();  // a damaged placement has no readable name
  }
}

void Zix_TagExportAssets::RemapIds(TConversionArray& pairs) {
  IsControl = false;
  Zix_Reader r(Data.data(), Data.size());
  try {
    // A 16-bit count, then for each asset a 16-bit id and a zero-ended name.
    const int count = r.ReadUI16();
    for (int i = 0; i < count; ++i) {
      const std::size_t at = r.Position();
      r.ReadUI16();
      PatchFirstMatch(Data, at, pairs);
      r.ReadString();
    }
  } catch (const Error&) {
  }
}

void Zix_TagDoInitAction::RemapIds(TConversionArray& pairs) { PatchLastMatch(Data, 0, pairs); }

void Zix_TagIdReference::RemapIds(TConversionArray& pairs) {
  IsControl = false;
  PatchFirstMatch(Data, 0, pairs);
}

Zix_TagDefineSprite::Zix_TagDefineSprite() { IsControl = false; }
Zix_TagDefineSprite::~Zix_TagDefineSprite() = default;

void Zix_TagDefineSprite::SetData(int code, const std::uint8_t* body, std::size_t length) {
  if (length < 4) throw Error(Msg::SwfTruncated);
  // Checked before anything is copied or parsed, so the recursion through nested ParseTags stops
  // here.
  if (Depth > kMaxSpriteDepth) throw Error(Msg::SwfTruncated);
  Zix_Tag::SetData(code, body, length);
  // Old and new id start equal, so a sprite that is never remapped keeps its own id.
  OldId = NewId = Get16(Data, 0);
  NestedParser = std::make_unique<Zix_Parser>();
  NestedParser->Depth = Depth;
  Zix_Reader r(Data.data(), Data.size());
  // Skips the sprite id and its 2-byte frame count to reach the nested tags.
  r.SetPosition(4);
  // Damaged nested data throws out through the enclosing ParseTags before this sprite is added to
  // its list.
  NestedParser->ParseTags(r);
  // WriteToStream rebuilds the body from the nested tags, so changes made to those tags are what
  // gets written.
  Data.clear();
  Data.shrink_to_fit();
}

bool Zix_TagDefineSprite::LoadFromFile(const std::string& file_name) {
  NestedParser = std::make_unique<Zix_Parser>();
  NestedParser->Depth = Depth;
  // An external sprite records no id pair, and its definitions are written outside the sprite.
  External = true;
  return NestedParser->LoadFromFile(file_name);
}

void Zix_TagDefineSprite::RemapIds(TConversionArray& pairs) {
  NewId = FObjCollection::NextCharacterId();
  // An external sprite's OldId is 0 and refers to nothing in this movie; the nested tags append
  // their own pairs to the same array.
  if (!External) pairs.push_back({OldId, NewId});
  if (NestedParser)
    for (auto& tag : NestedParser->Tags) tag->RemapIds(pairs);
}

void Zix_TagDefineSprite::SetFont(std::uint16_t font_id, int size, std::uint32_t colour) {
  if (NestedParser)
    for (auto& tag : NestedParser->Tags) tag->SetFont(font_id, size, colour);
}

void Zix_TagDefineSprite::WriteToStream(FSWFStream& stream) {
  if (!Used || !NestedParser) return;
  // The definitions of an external movie go out at the outer level, because the sprite's own
  // timeline takes only control tags.
  if (External)
    for (auto& tag : NestedParser->Tags)
      if (!tag->IsControl) tag->WriteToStream(stream);
  // The body is built in its own stream so its size is known for the header: id, frame count from
  // the nested ShowFrames, control tags, then an End tag with code 0.
  FSWFStream body;
  body.WriteUI16(NewId);
  body.WriteUI16(NestedParser->ShowFrameCount);
  for (auto& tag : NestedParser->Tags)
    if (tag->IsControl) tag->WriteToStream(body);
  body.WriteTagHeader(0, 0, nullptr);
  // Code 39 is the code CreateZixTag maps to this class, so a rewritten sprite is read back the
  // same way.
  stream.WriteTagHeader(39, body.GetSize(), &body);
}

std::unique_ptr<Zix_Tag> CreateZixTag(int code) {
  auto control = [] { return std::make_unique<Zix_TagUsed>(); };
  auto top_level = [] {  // never inside a sprite's timeline
    auto t = std::make_unique<Zix_TagUsed>();
    t->IsControl = false;
    return t;
  };
  // Any code not listed gives nullptr, and ParseTags drops that tag and counts it.
  switch (code) {
    case 1:
      return std::make_unique<Zix_TagShowFrame>();
    case 2:
      return std::make_unique<Zix_TagDefineShape>(1);
    case 22:
      return std::make_unique<Zix_TagDefineShape>(2);
    case 32:
      return std::make_unique<Zix_TagDefineShape>(3);
    case 83:
      return std::make_unique<Zix_TagDefineShape>(4);
    case 5:
    case 12:
    case 28:
    case 43:
      return control();
    case 8:
    case 57:
    case 76:
    case 82:
      return top_level();
    case 6:
    case 14:
    case 20:
    case 21:
    case 35:
    case 36:
    case 46:
    case 60:
    case 75:
      // Only the id in the first two bytes of these bodies is renumbered; nothing inside them is
      // patched.
      return std::make_unique<Zix_TagDefineChar>();
    case 26:
      return std::make_unique<Zix_TagPlaceObject2>();
    case 34:
      return std::make_unique<Zix_TagDefineButton2>();
    case 37:
      return std::make_unique<Zix_TagDefineEditText>();
    case 39:
      return std::make_unique<Zix_TagDefineSprite>();
    case 48:
      return std::make_unique<Zix_TagDefineFont2>();
    case 56: {
      auto t = std::make_unique<Zix_TagExportAssets>();
      // Export lists stay at the top level with the definitions rather than inside a sprite's
      // timeline.
      t->IsControl = false;
      return t;
    }
    case 59:
      return std::make_unique<Zix_TagDoInitAction>();
    case 73:
    case 74: {
      auto t = std::make_unique<Zix_TagIdReference>();
      t->IsControl = false;
      return t;
    }
    default:
      return nullptr;
  }
}

}  // namespace zv
