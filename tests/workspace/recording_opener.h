#pragma once
// A stand-in for the desktop opener (xdg-open first on PATH) that records the one argument it was
// given, so tests see which page or file the program asked the desktop to open.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_time.h"
#include "tests/document/folders_sandbox.h"

namespace zv_test {

class RecordingOpener {
 public:
  // `exit_status`: what the opener answers, as xdg-open does (0 opened, 3 no program for it, 4 failed).
  explicit RecordingOpener(const FoldersSandbox& box, int exit_status = 0)
      : out_(box.str() + "opened.txt"), pids_(box.str() + "opener-pids.txt") {
    const std::string bin = box.str() + "bin/";
    std::filesystem::create_directories(bin);
    std::ofstream(bin + "xdg-open") << "#!/bin/sh\necho $$ >> '" << pids_ << "'\nprintf '%s' \"$1\" > '" << out_
                                    << ".tmp'; mv '" << out_ << ".tmp' '" << out_ << "'\nexit " << exit_status << "\n";
    ::chmod((bin + "xdg-open").c_str(), 0755);
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
  }
  ~RecordingOpener() { ::setenv("PATH", old_path_.c_str(), 1); }
  RecordingOpener(const RecordingOpener&) = delete;
  RecordingOpener& operator=(const RecordingOpener&) = delete;

  // What the opener was last given; waits for it, as the opener runs on its own.
  std::string Take() {
    zv_test::PollUntil([&] { return std::filesystem::exists(out_); }, 30000, "the desktop opener to be run");
    std::ostringstream s;
    s << std::ifstream(out_, std::ios::binary).rdbuf();
    std::filesystem::remove(out_);
    return s.str();
  }

  // Whether the opener has run `runs` times and the program has collected every run's end: a collected process
  // leaves the process table, which happens as the program learns how it ended.
  bool RunsEnded(std::size_t runs) const {
    std::ifstream in(pids_);
    std::size_t count = 0;
    for (std::string pid; in >> pid; ++count) {
      if (std::filesystem::exists("/proc/" + pid)) return false;
    }
    return count >= runs;
  }

 private:
  std::string out_;
  std::string pids_;
  std::string old_path_;
};

}  // namespace zv_test
