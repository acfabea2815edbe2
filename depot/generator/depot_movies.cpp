#include "depot/generator/depot_movies.h"

#include "depot/generator/movie_parts.h"
#include "swf/swf_control.h"

namespace zv {

namespace {

constexpr int kFrameRate = 30;
constexpr std::int32_t px = kTwipsPerPixel;

FMatrix Translate(std::int32_t x, std::int32_t y) { return FMatrix(false, 0, 0, false, 0, 0, x, y); }

std::unique_ptr<FCTPlaceObject2> Place(std::uint16_t depth, std::uint16_t id, FMatrix matrix,
                                       const std::string& name = "") {
  return std::make_unique<FCTPlaceObject2>(false, false, true, false, depth, id, matrix, nullptr, 0, name, 0);
}

}  // namespace

std::string BuildPreloaderMovie(const std::filesystem::path& scripts) {
  FObjCollection movie;
  movie.Version = 8;
  constexpr std::int32_t kBarWidth = 200, kBarHeight = 10;
  movie.Add(std::make_unique<FCTFileAttributes>(0));
  movie.Add(MakeRectangle(1, kBarWidth * px, kBarHeight * px, 0xFFC8C8C8));
  movie.Add(MakeRectangle(2, kBarWidth * px, kBarHeight * px, 0xFF3366CC));
  // The filling part is a clip, so its width can follow the bytes loaded.
  auto* bar = movie.Add(std::make_unique<FixedId<FDTSprite>>(3));
  bar->AddTag(Place(1, 2, FMatrix::CreateIdentity()));
  bar->AddTag(std::make_unique<FCTShowFrame>());
  movie.Add(Place(1, 1, FMatrix::CreateIdentity()));
  movie.Add(Place(2, 3, FMatrix::CreateIdentity(), "zvbar"));

  movie.Add(CompiledScript(scripts, kPreloaderScript));
  // Two frames, so the timeline loops and the check runs again until everything is in.
  movie.Add(std::make_unique<FCTShowFrame>());
  movie.Add(std::make_unique<FCTShowFrame>());
  return movie.BuildFile(kBarWidth * px, kBarHeight * px, kFrameRate, true);
}

std::string BuildPlayerTemplateMovie(const std::filesystem::path& scripts) {
  FObjCollection movie;
  movie.Version = 8;
  constexpr std::int32_t kWidth = 640, kHeight = 480;
  movie.Add(std::make_unique<FCTFileAttributes>(0));
  // One DoAction per file, so every error names its own file and line; later files call the functions of
  // earlier ones, which the timeline holds by then.
  // The clip "zvvideo" holds a Video object named "video" that plays a question's FLV file.
  movie.Add(std::make_unique<FixedId<FDTDefineVideoStream>>(1, 320, 240));
  auto* video = movie.Add(std::make_unique<FixedId<FDTSprite>>(2));
  video->AddTag(Place(1, 1, FMatrix::CreateIdentity(), "video"));
  video->AddTag(std::make_unique<FCTShowFrame>());
  movie.Add(std::make_unique<FCTExportAssets>(2, "zvvideo"));
  // The design's sound effects: a click, a rising pair of notes for a right answer, a low note for a wrong one.
  const std::pair<const char*, std::vector<std::pair<double, int>>> effects[] = {
      {"zvsound_click", {{1200, 25}}}, {"zvsound_correct", {{660, 110}, {880, 160}}}, {"zvsound_wrong", {{196, 260}}}};
  std::uint16_t id = 3;
  for (const auto& [name, notes] : effects) {
    movie.Add(std::make_unique<FixedId<FDTDefineSound>>(id, MakeTone(notes, 0.3)));
    movie.Add(std::make_unique<FCTExportAssets>(id, name));
    ++id;
  }
  for (const char* name : kPlayerScripts) movie.Add(CompiledScript(scripts, name));
  movie.Add(std::make_unique<FCTShowFrame>());
  return movie.BuildFile(kWidth * px, kHeight * px, kFrameRate, true);
}

std::string BuildInfoOverlayMovie(const std::filesystem::path& scripts) {
  FObjCollection movie;
  movie.Version = 8;
  constexpr std::int32_t kRadius = 10;
  movie.Add(std::make_unique<FCTFileAttributes>(0));
  movie.Add(MakeCircle(1, kRadius * px, 0xFF3366CC));
  movie.Add(MakeRectangle(2, 3 * px, 3 * px, 0xFFFFFFFF));
  movie.Add(MakeRectangle(3, 3 * px, 8 * px, 0xFFFFFFFF));
  auto* badge = movie.Add(std::make_unique<FixedId<FDTSprite>>(4));
  badge->AddTag(Place(1, 1, FMatrix::CreateIdentity()));
  badge->AddTag(Place(2, 2, Translate(kRadius * px - 30, 4 * px)));
  badge->AddTag(Place(3, 3, Translate(kRadius * px - 30, 8 * px)));
  badge->AddTag(CompiledScript(scripts, kInfoOverlayScript));
  badge->AddTag(std::make_unique<FCTShowFrame>());
  movie.Add(Place(1, 4, FMatrix::CreateIdentity(), "zvinfo"));
  movie.Add(std::make_unique<FCTShowFrame>());
  return movie.BuildFile(2 * kRadius * px, 2 * kRadius * px, kFrameRate, true);
}

std::string BuildFlvPlayerMovie(const std::filesystem::path& scripts) {
  FObjCollection movie;
  movie.Version = 8;
  constexpr std::int32_t kWidth = 131, kHeight = 117;
  movie.Add(std::make_unique<FCTFileAttributes>(0));
  movie.Add(std::make_unique<FixedId<FDTDefineVideoStream>>(1, kWidth, kHeight));
  // The video sits in a clip, so the clip can carry the stream's sound and its volume.
  auto* screen = movie.Add(std::make_unique<FixedId<FDTSprite>>(2));
  screen->AddTag(Place(1, 1, FMatrix::CreateIdentity(), "video"));
  screen->AddTag(std::make_unique<FCTShowFrame>());
  movie.Add(Place(1, 2, FMatrix::CreateIdentity(), "screen"));
  movie.Add(CompiledScript(scripts, kFlvPlayerScript));
  movie.Add(std::make_unique<FCTShowFrame>());
  return movie.BuildFile(kWidth * px, kHeight * px, kFrameRate, true);
}

}  // namespace zv
