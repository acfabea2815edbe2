#pragma once
// The template movies and glyph pictures the player movie build reads, as small as they come,
// written below `depot`; the program's template and object folders point there afterwards. And a
// design that asks for nothing beyond them.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "document/environment/folders.h"
#include "document/model/quiz.h"
#include "swf/swf_control.h"
#include "swf/swf_movie.h"
#include "tests/build_paths.h"

namespace zv_test {

inline void WritePlayerTemplates(const std::filesystem::path& depot) {
  auto write = [](const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  };
  zv::FObjCollection movie;
  movie.Add(std::make_unique<zv::FCTShowFrame>());
  const std::string swf = movie.BuildFile(200, 200, 30, false);
  for (const char* name : {"preloader.swf", "classic.swf", "zvinfo.swf"}) write(depot / "Templates" / name, swf);
  std::ifstream png_file(std::string(ZV_FIXTURES) + "publish/pixel.png", std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(png_file)), std::istreambuf_iterator<char>());
  for (const char* folder : {"Radio Buttons", "Check Boxes"}) {
    for (const char* name : {"classic_checked.png", "classic_unchecked.png"}) {
      write(depot / "Objects" / folder / name, png);
    }
  }
  zv::AppFolders().TemplatesFolder = (depot / "Templates").string() + "/";
  zv::AppFolders().ObjectsFolder = (depot / "Objects").string() + "/";
  zv::AppFolders().RadioButtonsFolder = zv::AppFolders().ObjectsFolder + "Radio Buttons/";
  zv::AppFolders().CheckBoxesFolder = zv::AppFolders().ObjectsFolder + "Check Boxes/";
}

// The quiz's player, glyphs and fills become the ones the templates above provide.
inline void UseTemplatePlayer(zv::TQuiz& quiz) {
  quiz.Settings.PlayerStyle = "classic";
  quiz.Design.RadioButtonStyle = "classic";
  quiz.Design.CheckBoxStyle = "classic";
  quiz.Design.EmbedFont = false;
  quiz.Design.Player.FillType = zv::TDesignFillType::Solid;
  quiz.Design.Player.EnableTexture = false;
  quiz.Design.Slide.FillType = zv::TDesignFillType::Solid;
  quiz.Design.Slide.EnableTexture = false;
}

}  // namespace zv_test
