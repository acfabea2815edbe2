#pragma once
// Where embedded fonts get their glyphs: a resolver from a face name and style to a scalable font file, and a
// glyph source that gives outlines, advances, metrics and kerning at a fixed em size. Both are interfaces so
// the font-tag writer can be fed hand-made glyphs.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zv {

// A point in 16.16 fixed point, y growing downward as in SWF.
struct FixedPoint {
  std::int32_t x = 0, y = 0;
  bool operator==(const FixedPoint&) const = default;
};

// One piece of a contour in the form the writer converts: a polyline, or a quadratic B-spline whose points
// are control points except the last, which is on the curve (implied on-curve points lie halfway between
// consecutive control points). Any other kind is reported and skipped.
struct OutlineSegment {
  enum Kind { Line, QSpline, Other };
  Kind kind = Line;
  std::vector<FixedPoint> points;
};

struct OutlineContour {
  FixedPoint start;
  std::vector<OutlineSegment> segments;
};

struct GlyphOutline {
  std::vector<OutlineContour> contours;
  std::int32_t advance = 0;  // em units, rounded
};

// A glyph outline in whole em units (y down), flat, in the form the font writer encodes: each contour a run
// of points, the first on the curve, the others on the curve or quadratic control points (a point on the
// curve is implied halfway between two controls in a row, truncated toward zero). The writer closes each
// contour back to its first point.
struct GlyphPoints {
  struct Point {
    std::int32_t x, y;  // no initializers: a grown vector of points is filled in by its writer, not cleared
    bool operator==(const Point&) const = default;
  };
  // An allocator whose elements start uninitialized when a vector is resized.
  template <class T>
  struct Uncleared : std::allocator<T> {
    using std::allocator<T>::allocator;
    template <class U>
    struct rebind {
      using other = Uncleared<U>;
    };
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
      if constexpr (sizeof...(Args) == 0)
        ::new (static_cast<void*>(p)) U;
      else
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
  };
  std::vector<Point, Uncleared<Point>> points;
  std::vector<std::uint8_t, Uncleared<std::uint8_t>> on_curve;  // per point: 1 on the curve, 0 a control point
  std::vector<std::uint32_t> contour_ends;  // per contour: the index after its last point
  std::int32_t advance = 0;                 // em units, rounded
  bool skipped_segments = false;            // pieces of another kind were left out

  void Clear() {
    points.clear();
    on_curve.clear();
    contour_ends.clear();
    advance = 0;
    skipped_segments = false;
  }
};

// The outline in whole units: every point rounded half up from 16.16; a spline's points but the last are
// control points, its last is on the curve. Segments of another kind (and splines of fewer than two points,
// which draw nothing) are left out; the first sets `skipped_segments`.
void FlattenOutline(const GlyphOutline& outline, GlyphPoints& out);

// The font's Windows metrics at the em size: ascent, descent and internal leading.
struct FontTextMetrics {
  std::int32_t ascent = 0, descent = 0, internal_leading = 0;
};

struct KerningPair {
  char16_t first = 0, second = 0;
  std::int32_t amount = 0;  // em units
};

class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  virtual FontTextMetrics TextMetrics() = 0;
  // False when the glyph's outline cannot be obtained.
  virtual bool Glyph(char16_t code, GlyphOutline& out) = 0;
  // The same glyph in whole units, as the font writer takes it; false as for Glyph. `out` is reused from glyph
  // to glyph. This default flattens Glyph's outline; a source may give the points more directly.
  virtual bool Points(char16_t code, GlyphPoints& out);
  // The kerning pairs among the given characters.
  virtual std::vector<KerningPair> KerningPairs(const std::u16string& characters) = 0;
  // Whether the source has a glyph of its own for the character (not the missing-glyph shape).
  virtual bool Covers(char16_t) { return true; }
};

// A scalable face and the synthetic styling it needs for the requested style.
struct FontFaceMatch {
  std::string file;
  int index = 0;
  bool embolden = false;
  bool HasMatrix = false;
  double xx = 1, xy = 0, yx = 0, yy = 1;  // applied to the outline, y up
  bool operator==(const FontFaceMatch&) const = default;
};

class FontResolver {
 public:
  virtual ~FontResolver() = default;
  // `name` is UTF-8.
  virtual std::optional<FontFaceMatch> Resolve(const std::string& name, bool bold, bool italic) = 0;
};

// fontconfig: the best scalable face for the name and style, with synthetic bold or italic where it lacks them.
class FontconfigResolver : public FontResolver {
 public:
  std::optional<FontFaceMatch> Resolve(const std::string& name, bool bold, bool italic) override;
  // The face fontconfig prefers for the name and style among those that have the character; none when no
  // scalable face has it. Asks fontconfig afresh each time (FallbackFaceFor keeps the answers).
  std::optional<FontFaceMatch> ResolveFor(const std::string& name, bool bold, bool italic, char32_t character);
};

// FreeType over one face, scaled to `em_size` units per em (20480 for DefineFont3). Throws zv::Error when the
// file cannot be opened as a scalable font. The face stays open for later sources when this one ends (one source
// uses it at a time); a face whose file has changed meanwhile is opened afresh.
std::unique_ptr<GlyphSource> OpenFreeTypeGlyphSource(const FontFaceMatch& face, int em_size);

struct CurvePoint {
  double x = 0, y = 0;
};
// Quadratic pieces (control point, end point) that follow a cubic curve within `tolerance`, for faces whose
// outlines are cubic.
std::vector<std::pair<CurvePoint, CurvePoint>> CubicToQuadratics(CurvePoint p0, CurvePoint c1, CurvePoint c2,
                                                                 CurvePoint p3, double tolerance);

// A glyph source that draws each character the primary source lacks from the face `lookup` names for it (none:
// no face has it), each face opened once by `open` (null: it lends no glyphs); metrics and kerning stay the
// primary's. Codes that draw nothing (the C0 and C1 controls, DEL) are never looked up.
using FallbackLookup = std::function<std::optional<FontFaceMatch>(char16_t code)>;
using FallbackOpener = std::function<std::unique_ptr<GlyphSource>(const FontFaceMatch& face)>;
std::unique_ptr<GlyphSource> WithFallbackFaces(std::unique_ptr<GlyphSource> primary, FallbackLookup lookup,
                                               FallbackOpener open);
// fontconfig's face for a character the named face (UTF-8) lacks, in the same style: the one
// FontconfigResolver::ResolveFor gives. None for codes that draw nothing. The answers are kept for the process
// (fontconfig sorts the faces once per name and style), until fontconfig's configuration changes.
std::optional<FontFaceMatch> FallbackFaceFor(const std::string& name, bool bold, bool italic, char16_t code);
// How many times this process has asked fontconfig to match or sort faces.
std::uint64_t FontconfigQueries();

// The face's glyph source, drawing each character the face lacks from fontconfig's face for it as for the named
// face (UTF-8) and style. Throws zv::Error as OpenFreeTypeGlyphSource.
std::unique_ptr<GlyphSource> OpenWithSystemFallback(const FontFaceMatch& face, const std::string& name, bool bold,
                                                    bool italic, int em_size);

// Makes the glyph source for a face name (8-bit, Windows-1252), style and em size; characters the face lacks
// are drawn from fontconfig's choice of face for them.
using GlyphSourceFactory =
    std::function<std::unique_ptr<GlyphSource>(const std::string& name, bool bold, bool italic, int em_size)>;
// The system's fonts through fontconfig and FreeType; throws zv::Error when nothing matches.
GlyphSourceFactory SystemGlyphSourceFactory();

}  // namespace zv
