#include "swf/swf_records.h"

namespace zv {

FMatrix::FMatrix(bool hasScale, std::int32_t scaleX, std::int32_t scaleY, bool hasRotate, std::int32_t rotateSkew0,
                 std::int32_t rotateSkew1, std::int32_t translateX, std::int32_t translateY)
    : identity_(false),
      has_scale_(hasScale),
      has_rotate_(hasRotate),
      scale_bits_(BitsNeeded(MaxAbs(scaleX, scaleY, 0, 0), 1)),
      rotate_bits_(BitsNeeded(MaxAbs(rotateSkew0, rotateSkew1, 0, 0), 1)),
      translate_bits_(BitsNeeded(MaxAbs(translateX, translateY, 0, 0), 1)),
      scale_x_(scaleX),
      scale_y_(scaleY),
      rotate_skew0_(rotateSkew0),
      rotate_skew1_(rotateSkew1),
      translate_x_(translateX),
      translate_y_(translateY) {}

FMatrix FMatrix::CreateIdentity() { return FMatrix(); }

void FMatrix::WriteToStream(FSWFStream& stream) const {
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
  stream.WriteBits(translate_bits_, 5);
  stream.WriteBits(translate_x_, translate_bits_);
  stream.WriteBits(translate_y_, translate_bits_);
  stream.FlushBits();
}

void FRect::WriteToStream(FSWFStream& stream) const {
  const int bits = BitsNeeded(MaxAbs(Xmin, Xmax, Ymax, Ymin), 1);
  stream.WriteBits(bits, 5);
  stream.WriteBits(Xmin, bits);
  stream.WriteBits(Xmax, bits);
  stream.WriteBits(Ymin, bits);
  stream.WriteBits(Ymax, bits);
  stream.FlushBits();
}

FCXFormWAlpha::FCXFormWAlpha(bool hasAddTerms, bool hasMultTerms, std::int32_t redMult, std::int32_t greenMult,
                             std::int32_t blueMult, std::int32_t alphaMult, std::int32_t redAdd, std::int32_t greenAdd,
                             std::int32_t blueAdd, std::int32_t alphaAdd)
    : has_add_(hasAddTerms),
      has_mult_(hasMultTerms),
      mult_{redMult, greenMult, blueMult, alphaMult},
      add_{redAdd, greenAdd, blueAdd, alphaAdd} {
  const auto m = MaxAbs(redMult, greenMult, blueMult, alphaMult);
  const auto a = MaxAbs(redAdd, greenAdd, blueAdd, alphaAdd);
  bits_ = BitsNeeded(m > a ? m : a, 1);
}

void FCXFormWAlpha::WriteToStream(FSWFStream& stream) const {
  stream.WriteBits(has_add_ ? 1 : 0, 1);
  stream.WriteBits(has_mult_ ? 1 : 0, 1);
  stream.WriteBits(bits_, 4);  // a term too wide for a 4-bit width fails here
  if (has_mult_)
    for (auto v : mult_) stream.WriteBits(v, bits_);
  if (has_add_)
    for (auto v : add_) stream.WriteBits(v, bits_);
  stream.FlushBits();
}

}  // namespace zv
