#pragma once
// The start page's banner movie and the commands it sends, without the window: the movie is built once
// per temporary folder from the data tree's template, with a first frame that sets the root variables
// "CFU" and "URL".

#include <string>

namespace zv {

// The address the banner is handed as "URL"; the shipped template shows its own content and loads nothing.
inline constexpr const char* kBannerPageUrl = "https://zentrova.example/banner.php?version=2.00";

struct BannerSize {
  int Width = 0;  // pixels
  int Height = 0;
};

// Builds `movie_file` from `template_file` when it does not exist yet, and returns the banner's size in
// pixels: the template's when it was built now, otherwise the size the existing movie declares. A missing
// or unreadable template gives a movie of the variable frame only, of size 0 x 0. The movie is written
// beside its place and renamed into it, so a second instance never reads half a file. Throws zv::Error
// when the movie cannot be written.
BannerSize LoadBannerMovie(const std::string& template_file, const std::string& movie_file, bool check_for_update,
                           const std::string& url = kBannerPageUrl);

// The size a movie file declares in its header; 0 x 0 when it cannot be read.
BannerSize ReadMovieSize(const std::string& file);

// The player's major version from the "FlashVersion" text ("WIN 9,0,115,0" gives 9): the first "WIN "
// removed, everything from the first "," cut; -1 when the rest is no number.
int ParseFlashVersion(const std::string& text);

// What the program does for one banner command.
struct BannerReaction {
  bool SwapSettings = false;  // install the program's player settings
  std::string Message;        // shown when not empty
  bool Close = false;         // ask the main window to close, as the author closing it would
};
// "FlashVersion" above 7 swaps the settings; "message" shows its text; "halt" shows its text and asks for
// the normal close, which asks to save a modified quiz and may be cancelled. Other commands do nothing.
BannerReaction BannerCommand(const std::string& command, const std::string& arguments);

}  // namespace zv
