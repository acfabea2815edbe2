#pragma once
// The start page's banner template, Intro/intro.swf: the program's own welcome, shown as it ships.
// The program puts a frame of its own in front (the root variables "CFU" and "URL"); the template reads
// neither and loads nothing from anywhere.

#include <filesystem>
#include <string>

namespace zv {

inline constexpr const char* kIntroFolder = "Intro";
inline constexpr const char* kIntroTemplateFile = "intro.swf";
inline constexpr const char* kIntroScript = "intro.as";

// 450 x 100 pixels, one frame: a tinted panel with the welcome text in device text, and the player's version
// sent to the host as the FSCommand "FlashVersion".
std::string BuildIntroTemplateMovie(const std::filesystem::path& scripts);

}  // namespace zv
