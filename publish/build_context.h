#pragma once
// What a player build needs to know about the caller: the preview variants are chosen by the
// window that asks for the build, so they travel with the call rather than in a global.

#include <filesystem>

#include "swf/font_source.h"

namespace zv {

class TQuiz;

struct BuildContext {
  // A preview build (preview window, design preview): uncompressed movie, every radio-button and
  // check-box style, the info overlay, page paths without the content folder.
  bool PreviewBuild = false;
  // Where embedded fonts take their glyphs; empty means the system's fonts.
  GlyphSourceFactory Fonts;
};

// The sub-folder of the working folder that holds what a build and an export produce, so a quiz
// named like one of its own media files or "data" overwrites nothing of the author's.
std::filesystem::path BuildFolder(const TQuiz& quiz);
// The quiz data movie and the main movie of a build. The main movie has a folder of its own, so a
// quiz named "data" does not replace its own data movie.
std::filesystem::path DataMovieFile(const TQuiz& quiz);
std::filesystem::path MainMovieFile(const TQuiz& quiz);
// Creates the build folder when missing and returns it; throws zv::Error when it cannot be made.
std::filesystem::path EnsureBuildFolder(const TQuiz& quiz);

}  // namespace zv
