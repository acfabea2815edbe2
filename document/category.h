#pragma once
// A category of the quiz: a named, ordered list of questions with its drawing rules (random
// order, how many questions are used, its own passing score).

#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "document/formatted_text.h"
#include "document/glyph_controls.h"
#include "document/question.h"

namespace zv {

class TQuiz;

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
  std::unique_ptr<TQEdit> NameEdit;
  TQuiz* Quiz;
  std::vector<std::unique_ptr<TQuestion>> Questions;
  TQButton ExpandButton;

  int GetIndex() const;
  std::string GetName() const { return NameEdit->Text; }  // 8-bit
  void SetName(const std::string& text) { NameEdit->SetText(text); }

  // Creates a question after the current question of this category (else last) with a new id.
  TQuestion* AddQuestion();
  bool MoveBy(int delta);
  // Snapshots the question on the undo list, then removes it.
  void DeleteQuestion(int index);
  void ClearQuestions();
  void SetExpanded(bool value) { Expanded = value; }
  bool IsExpanded() const { return Expanded; }

  // The category's attributes and its items.
  void WriteXml(pugi::xml_node element, bool for_player);
  void ReadXml(pugi::xml_node element);

 private:
  void ReleaseQuestion(int index);
};

}  // namespace zv
