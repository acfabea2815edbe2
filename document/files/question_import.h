#pragma once
// Taking questions from another project file into the open quiz: the other project's categories
// and questions as a tree with check states, and the import of the checked questions into new
// categories with fresh ids, their media and sounds.
//
// The other project is read straight from its archive: "quiz.xml" into memory, and at import only
// the files named after an imported question, under names this code builds, so nothing else of
// that archive ever reaches the disk.

#include <filesystem>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

namespace zv {

class TQuiz;

// 0 none, 1 checked, 2 partly (categories only).
enum ImportCheck : int { kImportNone = 0, kImportChecked = 1, kImportPartly = 2 };

struct ImportQuestionNode {
  std::string Caption;  // UTF-8: "n. " and the question text
  int State = kImportNone;
  pugi::xml_node Element;  // the question's item element
};

struct ImportCategoryNode {
  std::string Caption;  // UTF-8: the category's name ("Category 1" for an older project)
  int State = kImportNone;
  pugi::xml_node Element;  // none for the single category of an older project
  std::vector<ImportQuestionNode> Questions;
};

class TQuestionImport {
 public:
  TQuestionImport();
  ~TQuestionImport();
  TQuestionImport(const TQuestionImport&) = delete;
  TQuestionImport& operator=(const TQuestionImport&) = delete;

  // Reads the other project's tree. A file that is no readable project, or a "quiz.xml" that is
  // missing or damaged, leaves the tree empty; false then.
  bool LoadArchive(const std::filesystem::path& file);

  std::vector<ImportCategoryNode> Categories;
  int Version = 100;

  // A click on a category's check: state 0 or 2 checks all its questions, 1 clears them.
  void ClickCategory(int category);
  // A click on a question's check flips it.
  void ClickQuestion(int category, int question);
  // Categories follow their questions: none checked 0, all 1, some 2.
  void UpdateCheckStates();
  // Whether any category has a checked question.
  bool CanImport() const;

  // Appends a new category to `quiz` for each category with checked questions, holding copies of
  // them with fresh ids, their media and sounds. Branch targets among the imported questions follow
  // them to their new ids; targets outside them become the default course. Answer ids the quiz
  // could not count on from are renumbered, with their sounds. Marks the quiz modified;
  // the outline's layout is the caller's (TOutlineEditor::UpdateLayout). Returns the number of questions imported.
  int ImportSelection(TQuiz& quiz);
  // The letters (UTF-8, each once) of the checked questions' 8-bit texts that the system code page cannot hold:
  // what ImportSelection would turn into "?". Reads them into `quiz`'s terms without changing it.
  std::string LostLetters(TQuiz& quiz) const;
  // Files of the other project the last import found but could not read or write (by their names
  // there); their questions came without them.
  std::vector<std::string> FailedFiles;

 private:
  // Streams the archive's file `name` to `target`, within the limits an opened project keeps to
  // (each file, and all files of one import together). An archive without such a safe file leaves
  // it out; a file that is too large or cannot be read or written is listed in FailedFiles. Each
  // file of the archive is copied once per import.
  void CopyEntry(const std::string& name, const std::filesystem::path& target);

  struct Archive;
  std::unique_ptr<Archive> archive_;
  pugi::xml_document doc_;
  std::set<std::string> copied_;  // the archive's files the running import has taken
};

}  // namespace zv
