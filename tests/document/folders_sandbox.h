#pragma once
// Points HOME, TMPDIR and the XDG folders at a fresh folder so that InitCommonFolders and the
// helpers that write below the home or temporary folder touch nothing of the real user.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "document/environment/folders.h"

namespace zv_test {

class FoldersSandbox {
 public:
  FoldersSandbox() {
    root_ = std::filesystem::temp_directory_path() /
            ("zv_folders_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    std::filesystem::remove_all(root_);
    for (const char* d : {"home", "tmp", "data", "config", "runtime"}) std::filesystem::create_directories(root_ / d);
    Set("HOME", str() + "home");
    Set("TMPDIR", str() + "tmp");
    Set("XDG_DATA_HOME", str() + "data");
    Set("XDG_CONFIG_HOME", str() + "config");
    Set("XDG_RUNTIME_DIR", str() + "runtime");
  }
  ~FoldersSandbox() {
    zv::FinalizeCommonFolders();
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->had) {
        ::setenv(it->name.c_str(), it->value.c_str(), 1);
      } else {
        ::unsetenv(it->name.c_str());
      }
    }
    std::error_code ec;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(root_, ec);
  }
  FoldersSandbox(const FoldersSandbox&) = delete;
  FoldersSandbox& operator=(const FoldersSandbox&) = delete;

  // The sandbox folder with a trailing "/".
  std::string str() const { return root_.string() + "/"; }
  const std::filesystem::path& path() const { return root_; }

 private:
  struct Saved {
    std::string name;
    std::string value;
    bool had;
  };
  void Set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? old : "", old != nullptr});
    ::setenv(name, value.c_str(), 1);
  }

  static inline int counter_ = 0;
  std::filesystem::path root_;
  std::vector<Saved> saved_;
};

}  // namespace zv_test
