#pragma once
// A category of the quiz: a named, ordered list of questions with its drawing rules (random
// order, how many questions are used, its own passing score).

#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "document/model/formatted_text.h"
#include "document/model/question.h"

namespace zv {

class TQuiz;

// What "apply to all categories" copies from the current category to the others; the values are
// the items' tags in the Category tab's menu.
enum class TCategorySetting : int {
  Randomize = 1,
  Include = 2,       // include all, or how many questions (at most the category's own count)
  PassingScore = 3,  // whether the category checks its score, and the passing score
};

class TCategory {
 public:
  explicit TCategory(TQuiz* quiz);
  ~TCategory();
  TCategory(const TCategory&) = delete;
  TCategory& operator=(const TCategory&) = delete;

  bool Randomize = false;
  bool IncludeAll = true;
  std::int32_t IncludeCount = 1;
  bool CheckScore = false;
  std::int32_t PassingScore = 100;
  bool Expanded = true;
  std::int32_t Id = 0;
  TQuiz* Quiz;
  TFormattedText NameText{this};
  std::vector<std::unique_ptr<TQuestion>> Questions;

  int GetIndex() const;
  std::string GetName() const { return NameText.Text; }  // 8-bit
  void SetName(const std::string& text) { NameText.SetText(text); }

  // Creates a question after the current question of this category (else last) with a new id.
  TQuestion* AddQuestion();
  bool MoveBy(int delta);
  // Snapshots the question on the undo list, then removes it.
  void DeleteQuestion(int index);
  void ClearQuestions();
  // Opens or closes the category on the outline; marks the quiz modified.
  void SetExpanded(bool value);
  bool IsExpanded() const { return Expanded; }

  // The category's attributes and its items.
  void WriteXml(pugi::xml_node element, bool for_player);
  void ReadXml(pugi::xml_node element);

  // The category, then each of its questions, into the Syntax Check list.
  void CheckSyntax() const;

 private:
  void ReleaseQuestion(int index);
};

}  // namespace zv
