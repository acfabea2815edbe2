#pragma once
// The places of the checkout and the build the tests and benches read (fixtures, the source data tree, the data
// tree the build lays beside the program, helper programs), from the build paths file the build tree writes (zv::BuildTreePath): read when
// the program runs, so no checkout's path is compiled into a test and a clone anywhere compiles its tests alike.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "platform/user_folders.h"

namespace zv_test {

// The path the build tree gives `name` (kept for the run, so the text lives as long as the program); empty when
// it names none. A program run outside a build tree stops with a message saying so.
inline const char* BuildPath(const char* name) {
  static std::mutex mutex;
  static std::map<std::string, std::string> paths;
  const std::lock_guard<std::mutex> lock(mutex);
  const auto [it, added] = paths.try_emplace(name);
  if (added) {
    it->second = zv::BuildTreePath(name);
    if (it->second.empty() && zv::BuildTreePath("ZV_FIXTURES").empty()) {
      std::fprintf(stderr, "no %s above the program: run it from its build tree\n", zv::kBuildPathsFile);
      std::exit(2);
    }
  }
  return it->second.c_str();
}

}  // namespace zv_test

#define ZV_FIXTURES ::zv_test::BuildPath("ZV_FIXTURES")
#define ZV_SOURCE_DEPOT ::zv_test::BuildPath("ZV_SOURCE_DEPOT")
#define ZV_APP_DEPOT ::zv_test::BuildPath("ZV_APP_DEPOT")
#define ZV_SCRIPTS_DIR ::zv_test::BuildPath("ZV_SCRIPTS_DIR")
#define ZV_SWF_CHECK_SCRIPT ::zv_test::BuildPath("ZV_SWF_CHECK_SCRIPT")
#define ZV_MOVIE_RUNNER ::zv_test::BuildPath("ZV_MOVIE_RUNNER")
