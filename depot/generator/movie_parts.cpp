/*
 * Provides the pieces the movie builders use: tag writers for sound, video and edit-text
 * characters and for an RGBA solid fill; generators for rectangle and circle shapes and for tone
 * samples; and a loader that compiles a script file into a DoAction tag. Each tag writer
 * serializes its body into a separate stream first, so the body size is known when the tag header
 * is written. Shapes take a fixed id and one fill style, and their outlines return to their start
 * point.
 */
#include "depot/generator/movie_parts.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <stdexcept>

#include "depot/generator/script/script_compiler.h"
#include "depot/generator/setting_paths.h"

namespace zv {

// Stored as ARGB but written as fill type 0x00, then red, green, blue and alpha: 0xFF3366CC writes
// 00 33 66 CC FF.
void FFillStyleSolidRGBA::WriteToStream(FSWFStream& stream) const {
  stream.WriteUI8(0x00);
  stream.WriteUI8((argb_ >> 16) & 0xFF);
  stream.WriteUI8((argb_ >> 8) & 0xFF);
  stream.WriteUI8(argb_ & 0xFF);
  stream.WriteUI8(argb_ >> 24);
}

void FDTDefineSound::WriteToStream(FSWFStream& stream) {
  FSWFStream body;
  body.WriteUI16(character_id_);
  // Format 3 (uncompressed, little-endian), rate 1 (11 kHz), 16-bit, mono.
  body.WriteUI8((3 << 4) | (1 << 2) | (1 << 1));
  // The sample count is the vector's size, since mono sound has one sample per frame. Each sample
  // is then written as 16 bits.
  body.WriteUI32(static_cast<std::int64_t>(samples_.size()));
  for (std::int16_t sample : samples_) body.WriteUI16(sample);
  stream.WriteTagHeader(14, body.GetSize(), &body);
}

std::vector<std::int16_t> MakeTone(const std::vector<std::pair<double, int>>& notes, double volume) {
  constexpr double kRate = 11025;
  std::vector<std::int16_t> samples;
  for (const auto& [hertz, ms] : notes) {
    // A note lasts ms milliseconds at 11025 samples per second: 110 ms gives 1212 samples,
    // truncated from 1212.75.
    const int count = static_cast<int>(kRate * ms / 1000);
    for (int i = 0; i < count; ++i) {
      // The amplitude falls linearly from full at the note's start to near zero at its end. Notes
      // are appended with no gap, so each one starts loud again.
      const double fade = 1.0 - static_cast<double>(i) / count;
      samples.push_back(
          static_cast<std::int16_t>(32767 * volume * fade * std::sin(2 * std::numbers::pi * hertz * i / kRate)));
    }
  }
  return samples;
}

void FDTDefineVideoStream::WriteToStream(FSWFStream& stream) {
  FSWFStream body;
  body.WriteUI16(character_id_);
  body.WriteUI16(0);  // frames: none, the stream brings them
  body.WriteUI16(width_);
  body.WriteUI16(height_);
  body.WriteUI8(0x01);  // smoothing
  body.WriteUI8(0);     // codec: the stream's
  stream.WriteTagHeader(60, body.GetSize(), &body);
}

void FDTDefineEditText::WriteToStream(FSWFStream& stream) {
  FSWFStream body;
  body.WriteUI16(character_id_);
  bounds_.WriteToStream(body);
  // The bounds record is bit-packed, so the pending bits are flushed to a byte boundary before the
  // flag bytes.
  body.FlushBits();
  // HasText, WordWrap, Multiline, Password, ReadOnly, HasTextColor, HasMaxLength, HasFont.
  body.WriteUI8(0x80 | 0x40 | 0x20 | 0x08 | 0x04);
  // HasFontClass, AutoSize, HasLayout, NoSelect, Border, WasStatic, HTML, UseOutlines.
  body.WriteUI8(0x10 | (html_ ? 0x02 : 0x00));
  // The colour here is RGBA, unlike the ARGB fill colours, and is written in that order:
  // 0x1F2F4FFF writes 1F 2F 4F FF.
  body.WriteUI8((rgba_ >> 24) & 0xFF);
  body.WriteUI8((rgba_ >> 16) & 0xFF);
  body.WriteUI8((rgba_ >> 8) & 0xFF);
  body.WriteUI8(rgba_ & 0xFF);
  FString("").Write(body, true);  // no bound variable
  FString(initial_text_).Write(body, true);
  stream.WriteTagHeader(37, body.GetSize(), &body);
}

std::unique_ptr<FDTDefineShape3> MakeRectangle(std::uint16_t id, std::int32_t w, std::int32_t h, std::uint32_t argb) {
  auto shape = std::make_unique<FixedId<FDTDefineShape3>>(id, FRect(0, 0, w, h));
  shape->AddFillStyle(std::make_unique<FFillStyleSolidRGBA>(argb));
  shape->FinishStyles();
  // Clockwise on screen, so the fill lies on the right of every edge (fill style 1).
  shape->AddShapeRecord(std::make_unique<FShapeRecChange>(false, true, false, false, 0, 0, 0, 1, 0));
  // The four deltas sum to zero (right w, down h, left w, up h), so the outline closes where it
  // began.
  shape->AddShapeRecord(std::make_unique<FShapeRecEdgeStraight>(w, 0));
  shape->AddShapeRecord(std::make_unique<FShapeRecEdgeStraight>(0, h));
  shape->AddShapeRecord(std::make_unique<FShapeRecEdgeStraight>(-w, 0));
  shape->AddShapeRecord(std::make_unique<FShapeRecEdgeStraight>(0, -h));
  shape->AddShapeRecord(std::make_unique<FShapeRecEnd>());
  return shape;
}

std::unique_ptr<FDTDefineShape3> MakeCircle(std::uint16_t id, std::int32_t r, std::uint32_t argb) {
  auto shape = std::make_unique<FixedId<FDTDefineShape3>>(id, FRect(0, 0, 2 * r, 2 * r));
  shape->AddFillStyle(std::make_unique<FFillStyleSolidRGBA>(argb));
  shape->FinishStyles();
  // Eight quadratic arcs, clockwise on screen from the rightmost point; the control points sit on the tangents.
  // Positions are rounded absolutely, so the deltas add up to a closed outline.
  constexpr int kArcs = 8;
  const double step = 2 * std::numbers::pi / kArcs;
  // A quadratic control point on the tangents at both ends of an arc lies r / cos(half step) from
  // the centre: for r = 200 twips and a 22.5° half step, that is about 216.5.
  const double control_radius = r / std::cos(step / 2);
  // Gives a coordinate measured from the shape's top-left corner (the centre plus r), rounded to
  // whole twips.
  auto at = [&](double radius, double angle, bool y) {
    return static_cast<std::int32_t>(std::lround(r + radius * (y ? std::sin(angle) : std::cos(angle))));
  };
  // The outline starts at the rightmost point of the circle, (2r, r).
  std::int32_t x = 2 * r, y = r;
  shape->AddShapeRecord(std::make_unique<FShapeRecChange>(false, true, false, true, x, y, 0, 1, 0));
  for (int i = 0; i < kArcs; ++i) {
    const double mid = (i + 0.5) * step, end = (i + 1) * step;
    const std::int32_t cx = at(control_radius, mid, false), cy = at(control_radius, mid, true);
    // The last arc ends exactly at the start point rather than at a rounded sine and cosine, so
    // the outline closes.
    const std::int32_t ax = i + 1 == kArcs ? 2 * r : at(r, end, false);
    const std::int32_t ay = i + 1 == kArcs ? r : at(r, end, true);
    // Each deltas are taken between absolute rounded positions, start to control and then control
    // to end, so rounding errors never pile up.
    shape->AddShapeRecord(std::make_unique<FShapeRecEdgeCurved>(cx - x, cy - y, ax - cx, ay - cy));
    x = ax;
    y = ay;
  }
  shape->AddShapeRecord(std::make_unique<FShapeRecEnd>());
  return shape;
}

std::unique_ptr<FCTDoAction> CompiledScript(const std::filesystem::path& scripts, const char* name) {
  const std::filesystem::path file = scripts / name;
  std::ifstream in(file, std::ios::binary);
  // A missing or unreadable file throws runtime_error naming the full path.
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream source;
  source << in.rdbuf();
  auto action = std::make_unique<FCTDoAction>();
  // The source passes through ExpandSettingPaths before compiling, and the compiled record becomes
  // the DoAction's only action.
  action->AddAction(script::CompileScriptRecord(ExpandSettingPaths(source.str(), file.string()), file.string()));
  return action;
}

}  // namespace zv
