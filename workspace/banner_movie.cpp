/*
 * Builds the start page's banner movie and turns its commands into reactions, with no window
 * involved. LoadBannerMovie reuses a movie file that already exists and otherwise writes a new
 * one: first an action frame that sets the root variables, then every used tag of the template
 * with its character ids remapped. ReadMovieSize reads the size a movie declares.
 * ParseFlashVersion serves BannerCommand, which maps each command to a BannerReaction for the
 * window to act on.
 */
#include "workspace/banner_movie.h"

#include <charconv>
#include <filesystem>

#include "platform/error.h"
#include "swf/swf_actions.h"
#include "swf/swf_control.h"
#include "swf/swf_movie.h"
#include "swf/zix_parser.h"

namespace zv {

namespace {

// Frames per second written into the header of each movie built here.
constexpr int kFrameRate = 30;

}  // namespace

BannerSize ReadMovieSize(const std::string& file) {
  Zix_Parser parser;
  try {
    // A load that returns false and one that throws both give 0 x 0; the return below clamps
    // negative sizes to 0.
    if (!parser.LoadFromFile(file)) return {};
  } catch (const Error&) {
    return {};
  }
  return {std::max(parser.GetMovieWidth(), 0), std::max(parser.GetMovieHeight(), 0)};
}

BannerSize LoadBannerMovie(const std::string& template_file, const std::string& movie_file, bool check_for_update,
                           const std::string& url) {
  std::error_code ec;
  // An existing file is never rebuilt, so check_for_update and url only reach a movie built by
  // this call. When exists() fails it returns false and sets ec, so the movie is rebuilt.
  if (std::filesystem::exists(movie_file, ec)) return ReadMovieSize(movie_file);

  FObjCollection movie;
  movie.Version = 7;
  // This frame is added first, so CFU and URL are set before any template frame runs. Each
  // variable takes three actions: push the name, push the value, then SetVariable, which pops
  // both.
  auto variables = std::make_unique<FCTDoAction>();
  variables->AddAction(FActionPush::CreateString("CFU"));
  variables->AddAction(FActionPush::CreateBoolean(check_for_update ? 1 : 0));
  variables->AddAction(std::make_unique<FActionSetVariable>());
  variables->AddAction(FActionPush::CreateString("URL"));
  variables->AddAction(FActionPush::CreateString(url));
  variables->AddAction(std::make_unique<FActionSetVariable>());
  movie.Add(std::move(variables));

  BannerSize size;
  Zix_Parser parser;
  bool loaded = false;
  try {
    loaded = parser.LoadFromFile(template_file);
  } catch (const Error&) {
    loaded = false;  // an unreadable template: the variable frame alone
  }
  if (loaded) {
    size = {std::max(parser.GetMovieWidth(), 0), std::max(parser.GetMovieHeight(), 0)};
    // The template's characters move to ids of this movie, its references with them.
    TConversionArray pairs;
    for (auto& tag : parser.Tags) {
      if (tag->Used) tag->RemapIds(pairs);
    }
    for (auto& tag : parser.Tags) {
      if (tag->Used) movie.AddObject(std::move(tag));
    }
    parser.Tags.clear();
  }
  // A movie that has no frame yet (for example, the template could not be read) gets one
  // ShowFrame, so the variable frame is shown.
  if (movie.FrameCount == 0) movie.Add(std::make_unique<FCTShowFrame>());
  // Pixels become twips here, so a missing template writes a 0 x 0 stage.
  movie.SaveToFile(movie_file, size.Width * kTwipsPerPixel, size.Height * kTwipsPerPixel, kFrameRate, true);
  return size;
}

int ParseFlashVersion(const std::string& text) {
  std::string rest = text;
  // Example: "WIN 9,0,115,0" loses "WIN " and becomes "9,0,115,0", the cut at the first comma
  // leaves "9", and from_chars gives 9.
  if (const std::size_t win = rest.find("WIN "); win != std::string::npos) rest.erase(win, 4);
  if (const std::size_t comma = rest.find(','); comma != std::string::npos) rest.erase(comma);
  int value = 0;
  const char* first = rest.data();
  const char* last = rest.data() + rest.size();
  const auto [end, error] = std::from_chars(first, last, value);
  // Empty text, a leading space, or trailing characters such as "9a" make end differ from last or
  // leave rest empty, and give -1.
  if (error != std::errc() || end != last || rest.empty()) return -1;
  return value;
}

BannerReaction BannerCommand(const std::string& command, const std::string& arguments) {
  BannerReaction r;
  if (command == "FlashVersion") {
    // Versions up to 7, and text that gives -1, leave the settings alone.
    r.SwapSettings = ParseFlashVersion(arguments) > 7;
  } else if (command == "message") {
    r.Message = arguments;
  } else if (command == "halt") {
    r.Message = arguments;
    r.Close = true;
  }
  return r;
}

}  // namespace zv
