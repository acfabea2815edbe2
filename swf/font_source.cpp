#include "swf/font_source.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/error.h"
#include "platform/rounding.h"
#include "platform/text_codec.h"

namespace zv {

std::optional<FontFaceMatch> FontconfigResolver::Resolve(const std::string& name, bool bold, bool italic) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return std::nullopt;
  std::optional<FontFaceMatch> face;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    face.emplace();
    face->file = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) face->index = index;
    FcBool embolden = FcFalse;
    if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch) face->embolden = embolden != FcFalse;
    FcMatrix* m = nullptr;
    if (FcPatternGetMatrix(match, FC_MATRIX, 0, &m) == FcResultMatch && m != nullptr &&
        (m->xx != 1 || m->xy != 0 || m->yx != 0 || m->yy != 1)) {
      face->hasMatrix = true;
      face->xx = m->xx;
      face->xy = m->xy;
      face->yx = m->yx;
      face->yy = m->yy;
    }
  }
  FcPatternDestroy(match);
  return face;
}

std::vector<std::pair<CurvePoint, CurvePoint>> CubicToQuadratics(CurvePoint p0, CurvePoint c1, CurvePoint c2,
                                                                 CurvePoint p3, double tolerance) {
  auto lerp = [](CurvePoint a, CurvePoint b, double t) {
    return CurvePoint{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  };
  // The distance between a cubic and its one-quadratic stand-in is at most sqrt(3)/36 |p3 - 3c2 + 3c1 - p0|,
  // and falls with the cube of the number of pieces.
  const double ex = p3.x - 3 * c2.x + 3 * c1.x - p0.x, ey = p3.y - 3 * c2.y + 3 * c1.y - p0.y;
  const double error = std::sqrt(3.0) / 36.0 * std::hypot(ex, ey);
  int pieces = tolerance > 0 ? static_cast<int>(std::ceil(std::cbrt(error / tolerance))) : 64;
  pieces = pieces < 1 ? 1 : (pieces > 64 ? 64 : pieces);
  std::vector<std::pair<CurvePoint, CurvePoint>> out;
  for (int i = 0; i < pieces; ++i) {
    const double t0 = static_cast<double>(i) / pieces, t1 = static_cast<double>(i + 1) / pieces;
    // Point and derivative / 3 of the cubic, by de Casteljau.
    auto eval = [&](double t, CurvePoint& slope) {
      const CurvePoint a = lerp(p0, c1, t), b = lerp(c1, c2, t), d = lerp(c2, p3, t);
      const CurvePoint ab = lerp(a, b, t), bd = lerp(b, d, t);
      slope = {bd.x - ab.x, bd.y - ab.y};
      return lerp(ab, bd, t);
    };
    CurvePoint s0, s3;
    const CurvePoint q0 = eval(t0, s0);
    CurvePoint q3 = eval(t1, s3);
    if (i + 1 == pieces) q3 = p3;  // the exact end, free of rounding
    const double h = t1 - t0;
    const CurvePoint q1{q0.x + s0.x * h, q0.y + s0.y * h}, q2{q3.x - s3.x * h, q3.y - s3.y * h};
    out.push_back({{(3 * (q1.x + q2.x) - (q0.x + q3.x)) / 4, (3 * (q1.y + q2.y) - (q0.y + q3.y)) / 4}, q3});
  }
  return out;
}

namespace {

struct Vec {
  double x, y;
};
Vec Mid(Vec a, Vec b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

class FreeTypeGlyphSource : public GlyphSource {
 public:
  FreeTypeGlyphSource(const FontFaceMatch& match, int emSize) : match_(match), em_(emSize) {
    FT_Library library = Library();
    if (library == nullptr || FT_New_Face(library, match.file.c_str(), match.index, &face_) != 0 ||
        !FT_IS_SCALABLE(face_) || face_->units_per_EM == 0) {
      if (face_ != nullptr) FT_Done_Face(face_);
      throw Error(Msg::SwfFontNotFound, TextF(Msg::SwfFontNotFound, {match.file}));
    }
    scale_ = static_cast<double>(emSize) / face_->units_per_EM;
    if (FT_Select_Charmap(face_, FT_ENCODING_UNICODE) != 0) FT_Select_Charmap(face_, FT_ENCODING_MS_SYMBOL);
  }
  ~FreeTypeGlyphSource() override { FT_Done_Face(face_); }

  FontTextMetrics TextMetrics() override {
    double ascent = face_->ascender, descent = -face_->descender;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version != 0xFFFF && (os2->usWinAscent != 0 || os2->usWinDescent != 0)) {
      ascent = os2->usWinAscent;
      descent = os2->usWinDescent;
    }
    FontTextMetrics m;
    m.ascent = static_cast<std::int32_t>(RoundHalfEven(ascent * scale_));
    m.descent = static_cast<std::int32_t>(RoundHalfEven(descent * scale_));
    m.internalLeading = m.ascent + m.descent - em_;
    return m;
  }

  bool Glyph(char16_t code, GlyphOutline& out) override {
    out = GlyphOutline();
    if (FT_Load_Glyph(face_, GlyphIndex(code), FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = face_->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    FT_Outline& outline = slot->outline;
    double advance = static_cast<double>(slot->advance.x);  // font units under FT_LOAD_NO_SCALE
    if (match_.embolden) {
      // The usual synthetic emboldening strength: a 24th of the em, added to the advance.
      const FT_Pos strength = face_->units_per_EM / 24;
      FT_Outline_EmboldenXY(&outline, strength, strength);
      advance += static_cast<double>(strength);
    }
    if (match_.hasMatrix) {
      FT_Matrix m{static_cast<FT_Fixed>(match_.xx * 65536), static_cast<FT_Fixed>(match_.xy * 65536),
                  static_cast<FT_Fixed>(match_.yx * 65536), static_cast<FT_Fixed>(match_.yy * 65536)};
      FT_Outline_Transform(&outline, &m);
    }
    out.advance = static_cast<std::int32_t>(RoundHalfEven(advance * scale_));
    out_of_range_ = false;
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
      const int last = outline.contours[c];
      if (last >= first && last < outline.n_points) AddContour(outline, first, last, out);
      first = last + 1;
    }
    return !out_of_range_;
  }

  std::vector<KerningPair> KerningPairs(const std::u16string& characters) override {
    std::vector<KerningPair> pairs;
    if (!FT_HAS_KERNING(face_)) return pairs;
    std::vector<FT_UInt> index(characters.size());
    std::unordered_multimap<FT_UInt, char16_t> chars_of;
    for (std::size_t i = 0; i < characters.size(); ++i) {
      index[i] = GlyphIndex(characters[i]);
      if (index[i] != 0) chars_of.emplace(index[i], characters[i]);
    }
    std::vector<bool> wanted(static_cast<std::size_t>(face_->num_glyphs) + 1);
    for (FT_UInt g : index)
      if (g < wanted.size()) wanted[g] = true;
    std::map<std::pair<FT_UInt, FT_UInt>, std::int32_t> table;
    if (ReadKernTable(wanted, table)) {
      for (const auto& [glyphs, value] : table) {
        const auto amount = static_cast<std::int32_t>(RoundHalfEven(static_cast<double>(value) * scale_));
        if (amount == 0) continue;
        const auto left = chars_of.equal_range(glyphs.first);
        const auto right = chars_of.equal_range(glyphs.second);
        for (auto a = left.first; a != left.second; ++a)
          for (auto b = right.first; b != right.second; ++b) pairs.push_back({a->second, b->second, amount});
      }
      std::sort(pairs.begin(), pairs.end(), [](const KerningPair& x, const KerningPair& y) {
        return x.first != y.first ? x.first < y.first : x.second < y.second;
      });
      return pairs;
    }
    // Tables this reader does not walk: ask FreeType pair by pair.
    for (std::size_t a = 0; a < characters.size(); ++a) {
      if (index[a] == 0) continue;
      for (std::size_t b = 0; b < characters.size(); ++b) {
        if (index[b] == 0) continue;
        FT_Vector k{0, 0};
        if (FT_Get_Kerning(face_, index[a], index[b], FT_KERNING_UNSCALED, &k) != 0 || k.x == 0) continue;
        const auto amount = static_cast<std::int32_t>(RoundHalfEven(static_cast<double>(k.x) * scale_));
        if (amount != 0) pairs.push_back({characters[a], characters[b], amount});
      }
    }
    return pairs;
  }

 private:
  // One FreeType instance for the process: fonts are embedded on one thread, one movie after another.
  static FT_Library Library() {
    static FT_Library library = [] {
      FT_Library l = nullptr;
      return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return library;
  }

  // The horizontal format-0 subtables of a version-0 'kern' table (what FreeType's kerning reads), values
  // of the same pair added up; only pairs of `wanted` glyphs are kept. False when there is no such table.
  bool ReadKernTable(const std::vector<bool>& wanted, std::map<std::pair<FT_UInt, FT_UInt>, std::int32_t>& table) {
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face_, TTAG_kern, 0, nullptr, &length) != 0 || length < 4) return false;
    std::vector<FT_Byte> k(length);
    if (FT_Load_Sfnt_Table(face_, TTAG_kern, 0, k.data(), &length) != 0) return false;
    auto u16 = [&](std::size_t at) { return static_cast<unsigned>((k[at] << 8) | k[at + 1]); };
    if (u16(0) != 0) return false;
    const unsigned subtables = u16(2);
    std::size_t at = 4;
    for (unsigned t = 0; t < subtables; ++t) {
      if (at + 6 > length) return false;
      std::size_t size = u16(at + 2);
      const unsigned coverage = u16(at + 4);
      if ((coverage >> 8) == 0) {
        if (at + 14 > length) return false;
        const unsigned count = u16(at + 6);
        size = 14 + std::size_t{count} * 6;  // large subtables overflow their 16-bit length field
        if ((coverage & 0x07) == 0x01) {     // horizontal, not minimum, not cross-stream
          for (unsigned i = 0; i < count; ++i) {
            const std::size_t p = at + 14 + std::size_t{i} * 6;
            if (p + 6 > length) break;
            const FT_UInt left = u16(p), right = u16(p + 2);
            if (left < wanted.size() && right < wanted.size() && wanted[left] && wanted[right])
              table[{left, right}] += static_cast<std::int16_t>(u16(p + 4));
          }
        }
      }
      if (size < 6) return false;
      at += size;
    }
    return true;
  }

  FT_UInt GlyphIndex(char16_t code) {
    FT_UInt index = FT_Get_Char_Index(face_, code);
    // Symbol fonts map their characters into the private area at F000.
    if (index == 0 && face_->charmap != nullptr && face_->charmap->encoding == FT_ENCODING_MS_SYMBOL)
      index = FT_Get_Char_Index(face_, 0xF000u + code);
    return index;
  }

  // 16.16 holds up to 32767 units (1.6 em at 20480): a glyph reaching further is refused, not wrapped.
  FixedPoint Fix(Vec v) {
    const double x = v.x * scale_, y = -v.y * scale_;
    if (std::fabs(x) >= 32767.0 || std::fabs(y) >= 32767.0) {
      out_of_range_ = true;
      return {};
    }
    return {static_cast<std::int32_t>(std::llround(x * 65536.0)), static_cast<std::int32_t>(std::llround(y * 65536.0))};
  }

  void Line(OutlineContour& c, Vec p) {
    if (c.segments.empty() || c.segments.back().kind != OutlineSegment::Line)
      c.segments.push_back({OutlineSegment::Line, {}});
    c.segments.back().points.push_back(Fix(p));
  }

  void Cubic(OutlineContour& c, Vec p0, Vec c1, Vec c2, Vec p3) {
    // In font units; the tolerance is 10 units at 20480 per em.
    const double tolerance = 10.0 / 20480.0 * face_->units_per_EM;
    for (const auto& [control, end] :
         CubicToQuadratics({p0.x, p0.y}, {c1.x, c1.y}, {c2.x, c2.y}, {p3.x, p3.y}, tolerance))
      c.segments.push_back({OutlineSegment::QSpline, {Fix({control.x, control.y}), Fix({end.x, end.y})}});
  }

  void AddContour(const FT_Outline& o, int first, int last, GlyphOutline& out) {
    struct Item {
      Vec p;
      int tag;
    };
    const int n = last - first + 1;
    auto point = [&](int i) {
      const FT_Vector& v = o.points[first + i];
      return Item{Vec{static_cast<double>(v.x), static_cast<double>(v.y)}, FT_CURVE_TAG(o.tags[first + i])};
    };
    int s = -1;
    for (int i = 0; i < n && s < 0; ++i)
      if (point(i).tag == FT_CURVE_TAG_ON) s = i;
    // The points after the start in order, closed by the start itself.
    std::vector<Item> items;
    Vec start;
    if (s >= 0) {
      start = point(s).p;
      for (int j = 1; j < n; ++j) items.push_back(point((s + j) % n));
    } else {  // no point on the curve: start halfway between the last and the first
      start = Mid(point(n - 1).p, point(0).p);
      for (int j = 0; j < n; ++j) items.push_back(point(j));
    }
    items.push_back({start, FT_CURVE_TAG_ON});

    OutlineContour contour;
    contour.start = Fix(start);
    Vec current = start;
    std::vector<Vec> conics;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Item& it = items[i];
      if (it.tag == FT_CURVE_TAG_ON) {
        if (conics.empty()) {
          Line(contour, it.p);
        } else {
          OutlineSegment seg{OutlineSegment::QSpline, {}};
          for (const Vec& q : conics) seg.points.push_back(Fix(q));
          seg.points.push_back(Fix(it.p));
          contour.segments.push_back(std::move(seg));
          conics.clear();
        }
        current = it.p;
      } else if (it.tag == FT_CURVE_TAG_CONIC) {
        conics.push_back(it.p);
      } else {  // cubic: two controls, then a point on the curve
        const Vec c2 = i + 1 < items.size() ? items[i + 1].p : start;
        const Vec p3 = i + 2 < items.size() ? items[i + 2].p : start;
        Cubic(contour, current, it.p, c2, p3);
        current = p3;
        i += 2;
      }
    }
    out.contours.push_back(std::move(contour));
  }

  FontFaceMatch match_;
  int em_;
  bool out_of_range_ = false;
  double scale_ = 1;
  FT_Face face_ = nullptr;
};

}  // namespace

std::unique_ptr<GlyphSource> OpenFreeTypeGlyphSource(const FontFaceMatch& face, int emSize) {
  return std::make_unique<FreeTypeGlyphSource>(face, emSize);
}

GlyphSourceFactory SystemGlyphSourceFactory() {
  return [](const std::string& name, bool bold, bool italic, int emSize) -> std::unique_ptr<GlyphSource> {
    const auto match = FontconfigResolver().Resolve(Cp1252ToUtf8(name), bold, italic);
    if (!match) throw Error(Msg::SwfFontNotFound, TextF(Msg::SwfFontNotFound, {Cp1252ToUtf8(name)}));
    return OpenFreeTypeGlyphSource(*match, emSize);
  };
}

}  // namespace zv
