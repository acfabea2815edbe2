/*
 * Builds the start page's banner as one frame: a full-size light panel, a narrow blue strip down
 * its left edge, and an HTML text field inset by the margin to the right of the strip, followed by
 * the intro script.
 */
#include "depot/generator/intro_movie.h"

#include "depot/generator/movie_parts.h"
#include "swf/swf_control.h"

namespace zv {

namespace {

constexpr std::int32_t px = kTwipsPerPixel;
constexpr std::int32_t kWidth = 450, kHeight = 100, kMargin = 14;

std::unique_ptr<FCTPlaceObject2> Place(std::uint16_t depth, std::uint16_t id, std::int32_t x, std::int32_t y) {
  return std::make_unique<FCTPlaceObject2>(false, false, true, false, depth, id,
                                           FMatrix(false, 0, 0, false, 0, 0, x, y), nullptr, 0, "", 0);
}

}  // namespace

std::string BuildIntroTemplateMovie(const std::filesystem::path& scripts) {
  FObjCollection movie;
  movie.Version = 7;
  movie.Add(MakeRectangle(1, kWidth * px, kHeight * px, 0xFFE8EEF7));
  movie.Add(MakeRectangle(2, 6 * px, kHeight * px, 0xFF3366CC));
  // The field is the stage less both margins and the 6-pixel strip: 450 - 28 - 6 = 416 pixels wide
  // and 100 - 28 = 72 pixels tall.
  movie.Add(std::make_unique<FixedId<FDTDefineEditText>>(
      3, FRect(0, 0, (kWidth - 2 * kMargin - 6) * px, (kHeight - 2 * kMargin) * px), 0x1F2F4FFF, true,
      "<p><font size=\"15\"><b>Welcome to Zentrova</b></font></p>"
      "<p><font size=\"11\">Create a new quiz, or open one of your recent quizzes. "
      "Press F1 at any time for the help pages.</font></p>"));
  movie.Add(Place(1, 1, 0, 0));
  movie.Add(Place(2, 2, 0, 0));
  // Placed right of the strip and the margin: x = 14 + 6 = 20 pixels, y = 14 pixels.
  movie.Add(Place(3, 3, (kMargin + 6) * px, kMargin * px));

  movie.Add(CompiledScript(scripts, kIntroScript));
  movie.Add(std::make_unique<FCTShowFrame>());
  return movie.BuildFile(kWidth * px, kHeight * px, 30, true);
}

}  // namespace zv
