#pragma once
// The movies of the data tree's Templates folder, each as the bytes of its file.

#include <string>

namespace zv {

// The file names under Templates/.
inline constexpr const char* kPreloaderFile = "preloader.swf";
inline constexpr const char* kPlayerTemplateFile = "classic.swf";
inline constexpr const char* kInfoOverlayFile = "zvinfo.swf";

// Shapes only: a bar centred on the stage (root variables "pjw", "pjh") that fills while the movie loads;
// once everything is loaded it lets the root timeline go on.
std::string BuildPreloaderMovie();

// The default player, merged into the quiz movie as it stands (ids below 10001): it loads "data.swf", reads
// the quiz XML from that movie's variable "varXML" and shows the quiz title and the number of questions in
// device text.
std::string BuildPlayerTemplateMovie();

// One sprite placed under the name "zvinfo": the info badge, which keeps to the stage's top right corner.
std::string BuildInfoOverlayMovie();

}  // namespace zv
