#pragma once
// The basic SWF records: MATRIX, RECT and CXFORMWITHALPHA. Signed value groups are written with the width of
// their largest magnitude plus a sign bit.

#include <cstdint>

#include "swf/swf_stream.h"

namespace zv {

class FMatrix {
 public:
  // Scale and skew in 16.16 fixed point, translation in twips.
  FMatrix(bool has_scale, std::int32_t scale_x, std::int32_t scale_y, bool has_rotate, std::int32_t rotate_skew0,
          std::int32_t rotate_skew1, std::int32_t translate_x, std::int32_t translate_y);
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
  FRect(std::int32_t x_min, std::int32_t y_min, std::int32_t x_max, std::int32_t y_max)
      : Xmin(x_min), Xmax(x_max), Ymin(y_min), Ymax(y_max) {}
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
  FCXFormWAlpha(bool has_add_terms, bool has_mult_terms, std::int32_t red_mult, std::int32_t green_mult,
                std::int32_t blue_mult, std::int32_t alpha_mult, std::int32_t red_add, std::int32_t green_add,
                std::int32_t blue_add, std::int32_t alpha_add);
  void WriteToStream(FSWFStream& stream) const override;

 private:
  bool has_add_, has_mult_;
  int bits_;
  std::int32_t mult_[4], add_[4];
};

}  // namespace zv
