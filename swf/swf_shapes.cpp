/*
 * Serializes fill styles, shape records and shape tags. An FDTDefineShape collects fill styles
 * until FinishStyles moves them into an FShapeWStyle. The style counts of that FShapeWStyle fix
 * the fill and line index widths, and each record added afterwards is handed those widths so
 * style-change records can size their indices. The tag's WriteToStream builds the body in its own
 * stream, so the header knows the body length before it is written.
 */
#include "swf/swf_shapes.h"

namespace zv {

void FFillStyleBitmap::WriteToStream(FSWFStream& stream) const {
  // The type byte: 0x40 for a repeating bitmap fill, 0x41 for a non-repeating one.
  stream.WriteUI8(repeating_ ? 0x40 : 0x41);
  stream.WriteUI16(bitmap_id_);
  matrix_.WriteToStream(stream);
}

// A null style throws. Otherwise the count after the push is the new style's 1-based index, e.g. 1
// for the first style.
int FFillStyleArray::Add(std::unique_ptr<FAFillStyle> style) {
  if (!style) SwfOrderError("an empty fill style");
  styles_.push_back(std::move(style));
  return Count();
}

void FFillStyleArray::WriteToStream(FSWFStream& stream) const {
  // Up to 254 styles fit one count byte. At 255 or more, 255 is written as an escape followed by a
  // UI16 count, which throws above 65535.
  if (styles_.size() < 255) {
    stream.WriteUI8(static_cast<std::int64_t>(styles_.size()));
  } else {
    stream.WriteUI8(255);
    stream.WriteUI16(static_cast<std::int64_t>(styles_.size()));
  }
  for (const auto& s : styles_) s->WriteToStream(stream);
}

// The move width includes a sign bit. Example: dx -300, dy 40 gives 9 + 1 = 10 bits.
FShapeRecChange::FShapeRecChange(bool has_line_style, bool has_fill_style1, bool has_fill_style0, bool has_move_to,
                                 std::int32_t move_delta_x, std::int32_t move_delta_y, int fill_style0, int fill_style1,
                                 int line_style)
    : line_(has_line_style),
      fill1_(has_fill_style1),
      fill0_(has_fill_style0),
      move_(has_move_to),
      move_bits_(BitsNeeded(MaxAbs(move_delta_x, move_delta_y, 0, 0), 1)),
      dx_(move_delta_x),
      dy_(move_delta_y),
      fill_style0_(fill_style0),
      fill_style1_(fill_style1),
      line_style_(line_style) {}

void FShapeRecChange::WriteToStream(FSWFStream& stream) const {
  // Six leading flag bits. The first two are always 0, then one flag each for line, fill1, fill0
  // and move.
  stream.WriteBits(0, 1);  // not an edge
  stream.WriteBits(0, 1);  // StateNewStyles
  stream.WriteBits(line_ ? 1 : 0, 1);
  stream.WriteBits(fill1_ ? 1 : 0, 1);
  stream.WriteBits(fill0_ ? 1 : 0, 1);
  stream.WriteBits(move_ ? 1 : 0, 1);
  if (move_) {
    stream.WriteBits(move_bits_, 5);
    stream.WriteBits(dx_, move_bits_);
    stream.WriteBits(dy_, move_bits_);
  }
  // fill_bits_ and line_bits_ arrive through SetFillBits and SetLineBits, from
  // FShapeWStyle::AddRecord or FShape::WriteToStream. An index that does not fit its width throws
  // in WriteBits.
  if (fill0_) stream.WriteBits(fill_style0_, fill_bits_);
  if (fill1_) stream.WriteBits(fill_style1_, fill_bits_);
  if (line_) stream.WriteBits(line_style_, line_bits_);
}

// Example: a delta of 1000 needs 10 bits plus the sign bit, so bits_ is 11 and the width field
// holds 9.
FShapeRecEdgeStraight::FShapeRecEdgeStraight(std::int32_t delta_x, std::int32_t delta_y)
    : dx_(delta_x), dy_(delta_y), bits_(BitsNeeded(MaxAbs(delta_x, delta_y, 0, 0), 1)) {
  // The format's narrowest edge field is 2 bits; a zero-length edge would write a corrupt width.
  if (delta_x == 0 && delta_y == 0) SwfValueError("an edge of zero length");
  if (bits_ > 17) SwfValueError("edge length");  // its width field holds Bits - 2 in 4 bits
}

void FShapeRecEdgeStraight::WriteToStream(FSWFStream& stream) const {
  stream.WriteBits(1, 1);
  stream.WriteBits(1, 1);
  stream.WriteBits(bits_ - 2, 4);
  // Only a record with both deltas nonzero writes two values. Example: (0, -50) gives a width of 6
  // + 1 = 7 and writes 1, 1, 5, 0, then the vertical flag 1, then -50 in 7 bits.
  const bool general = dx_ != 0 && dy_ != 0;
  stream.WriteBits(general ? 1 : 0, 1);
  if (general) {
    stream.WriteBits(dx_, bits_);
    stream.WriteBits(dy_, bits_);
  } else if (dx_ == 0) {
    stream.WriteBits(1, 1);  // vertical
    stream.WriteBits(dy_, bits_);
  } else {
    stream.WriteBits(0, 1);
    stream.WriteBits(dx_, bits_);
  }
}

FShapeRecEdgeCurved::FShapeRecEdgeCurved(std::int32_t control_delta_x, std::int32_t control_delta_y,
                                         std::int32_t anchor_delta_x, std::int32_t anchor_delta_y)
    : d_{control_delta_x, control_delta_y, anchor_delta_x, anchor_delta_y},
      bits_(BitsNeeded(MaxAbs(control_delta_x, control_delta_y, anchor_delta_x, anchor_delta_y), 1)) {
  if (control_delta_x == 0 && control_delta_y == 0 && anchor_delta_x == 0 && anchor_delta_y == 0)
    SwfValueError("an edge of zero length");
  if (bits_ > 17) SwfValueError("edge length");
}

// The type bit is 1 and the straight flag is 0, followed by the control deltas and then the anchor
// deltas, all at one shared width.
void FShapeRecEdgeCurved::WriteToStream(FSWFStream& stream) const {
  stream.WriteBits(1, 1);
  stream.WriteBits(0, 1);
  stream.WriteBits(bits_ - 2, 4);
  for (auto v : d_) stream.WriteBits(v, bits_);
}

// Six zero bits: the non-edge type bit and five clear flags. The flush byte-aligns the end of the
// shape.
void FShapeRecEnd::WriteToStream(FSWFStream& stream) const {
  stream.WriteBits(0, 6);
  stream.FlushBits();
}

// The widths are pushed into each record just before it is written. Records added to an FShape
// never got them otherwise, so SetFillBits after AddRecord still takes effect.
void FShape::WriteToStream(FSWFStream& stream) const {
  stream.WriteBits(fill_bits_, 4);
  stream.WriteBits(line_bits_, 4);
  for (const auto& r : records_) {
    r->SetFillBits(fill_bits_);
    r->SetLineBits(line_bits_);
    r->WriteToStream(stream);
  }
  stream.FlushBits();
}

// This relies on fills_ being declared before fill_bits_, so the count is read after the move.
// Example: 3 styles give 2 bits, 1 style gives 1 bit, and 0 styles give 0 bits. Line counts are
// always 0, so line_bits_ is 0.
FShapeWStyle::FShapeWStyle(FFillStyleArray fills, FLineStyleArray lines)
    : fills_(std::move(fills)),
      lines_(lines),
      fill_bits_(BitsNeeded(static_cast<std::uint32_t>(fills_.Count()), 0)),
      line_bits_(BitsNeeded(static_cast<std::uint32_t>(lines_.Count()), 0)) {}

// The style arrays cannot change after construction, so setting the widths once at add time is
// final.
void FShapeWStyle::AddRecord(std::unique_ptr<FShapeRec> record) {
  record->SetFillBits(fill_bits_);
  record->SetLineBits(line_bits_);
  records_.push_back(std::move(record));
}

// Each width goes in a 4-bit field, so a style count needing more than 15 bits throws in
// WriteBits.
void FShapeWStyle::WriteToStream(FSWFStream& stream) const {
  fills_.WriteToStream(stream);
  lines_.WriteToStream(stream);
  stream.WriteBits(fill_bits_, 4);
  stream.WriteBits(line_bits_, 4);
  for (const auto& r : records_) r->WriteToStream(stream);
  stream.FlushBits();
}

int FDTDefineShape::AddFillStyle(std::unique_ptr<FAFillStyle> style) {
  if (shape_) SwfOrderError("a fill style added after the styles were closed");
  return fills_.Add(std::move(style));
}

// Moves fills_ into the shape, pairing it with an empty line array. A second call throws because
// shape_ is already set.
void FDTDefineShape::FinishStyles() {
  if (shape_) SwfOrderError("the styles of a shape closed twice");
  shape_ = std::make_unique<FShapeWStyle>(std::move(fills_), FLineStyleArray());
}

void FDTDefineShape::AddShapeRecord(std::unique_ptr<FShapeRec> record) {
  if (!shape_) SwfOrderError("a shape record added before the styles were closed");
  shape_->AddRecord(std::move(record));
}

// The body is the id, the bounds and the shape. WriteTagHeader takes its size and then appends it,
// carrying any chunks along.
void FDTDefineShape::WriteToStream(FSWFStream& stream) {
  if (!shape_) SwfOrderError("a shape written before its styles were closed");
  FSWFStream body;
  body.WriteUI16(character_id_);
  bounds_.WriteToStream(body);
  shape_->WriteToStream(body);
  stream.WriteTagHeader(TagCode(), body.GetSize(), &body);
}

}  // namespace zv
