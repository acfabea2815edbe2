#pragma once
// The basic SWF records: MATRIX, RECT and CXFORMWITHALPHA. Signed value groups are written with the width of
// their largest magnitude plus a sign bit.

#include <cstdint>

#include "swf/swf_stream.h"

namespace zv {

class FMatrix {
 public:
  // Scale and skew in 16.16 fixed point, translation in twips.
  FMatrix(bool hasScale, std::int32_t scaleX, std::int32_t scaleY, bool hasRotate, std::int32_t rotateSkew0,
          std::int32_t rotateSkew1, std::int32_t translateX, std::int32_t translateY);
  // Written as the single byte 00.
  static FMatrix CreateIdentity();
  void WriteToStream(FSWFStream& stream) const;

 private:
  FMatrix() = default;
  bool identity_ = true;
  bool has_scale_ = false, has_rotate_ = false;
  int scale_bits_ = 0, rotate_bits_ = 0, translate_bits_ = 0;
  std::int32_t scale_x_ = 0, scale_y_ = 0, rotate_skew0_ = 0, rotate_skew1_ = 0, translate_x_ = 0, translate_y_ = 0;
};

class FRect {
 public:
  FRect() = default;
  // Note the argument order; the record is written as Xmin, Xmax, Ymin, Ymax.
  FRect(std::int32_t xMin, std::int32_t yMin, std::int32_t xMax, std::int32_t yMax)
      : Xmin(xMin), Xmax(xMax), Ymin(yMin), Ymax(yMax) {}
  void WriteToStream(FSWFStream& stream) const;

  std::int32_t Xmin = 0, Xmax = 0, Ymin = 0, Ymax = 0;
};

class FACXForm {
 public:
  virtual ~FACXForm() = default;
  virtual void WriteToStream(FSWFStream& stream) const = 0;
};

class FCXFormWAlpha : public FACXForm {
 public:
  FCXFormWAlpha(bool hasAddTerms, bool hasMultTerms, std::int32_t redMult, std::int32_t greenMult,
                std::int32_t blueMult, std::int32_t alphaMult, std::int32_t redAdd, std::int32_t greenAdd,
                std::int32_t blueAdd, std::int32_t alphaAdd);
  void WriteToStream(FSWFStream& stream) const override;

 private:
  bool has_add_, has_mult_;
  int bits_;
  std::int32_t mult_[4], add_[4];
};

}  // namespace zv
