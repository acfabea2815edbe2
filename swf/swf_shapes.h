#pragma once
// Shapes: bitmap fill styles, shape records, SHAPE (glyph outlines) and SHAPEWITHSTYLE, and the shape tags
// DefineShape (2) and DefineShape3 (32). A shape tag takes its fill styles first, then FinishStyles, then its
// records.

#include <cstdint>
#include <memory>
#include <vector>

#include "swf/swf_movie.h"
#include "swf/swf_records.h"

namespace zv {

class FAFillStyle {
 public:
  virtual ~FAFillStyle() = default;
  virtual void WriteToStream(FSWFStream& stream) const = 0;
};

class FFillStyle : public FAFillStyle {};

class FFillStyleBitmap : public FFillStyle {
 public:
  FFillStyleBitmap(bool repeating, std::uint16_t bitmap_id, FMatrix matrix)
      : repeating_(repeating), bitmap_id_(bitmap_id), matrix_(matrix) {}
  void WriteToStream(FSWFStream& stream) const override;

 private:
  bool repeating_;
  std::uint16_t bitmap_id_;
  FMatrix matrix_;
};

// Fill-style and line-style arrays; the writer has no line-style class, so line-style arrays stay empty.
class FFillStyleArray {
 public:
  int Add(std::unique_ptr<FAFillStyle> style);  // the 1-based index
  int Count() const { return static_cast<int>(styles_.size()); }
  void WriteToStream(FSWFStream& stream) const;

 private:
  std::vector<std::unique_ptr<FAFillStyle>> styles_;
};

class FLineStyleArray {
 public:
  int Count() const { return 0; }
  void WriteToStream(FSWFStream& stream) const { stream.WriteUI8(0); }
};

class FShapeRec {
 public:
  virtual ~FShapeRec() = default;
  virtual void WriteToStream(FSWFStream& stream) const = 0;
  virtual void SetFillBits(int bits) = 0;
  virtual void SetLineBits(int bits) = 0;
};

// STYLECHANGERECORD; new style arrays are never written by this writer (StateNewStyles stays 0).
class FShapeRecChange : public FShapeRec {
 public:
  FShapeRecChange(bool has_line_style, bool has_fill_style1, bool has_fill_style0, bool has_move_to,
                  std::int32_t move_delta_x, std::int32_t move_delta_y, int fill_style0, int fill_style1,
                  int line_style);
  void WriteToStream(FSWFStream& stream) const override;
  void SetFillBits(int bits) override { fill_bits_ = bits; }
  void SetLineBits(int bits) override { line_bits_ = bits; }

 private:
  bool line_, fill1_, fill0_, move_;
  int move_bits_;
  std::int32_t dx_, dy_;
  int fill_style0_, fill_style1_, line_style_;
  int fill_bits_ = 0, line_bits_ = 0;
};

// STRAIGHTEDGERECORD: general, vertical (DeltaX 0) or horizontal (DeltaY 0). A zero-length edge is an error.
class FShapeRecEdgeStraight : public FShapeRec {
 public:
  FShapeRecEdgeStraight(std::int32_t delta_x, std::int32_t delta_y);
  void WriteToStream(FSWFStream& stream) const override;
  void SetFillBits(int) override {}
  void SetLineBits(int) override {}

 private:
  std::int32_t dx_, dy_;
  int bits_;
};

class FShapeRecEdgeCurved : public FShapeRec {
 public:
  FShapeRecEdgeCurved(std::int32_t control_delta_x, std::int32_t control_delta_y, std::int32_t anchor_delta_x,
                      std::int32_t anchor_delta_y);
  void WriteToStream(FSWFStream& stream) const override;
  void SetFillBits(int) override {}
  void SetLineBits(int) override {}

 private:
  std::int32_t d_[4];
  int bits_;
};

class FShapeRecEnd : public FShapeRec {
 public:
  void WriteToStream(FSWFStream& stream) const override;
  void SetFillBits(int) override {}
  void SetLineBits(int) override {}
};

// SHAPE, as glyph outlines use it: the caller sets the index widths.
class FShape {
 public:
  void SetFillBits(int bits) { fill_bits_ = bits; }
  void SetLineBits(int bits) { line_bits_ = bits; }
  void AddRecord(std::unique_ptr<FShapeRec> record) { records_.push_back(std::move(record)); }
  void WriteToStream(FSWFStream& stream) const;

 private:
  int fill_bits_ = 0, line_bits_ = 0;
  std::vector<std::unique_ptr<FShapeRec>> records_;
};

// SHAPEWITHSTYLE: the style arrays and the index widths that follow from their counts.
class FShapeWStyle {
 public:
  FShapeWStyle(FFillStyleArray fills, FLineStyleArray lines);
  void AddRecord(std::unique_ptr<FShapeRec> record);
  void WriteToStream(FSWFStream& stream) const;

 private:
  FFillStyleArray fills_;
  FLineStyleArray lines_;
  int fill_bits_, line_bits_;
  std::vector<std::unique_ptr<FShapeRec>> records_;
};

class FDTDefineShape : public FDT {
 public:
  explicit FDTDefineShape(FRect bounds) : bounds_(bounds) {}
  int AddFillStyle(std::unique_ptr<FAFillStyle> style);  // the 1-based index; only before FinishStyles
  void FinishStyles();
  void AddShapeRecord(std::unique_ptr<FShapeRec> record);  // only after FinishStyles
  void WriteToStream(FSWFStream& stream) override;

 protected:
  virtual int TagCode() const { return 2; }

 private:
  FRect bounds_;
  FFillStyleArray fills_;
  std::unique_ptr<FShapeWStyle> shape_;
};

class FDTDefineShape3 : public FDTDefineShape {
 public:
  using FDTDefineShape::FDTDefineShape;

 protected:
  int TagCode() const override { return 32; }
};

}  // namespace zv
