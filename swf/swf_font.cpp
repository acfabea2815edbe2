#include "swf/swf_font.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/error.h"
#include "platform/text_codec.h"
#include "swf/code_pages.h"
#include "swf/swf_messages.h"

namespace zv {

void FKerningRec::WriteToStream(FSWFStream& stream) const {
  if (WideCodes) {
    stream.WriteUI16(Code1);
    stream.WriteUI16(Code2);
  } else {
    stream.WriteUI8(Code1);
    stream.WriteUI8(Code2);
  }
  stream.WriteUI16(Adjustment);
}

namespace {

struct IntPoint {
  std::int32_t x, y;
  bool operator==(const IntPoint&) const = default;
};

// 16.16 to integer: the integer part, plus one when the fraction is a half or more.
std::int32_t RoundFixed(std::int32_t v) { return static_cast<std::int32_t>((std::int64_t{v} + 0x8000) >> 16); }
IntPoint Round(FixedPoint p) { return {RoundFixed(p.x), RoundFixed(p.y)}; }

class BoxBuilder {
 public:
  // A point of the outline: whole units, kept as integers.
  void Add(IntPoint p) {
    empty_ = false;
    x0_ = std::min(x0_, p.x), x1_ = std::max(x1_, p.x), y0_ = std::min(y0_, p.y), y1_ = std::max(y1_, p.y);
  }
  // A quadratic curve: its end point and the points where it turns in x or y.
  void AddCurve(IntPoint k, IntPoint c, IntPoint a) {
    Add(a);
    // A curve turns in x (or y) inside its span exactly when its control point lies beyond both ends there;
    // most glyph curves turn in neither, and this test spares them the division.
    const bool turns_x = (c.x < k.x && c.x < a.x) || (c.x > k.x && c.x > a.x);
    const bool turns_y = (c.y < k.y && c.y < a.y) || (c.y > k.y && c.y > a.y);
    if (turns_x || turns_y) AddTurns(k, c, a);
  }
  // The whole units around everything added: a turning point widens the box to the units that contain it.
  FRect Rect() const {
    if (empty_) return FRect();
    if (!turns_) return FRect(x0_, y0_, x1_, y1_);
    return FRect(std::min(x0_, static_cast<std::int32_t>(std::floor(tx0_))),
                 std::min(y0_, static_cast<std::int32_t>(std::floor(ty0_))),
                 std::max(x1_, static_cast<std::int32_t>(std::ceil(tx1_))),
                 std::max(y1_, static_cast<std::int32_t>(std::ceil(ty1_))));
  }

 private:
  // The points where a curve turns in x or y, out of line: few curves have any.
  [[gnu::noinline]] void AddTurns(IntPoint k, IntPoint c, IntPoint a) {
    auto at = [](double p0, double p1, double p2, double t) {
      return (1 - t) * (1 - t) * p0 + 2 * t * (1 - t) * p1 + t * t * p2;
    };
    for (auto [p0, p1, p2] : {std::array<double, 3>{double(k.x), double(c.x), double(a.x)},
                              std::array<double, 3>{double(k.y), double(c.y), double(a.y)}}) {
      const double d = p0 - 2 * p1 + p2;
      if (d == 0) continue;
      const double t = (p0 - p1) / d;
      if (t > 0 && t < 1) AddTurn(at(k.x, c.x, a.x, t), at(k.y, c.y, a.y, t));
    }
  }
  void AddTurn(double x, double y) {
    if (!turns_) {
      tx0_ = tx1_ = x;
      ty0_ = ty1_ = y;
      turns_ = true;
    }
    tx0_ = std::min(tx0_, x), tx1_ = std::max(tx1_, x), ty0_ = std::min(ty0_, y), ty1_ = std::max(ty1_, y);
  }
  bool empty_ = true, turns_ = false;
  std::int32_t x0_ = INT32_MAX, x1_ = INT32_MIN, y0_ = INT32_MAX, y1_ = INT32_MIN;
  double tx0_ = 0, tx1_ = 0, ty0_ = 0, ty1_ = 0;
};

}  // namespace

namespace {

// Where converted records go: a shape's record list here, or the packed bytes of GlyphBitsSink below.
struct ShapeRecordSink {
  FShape& shape;
  void Move(IntPoint p) {
    shape.AddRecord(std::make_unique<FShapeRecChange>(false, true, false, true, p.x, p.y, 0, 1, 0));
  }
  void Straight(std::int32_t dx, std::int32_t dy) { shape.AddRecord(std::make_unique<FShapeRecEdgeStraight>(dx, dy)); }
  void Curved(std::int32_t cx, std::int32_t cy, std::int32_t ax, std::int32_t ay) {
    shape.AddRecord(std::make_unique<FShapeRecEdgeCurved>(cx, cy, ax, ay));
  }
  void End() { shape.AddRecord(std::make_unique<FShapeRecEnd>()); }
};

// Bit fields appended to bytes, most significant bit first, as FSWFStream::WriteBits lays them out, for the
// font's bulk records where a checked stream call per field cost most of the time.
class BitPacker {
 public:
  // Bytes go into `out` from its current end; Flush leaves `out` ending after the last of them.
  explicit BitPacker(std::vector<std::uint8_t>& out) : out_(out), end_(out.size()) {}
  // `value` fits `n` bits (1..32). Fewer than 32 bits wait in the accumulator; then four bytes go out.
  void Put(std::uint32_t value, int n) {
    acc_ = (acc_ << n) | value;
    count_ += n;
    if (count_ >= 32) {
      count_ -= 32;
      const auto word = static_cast<std::uint32_t>(acc_ >> count_);
      // Room is made a few hundred bytes at a time, so a word is four stores rather than a vector call.
      if (out_.size() - end_ < 4) out_.resize(end_ + 256);
      std::uint8_t* bytes = out_.data() + end_;
      bytes[0] = static_cast<std::uint8_t>(word >> 24);
      bytes[1] = static_cast<std::uint8_t>(word >> 16);
      bytes[2] = static_cast<std::uint8_t>(word >> 8);
      bytes[3] = static_cast<std::uint8_t>(word);
      end_ += 4;
    }
  }
  // Two's complement in `n` bits (1..32); the value fits them.
  void Signed(std::int32_t value, int n) {
    Put(static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(value)) &
                                   ((std::uint64_t{1} << n) - 1)),
        n);
  }
  // Pads the last byte with zero bits.
  void Flush() {
    out_.resize(end_);
    while (count_ >= 8) {
      count_ -= 8;
      out_.push_back(static_cast<std::uint8_t>(acc_ >> count_));
    }
    if (count_ > 0) out_.push_back(static_cast<std::uint8_t>(acc_ << (8 - count_)));
    count_ = 0;
    end_ = out_.size();
  }
  // The signed field width of a group (BitsNeeded of its largest magnitude, plus a sign bit); up to 33.
  static int Width(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    return std::bit_width(Magnitude(a) | Magnitude(b) | Magnitude(c) | Magnitude(d)) + 1;
  }

 private:
  // |v| without a branch (signs of edge deltas are unpredictable): INT32_MIN gives 2^31.
  static std::uint32_t Magnitude(std::int32_t v) {
    const std::uint32_t sign = static_cast<std::uint32_t>(v >> 31);  // all ones when negative
    return (static_cast<std::uint32_t>(v) ^ sign) - sign;
  }
  std::vector<std::uint8_t>& out_;
  std::size_t end_;
  std::uint64_t acc_ = 0;
  int count_ = 0;
};

// A glyph's SHAPE written straight into bytes, bit for bit as FShape (fill bits 1, line bits 0) and the
// FShapeRec classes write it, refusing what their constructors refuse. Fonts hold thousands of edges, and a
// record object and a stream call per field made this the largest part of embedding a font.
class GlyphBitsSink {
 public:
  explicit GlyphBitsSink(std::vector<std::uint8_t>& out) : bits_(out) {
    bits_.Put(0b0001'0000, 8);  // fill bits 1, line bits 0
  }
  void Move(IntPoint p) {
    const int bits = BitPacker::Width(p.x, p.y, 0, 0);
    if (bits > 31) SwfValueError("bit field");  // its width field has 5 bits
    // Not an edge, no new styles, no line style, fill style 1, no fill style 0, a move; the move's width.
    bits_.Put(0b000101u << 5 | static_cast<std::uint32_t>(bits), 11);
    bits_.Signed(p.x, bits);
    bits_.Signed(p.y, bits);
    bits_.Put(1, 1);  // fill style 1
  }
  void Straight(std::int32_t dx, std::int32_t dy) {
    if (dx == 0 && dy == 0) SwfValueError("an edge of zero length");
    const int bits = EdgeWidth(dx, dy, 0, 0);
    const auto head = 0b11u << 4 | static_cast<std::uint32_t>(bits - 2);  // an edge, straight; the width
    if (dx != 0 && dy != 0) {
      bits_.Put(head << 1 | 1, 7);  // general
      bits_.Signed(dx, bits);
      bits_.Signed(dy, bits);
    } else if (dx == 0) {
      bits_.Put(head << 2 | 0b01, 8);  // not general, vertical
      bits_.Signed(dy, bits);
    } else {
      bits_.Put(head << 2, 8);
      bits_.Signed(dx, bits);
    }
  }
  void Curved(std::int32_t cx, std::int32_t cy, std::int32_t ax, std::int32_t ay) {
    if (cx == 0 && cy == 0 && ax == 0 && ay == 0) SwfValueError("an edge of zero length");
    const int bits = EdgeWidth(cx, cy, ax, ay);
    bits_.Put(0b10u << 4 | static_cast<std::uint32_t>(bits - 2), 6);  // an edge, curved; the width
    bits_.Signed(cx, bits);
    bits_.Signed(cy, bits);
    bits_.Signed(ax, bits);
    bits_.Signed(ay, bits);
  }
  void End() {
    bits_.Put(0, 6);
    bits_.Flush();
  }

 private:
  static int EdgeWidth(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    const int bits = BitPacker::Width(a, b, c, d);
    if (bits > 17) SwfValueError("edge length");  // its width field holds Bits - 2 in 4 bits
    return bits;
  }
  BitPacker bits_;
};

template <class Sink>
bool ConvertOutline(const GlyphOutline& outline, Sink& sink, FRect& bounds) {
  bool ok = true;
  BoxBuilder box;
  for (const OutlineContour& contour : outline.contours) {
    const IntPoint start = Round(contour.start);
    sink.Move(start);
    box.Add(start);
    IntPoint k = start;
    auto line_to = [&](IntPoint a) {
      if (a == k) return;
      sink.Straight(a.x - k.x, a.y - k.y);
      box.Add(a);
      k = a;
    };
    for (const OutlineSegment& seg : contour.segments) {
      if (seg.kind == OutlineSegment::Line) {
        for (FixedPoint p : seg.points) line_to(Round(p));
      } else if (seg.kind == OutlineSegment::QSpline) {
        const std::size_t n = seg.points.size();
        IntPoint next = n != 0 ? Round(seg.points[0]) : IntPoint{};
        for (std::size_t i = 0; i + 1 < n; ++i) {
          const IntPoint c = next;
          next = Round(seg.points[i + 1]);
          const IntPoint a = i + 2 == n ? next : IntPoint{(c.x + next.x) / 2, (c.y + next.y) / 2};
          if (k == c || c == a) {
            line_to(a);  // degenerate curves are lines (or nothing when K = A)
          } else if (!(k == a)) {
            sink.Curved(c.x - k.x, c.y - k.y, a.x - c.x, a.y - c.y);
            box.AddCurve(k, c, a);
            k = a;
          }
        }
      } else {
        ok = false;
      }
    }
    line_to(start);
  }
  sink.End();
  bounds = box.Rect();
  return ok;
}

}  // namespace

bool GlyphShapeFromOutline(const GlyphOutline& outline, FShape& shape, FRect& bounds) {
  ShapeRecordSink sink{shape};
  return ConvertOutline(outline, sink, bounds);
}

FDTDefineFont2::FDTDefineFont2(std::string font_name, int kind, bool italic, bool bold, std::uint16_t ascent,
                               std::uint16_t descent, std::int16_t leading)
    : name_(std::move(font_name)),
      kind_(kind),
      italic_(italic),
      bold_(bold),
      ascent_(ascent),
      descent_(descent),
      leading_(leading) {
  if (kind < 1 || kind > 3) SwfValueError("font kind");
  if (name_.size() > 255) SwfValueError("font name");
}

GlyphSource& FDTDefineFont2::Source() {
  if (!source_) {
    if (!factory_) factory_ = SystemGlyphSourceFactory();
    source_ = factory_(name_, bold_, italic_, EmSize());
  }
  return *source_;
}

void FDTDefineFont2::ReadTextMetrics() {
  const FontTextMetrics m = Source().TextMetrics();
  auto clamp = [](std::int32_t v, std::int32_t lo, std::int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); };
  ascent_ = static_cast<std::uint16_t>(clamp(m.ascent, 0, 65535));
  descent_ = static_cast<std::uint16_t>(clamp(m.descent, 0, 65535));
  leading_ = static_cast<std::int16_t>(clamp(m.internal_leading, -32768, 32767));
}

void FDTDefineFont2::AddCharacters(std::u16string_view text) {
  std::vector<bool> seen(0x10000);
  for (char16_t c : characters_) seen[c] = true;
  for (char16_t c : text) {
    if (c == 13 || c == 10 || seen[c]) continue;
    seen[c] = true;
    characters_.push_back(c);
  }
}

void FDTDefineFont2::AddAnsiCharacters(std::string_view text) {
  AddCharacters(AnsiToWide(text, CodePageOfCharset(charset_)));
}

void FDTDefineFont2::AddGlyph(std::unique_ptr<FShape> shape, char16_t code, std::int32_t advance, FRect bounds) {
  if (advance < -32768 || advance > 32767) SwfValueError("glyph advance");
  has_layout_ = true;
  glyphs_.push_back({std::move(shape), code, static_cast<std::int16_t>(advance), bounds});
}

void FDTDefineFont2::AddKerning(std::unique_ptr<FKerningRec> kerning) {
  if (has_layout_ && kerning) kernings_.push_back(*kerning);
}

void FDTDefineFont2::BuildGlyphs() {
  if (characters_.empty()) return;
  GlyphSource& source = Source();
  std::u16string skipped;
  bool other_segments = false;
  glyphs_.reserve(glyphs_.size() + characters_.size());
  shape_bytes_.reserve(shape_bytes_.size() + characters_.size() * 160);  // about a Latin glyph's SHAPE
  GlyphOutline outline;  // reused, so a source may keep its buffers from glyph to glyph
  for (char16_t c : characters_) {
    FRect bounds;
    const std::size_t at = shape_bytes_.size();
    try {
      if (!source.Glyph(c, outline)) {
        skipped.push_back(c);
        continue;
      }
      GlyphBitsSink sink(shape_bytes_);
      other_segments |= !ConvertOutline(outline, sink, bounds);
      if (outline.advance < -32768 || outline.advance > 32767) SwfValueError("glyph advance");
      has_layout_ = true;
      glyphs_.push_back({nullptr, c, static_cast<std::int16_t>(outline.advance), bounds, at, shape_bytes_.size() - at});
    } catch (const Error&) {  // a glyph too large for its fields
      skipped.push_back(c);
      shape_bytes_.resize(at);  // nothing of it is kept
    }
  }
  if (other_segments) ReportSwfMessage("", Text(Msg::SwfGlyphOutline));
  if (!skipped.empty()) {
    std::string list;
    for (char16_t c : skipped) {
      if (!list.empty()) list += ", ";
      list += Cp1252ToUtf8(std::string(1, static_cast<char>(UnicodeToCp1252(c) != 0 ? UnicodeToCp1252(c) : '?')));
    }
    ReportSwfMessage("", TextF(Msg::SwfFontGlyphsSkipped, {Cp1252ToUtf8(name_), list}));
  }
  for (const KerningPair& k : source.KerningPairs(characters_)) {
    if (k.amount < -32768 || k.amount > 32767) continue;
    if (has_layout_) kernings_.emplace_back(k.first, k.second, static_cast<std::int16_t>(k.amount));
  }
}

void FDTDefineFont2::WriteToStream(FSWFStream& stream) {
  std::stable_sort(glyphs_.begin(), glyphs_.end(), [](const Glyph& a, const Glyph& b) { return a.code < b.code; });
  const std::size_t n = glyphs_.size();
  // Glyphs added as shapes are written out here; those built from a source are bytes already.
  const bool all_encoded = std::none_of(glyphs_.begin(), glyphs_.end(), [](const Glyph& g) { return !!g.shape; });
  FSWFStream shapes;
  std::vector<std::uint64_t> shape_starts;
  shape_starts.reserve(n);
  std::uint64_t shapes_size = 0;
  for (const Glyph& g : glyphs_) {
    if (all_encoded) {
      shape_starts.push_back(shapes_size);
      shapes_size += g.bytes_length;
    } else {
      shape_starts.push_back(shapes.GetSize());
      if (g.shape)
        g.shape->WriteToStream(shapes);
      else
        shapes.WriteBytes(shape_bytes_.data() + g.bytes_at, g.bytes_length);
    }
  }
  if (!all_encoded) shapes_size = shapes.GetSize();
  // Offsets count from the start of the offset table; past 16 bits the format's wide offsets are used.
  const bool wide = n * 2 + 2 + shapes_size > 65535;
  const std::uint64_t table = wide ? n * 4 + 4 : n * 2 + 2;

  FSWFStream body;
  body.GetBuffer().reserve(shapes_size + table + name_.size() + n * 20 + kernings_.size() * 6 + 64);
  body.WriteUI16(character_id_);
  int flags = has_layout_ ? 0x80 : 0;
  if (kind_ == 1) flags |= 0x40;
  if (kind_ == 2) flags |= 0x20;
  if (wide) flags |= 0x08;
  flags |= 0x04;  // wide codes
  if (italic_) flags |= 0x02;
  if (bold_) flags |= 0x01;
  body.WriteUI8(flags);
  body.WriteUI8(1);  // language: Latin
  body.WriteUI8(static_cast<std::int64_t>(name_.size()));
  FString(name_).Write(body, false);
  body.WriteUI16(static_cast<std::int64_t>(n));
  for (std::uint64_t start : shape_starts) {
    if (wide)
      body.WriteUI32(static_cast<std::int64_t>(table + start));
    else
      body.WriteUI16(static_cast<std::int64_t>(table + start));
  }
  if (wide)
    body.WriteUI32(static_cast<std::int64_t>(table + shapes_size));
  else
    body.WriteUI16(static_cast<std::int64_t>(table + shapes_size));
  if (all_encoded) {
    for (const Glyph& g : glyphs_) body.WriteBytes(shape_bytes_.data() + g.bytes_at, g.bytes_length);
  } else {
    body.AppendStream(shapes);
  }
  // Runs of UI16 fields (whole bytes, every value in range) go in as bytes rather than field by field.
  std::vector<std::uint8_t> run;
  run.reserve(std::max(n * 20, kernings_.size() * 6) + 6);
  auto put16 = [&run](std::uint16_t v) __attribute__((always_inline)) {
    run.push_back(static_cast<std::uint8_t>(v & 0xFF));
    run.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  for (const Glyph& g : glyphs_) put16(g.code);
  if (has_layout_) {
    put16(ascent_);
    put16(static_cast<std::uint16_t>(descent_));
    put16(static_cast<std::uint16_t>(leading_));
    for (const Glyph& g : glyphs_) put16(static_cast<std::uint16_t>(g.advance));
  }
  if (has_layout_) {
    // The RECTs, each padded to a byte; one too wide for its width field goes through FRect for its error.
    const bool packable = std::all_of(glyphs_.begin(), glyphs_.end(), [](const Glyph& g) {
      return BitPacker::Width(g.bounds.Xmin, g.bounds.Xmax, g.bounds.Ymin, g.bounds.Ymax) <= 31;
    });
    if (packable) {
      BitPacker bits(run);
      for (const Glyph& g : glyphs_) {
        const FRect& r = g.bounds;
        const int width = BitPacker::Width(r.Xmin, r.Xmax, r.Ymin, r.Ymax);
        bits.Put(static_cast<std::uint32_t>(width), 5);
        bits.Signed(r.Xmin, width);
        bits.Signed(r.Xmax, width);
        bits.Signed(r.Ymin, width);
        bits.Signed(r.Ymax, width);
        bits.Flush();
      }
      body.WriteBytes(run.data(), run.size());
    } else {
      body.WriteBytes(run.data(), run.size());
      for (const Glyph& g : glyphs_) g.bounds.WriteToStream(body);
    }
    body.WriteUI16(static_cast<std::int64_t>(kernings_.size()));
    run.clear();
    for (FKerningRec& k : kernings_) {
      k.WideCodes = true;  // as the font's own codes
      put16(k.Code1);
      put16(k.Code2);
      put16(static_cast<std::uint16_t>(k.Adjustment));
    }
    body.WriteBytes(run.data(), run.size());
  }
  stream.WriteTagHeader(TagCode(), body.GetSize(), &body);
}

}  // namespace zv
