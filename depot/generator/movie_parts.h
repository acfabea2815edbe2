#pragma once
// The pieces the data tree's movies draw with that the SWF library has no class for: solid fills, a video
// object and definitions with a fixed character id, plus the two shapes the movies use.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "swf/swf_control.h"
#include "swf/swf_shapes.h"

namespace zv {

// A definition tag whose character id is chosen by the caller: a player template is merged without
// renumbering, so its ids must stay below the range a movie being built draws from (10001 on).
template <class Tag>
class FixedId : public Tag {
 public:
  template <class... Args>
  explicit FixedId(std::uint16_t id, Args&&... args) : Tag(std::forward<Args>(args)...) {
    this->character_id_ = id;
  }
};

// A solid fill for DefineShape3 (colour with alpha).
class FFillStyleSolidRGBA : public FFillStyle {
 public:
  explicit FFillStyleSolidRGBA(std::uint32_t argb) : argb_(argb) {}
  void WriteToStream(FSWFStream& stream) const override;

 private:
  std::uint32_t argb_;
};

// DefineVideoStream of the given size, for a Video object that scripts feed from a NetStream (no frames of
// its own, no codec fixed).
class FDTDefineVideoStream : public FDT {
 public:
  FDTDefineVideoStream(std::uint16_t width, std::uint16_t height) : width_(width), height_(height) {}
  void WriteToStream(FSWFStream& stream) override;

 private:
  std::uint16_t width_, height_;
};

// DefineSound of uncompressed 16-bit mono samples at 11025 Hz.
class FDTDefineSound : public FDT {
 public:
  explicit FDTDefineSound(std::vector<std::int16_t> samples) : samples_(std::move(samples)) {}
  void WriteToStream(FSWFStream& stream) override;

 private:
  std::vector<std::int16_t> samples_;
};

// DefineEditText without a font of its own, so the player shows it in a device font: the movie build drops
// every font a template brings along.
class FDTDefineEditText : public FDT {
 public:
  FDTDefineEditText(FRect bounds, std::uint32_t rgba, bool html, std::string initialText)
      : bounds_(bounds), rgba_(rgba), html_(html), initial_text_(std::move(initialText)) {}
  void WriteToStream(FSWFStream& stream) override;

 private:
  FRect bounds_;
  std::uint32_t rgba_;
  bool html_;
  std::string initial_text_;
};

// A tone of the given notes (hertz, milliseconds each) at 11025 Hz, each note fading out.
std::vector<std::int16_t> MakeTone(const std::vector<std::pair<double, int>>& notes, double volume);

// A filled rectangle (0, 0) to (w, h) and a filled circle of radius r with its centre at (r, r), in twips.
std::unique_ptr<FDTDefineShape3> MakeRectangle(std::uint16_t id, std::int32_t w, std::int32_t h, std::uint32_t argb);
std::unique_ptr<FDTDefineShape3> MakeCircle(std::uint16_t id, std::int32_t r, std::uint32_t argb);

// A DoAction of one script file of the scripts folder, compiled; errors name the file and line.
std::unique_ptr<FCTDoAction> CompiledScript(const std::filesystem::path& scripts, const char* name);

}  // namespace zv
