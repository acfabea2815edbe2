#include "swf/swf_font.h"

// In this file, in order: kerning records; the bounding box builder; glyph outlines turned into shape
// records or straight into packed bits; FDTDefineFont2: characters, glyphs and kerning collected,
// then written into the DefineFont2 tag.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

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

class BoxBuilder {
 public:
  // A point of the outline: whole units, kept as integers.
  void Add(IntPoint p) {
    x0_ = std::min(x0_, p.x), x1_ = std::max(x1_, p.x), y0_ = std::min(y0_, p.y), y1_ = std::max(y1_, p.y);
  }
  // A quadratic curve: its end point and the points where it turns in x or y.
  void AddCurve(IntPoint k, IntPoint c, IntPoint a) {
    Add(a);
    // A curve turns in x (or y) inside its span exactly when its control point lies beyond both ends there;
    // most glyph curves turn in neither, and this test spares them the division.
    const bool turns_x = (c.x < k.x && c.x < a.x) || (c.x > k.x && c.x > a.x);
    const bool turns_y = (c.y < k.y && c.y < a.y) || (c.y > k.y && c.y > a.y);
    if (turns_x || turns_y) AddTurns(*turns_, k, c, a);
  }
  // The whole units around everything added: a turning point widens the box to the units that contain it.
  FRect Rect() const {
    if (x0_ > x1_) return FRect();  // nothing added
    const Turns& t = *turns_;
    if (!t.any) return FRect(x0_, y0_, x1_, y1_);
    return FRect(std::min(x0_, static_cast<std::int32_t>(std::floor(t.x0))),
                 std::min(y0_, static_cast<std::int32_t>(std::floor(t.y0))),
                 std::max(x1_, static_cast<std::int32_t>(std::ceil(t.x1))),
                 std::max(y1_, static_cast<std::int32_t>(std::ceil(t.y1))));
  }

 private:
  // The turning points are kept apart from the whole-unit box (its own object, never given the box's
  // address), so the box's fields can stay in registers while edges are added.
  struct Turns {
    bool any = false;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  };
  std::unique_ptr<Turns> turns_ = std::make_unique<Turns>();
  // The points where a curve turns in x or y, out of line: few curves have any.
  [[gnu::noinline]] static void AddTurns(Turns& turns, IntPoint k, IntPoint c, IntPoint a) {
    auto at = [](double p0, double p1, double p2, double t) {
      return (1 - t) * (1 - t) * p0 + 2 * t * (1 - t) * p1 + t * t * p2;
    };
    for (auto [p0, p1, p2] : {std::array<double, 3>{double(k.x), double(c.x), double(a.x)},
                              std::array<double, 3>{double(k.y), double(c.y), double(a.y)}}) {
      const double d = p0 - 2 * p1 + p2;
      if (d == 0) continue;
      const double t = (p0 - p1) / d;
      if (t <= 0 || t >= 1) continue;
      const double x = at(k.x, c.x, a.x, t), y = at(k.y, c.y, a.y, t);
      if (!turns.any) {
        turns.x0 = turns.x1 = x;
        turns.y0 = turns.y1 = y;
        turns.any = true;
      }
      turns.x0 = std::min(turns.x0, x), turns.x1 = std::max(turns.x1, x);
      turns.y0 = std::min(turns.y0, y), turns.y1 = std::max(turns.y1, y);
    }
  }
  std::int32_t x0_ = INT32_MAX, x1_ = INT32_MIN, y0_ = INT32_MAX, y1_ = INT32_MIN;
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
  explicit BitPacker(std::vector<std::uint8_t>& out) : BitPacker(out, out.size()) {}
  // Bytes go into `out` from `at` (at most its size): what lies there is room made by an earlier packer.
  BitPacker(std::vector<std::uint8_t>& out, std::size_t at) : out_(&out), at_(out.data() + at) {}
  // Room for `bytes` more bytes of fields, made before they are put.
  void Reserve(std::size_t bytes) {
    const std::size_t end = End();
    if (out_->size() < end + bytes + 8) {
      out_->resize(end + bytes + 8 + 256);  // some to spare for the next reservations
      at_ = out_->data() + end;
    }
  }
  // `value` fits `n` bits (1..57), within the room reserved. After each field the whole bytes go out as one
  // 8-byte store (Reserve keeps 8 bytes more than asked); fewer than 8 bits stay in the accumulator.
  [[gnu::always_inline]] void Put(std::uint64_t value, int n) {
    acc_ = (acc_ << n) | value;
    count_ += n;  // at most 64
    // The pending bits at the top, zeros after them, most significant byte first.
    const std::uint64_t word = BigEndian(acc_ << (64 - count_));
    std::memcpy(at_, &word, 8);
    at_ += count_ >> 3;
    count_ &= 7;  // the few bits left over were stored at at_ too: a byte boundary needs no further write
  }
  // Two's complement in `n` bits (1..57); the value fits them.
  void Signed(std::int64_t value, int n) { Put(Bits(value, n), n); }
  // A signed value's low `n` bits, to be combined into one field group.
  static std::uint64_t Bits(std::int64_t value, int n) {
    return static_cast<std::uint64_t>(value) & ((std::uint64_t{1} << n) - 1);
  }
  // Pads the last byte with zero bits.
  void Align() {
    if (count_ > 0) {
      ++at_;
      count_ = 0;
    }
  }
  // Pads the last byte and trims `out` to the bytes written.
  void Flush() { out_->resize(Close()); }
  // Pads the last byte; where the bytes written end. `out` keeps the room after them, for the next packer.
  std::size_t Close() {
    Align();
    return End();
  }
  // The signed field width of a group (BitsNeeded of its largest magnitude, plus a sign bit); up to 33.
  static int Width(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    return std::bit_width(Magnitude(a) | Magnitude(b) | Magnitude(c) | Magnitude(d)) + 1;
  }

 private:
  static std::uint64_t BigEndian(std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(v);
    return v;
  }
  // Makes room a few hundred bytes at a time.
  // |v| without a branch (signs of edge deltas are unpredictable): INT32_MIN gives 2^31.
  static std::uint32_t Magnitude(std::int32_t v) {
    const std::uint32_t sign = static_cast<std::uint32_t>(v >> 31);  // all ones when negative
    return (static_cast<std::uint32_t>(v) ^ sign) - sign;
  }
  std::vector<std::uint8_t>* out_;
  std::size_t End() const { return static_cast<std::size_t>(at_ - out_->data()); }
  std::uint8_t* at_;  // where the next byte goes in out_
  std::uint64_t acc_ = 0;
  int count_ = 0;
};

// A glyph's SHAPE written straight into bytes, bit for bit as FShape (fill bits 1, line bits 0) and the
// FShapeRec classes write it, refusing what their constructors refuse. Fonts hold thousands of edges, and a
// record object and a stream call per field made this the largest part of embedding a font; a record's
// fields go in as one group where they fit.
class GlyphBitsSink {
 public:
  // Room for a glyph of `points` points in `contours` contours: a record per point at most (a curve takes
  // up to 74 bits), a move and a closing edge per contour, the widths and the end record.
  // The bytes go into `out` from `at`; End sets `end` to where they end (`out` keeps its room beyond).
  GlyphBitsSink(std::vector<std::uint8_t>& out, std::size_t at, std::size_t& end, std::size_t points,
                std::size_t contours)
      : bits_(out, at), end_(&end) {
    bits_.Reserve(points * 10 + contours * 16 + 4);
    bits_.Put(0b0001'0000, 8);  // fill bits 1, line bits 0
  }
  [[gnu::always_inline]] void Move(IntPoint p) {
    const int bits = BitPacker::Width(p.x, p.y, 0, 0);
    if (bits > 31) SwfValueError("bit field");  // its width field has 5 bits
    // Not an edge, no new styles, no line style, fill style 1, no fill style 0, a move; the move's width.
    bits_.Put(0b000101u << 5 | static_cast<std::uint32_t>(bits), 11);
    bits_.Signed(p.x, bits);
    bits_.Signed(p.y, bits);
    bits_.Put(1, 1);  // fill style 1
  }
  [[gnu::always_inline]] void Straight(std::int32_t dx, std::int32_t dy) {
    if (dx == 0 && dy == 0) SwfValueError("an edge of zero length");
    const int bits = EdgeWidth(dx, dy, 0, 0);
    const std::uint64_t head = 0b11u << 4 | static_cast<std::uint32_t>(bits - 2);  // an edge, straight; the width
    if (dx != 0 && dy != 0) {                                                      // general: 7 + 2 * 17 bits at most
      bits_.Put(((head << 1 | 1) << bits | BitPacker::Bits(dx, bits)) << bits | BitPacker::Bits(dy, bits),
                7 + 2 * bits);
    } else if (dx == 0) {  // not general, vertical
      bits_.Put((head << 2 | 0b01) << bits | BitPacker::Bits(dy, bits), 8 + bits);
    } else {
      bits_.Put((head << 2) << bits | BitPacker::Bits(dx, bits), 8 + bits);
    }
  }
  [[gnu::always_inline]] void Curved(std::int32_t cx, std::int32_t cy, std::int32_t ax, std::int32_t ay) {
    if (cx == 0 && cy == 0 && ax == 0 && ay == 0) SwfValueError("an edge of zero length");
    const int bits = EdgeWidth(cx, cy, ax, ay);
    const std::uint64_t head = 0b10u << 4 | static_cast<std::uint32_t>(bits - 2);  // an edge, curved; the width
    const std::uint64_t control = (head << bits | BitPacker::Bits(cx, bits)) << bits | BitPacker::Bits(cy, bits);
    const std::uint64_t anchor = BitPacker::Bits(ax, bits) << bits | BitPacker::Bits(ay, bits);
    if (bits <= 12) {  // 6 + 4 * 12 bits fit one group
      bits_.Put(control << 2 * bits | anchor, 6 + 4 * bits);
    } else {
      bits_.Put(control, 6 + 2 * bits);
      bits_.Put(anchor, 2 * bits);
    }
  }
  void End() {
    bits_.Put(0, 6);
    *end_ = bits_.Close();
  }

 private:
  static int EdgeWidth(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    const int bits = BitPacker::Width(a, b, c, d);
    if (bits > 17) SwfValueError("edge length");  // its width field holds Bits - 2 in 4 bits
    return bits;
  }
  BitPacker bits_;
  std::size_t* end_;
};

// The records of a glyph in whole units; false when the outline had pieces of another kind left out.
template <class Sink>
bool ConvertPoints(const GlyphPoints& glyph, Sink sink, FRect& bounds) {
  BoxBuilder box;
  const GlyphPoints::Point* points = glyph.points.data();
  const std::uint8_t* on = glyph.on_curve.data();
  std::size_t from = 0;
  for (const std::uint32_t end : glyph.contour_ends) {
    if (end <= from || end > glyph.points.size()) continue;
    const IntPoint start{points[from].x, points[from].y};
    sink.Move(start);
    box.Add(start);
    IntPoint k = start;
    auto line_to = [&](IntPoint a) __attribute__((always_inline)) {
      if (a == k) return;
      sink.Straight(a.x - k.x, a.y - k.y);
      box.Add(a);
      k = a;
    };
    auto curve_to = [&](IntPoint c, IntPoint a) __attribute__((always_inline)) {
      if (k == c || c == a) {
        line_to(a);  // degenerate curves are lines (or nothing when K = A)
      } else if (!(k == a)) {
        sink.Curved(c.x - k.x, c.y - k.y, a.x - c.x, a.y - c.y);
        box.AddCurve(k, c, a);
        k = a;
      }
    };
    bool control = false;  // a control point waits in c
    IntPoint c{};
    for (std::size_t i = from + 1; i < end; ++i) {
      const IntPoint p{points[i].x, points[i].y};
      if (on[i] != 0) {
        if (control) {
          curve_to(c, p);
          control = false;
        } else {
          line_to(p);
        }
      } else {
        if (control) curve_to(c, IntPoint{(c.x + p.x) / 2, (c.y + p.y) / 2});
        c = p;
        control = true;
      }
    }
    line_to(start);  // a control left at the end has no curve to end: it is dropped
    from = end;
  }
  sink.End();
  bounds = box.Rect();
  return !glyph.skipped_segments;
}

}  // namespace

bool GlyphShapeFromOutline(const GlyphOutline& outline, FShape& shape, FRect& bounds) {
  GlyphPoints points;
  FlattenOutline(outline, points);
  return ConvertPoints(points, ShapeRecordSink{shape}, bounds);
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

// The glyph bytes' buffer is kept for the next movie's fonts.
FDTDefineFont2::~FDTDefineFont2() { KeepBytes(std::move(shape_bytes_)); }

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
  const std::size_t wanted = shape_bytes_.size() + characters_.size() * 160;  // about a Latin glyph's SHAPE
  if (shape_bytes_.capacity() == 0) shape_bytes_ = ReusedBytes(wanted);
  shape_bytes_.reserve(wanted);
  GlyphPoints glyph;  // reused, so its buffers are kept from glyph to glyph
  // The glyphs' bytes end at `used`; shape_bytes_ keeps the room beyond until the last glyph, so a glyph
  // does not grow it (and clear the new bytes) afresh.
  std::size_t used = shape_bytes_.size();
  for (char16_t c : characters_) {
    FRect bounds;
    const std::size_t at = used;
    try {
      if (!source.Points(c, glyph)) {
        skipped.push_back(c);
        continue;
      }
      std::size_t end = at;
      other_segments |= !ConvertPoints(
          glyph, GlyphBitsSink(shape_bytes_, at, end, glyph.points.size(), glyph.contour_ends.size()), bounds);
      if (glyph.advance < -32768 || glyph.advance > 32767) SwfValueError("glyph advance");
      has_layout_ = true;
      glyphs_.push_back({nullptr, c, static_cast<std::int16_t>(glyph.advance), bounds, at, end - at});
      used = end;
    } catch (const Error&) {  // a glyph too large for its fields: nothing of it is kept
      skipped.push_back(c);
    }
  }
  shape_bytes_.resize(used);
  if (other_segments) ReportSwfMessage("", Text(Msg::SwfGlyphOutline));
  if (!skipped.empty()) {
    std::string list;
    for (char16_t c : skipped) {
      if (!list.empty()) list += ", ";
      AppendUtf8(list, c);
    }
    ReportSwfMessage("", TextF(Msg::SwfFontGlyphsSkipped, {AnsiToUtf8(name_), list}));
  }
  for (const KerningPair& k : source.KerningPairs(characters_)) {
    if (k.amount < -32768 || k.amount > 32767) continue;
    if (has_layout_) kernings_.emplace_back(k.first, k.second, static_cast<std::int16_t>(k.amount));
  }
}

void FDTDefineFont2::WriteToStream(FSWFStream& stream) {
  const std::size_t n = glyphs_.size();
  // By code, glyphs of the same code in the order they came: the keys are sorted (not the larger glyphs),
  // then the glyphs moved once into that order.
  if (!std::is_sorted(glyphs_.begin(), glyphs_.end(), [](const Glyph& a, const Glyph& b) { return a.code < b.code; })) {
    std::vector<std::pair<char16_t, std::uint32_t>> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = {glyphs_[i].code, static_cast<std::uint32_t>(i)};
    std::sort(order.begin(), order.end());
    std::vector<Glyph> sorted;
    sorted.reserve(n);
    for (const auto& [code, i] : order) sorted.push_back(std::move(glyphs_[i]));
    glyphs_ = std::move(sorted);
  }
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

  // The body stays here and goes into the stream by reference (a chunk), not copied.
  body_ = std::make_unique<FSWFStream>();
  FSWFStream& body = *body_;
  body.GetBuffer().reserve((all_encoded ? 0 : shapes_size) + table + name_.size() + n * 20 + kernings_.size() * 6 + 64);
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
  {
    // The offsets (each within its width: the width was chosen by the largest) as one run of bytes.
    std::vector<std::uint8_t> offsets(table);
    std::uint8_t* to = offsets.data();
    const int width = wide ? 4 : 2;
    auto put = [&](std::uint64_t v) {
      for (int i = 0; i < width; ++i) *to++ = static_cast<std::uint8_t>(v >> (8 * i));
    };
    for (std::uint64_t start : shape_starts) put(table + start);
    put(table + shapes_size);
    body.WriteBytes(offsets.data(), offsets.size());
  }
  // Glyphs built from a source go into the stream from shape_bytes_ by reference, between the body's bytes
  // up to here and those after: `runs` lists them, glyphs whose bytes follow each other in shape_bytes_ (most
  // of them: glyphs are built in the order of their characters) as one run.
  const std::size_t head_size = body.GetBuffer().size();
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  if (all_encoded) {
    for (const Glyph& g : glyphs_) {
      if (runs.empty() || g.bytes_at != runs.back().first + runs.back().second) runs.emplace_back(g.bytes_at, 0);
      runs.back().second += g.bytes_length;
    }
  } else {
    body.AppendStream(shapes);
  }
  // Runs of UI16 fields (whole bytes, every value in range) go in as bytes rather than field by field.
  std::vector<std::uint8_t> run;
  run.reserve(std::max(n * 20, kernings_.size() * 6) + 6);
  run.resize(has_layout_ ? n * 4 + 6 : n * 2);  // the codes, then the metrics and advances
  std::uint8_t* to = run.data();
  auto put16 = [&to](std::uint16_t v) __attribute__((always_inline)) {
    to[0] = static_cast<std::uint8_t>(v & 0xFF);
    to[1] = static_cast<std::uint8_t>(v >> 8);
    to += 2;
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
      bits.Reserve(glyphs_.size() * 17);  // 5 + 4 * 31 bits a RECT at most
      for (const Glyph& g : glyphs_) {
        const FRect& r = g.bounds;
        const int width = BitPacker::Width(r.Xmin, r.Xmax, r.Ymin, r.Ymax);
        bits.Put(static_cast<std::uint32_t>(width), 5);
        bits.Signed(r.Xmin, width);
        bits.Signed(r.Xmax, width);
        bits.Signed(r.Ymin, width);
        bits.Signed(r.Ymax, width);
        bits.Align();
      }
      bits.Flush();
      body.WriteBytes(run.data(), run.size());
    } else {
      body.WriteBytes(run.data(), run.size());
      for (const Glyph& g : glyphs_) g.bounds.WriteToStream(body);
    }
    body.WriteUI16(static_cast<std::int64_t>(kernings_.size()));
    run.resize(kernings_.size() * 6);
    to = run.data();
    for (FKerningRec& k : kernings_) {
      k.WideCodes = true;  // as the font's own codes
      put16(k.Code1);
      put16(k.Code2);
      put16(static_cast<std::uint16_t>(k.Adjustment));
    }
    body.WriteBytes(run.data(), run.size());
  }
  if (!all_encoded) {
    stream.WriteChunkTagHeader(TagCode(), body.GetSize(), body.GetBuffer().data());
    return;
  }
  const std::uint8_t* bytes = body.GetBuffer().data();
  stream.WriteChunkTagHeader(TagCode(), body.GetSize() + shapes_size, nullptr);
  stream.AddChunk(bytes, head_size);
  for (const auto& [at, length] : runs) stream.AddChunk(shape_bytes_.data() + at, length);
  stream.AddChunk(bytes + head_size, body.GetBuffer().size() - head_size);
}

}  // namespace zv
