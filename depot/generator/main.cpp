// Writes the data tree's movies into the Templates, Intro and Misc folders below the given folder; their
// scripts come from the scripts folder.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "depot/generator/depot_movies.h"
#include "depot/generator/intro_movie.h"
#include "platform/atomic_file.h"

// Expects exactly two arguments, the data tree folder and the scripts folder; any other count
// prints the usage and exits with 2.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <data tree folder> <scripts folder>\n", argv[0]);
    return 2;
  }
  // Each movie's bytes are fully built before WriteFileAtomic is called, so a movie that fails to
  // build is not written, while movies written before the failure stay.
  try {
    const std::filesystem::path templates = std::filesystem::path(argv[1]) / "Templates";
    std::filesystem::create_directories(templates);
    zv::WriteFileAtomic(templates / zv::kPreloaderFile, zv::BuildPreloaderMovie(argv[2]));
    zv::WriteFileAtomic(templates / zv::kPlayerTemplateFile, zv::BuildPlayerTemplateMovie(argv[2]));
    zv::WriteFileAtomic(templates / zv::kInfoOverlayFile, zv::BuildInfoOverlayMovie(argv[2]));
    const std::filesystem::path intro = std::filesystem::path(argv[1]) / zv::kIntroFolder;
    std::filesystem::create_directories(intro);
    zv::WriteFileAtomic(intro / zv::kIntroTemplateFile, zv::BuildIntroTemplateMovie(argv[2]));
    const std::filesystem::path misc = std::filesystem::path(argv[1]) / "Misc";
    std::filesystem::create_directories(misc);
    zv::WriteFileAtomic(misc / zv::kFlvPlayerFile, zv::BuildFlvPlayerMovie(argv[2]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
