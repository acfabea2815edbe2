#pragma once
// A stand-in for the desktop opener (xdg-open first on PATH) that records the one argument it was
// given, so tests see which page or file the program asked the desktop to open.

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/document/folders_sandbox.h"

namespace zv_test {

class RecordingOpener {
 public:
  // `exit_status`: what the opener answers, as xdg-open does (0 opened, 3 no program for it, 4 failed).
  explicit RecordingOpener(const FoldersSandbox& box, int exit_status = 0) : out_(box.str() + "opened.txt") {
    const std::string bin = box.str() + "bin/";
    std::filesystem::create_directories(bin);
    std::ofstream(bin + "xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > '" << out_ << ".tmp'; mv '" << out_ << ".tmp' '"
                                    << out_ << "'\nexit " << exit_status << "\n";
    ::chmod((bin + "xdg-open").c_str(), 0755);
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
  }
  ~RecordingOpener() { ::setenv("PATH", old_path_.c_str(), 1); }
  RecordingOpener(const RecordingOpener&) = delete;
  RecordingOpener& operator=(const RecordingOpener&) = delete;

  // What the opener was last given; waits for it, as the opener runs on its own.
  std::string Take() {
    for (int i = 0; i < 250 && !std::filesystem::exists(out_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ostringstream s;
    s << std::ifstream(out_, std::ios::binary).rdbuf();
    std::filesystem::remove(out_);
    return s.str();
  }

 private:
  std::string out_;
  std::string old_path_;
};

}  // namespace zv_test
