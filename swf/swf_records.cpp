/*
 * Writes the three basic records into an FSWFStream. Each constructor works out one field width
 * per value group with BitsNeeded(MaxAbs(...), 1), the magnitude's bits plus a sign bit.
 * WriteToStream then emits the presence flags, a width field, and the values at that width. It
 * ends with FlushBits, so the next record starts on a byte boundary.
 */
#include "swf/swf_records.h"

namespace zv {

// The widths are worked out even for a group whose flag is false; they are then simply not
// written. Example: scale_x 65536 needs 17 bits, plus the sign bit, so scale_bits_ is 18.
// translate_x 200 needs 8 bits, so translate_bits_ is 9.
FMatrix::FMatrix(bool has_scale, std::int32_t scale_x, std::int32_t scale_y, bool has_rotate, std::int32_t rotate_skew0,
                 std::int32_t rotate_skew1, std::int32_t translate_x, std::int32_t translate_y)
    : identity_(false),
      has_scale_(has_scale),
      has_rotate_(has_rotate),
      scale_bits_(BitsNeeded(MaxAbs(scale_x, scale_y, 0, 0), 1)),
      rotate_bits_(BitsNeeded(MaxAbs(rotate_skew0, rotate_skew1, 0, 0), 1)),
      translate_bits_(BitsNeeded(MaxAbs(translate_x, translate_y, 0, 0), 1)),
      scale_x_(scale_x),
      scale_y_(scale_y),
      rotate_skew0_(rotate_skew0),
      rotate_skew1_(rotate_skew1),
      translate_x_(translate_x),
      translate_y_(translate_y) {}

FMatrix FMatrix::CreateIdentity() { return FMatrix(); }

void FMatrix::WriteToStream(FSWFStream& stream) const {
  // The single zero byte is also what the general form gives for no scale, no rotate and a zero
  // translation width, all padded by the flush.
  if (identity_) {
    stream.WriteUI8(0);
    return;
  }
  stream.WriteBits(has_scale_ ? 1 : 0, 1);
  if (has_scale_) {
    stream.WriteBits(scale_bits_, 5);
    stream.WriteBits(scale_x_, scale_bits_);
    stream.WriteBits(scale_y_, scale_bits_);
  }
  stream.WriteBits(has_rotate_ ? 1 : 0, 1);
  if (has_rotate_) {
    stream.WriteBits(rotate_bits_, 5);
    stream.WriteBits(rotate_skew0_, rotate_bits_);
    stream.WriteBits(rotate_skew1_, rotate_bits_);
  }
  // Translation has no flag and is always written. When both values are 0, BitsNeeded(0, 1) gives
  // a width of 1.
  stream.WriteBits(translate_bits_, 5);
  stream.WriteBits(translate_x_, translate_bits_);
  stream.WriteBits(translate_y_, translate_bits_);
  stream.FlushBits();
}

void FRect::WriteToStream(FSWFStream& stream) const {
  // All four edges share one width. Example: (0, 0, 11000, 8000) gives 14 + 1 = 15 bits, so 5 + 60
  // bits are written and the flush pads them to 9 bytes.
  const int bits = BitsNeeded(MaxAbs(Xmin, Xmax, Ymax, Ymin), 1);
  stream.WriteBits(bits, 5);
  stream.WriteBits(Xmin, bits);
  stream.WriteBits(Xmax, bits);
  stream.WriteBits(Ymin, bits);
  stream.WriteBits(Ymax, bits);
  stream.FlushBits();
}

FCXFormWAlpha::FCXFormWAlpha(bool has_add_terms, bool has_mult_terms, std::int32_t red_mult, std::int32_t green_mult,
                             std::int32_t blue_mult, std::int32_t alpha_mult, std::int32_t red_add,
                             std::int32_t green_add, std::int32_t blue_add, std::int32_t alpha_add)
    : has_add_(has_add_terms),
      has_mult_(has_mult_terms),
      mult_{red_mult, green_mult, blue_mult, alpha_mult},
      add_{red_add, green_add, blue_add, alpha_add} {
  const auto m = MaxAbs(red_mult, green_mult, blue_mult, alpha_mult);
  const auto a = MaxAbs(red_add, green_add, blue_add, alpha_add);
  // One width serves both the multiply and the add group. Example: a multiplier of 256 needs 9
  // bits plus the sign bit, so bits_ is 10.
  bits_ = BitsNeeded(m > a ? m : a, 1);
}

void FCXFormWAlpha::WriteToStream(FSWFStream& stream) const {
  stream.WriteBits(has_add_ ? 1 : 0, 1);
  stream.WriteBits(has_mult_ ? 1 : 0, 1);
  stream.WriteBits(bits_, 4);  // a term too wide for a 4-bit width fails here
  // The flags go add-then-mult, but the terms go multiply terms first, then add terms.
  if (has_mult_)
    for (auto v : mult_) stream.WriteBits(v, bits_);
  if (has_add_)
    for (auto v : add_) stream.WriteBits(v, bits_);
  stream.FlushBits();
}

}  // namespace zv
