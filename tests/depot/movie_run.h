#pragma once
// Plays a movie in the emulator through the test program zv_movie_runner and gathers what the movie traced
// and sent. Without the runner (builds without Qt) or the emulator's files, MovieRunnerAvailable() is false
// and the tests that need it skip themselves.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zv::testing {

struct MovieRunOptions {
  std::filesystem::path movie;
  int width = 640, height = 480;
  int timeout_ms = 20000;                                   // from the movie's load, under the time scale
  std::string until;                                        // stop at a trace equal to this
  std::vector<std::pair<std::string, std::string>> params;  // root variables given at load time
  std::string drive;                                        // body of an async page function (see the runner)
  std::filesystem::path shot;                               // a PNG of the view at the end
  std::string backend;      // "http://127.0.0.1:<port>": answers the ".php" requests beside the movie
  std::string page_script;  // a script beside the movie run before the emulator loads: its device fonts count
};

struct MovieRunResult {
  std::vector<std::string> traces;
  std::vector<std::pair<std::string, std::string>> fscommands;
  std::vector<std::string> console;  // "level text"
  std::string exit;                  // "done", "timeout", "error", or empty when the runner failed
  std::string output;                // everything the runner printed
};

// Helpers for the drive scripts of the player movie: expect(text) waits for a trace after the last one matched;
// at(name) waits for the stage position an element of the current page reports once the page's layout is final;
// question(text) waits for a question page at rest; press(name) clicks an element. Put before a drive script.
extern const char* const kPlayerDrivePrelude;

bool MovieRunnerAvailable();
MovieRunResult RunMovie(const MovieRunOptions& options);

}  // namespace zv::testing
