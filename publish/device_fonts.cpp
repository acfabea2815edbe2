#include "publish/device_fonts.h"

#include <array>
#include <memory>
#include <optional>

#include "document/model/quiz.h"
#include "platform/atomic_file.h"
#include "platform/data_tree.h"
#include "platform/error.h"
#include "publish/build_context.h"
#include "swf/font_source.h"
#include "swf/swf_control.h"
#include "swf/swf_movie.h"
#include "swf/zix_fonts_list.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

const char* const kFamily = "DejaVu Sans";

// The faces beside the emulator by style (bold + 2 * italic); empty when the data tree lacks one.
std::array<std::string, 4> ShippedFaces() {
  std::array<std::string, 4> faces;
  const char* const names[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                               "DejaVuSans-BoldOblique.ttf"};
  for (int style = 0; style < 4; ++style) {
    const std::string path = ResolveDataPath(std::string("Flash/ruffle/") + names[style]);
    if (RegularFileExists(path)) faces[static_cast<std::size_t>(style)] = path;
  }
  return faces;
}

// Whether some face lacks one of the characters.
bool FacesLackAny(const std::array<std::string, 4>& faces, const std::u16string& chars) {
  for (const std::string& file : faces) {
    const auto source = OpenFreeTypeGlyphSource(FontFaceMatch{file}, 1024);
    for (const char16_t c : chars) {
      if (!source->Covers(c)) return true;
    }
  }
  return false;
}

}  // namespace

bool ShowsDeviceText(const TQuiz& quiz) { return !quiz.Design.EmbedFont || quiz.Settings.Certificate; }

fs::path DeviceFontMovieFile(const TQuiz& quiz) { return BuildFolder(quiz) / kDeviceFontMovieName; }

void WriteDeviceFontMovie(const TQuiz& quiz, const std::u16string& quiz_chars) {
  const fs::path file = DeviceFontMovieFile(quiz);
  std::error_code ec;
  fs::remove(file, ec);
  if (!ShowsDeviceText(quiz) || quiz_chars.empty()) return;
  const std::array<std::string, 4> faces = ShippedFaces();
  for (const std::string& face : faces) {
    if (face.empty()) return;  // no device fonts to stand in for
  }
  try {
    if (!FacesLackAny(faces, quiz_chars)) return;
  } catch (const Error&) {
    return;  // faces the emulator could not read either: the page keeps its list
  }

  // The shipped faces' own glyphs, so the movie draws what the faces would.
  const GlyphSourceFactory glyphs = [faces](const std::string&, bool bold, bool italic, int em_size) {
    return OpenWithSystemFallback(FontFaceMatch{faces[static_cast<std::size_t>(bold + 2 * italic)]}, kFamily, bold,
                                  italic, em_size);
  };
  std::string chars;
  for (int c = 32; c <= 255; ++c) chars += static_cast<char>(c);
  FObjCollection movie;
  movie.Version = 8;
  movie.Add(std::make_unique<FCTFileAttributes>(0));
  Zix_FontsList fonts(glyphs);
  for (int style = 0; style < 4; ++style) {
    const bool bold = style & 1, italic = style & 2;
    fonts.AddFontUse(kFamily, bold, italic, 0);
    fonts.AddChars(kFamily, bold, italic, 0, chars);
    fonts.AddWideChars(kFamily, bold, italic, 0, quiz_chars);
    fonts.GetFontId(movie, kFamily, bold, italic, 0);
  }
  movie.Add(std::make_unique<FCTShowFrame>());
  movie.SaveToFile(file, kTwipsPerPixel, kTwipsPerPixel, 1, true);
}

}  // namespace zv
