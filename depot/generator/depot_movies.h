#pragma once
// The movies of the data tree's Templates folder, each as the bytes of its file.

#include <filesystem>
#include <string>

namespace zv {

// The file names under Templates/.
inline constexpr const char* kPreloaderFile = "preloader.swf";
inline constexpr const char* kPlayerTemplateFile = "classic.swf";
inline constexpr const char* kInfoOverlayFile = "zvinfo.swf";
// The file name under Misc/.
inline constexpr const char* kFlvPlayerFile = "flvplayer.swf";

// Shapes and a compiled script: a bar centred on the stage (root variables "pjw", "pjh") that fills while the
// movie loads; once everything is loaded it lets the root timeline go on.
std::string BuildPreloaderMovie(const std::filesystem::path& scripts);

// The scripts of the preloader and of the info badge.
inline constexpr const char* kPreloaderScript = "preloader.as";
inline constexpr const char* kInfoOverlayScript = "info_overlay.as";
inline constexpr const char* kFlvPlayerScript = "flv_player.as";
// The script files of the default player in the order they run, in the scripts folder.
inline constexpr const char* kPlayerScripts[] = {"player_core.as", "player_questions.as", "player_results.as",
                                                 "player_main.as"};

// The default player, merged into the quiz movie as it stands (its ids stay below the 10001 on that the
// quiz movie draws from): one frame with a video clip exported as "zvvideo", the sound effects
// "zvsound_click", "zvsound_correct" and "zvsound_wrong", and the actions of the player's scripts, compiled
// from the scripts folder. It loads "data.swf", reads the quiz XML from that movie's variable "varXML" and runs the
// quiz. Throws zv::script::ScriptError for a script that does not compile, std::runtime_error for one missing.
std::string BuildPlayerTemplateMovie(const std::filesystem::path& scripts);

// One sprite placed under the name "zvinfo": the info badge, which keeps to the stage's top right corner.
std::string BuildInfoOverlayMovie(const std::filesystem::path& scripts);

// The Media tab's video preview, 131 x 117: a Video object filling the stage, fed by a NetStream with the
// FLV file the host names through the external interface (flv_player.as).
std::string BuildFlvPlayerMovie(const std::filesystem::path& scripts);

}  // namespace zv
