#pragma once
// The published quiz's movies: "data.swf", which hands the player the quiz XML in one variable,
// and the main movie (file title + ".swf"): preloader, embedded fonts, info overlay, radio-button,
// check-box, background and click-map pictures, then the chosen player template. Both go into the
// build folder. Also the settings file of the standalone player.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bitmap_jpeg.h"
#include "publish/build_context.h"

namespace zv {

class TQuiz;
class FObjCollection;
class Zix_Parser;

// The quiz XML in pushes of at most 32000 bytes, each cut before a UTF-8 continuation byte so no
// character is split between two pushes.
inline constexpr std::size_t kXmlChunkSize = 32000;
std::vector<std::string_view> SplitQuizXmlChunks(std::string_view xml);
// The whole "data.swf" file for the quiz XML (without its byte-order mark).
std::string BuildQuizDataMovie(std::string_view xml);

// Writes "data.swf" and the main movie into the build folder. With current question only, the XML
// and the click-map pictures cover just the question being edited. Throws zv::Error when a picture
// cannot be loaded or a movie cannot be written.
void BuildPlayerMovie(TQuiz& quiz, const BuildContext& context, bool current_question_only);

// "standalone.xml" of the standalone player; throws zv::Error when it cannot be written.
void WritePlayerConfig(const TQuiz& quiz, const std::filesystem::path& file);

// The pixels of the top-left width x height part of a picture as premultiplied SWF ARGB bytes
// (alpha, red, green, blue per pixel), each colour scaled by alpha / 256 and rounded half to even.
std::vector<std::uint8_t> PremultipliedPixels(const Bitmap32& picture, int width, int height);

// The steps that add to the main movie, for the design preview and the tests.
// A picture as a lossless bitmap, exported bare or wrapped in a one-frame clip; clipped to the quiz
// size when asked. Returns the exported character's id.
std::uint16_t AddImageBitmap(FObjCollection& movie, const TQuiz& quiz, const std::string& file,
                             const std::string& export_name, bool wrap_in_clip, bool clip_to_stage);
// A JPEG picture in a one-frame clip: as it is when a movie can carry it unchanged and it is no finer
// than quality 80, else re-encoded at quality 80.
std::uint16_t AddJpegClip(FObjCollection& movie, const std::string& file, const std::string& export_name);
// A rectangle filled with the bitmap (DefineShape, or DefineShape3 for the "3" form); its id.
std::uint16_t AddBitmapShape(FObjCollection& movie, int x, int y, int w, int h, std::uint16_t bitmap_id,
                             bool repeating);
std::uint16_t AddBitmapShape3(FObjCollection& movie, int x, int y, int w, int h, std::uint16_t bitmap_id,
                              bool repeating);
// The info overlay movie of the templates folder merged in: its used tags renumbered, its "zvinfo"
// clip placed at depth 60002, its closing frame left out. `reader` keeps the tags not moved; nothing
// is added when the overlay cannot be read.
void AddInfoOverlay(FObjCollection& movie, Zix_Parser& reader);

}  // namespace zv
