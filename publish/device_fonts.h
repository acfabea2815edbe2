#pragma once
// The fonts the SWF emulator draws a published quiz's device text with. The page hands it the four faces of
// DejaVu Sans that lie beside the emulator, and the emulator draws each style from one face only: a letter that
// face lacks stays blank. When the quiz's texts use such letters, the build writes a font movie in their place:
// DejaVu Sans in the four styles, each holding the codes 32 to 255 and the quiz's own letters, those the faces
// lack drawn from the system face that has them. The page lists that movie instead of the faces.

#include <filesystem>
#include <string>

namespace zv {

class TQuiz;

// The font movie's name beside the page script.
inline constexpr const char* kDeviceFontMovieName = "devicefonts.swf";

// Whether the published quiz shows text in device fonts: its default font is not embedded, or its
// certificate writes its fields in device fonts.
bool ShowsDeviceText(const TQuiz& quiz);

// The font movie of the last build, in the build folder.
std::filesystem::path DeviceFontMovieFile(const TQuiz& quiz);

// Writes the font movie when the quiz shows device text and `quiz_chars` (its letters beyond Latin-1) holds one
// that a DejaVu face beside the emulator lacks; otherwise removes the movie of an earlier build. Throws zv::Error
// when the movie cannot be written. Builds a movie of its own: call it while no other movie is being built.
void WriteDeviceFontMovie(const TQuiz& quiz, const std::u16string& quiz_chars);

}  // namespace zv
