#include "swf/swf_font.h"

#include <algorithm>
#include <array>
#include <cmath>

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
  void Add(double x, double y) {
    if (empty_) {
      x0_ = x1_ = x;
      y0_ = y1_ = y;
      empty_ = false;
    }
    x0_ = std::min(x0_, x), x1_ = std::max(x1_, x), y0_ = std::min(y0_, y), y1_ = std::max(y1_, y);
  }
  // A quadratic curve: its end point and the points where it turns in x or y.
  void AddCurve(IntPoint k, IntPoint c, IntPoint a) {
    Add(a.x, a.y);
    auto at = [](double p0, double p1, double p2, double t) {
      return (1 - t) * (1 - t) * p0 + 2 * t * (1 - t) * p1 + t * t * p2;
    };
    for (auto [p0, p1, p2] : {std::array<double, 3>{double(k.x), double(c.x), double(a.x)},
                              std::array<double, 3>{double(k.y), double(c.y), double(a.y)}}) {
      const double d = p0 - 2 * p1 + p2;
      if (d == 0) continue;
      const double t = (p0 - p1) / d;
      if (t > 0 && t < 1) Add(at(k.x, c.x, a.x, t), at(k.y, c.y, a.y, t));
    }
  }
  FRect Rect() const {
    if (empty_) return FRect();
    return FRect(static_cast<std::int32_t>(std::floor(x0_)), static_cast<std::int32_t>(std::floor(y0_)),
                 static_cast<std::int32_t>(std::ceil(x1_)), static_cast<std::int32_t>(std::ceil(y1_)));
  }

 private:
  bool empty_ = true;
  double x0_ = 0, x1_ = 0, y0_ = 0, y1_ = 0;
};

}  // namespace

bool GlyphShapeFromOutline(const GlyphOutline& outline, FShape& shape, FRect& bounds) {
  bool ok = true;
  BoxBuilder box;
  for (const OutlineContour& contour : outline.contours) {
    const IntPoint start = Round(contour.start);
    shape.AddRecord(std::make_unique<FShapeRecChange>(false, true, false, true, start.x, start.y, 0, 1, 0));
    box.Add(start.x, start.y);
    IntPoint k = start;
    auto line_to = [&](IntPoint a) {
      if (a == k) return;
      shape.AddRecord(std::make_unique<FShapeRecEdgeStraight>(a.x - k.x, a.y - k.y));
      box.Add(a.x, a.y);
      k = a;
    };
    for (const OutlineSegment& seg : contour.segments) {
      if (seg.kind == OutlineSegment::Line) {
        for (FixedPoint p : seg.points) line_to(Round(p));
      } else if (seg.kind == OutlineSegment::QSpline) {
        const std::size_t n = seg.points.size();
        for (std::size_t i = 0; i + 1 < n; ++i) {
          const IntPoint c = Round(seg.points[i]);
          const IntPoint next = Round(seg.points[i + 1]);
          const IntPoint a = i + 2 == n ? next : IntPoint{(c.x + next.x) / 2, (c.y + next.y) / 2};
          if (k == c || c == a) {
            line_to(a);  // degenerate curves are lines (or nothing when K = A)
          } else if (!(k == a)) {
            shape.AddRecord(std::make_unique<FShapeRecEdgeCurved>(c.x - k.x, c.y - k.y, a.x - c.x, a.y - c.y));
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
  shape.AddRecord(std::make_unique<FShapeRecEnd>());
  bounds = box.Rect();
  return ok;
}

FDTDefineFont2::FDTDefineFont2(std::string fontName, int kind, bool italic, bool bold, std::uint16_t ascent,
                               std::uint16_t descent, std::int16_t leading)
    : name_(std::move(fontName)),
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
  leading_ = static_cast<std::int16_t>(clamp(m.internalLeading, -32768, 32767));
}

void FDTDefineFont2::AddCharacters(std::u16string_view text) {
  for (char16_t c : text)
    if (c != 13 && c != 10 && characters_.find(c) == std::u16string::npos) characters_.push_back(c);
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
  if (has_layout_) kernings_.push_back(std::move(kerning));
}

void FDTDefineFont2::BuildGlyphs() {
  if (characters_.empty()) return;
  GlyphSource& source = Source();
  std::u16string skipped;
  bool other_segments = false;
  for (char16_t c : characters_) {
    GlyphOutline outline;
    auto shape = std::make_unique<FShape>();
    shape->SetFillBits(1);
    shape->SetLineBits(0);
    FRect bounds;
    try {
      if (!source.Glyph(c, outline)) {
        skipped.push_back(c);
        continue;
      }
      other_segments |= !GlyphShapeFromOutline(outline, *shape, bounds);
      AddGlyph(std::move(shape), c, outline.advance, bounds);
    } catch (const Error&) {  // a glyph too large for its fields
      skipped.push_back(c);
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
    AddKerning(std::make_unique<FKerningRec>(k.first, k.second, static_cast<std::int16_t>(k.amount)));
  }
}

void FDTDefineFont2::WriteToStream(FSWFStream& stream) {
  std::stable_sort(glyphs_.begin(), glyphs_.end(), [](const Glyph& a, const Glyph& b) { return a.code < b.code; });
  const std::size_t n = glyphs_.size();
  FSWFStream shapes;
  std::vector<std::uint64_t> shape_starts;
  for (const Glyph& g : glyphs_) {
    shape_starts.push_back(shapes.GetSize());
    g.shape->WriteToStream(shapes);
  }
  // Offsets count from the start of the offset table; past 16 bits the format's wide offsets are used.
  const bool wide = n * 2 + 2 + shapes.GetSize() > 65535;
  const std::uint64_t table = wide ? n * 4 + 4 : n * 2 + 2;

  FSWFStream body;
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
    body.WriteUI32(static_cast<std::int64_t>(table + shapes.GetSize()));
  else
    body.WriteUI16(static_cast<std::int64_t>(table + shapes.GetSize()));
  body.AppendStream(shapes);
  for (const Glyph& g : glyphs_) body.WriteUI16(g.code);
  if (has_layout_) {
    body.WriteUI16(ascent_);
    body.WriteUI16(descent_);
    body.WriteUI16(leading_);
    for (const Glyph& g : glyphs_) body.WriteUI16(g.advance);
    for (const Glyph& g : glyphs_) g.bounds.WriteToStream(body);
    body.WriteUI16(static_cast<std::int64_t>(kernings_.size()));
    for (auto& k : kernings_) {
      k->WideCodes = true;  // as the font's own codes
      k->WriteToStream(body);
    }
  }
  stream.WriteTagHeader(TagCode(), body.GetSize(), &body);
}

}  // namespace zv
