/*
 * Starts the movie runner as a child process with the options as command-line arguments, and sorts
 * the lines it prints into traces, FSCommands, console lines and the exit word. RunMovie calls
 * RunOnce and runs it once more when no exit line arrived. kPlayerDrivePrelude is JavaScript meant
 * to go before a drive script, and it uses helpers that the runner's page defines.
 */
#include "tests/depot/movie_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "test_time.h"
#include "tests/build_paths.h"

// The child gets this process's environment through environ, so it sees the same variables as the
// test.
extern char** environ;

namespace zv::testing {

// Helpers for the drive scripts: expect(text) waits for a trace after the last one matched; at(name) waits for
// the stage position an element of the current page reports once the page's layout is final; press(name) clicks
// it. The limits are measured from the call and follow the machine's time scale.
const char* const kPlayerDrivePrelude = R"(
let mark = 0;
async function expect(text, ms) {
  const end = Date.now() + scaled(ms || 25000);
  while (Date.now() < end) {
    for (let i = mark; i < traces.length; i++) {
      if (traces[i].includes(text)) { mark = i + 1; return traces[i]; }
    }
    await nextTrace(end - Date.now());
  }
  throw new Error("no trace " + JSON.stringify(text) + "; last: " + traces.slice(-4).join(" | "));
}
async function at(name) {
  const end = Date.now() + scaled(25000);
  while (Date.now() < end) {
    for (let k = traces.length - 1; k >= 0; k--) {
      const t = traces[k];
      if (t.startsWith("zvplayer:page ")) break;
      if (t.startsWith("zvplayer:at " + name + " ")) { const p = t.split(" "); return {x: +p[2], y: +p[3]}; }
    }
    await nextTrace(end - Date.now());
  }
  throw new Error("no position of the element " + name + " on this page");
}
// A question page, once its panel and answers have come to rest.
async function question(text) {
  const t = await expect("zvplayer:question " + text);
  await expect("zvplayer:settled");
  return t;
}
async function press(name) { const p = await at(name); await click(p.x, p.y); }
)";

namespace {

// Empty in a build without Qt, which has no runner.
const char* const kRunner = ZV_MOVIE_RUNNER;

// Undoes the runner's escaping: a backslash followed by n or r gives that line break, and a
// backslash followed by any other character gives that character, so a doubled backslash gives
// one. A lone backslash at the end is copied as it is.
std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char c = text[++i];
      out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

bool MovieRunnerAvailable() {
  return *kRunner && std::filesystem::exists(kRunner) &&
         std::filesystem::exists(std::filesystem::path(ZV_RUFFLE_DIR) / "ruffle.js");
}

namespace {
MovieRunResult RunOnce(const MovieRunOptions& options);
}  // namespace

// The web engine very rarely fails to come up on a loaded machine; a run that ended without a word is tried
// once more.
MovieRunResult RunMovie(const MovieRunOptions& options) {
  MovieRunResult result = RunOnce(options);
  // An empty exit means no exit line was parsed, for example after a failed spawn. The second
  // result is kept even if it fails too.
  if (result.exit.empty()) result = RunOnce(options);
  return result;
}

namespace {

MovieRunResult RunOnce(const MovieRunOptions& options) {
  std::vector<std::string> args = {kRunner,
                                   "--ruffle",
                                   ZV_RUFFLE_DIR,
                                   "--movie",
                                   options.movie.string(),
                                   "--size",
                                   std::to_string(options.width) + "x" + std::to_string(options.height),
                                   "--timeout",
                                   std::to_string(zv_test::ScaledMs(options.timeout_ms))};
  // Optional arguments are passed only when they are set, so the runner's own defaults apply
  // otherwise.
  if (!options.until.empty()) args.insert(args.end(), {"--until", options.until});
  for (const auto& [name, value] : options.params) args.insert(args.end(), {"--param", name + "=" + value});
  std::filesystem::path drive_file;
  if (!options.drive.empty()) {
    // The runner takes the script as a file path, so the text is written beside the movie and
    // removed after the run.
    drive_file = options.movie.parent_path() / "zv_runner_drive.js";
    std::ofstream(drive_file) << options.drive;
    args.insert(args.end(), {"--drive", drive_file.string()});
  }
  if (!options.shot.empty()) args.insert(args.end(), {"--shot", options.shot.string()});
  if (!options.backend.empty()) args.insert(args.end(), {"--backend", options.backend});
  if (!options.page_script.empty()) args.insert(args.end(), {"--page-script", options.page_script});

  MovieRunResult result;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's stdout goes into the pipe and its stderr to /dev/null, so output holds only the
  // runner's event lines.
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, kRunner, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  // The parent closed its write end first, so read sees end of file once the child exits. Reading
  // everything before waitpid keeps a child that fills the pipe from blocking.
  if (spawned == 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, n);
    int status = 0;
    waitpid(pid, &status, 0);
  }
  close(pipe_fds[0]);
  if (!drive_file.empty()) std::filesystem::remove(drive_file);

  std::istringstream lines(result.output);
  std::string line;
  // Each line is a kind word followed by escaped text, and a line with no space gets empty text.
  // An fscommand's text splits again at its first space, so "fscommand save a b" gives the pair
  // (save, "a b"). Lines of unknown kinds are skipped.
  while (std::getline(lines, line)) {
    const auto space = line.find(' ');
    const std::string kind = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : Unescape(line.substr(space + 1));
    if (kind == "trace") {
      result.traces.push_back(rest);
    } else if (kind == "fscommand") {
      const auto sep = rest.find(' ');
      result.fscommands.emplace_back(rest.substr(0, sep), sep == std::string::npos ? "" : rest.substr(sep + 1));
    } else if (kind == "console") {
      result.console.push_back(rest);
    } else if (kind == "exit") {
      result.exit = rest;
    }
  }
  return result;
}

}  // namespace

}  // namespace zv::testing
