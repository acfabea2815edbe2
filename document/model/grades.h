#pragma once
// The quiz's result grades: named score ranges within 0..100, ordered by their lower bound, each
// with a status text, a message, a finish action and an optional sound in the working folder.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "document/model/item_ids.h"

namespace zv {

class TGrade {
 public:
  std::int32_t Id = 0;
  std::int32_t From = 0;
  std::int32_t To = 0;
  std::string Status;           // 8-bit
  std::string Message;          // 8-bit
  std::int32_t ActionKind = 3;  // 0 load a movie, 1 go to an address, 2 run a program, 3 close
  std::string Swf;              // wide (UTF-8)
  std::string Url = "http://";  // wide
  std::string Exe;              // wide

  // "grade" + Id + ".mp3" in the given working folder.
  std::filesystem::path GetAudioFileName(const std::filesystem::path& folder) const;
  bool HasAudio(const std::filesystem::path& folder) const;
};

// One row of the grade list in the quiz properties dialog.
struct TGradeRow {
  std::string Caption;  // Status
  std::string From;     // "25%"
  std::string To;
  bool Selected = false;
};

class TGrades {
 public:
  // The working folder that holds the grades' sounds.
  std::filesystem::path Folder;
  std::int32_t IdCounter = 0;
  std::vector<std::unique_ptr<TGrade>> Items;
  int Selected = -1;

  TGrade* GetItem(int index) const;
  int Count() const { return static_cast<int>(Items.size()); }
  std::int32_t NextId() { return NextItemId(IdCounter); }

  void SetDefaults();
  void Clear();
  // Removes a grade by the author's wish: its neighbour takes over its range.
  void DeleteGrade(int index);
  void AddGrade(int from, int to, const std::string& status, const std::string& message);
  void EditGrade(int index, const std::string& status, int from, int to);
  void MakeRoom(int from, int to, int& split_from, int& split_to);

  std::vector<TGradeRow> ListRows() const;

  void SaveToXml(pugi::xml_node parent) const;
  // Throws zv::Error when an action kind is not a number.
  void LoadFromXml(pugi::xml_node element);

 private:
  // Frees the grade and its sound without handing its range on.
  void RemoveGrade(int index);
  void SortByFrom();
  void Normalize();
  bool CoversAll() const;
  void SelectMatching(const std::string& status, int from, int to);
};

}  // namespace zv
