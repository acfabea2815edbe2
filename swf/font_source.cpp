#include "swf/font_source.h"

// In this file, in order:
//   fontconfig matching: patterns, sorted faces, the face a character is drawn from;
//   outline helpers: flattening outlines into points, cubic curves split into quadratic ones;
//   the FreeType glyph source: the pool of open faces, glyph loading, kerning, whole-unit conversion;
//   the cache of fontconfig's answers and the glyph source that falls back to other faces;
//   the factories that open a system font with its fallbacks.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <sys/stat.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "platform/error.h"
#include "platform/rounding.h"
#include "platform/text_codec.h"

namespace zv {

namespace {

// How many times fontconfig was asked to match or sort faces.
std::atomic<std::uint64_t> fontconfig_queries{0};

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetDeleter>;

// The pattern of a face name and style (and the characters wanted, when given), with fontconfig's
// substitutions applied.
PatternPtr SubstitutedPattern(const std::string& name, bool bold, bool italic, const FcCharSet* wanted = nullptr) {
  PatternPtr pattern(FcPatternCreate());
  FcPattern* p = pattern.get();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(p, FC_SCALABLE, FcTrue);
  FcPatternAddBool(p, FC_OUTLINE, FcTrue);
  if (wanted != nullptr) FcPatternAddCharSet(p, FC_CHARSET, wanted);
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  return pattern;
}

// fontconfig's faces for the pattern in order of preference, every one of them: none is left out for adding no
// character to those before it, since a face before it may be one that is not scalable.
FontSetPtr SortFaces(FcPattern* pattern) {
  ++fontconfig_queries;
  FcResult result = FcResultNoMatch;
  return FontSetPtr(FcFontSort(nullptr, pattern, FcFalse, nullptr, &result));
}

// Whether a face of a sorted set is scalable and has the character.
bool ScalableWith(FcPattern* face, char32_t character) {
  FcCharSet* has = nullptr;
  FcBool scalable = FcFalse;
  return FcPatternGetCharSet(face, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, character) &&
         FcPatternGetBool(face, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable;
}

// The file, index and synthetic styling of a matched (render-prepared) pattern.
std::optional<FontFaceMatch> FaceOf(FcPattern* match) {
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
      face->HasMatrix = true;
      face->xx = m->xx;
      face->xy = m->xy;
      face->yx = m->yx;
      face->yy = m->yy;
    }
  }
  return face;
}

// A sorted face as drawn for the request: its file and the synthetic styling the request needs.
std::optional<FontFaceMatch> PreparedFace(FcPattern* request, FcPattern* face) {
  const PatternPtr match(FcFontRenderPrepare(nullptr, request, face));
  return match ? FaceOf(match.get()) : std::nullopt;
}

}  // namespace

std::optional<FontFaceMatch> FontconfigResolver::Resolve(const std::string& name, bool bold, bool italic) {
  const PatternPtr pattern = SubstitutedPattern(name, bold, italic);
  ++fontconfig_queries;
  FcResult result = FcResultNoMatch;
  const PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
  return match ? FaceOf(match.get()) : std::nullopt;
}

std::optional<FontFaceMatch> FontconfigResolver::ResolveFor(const std::string& name, bool bold, bool italic,
                                                            char32_t character) {
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, character);
  const PatternPtr pattern = SubstitutedPattern(name, bold, italic, wanted);
  FcCharSetDestroy(wanted);
  // The faces in order of preference for the name, style and character; the first that has the character.
  const FontSetPtr sorted = SortFaces(pattern.get());
  for (int i = 0; sorted && i < sorted->nfont; ++i) {
    if (!ScalableWith(sorted->fonts[i], character)) continue;
    if (auto face = PreparedFace(pattern.get(), sorted->fonts[i])) return face;
  }
  return std::nullopt;
}

void FlattenOutline(const GlyphOutline& outline, GlyphPoints& out) {
  out.points.clear();
  out.on_curve.clear();
  out.contour_ends.clear();
  out.advance = outline.advance;
  // 16.16 to whole units: the integer part, plus one when the fraction is a half or more.
  auto whole = [](FixedPoint p) {
    return GlyphPoints::Point{static_cast<std::int32_t>((std::int64_t{p.x} + 0x8000) >> 16),
                              static_cast<std::int32_t>((std::int64_t{p.y} + 0x8000) >> 16)};
  };
  auto add = [&](FixedPoint p, bool on) {
    out.points.push_back(whole(p));
    out.on_curve.push_back(on ? 1 : 0);
  };
  for (const OutlineContour& contour : outline.contours) {
    add(contour.start, true);
    for (const OutlineSegment& seg : contour.segments) {
      if (seg.kind == OutlineSegment::Line) {
        for (FixedPoint p : seg.points) add(p, true);
      } else if (seg.kind == OutlineSegment::QSpline) {
        if (seg.points.size() < 2) continue;
        for (std::size_t i = 0; i < seg.points.size(); ++i) add(seg.points[i], i + 1 == seg.points.size());
      } else {
        out.skipped_segments = true;
      }
    }
    out.contour_ends.push_back(static_cast<std::uint32_t>(out.points.size()));
  }
}

bool GlyphSource::Points(char16_t code, GlyphPoints& out) {
  GlyphOutline outline;
  if (!Glyph(code, outline)) return false;
  FlattenOutline(outline, out);
  return true;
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

// FreeType faces kept open for the process. Opening a face reads its tables afresh, which costs about as much as
// loading all of a Latin font's glyphs, and an export opens its fonts again each time. A face is lent to one
// glyph source at a time (a face is used by one thread at a time) and comes back when the source ends; a face
// whose file has changed since it was opened is not lent again. One FreeType instance serves the process.
class FacePool {
 public:
  struct Returner {
    void operator()(FT_Face face) const;
  };
  using Lent = std::unique_ptr<FT_FaceRec_, Returner>;

  // The face, scalable, opened afresh when none is idle; null when the file cannot be opened as one.
  Lent Take(const std::string& file, int index) {
    const std::optional<FileStamp> stamp = StampOf(file);
    if (!stamp) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = idle_.begin(); it != idle_.end(); ++it) {
      if (it->file == file && it->index == index && it->stamp == *stamp) {
        FT_Face face = it->face;
        idle_.erase(it);
        lent_[face] = {file, index, *stamp, face};
        return Lent(face);
      }
    }
    FT_Face face = nullptr;
    if (library_ == nullptr && FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    if (library_ == nullptr || FT_New_Face(library_, file.c_str(), index, &face) != 0) return nullptr;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
      FT_Done_Face(face);
      return nullptr;
    }
    lent_[face] = {file, index, *stamp, face};
    return Lent(face);
  }

 private:
  static constexpr std::size_t kIdleFaces = 16;  // a quiz's fonts in four styles and the faces lending glyphs
  struct FileStamp {
    dev_t device;
    ino_t inode;
    off_t size;
    std::int64_t modified_ns;
    bool operator==(const FileStamp&) const = default;
  };
  struct Entry {
    std::string file;
    int index = 0;
    FileStamp stamp{};
    FT_Face face = nullptr;
  };
  static std::optional<FileStamp> StampOf(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    return FileStamp{st.st_dev, st.st_ino, st.st_size,
                     std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
  }
  void Return(FT_Face face) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = lent_.find(face);
    if (it == lent_.end()) return;
    idle_.push_back(std::move(it->second));
    lent_.erase(it);
    if (idle_.size() > kIdleFaces) {  // the face idle longest goes
      FT_Done_Face(idle_.front().face);
      idle_.erase(idle_.begin());
    }
  }

  std::mutex mutex_;
  FT_Library library_ = nullptr;
  std::vector<Entry> idle_;  // the longest idle first
  std::map<FT_Face, Entry> lent_;
};

FacePool& Faces() {
  static auto* pool = new FacePool;  // never destroyed: fonts may be embedded until the process ends
  return *pool;
}

void FacePool::Returner::operator()(FT_Face face) const { Faces().Return(face); }

using LentFace = FacePool::Lent;

class FreeTypeGlyphSource : public GlyphSource {
 public:
  FreeTypeGlyphSource(const FontFaceMatch& match, int em_size) : match_(match), em_(em_size) {
    lent_ = Faces().Take(match.file, match.index);
    if (!lent_) throw Error(Msg::SwfFontNotFound, TextF(Msg::SwfFontNotFound, {match.file}));
    face_ = lent_.get();
    scale_ = static_cast<double>(em_size) / face_->units_per_EM;
    fixed_scale_ = scale_ * 65536.0;
    if (fixed_scale_ >= 1 && fixed_scale_ < 2147483648.0 && fixed_scale_ == std::floor(fixed_scale_))
      whole_scale_ = static_cast<std::int64_t>(fixed_scale_);
    if (whole_scale_ != 0) reach_ = (std::int64_t{32767} * 65536 - 1) / whole_scale_;
    if (FT_Select_Charmap(face_, FT_ENCODING_UNICODE) != 0) FT_Select_Charmap(face_, FT_ENCODING_MS_SYMBOL);
  }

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
    m.internal_leading = m.ascent + m.descent - em_;
    return m;
  }

  bool Glyph(char16_t code, GlyphOutline& out) override {
    out.advance = 0;
    contours_used_ = 0;
    const bool ok = LoadGlyph(code, out);
    Trim(out.contours, contours_used_, spare_contours_);
    return ok;
  }

  bool Points(char16_t code, GlyphPoints& out) override {
    out.Clear();
    FT_Outline* outline = LoadOutline(code, out.advance);
    if (outline == nullptr) return false;
    if (DirectPoints(*outline, out)) return true;
    // Cubic or control-only contours, an uneven scale, or points out of range: through the outline.
    out.Clear();
    looked_up_.pop_back();  // LoadGlyph looks the glyph up again
    outline_.advance = 0;
    contours_used_ = 0;
    const bool ok = LoadGlyph(code, outline_);
    Trim(outline_.contours, contours_used_, spare_contours_);
    if (!ok) return false;
    FlattenOutline(outline_, out);
    return true;
  }

  bool Covers(char16_t code) override { return GlyphIndex(code) != 0; }

  std::vector<KerningPair> KerningPairs(const std::u16string& characters) override {
    std::vector<std::pair<char16_t, FT_UInt>> looked_up;
    looked_up.swap(looked_up_);  // later glyphs start a new list
    std::vector<KerningPair> pairs;
    if (!FT_HAS_KERNING(face_)) return pairs;
    std::vector<FT_UInt> index(characters.size());
    // (character, glyph) for every character the face draws, by character.
    std::vector<std::pair<char16_t, FT_UInt>> by_code;
    by_code.reserve(characters.size());
    for (std::size_t i = 0; i < characters.size(); ++i) {
      // The glyphs were looked up for the same characters in the same order when they were loaded.
      index[i] =
          i < looked_up.size() && looked_up[i].first == characters[i] ? looked_up[i].second : GlyphIndex(characters[i]);
      if (index[i] != 0) by_code.emplace_back(characters[i], index[i]);
    }
    std::sort(by_code.begin(), by_code.end());
    // Per glyph, the first of its characters in by_code (-1: none of them drawn with it), and from each
    // character the next one drawn with the same glyph: several characters may share one.
    std::vector<std::int32_t> first(static_cast<std::size_t>(face_->num_glyphs) + 1, -1);
    std::vector<std::int32_t> next(by_code.size(), -1);
    for (std::size_t i = by_code.size(); i-- > 0;) {
      const FT_UInt glyph = by_code[i].second;
      if (glyph < first.size()) {
        next[i] = first[glyph];
        first[glyph] = static_cast<std::int32_t>(i);
      }
    }
    std::vector<GlyphPair> table;
    if (ReadKernTable(first, table)) {
      // In order of the first character, then the second: the table (by glyph pair) is walked once per
      // first character, and only the few pairs of that character are sorted.
      // Each first glyph's row of the table (sorted by first glyph), found in one walk and kept by the
      // place of the glyph's first character in by_code.
      std::vector<std::pair<std::size_t, std::size_t>> rows(by_code.size(), {0, 0});
      for (std::size_t i = 0; i < table.size();) {
        std::size_t end = i + 1;
        while (end < table.size() && table[end].left == table[i].left) ++end;
        rows[static_cast<std::size_t>(first[table[i].left])] = {i, end};
        i = end;
      }
      std::vector<std::pair<char16_t, std::int32_t>> seconds;
      pairs.reserve(table.size());  // one pair of characters per pair of glyphs, as a rule
      for (const auto& [code, glyph] : by_code) {
        if (glyph >= first.size()) continue;  // beyond the face's glyphs: no kerning
        const auto [row_begin, row_end] = rows[static_cast<std::size_t>(first[glyph])];
        seconds.clear();
        for (auto g = table.begin() + row_begin; g != table.begin() + row_end; ++g) {
          if (first[g->right] < 0) continue;
          const auto amount = static_cast<std::int32_t>(RoundHalfEven(static_cast<double>(g->value) * scale_));
          if (amount == 0) continue;
          for (std::int32_t y = first[g->right]; y >= 0; y = next[static_cast<std::size_t>(y)])
            seconds.emplace_back(by_code[static_cast<std::size_t>(y)].first, amount);
        }
        std::sort(seconds.begin(), seconds.end());  // a pair of characters has one pair of glyphs: no ties
        for (const auto& [second, amount] : seconds) pairs.push_back({code, second, amount});
      }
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
  struct GlyphPair {
    FT_UInt left, right;
    std::int32_t value;
  };

  // The horizontal format-0 subtables of a version-0 'kern' table (what FreeType's kerning reads), values
  // of the same pair added up, by glyph pair; only pairs of glyphs `wanted` (>= 0) are kept. False when there is no
  // such table.
  bool ReadKernTable(const std::vector<std::int32_t>& wanted, std::vector<GlyphPair>& table) {
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face_, TTAG_kern, 0, nullptr, &length) != 0 || length < 4) return false;
    // Not zeroed first: FreeType fills all `length` bytes or fails.
    const std::unique_ptr<FT_Byte[]> k(new FT_Byte[length]);
    if (FT_Load_Sfnt_Table(face_, TTAG_kern, 0, k.get(), &length) != 0) return false;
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
          const std::size_t whole = std::min<std::size_t>(count, (length - (at + 14)) / 6);  // those in the table
          const std::size_t glyphs = wanted.size();
          const std::int32_t* want = wanted.data();
          const FT_Byte* p = k.get() + at + 14;
          for (std::size_t i = 0; i < whole; ++i, p += 6) {
            const FT_UInt left = (FT_UInt{p[0]} << 8) | p[1], right = (FT_UInt{p[2]} << 8) | p[3];
            // Both wanted (>= 0) exactly when neither has the sign bit.
            if (left < glyphs && right < glyphs && (want[left] | want[right]) >= 0)
              table.push_back({left, right, static_cast<std::int16_t>((p[4] << 8) | p[5])});
          }
        }
      }
      if (size < 6) return false;
      at += size;
    }
    // One entry per pair, the values of repeats added up.
    auto before = [](const GlyphPair& x, const GlyphPair& y) {
      return x.left != y.left ? x.left < y.left : x.right < y.right;
    };
    // One subtable is sorted already, as a rule without repeats: then there is nothing to do.
    bool strictly_sorted = true;
    for (std::size_t i = 1; i < table.size() && strictly_sorted; ++i) strictly_sorted = before(table[i - 1], table[i]);
    if (strictly_sorted) return true;
    if (!std::is_sorted(table.begin(), table.end(), before)) std::stable_sort(table.begin(), table.end(), before);
    std::size_t out = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
      if (out != 0 && table[out - 1].left == table[i].left && table[out - 1].right == table[i].right)
        table[out - 1].value += table[i].value;
      else
        table[out++] = table[i];
    }
    table.resize(out);
    return true;
  }

  // Loads one glyph with its synthetic styling; its outline in font units, or null when it has none.
  // `advance` receives the advance in em units.
  FT_Outline* LoadOutline(char16_t code, std::int32_t& advance) {
    const FT_UInt glyph = GlyphIndex(code);
    looked_up_.emplace_back(code, glyph);
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) return nullptr;
    FT_GlyphSlot slot = face_->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
    FT_Outline& outline = slot->outline;
    double units = static_cast<double>(slot->advance.x);  // font units under FT_LOAD_NO_SCALE
    if (match_.embolden) {
      // The usual synthetic emboldening strength: a 24th of the em, added to the advance.
      const FT_Pos strength = face_->units_per_EM / 24;
      FT_Outline_EmboldenXY(&outline, strength, strength);
      units += static_cast<double>(strength);
    }
    if (match_.HasMatrix) {
      FT_Matrix m{static_cast<FT_Fixed>(match_.xx * 65536), static_cast<FT_Fixed>(match_.xy * 65536),
                  static_cast<FT_Fixed>(match_.yx * 65536), static_cast<FT_Fixed>(match_.yy * 65536)};
      FT_Outline_Transform(&outline, &m);
    }
    advance = static_cast<std::int32_t>(RoundHalfEven(units * scale_));
    return &outline;
  }

  // Loads and converts one glyph into `out`, reusing the contours and segments already there.
  bool LoadGlyph(char16_t code, GlyphOutline& out) {
    FT_Outline* loaded = LoadOutline(code, out.advance);
    if (loaded == nullptr) return false;
    const FT_Outline& outline = *loaded;
    out_of_range_ = false;
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
      const int last = outline.contours[c];
      if (last >= first && last < outline.n_points) {
        OutlineContour& contour = NextContour(out);
        if (!AddQuadraticContour(outline, first, last, contour)) AddContour(outline, first, last, contour);
      }
      first = last + 1;
    }
    return !out_of_range_;
  }

  // Whole units straight from the font's points, for the usual case: a whole 16.16 scale and contours of
  // points on the curve and conic controls with at least one point on the curve. The same points
  // FlattenOutline gives for the outline LoadGlyph builds (each contour from its first point on the curve
  // round to it again), without building that outline. False when the outline is not of that kind.
  bool DirectPoints(const FT_Outline& o, GlyphPoints& out) {
    if (whole_scale_ == 0) return false;
    // Each point of a contour once, its first point on the curve twice (it closes the run).
    out.points.resize(static_cast<std::size_t>(o.n_points) + static_cast<std::size_t>(std::max<int>(o.n_contours, 0)));
    out.on_curve.resize(out.points.size());
    GlyphPoints::Point* points = out.points.data();
    std::uint8_t* on = out.on_curve.data();
    const std::int64_t scale = whole_scale_, reach = reach_;
    // Any coordinate beyond the reach, and any cubic control (tag 2), shows in these: v + reach lies in
    // 0..2 reach exactly when |v| <= reach, where |v| * scale < 32767 * 65536.
    std::uint64_t farthest = 0;
    int tags_seen = 0;
    // As FixUnits, then rounding half up from 16.16.
    auto put = [&](std::size_t at, const FT_Vector& v, char tag) {
      farthest = std::max({farthest, static_cast<std::uint64_t>(v.x + reach), static_cast<std::uint64_t>(v.y + reach)});
      tags_seen |= tag;
      points[at] = {static_cast<std::int32_t>((static_cast<std::int64_t>(v.x) * scale + 0x8000) >> 16),
                    static_cast<std::int32_t>((-static_cast<std::int64_t>(v.y) * scale + 0x8000) >> 16)};
      on[at] = static_cast<std::uint8_t>(tag & 1);
    };
    std::size_t at = 0;
    int first = 0;
    for (int c = 0; c < o.n_contours; ++c) {
      const int last = o.contours[c];
      if (last >= first && last < o.n_points) {
        const int n = last - first + 1;
        const char* tags = o.tags + first;
        const FT_Vector* vectors = o.points + first;
        int s = 0;
        while (s < n && FT_CURVE_TAG(tags[s]) != FT_CURVE_TAG_ON) ++s;
        if (s == n) return false;  // controls only
        // From the first point on the curve to the end, then from the contour's start round to it again.
        for (int j = s; j < n; ++j) put(at++, vectors[j], FT_CURVE_TAG(tags[j]));
        for (int j = 0; j <= s; ++j) put(at++, vectors[j], FT_CURVE_TAG(tags[j]));
        out.contour_ends.push_back(static_cast<std::uint32_t>(at));
      }
      first = last + 1;
    }
    if ((tags_seen & FT_CURVE_TAG_CUBIC) != 0 || farthest > 2 * static_cast<std::uint64_t>(reach)) return false;
    out.points.resize(at);
    out.on_curve.resize(at);
    return true;
  }

  FT_UInt GlyphIndex(char16_t code) {
    FT_UInt index = FT_Get_Char_Index(face_, code);
    // Symbol fonts map their characters into the private area at F000.
    if (index == 0 && face_->charmap != nullptr && face_->charmap->encoding == FT_ENCODING_MS_SYMBOL)
      index = FT_Get_Char_Index(face_, 0xF000u + code);
    return index;
  }

  // std::llround without the library call: the nearest integer, halves away from zero. Exact for the range
  // Fix lets through (|v| < 2^31): the conversion truncates and v - t is the exact fraction.
  static std::int64_t RoundHalfAway(double v) {
    const auto t = static_cast<std::int64_t>(v);
    const double f = v - static_cast<double>(t);
    return t + (f >= 0.5 ? 1 : 0) - (f <= -0.5 ? 1 : 0);
  }

  // 16.16 holds up to 32767 units (1.6 em at 20480): a glyph reaching further is refused, not wrapped.
  FixedPoint Fix(Vec v) {
    // In 16.16 units at once: scaling by 65536 is exact, so this is (v * scale) * 65536 to the last bit.
    const double x = v.x * fixed_scale_, y = -v.y * fixed_scale_;
    if (!(std::fabs(x) < 32767.0 * 65536.0 && std::fabs(y) < 32767.0 * 65536.0)) {  // NaN included
      out_of_range_ = true;
      return {};
    }
    return {static_cast<std::int32_t>(RoundHalfAway(x)), static_cast<std::int32_t>(RoundHalfAway(y))};
  }

  // Fix for a point in whole font units. With a whole 16.16 scale (an em size a whole multiple of the font's
  // units per em, as with the common 1024 and 2048) the product is exact in integers, the same value Fix
  // computes in doubles, without its rounding.
  FixedPoint FixUnits(const FT_Vector& v) {
    if (whole_scale_ == 0) return Fix(Vec{static_cast<double>(v.x), static_cast<double>(v.y)});
    constexpr std::int64_t limit = std::int64_t{32767} * 65536;
    // Beyond the limit in units already (the scale is at least 1), and the products below cannot overflow.
    if (v.x <= -limit || v.x >= limit || v.y <= -limit || v.y >= limit) {
      out_of_range_ = true;
      return {};
    }
    const std::int64_t x = static_cast<std::int64_t>(v.x) * whole_scale_,
                       y = -static_cast<std::int64_t>(v.y) * whole_scale_;
    if (x <= -limit || x >= limit || y <= -limit || y >= limit) {
      out_of_range_ = true;
      return {};
    }
    return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
  }

  // Outlines are rebuilt glyph after glyph into the caller's containers; pieces a glyph does not use are
  // kept aside (moved, not freed) for the next one, so a font's glyphs cost few allocations.
  template <class T>
  static void Trim(std::vector<T>& items, std::size_t used, std::vector<T>& spare) {
    if (used == items.size()) return;  // the usual case once the containers have grown
    for (std::size_t i = used; i < items.size(); ++i) spare.push_back(std::move(items[i]));
    items.resize(used);
  }
  template <class T>
  static T& Next(std::vector<T>& items, std::size_t& used, std::vector<T>& spare) {
    if (used == items.size()) {
      if (spare.empty()) {
        items.emplace_back();
      } else {
        items.push_back(std::move(spare.back()));
        spare.pop_back();
      }
    }
    return items[used++];
  }
  OutlineContour& NextContour(GlyphOutline& out) {
    OutlineContour& c = Next(out.contours, contours_used_, spare_contours_);
    c.start = {};
    segments_used_ = 0;
    return c;
  }
  OutlineSegment& NextSegment(OutlineContour& c, OutlineSegment::Kind kind) {
    OutlineSegment& seg = Next(c.segments, segments_used_, spare_segments_);
    seg.kind = kind;
    seg.points.clear();
    return seg;
  }

  void Line(OutlineContour& c, Vec p) {
    OutlineSegment& seg = segments_used_ != 0 && c.segments[segments_used_ - 1].kind == OutlineSegment::Line
                              ? c.segments[segments_used_ - 1]
                              : NextSegment(c, OutlineSegment::Line);
    seg.points.push_back(Fix(p));
  }

  void Cubic(OutlineContour& c, Vec p0, Vec c1, Vec c2, Vec p3) {
    // In font units; the tolerance is 10 units at 20480 per em.
    const double tolerance = 10.0 / 20480.0 * face_->units_per_EM;
    for (const auto& [control, end] :
         CubicToQuadratics({p0.x, p0.y}, {c1.x, c1.y}, {c2.x, c2.y}, {p3.x, p3.y}, tolerance)) {
      OutlineSegment& seg = NextSegment(c, OutlineSegment::QSpline);
      seg.points.push_back(Fix({control.x, control.y}));
      seg.points.push_back(Fix({end.x, end.y}));
    }
  }

  struct Item {
    Vec p;
    int tag;
  };

  // A contour of points on the curve and conic controls with at least one point on the curve (every
  // TrueType contour but the rare one of controls only), in one pass over the points: the same segments
  // as AddContour, without its general handling of cubic controls and of a start between two controls.
  // False, with nothing added, for any other contour.
  bool AddQuadraticContour(const FT_Outline& o, int first, int last, OutlineContour& contour) {
    const int n = last - first + 1;
    const char* tags = o.tags + first;
    const FT_Vector* points = o.points + first;
    int s = -1;
    for (int i = 0; i < n; ++i) {
      const int tag = FT_CURVE_TAG(tags[i]);
      if (tag != FT_CURVE_TAG_ON && tag != FT_CURVE_TAG_CONIC) return false;
      if (s < 0 && tag == FT_CURVE_TAG_ON) s = i;
    }
    if (s < 0) return false;
    auto fix = [&](int i) { return FixUnits(points[i]); };
    contour.start = fix(s);
    // The open run of straight edges, or the open spline while its controls come; at most one is open.
    OutlineSegment* line = nullptr;
    OutlineSegment* spline = nullptr;
    for (int step = 1, j = s + 1; step <= n; ++step, ++j) {  // the last step is the start again
      if (j == n) j = 0;
      const FixedPoint p = fix(j);
      if (FT_CURVE_TAG(tags[j]) == FT_CURVE_TAG_ON) {
        if (spline != nullptr) {
          spline->points.push_back(p);
          spline = nullptr;
        } else {
          if (line == nullptr) line = &NextSegment(contour, OutlineSegment::Line);
          line->points.push_back(p);
        }
      } else {
        if (spline == nullptr) {
          spline = &NextSegment(contour, OutlineSegment::QSpline);
          line = nullptr;
        }
        spline->points.push_back(p);
      }
    }
    Trim(contour.segments, segments_used_, spare_segments_);
    return true;
  }

  void AddContour(const FT_Outline& o, int first, int last, OutlineContour& contour) {
    const int n = last - first + 1;
    auto point = [&](int i) {
      const FT_Vector& v = o.points[first + i];
      return Item{Vec{static_cast<double>(v.x), static_cast<double>(v.y)}, FT_CURVE_TAG(o.tags[first + i])};
    };
    int s = -1;
    for (int i = 0; i < n && s < 0; ++i)
      if (FT_CURVE_TAG(o.tags[first + i]) == FT_CURVE_TAG_ON) s = i;
    // The points after the start in order, closed by the start itself; with no point on the curve, the start
    // lies halfway between the last and the first.
    const Vec start = s >= 0 ? point(s).p : Mid(point(n - 1).p, point(0).p);
    const std::size_t count = s >= 0 ? static_cast<std::size_t>(n) : static_cast<std::size_t>(n) + 1;
    auto item = [&](std::size_t i) {
      if (i + 1 == count) return Item{start, FT_CURVE_TAG_ON};
      if (s < 0) return point(static_cast<int>(i));
      const int j = s + 1 + static_cast<int>(i);  // below 2n
      return point(j < n ? j : j - n);
    };

    contour.start = Fix(start);
    Vec current = start;
    std::vector<Vec>& conics = conics_;
    conics.clear();
    for (std::size_t i = 0; i < count; ++i) {
      const Item it = item(i);
      if (it.tag == FT_CURVE_TAG_ON) {
        if (conics.empty()) {
          Line(contour, it.p);
        } else {
          OutlineSegment& seg = NextSegment(contour, OutlineSegment::QSpline);
          for (const Vec& q : conics) seg.points.push_back(Fix(q));
          seg.points.push_back(Fix(it.p));
          conics.clear();
        }
        current = it.p;
      } else if (it.tag == FT_CURVE_TAG_CONIC) {
        conics.push_back(it.p);
      } else {  // cubic: two controls, then a point on the curve
        const Vec c2 = i + 1 < count ? item(i + 1).p : start;
        const Vec p3 = i + 2 < count ? item(i + 2).p : start;
        Cubic(contour, current, it.p, c2, p3);
        current = p3;
        i += 2;
      }
    }
    Trim(contour.segments, segments_used_, spare_segments_);
  }

  FontFaceMatch match_;
  int em_;
  std::size_t contours_used_ = 0, segments_used_ = 0;
  std::vector<OutlineContour> spare_contours_;
  std::vector<OutlineSegment> spare_segments_;
  std::vector<Vec> conics_;
  GlyphOutline outline_;  // Points' outline when it cannot take the points directly
  bool out_of_range_ = false;
  double scale_ = 1, fixed_scale_ = 65536;
  std::int64_t whole_scale_ = 0;  // fixed_scale_ when it is a whole number, else 0
  std::int64_t reach_ = 0;        // the largest |unit| whose 16.16 value FixUnits accepts, at whole_scale_
  std::vector<std::pair<char16_t, FT_UInt>> looked_up_;  // each character loaded and its glyph, in order
  LentFace lent_;
  FT_Face face_ = nullptr;  // lent_'s
};

}  // namespace

std::unique_ptr<GlyphSource> OpenFreeTypeGlyphSource(const FontFaceMatch& face, int em_size) {
  return std::make_unique<FreeTypeGlyphSource>(face, em_size);
}

namespace {

// fontconfig's answers change only with its configuration: matching a name costs about a tenth of a millisecond,
// sorting the faces for a character several times that, paid again at every export without this. Answers are
// kept for the configuration they came from (held by reference, so a replacement is always a different address)
// and its font counts (fonts added to it in place); either change starts afresh. One lock guards them, so any
// thread may embed fonts.
class FontconfigAnswers {
 public:
  FontconfigAnswers() = default;
  FontconfigAnswers(const FontconfigAnswers&) = delete;
  FontconfigAnswers& operator=(const FontconfigAnswers&) = delete;
  ~FontconfigAnswers() {
    sorted_.clear();
    if (config_ != nullptr) FcConfigDestroy(config_);
  }

  std::optional<FontFaceMatch> Resolve(const std::string& name, bool bold, bool italic) {
    std::lock_guard<std::mutex> lock(mutex_);
    Refresh();
    Key key{name, bold, italic};
    const auto it = matches_.find(key);
    if (it != matches_.end()) return it->second;
    if (matches_.size() >= kMaxStyles) matches_.clear();
    return matches_.emplace(std::move(key), FontconfigResolver().Resolve(name, bold, italic)).first->second;
  }

  // The faces for a name and style are sorted once; a character's face is the first of them that has it. That is
  // the face a sort for the character picks: the faces that have it score alike on it, so that sort keeps them in
  // this order. Each character's answer and each face's styled match are kept.
  std::optional<FontFaceMatch> FallbackFor(const std::string& name, bool bold, bool italic, char32_t character) {
    std::lock_guard<std::mutex> lock(mutex_);
    Refresh();
    Key key{name, bold, italic};
    auto it = sorted_.find(key);
    if (it == sorted_.end()) {
      if (sorted_.size() >= kMaxStyles) sorted_.clear();
      it = sorted_.emplace(std::move(key), SortedFaces(name, bold, italic)).first;
    }
    SortedFaces& sorted = it->second;
    const auto [at, added] = sorted.face_of.try_emplace(character, -1);
    if (added) {
      for (int i = 0; sorted.faces && i < sorted.faces->nfont; ++i) {
        FcPattern* face = sorted.faces->fonts[i];
        if (!ScalableWith(face, character)) continue;
        auto& prepared = sorted.prepared[static_cast<std::size_t>(i)];
        if (!prepared) prepared = PreparedFace(sorted.pattern.get(), face);
        if (*prepared) {
          at->second = i;
          break;
        }
      }
    }
    if (at->second < 0) return std::nullopt;
    return *sorted.prepared[static_cast<std::size_t>(at->second)];
  }

 private:
  static constexpr std::size_t kMaxStyles = 256;  // far more names and styles than a quiz uses
  using Key = std::tuple<std::string, bool, bool>;
  using Generation = std::pair<int, int>;

  struct SortedFaces {
    SortedFaces(const std::string& name, bool bold, bool italic)
        : pattern(SubstitutedPattern(name, bold, italic)), faces(SortFaces(pattern.get())) {
      prepared.resize(faces ? static_cast<std::size_t>(faces->nfont) : 0);
    }
    PatternPtr pattern;  // the request
    FontSetPtr faces;
    std::vector<std::optional<std::optional<FontFaceMatch>>> prepared;  // per face, once asked for
    std::unordered_map<char32_t, int> face_of;                          // per character: its face, -1 none
  };

  // Called with the lock held.
  void Refresh() {
    FcConfig* config = FcConfigGetCurrent();
    const Generation now = GenerationOf(config);
    if (config == config_ && now == generation_) return;
    matches_.clear();
    sorted_.clear();  // before the configuration they came from is let go
    if (config_ != nullptr) FcConfigDestroy(config_);
    config_ = FcConfigReference(config);
    generation_ = now;
  }
  static Generation GenerationOf(FcConfig* config) {
    auto count = [&](FcSetName set) {
      const FcFontSet* fonts = config != nullptr ? FcConfigGetFonts(config, set) : nullptr;
      return fonts != nullptr ? fonts->nfont : 0;
    };
    return {count(FcSetSystem), count(FcSetApplication)};
  }

  std::mutex mutex_;
  FcConfig* config_ = nullptr;
  Generation generation_{-1, -1};
  std::map<Key, std::optional<FontFaceMatch>> matches_;
  std::map<Key, SortedFaces> sorted_;
};

FontconfigAnswers& Answers() {
  // Let go at exit: fontconfig's patterns hold their parts by offsets a leak checker cannot follow, so patterns
  // kept to the end would read as leaked. Nothing embeds fonts while the process's statics are destroyed.
  static FontconfigAnswers answers;
  return answers;
}

// Codes that draw nothing: the C0 and C1 controls and DEL. No face is looked for them.
bool DrawsNothing(char16_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// A face and, for each character it lacks, the face `lookup` names for that character, opened once per face and
// scaled to the same em. Metrics and kerning are the face's own; the other faces only lend glyphs.
class FallbackGlyphSource : public GlyphSource {
 public:
  FallbackGlyphSource(std::unique_ptr<GlyphSource> primary, FallbackLookup lookup, FallbackOpener open)
      : primary_(std::move(primary)), lookup_(std::move(lookup)), open_(std::move(open)) {}

  FontTextMetrics TextMetrics() override { return primary_->TextMetrics(); }
  bool Covers(char16_t code) override { return For(code) != nullptr; }
  bool Glyph(char16_t code, GlyphOutline& out) override {
    GlyphSource* source = For(code);
    return (source != nullptr ? source : primary_.get())->Glyph(code, out);
  }
  bool Points(char16_t code, GlyphPoints& out) override {
    GlyphSource* source = For(code);
    return (source != nullptr ? source : primary_.get())->Points(code, out);
  }
  std::vector<KerningPair> KerningPairs(const std::u16string& characters) override {
    return primary_->KerningPairs(characters);
  }

 private:
  // The source that draws the character, or null when no face has it (the face's own missing-glyph shape is
  // drawn then, as before).
  GlyphSource* For(char16_t code) {
    if (primary_->Covers(code)) return primary_.get();
    if (DrawsNothing(code)) return nullptr;
    const auto [at, added] = chosen_.try_emplace(code, nullptr);
    if (!added) return at->second;
    const std::optional<FontFaceMatch> face = lookup_(code);
    if (!face) return nullptr;
    auto opened = std::find_if(faces_.begin(), faces_.end(), [&](const auto& f) { return f.first == *face; });
    if (opened == faces_.end()) opened = faces_.insert(faces_.end(), {*face, open_(*face)});
    GlyphSource* source = opened->second.get();
    if (source != nullptr && source->Covers(code)) at->second = source;
    return at->second;
  }

  std::unique_ptr<GlyphSource> primary_;
  FallbackLookup lookup_;
  FallbackOpener open_;
  std::vector<std::pair<FontFaceMatch, std::unique_ptr<GlyphSource>>> faces_;  // null: could not be opened
  std::unordered_map<char16_t, GlyphSource*> chosen_;                          // each character asked for
};

}  // namespace

std::unique_ptr<GlyphSource> WithFallbackFaces(std::unique_ptr<GlyphSource> primary, FallbackLookup lookup,
                                               FallbackOpener open) {
  return std::make_unique<FallbackGlyphSource>(std::move(primary), std::move(lookup), std::move(open));
}

std::optional<FontFaceMatch> FallbackFaceFor(const std::string& name, bool bold, bool italic, char16_t code) {
  if (DrawsNothing(code)) return std::nullopt;
  return Answers().FallbackFor(name, bold, italic, code);
}

std::uint64_t FontconfigQueries() { return fontconfig_queries.load(); }

std::unique_ptr<GlyphSource> OpenWithSystemFallback(const FontFaceMatch& face, const std::string& name, bool bold,
                                                    bool italic, int em_size) {
  return WithFallbackFaces(
      OpenFreeTypeGlyphSource(face, em_size),
      [name, bold, italic](char16_t code) { return FallbackFaceFor(name, bold, italic, code); },
      [em_size](const FontFaceMatch& fallback) -> std::unique_ptr<GlyphSource> {
        try {
          return OpenFreeTypeGlyphSource(fallback, em_size);
        } catch (const Error&) {
          return nullptr;  // a face that cannot be read lends no glyphs
        }
      });
}

GlyphSourceFactory SystemGlyphSourceFactory() {
  return [](const std::string& name, bool bold, bool italic, int em_size) -> std::unique_ptr<GlyphSource> {
    const std::string utf8 = AnsiToUtf8(name);
    const auto match = Answers().Resolve(utf8, bold, italic);
    if (!match) throw Error(Msg::SwfFontNotFound, TextF(Msg::SwfFontNotFound, {utf8}));
    return OpenWithSystemFallback(*match, utf8, bold, italic, em_size);
  };
}

}  // namespace zv
