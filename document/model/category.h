#pragma once
// A category of the quiz: a named, ordered list of questions with its drawing rules (random
// order, how many questions are used, its own passing score).

#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "document/model/formatted_text.h"
#include "document/model/glyph_controls.h"
#include "document/model/outline_geometry.h"
#include "document/model/question.h"

namespace zv {

class OutlinePainter;

class TQuiz;

// What "apply to all categories" copies from the current category to the others; the values are
// the items' tags in the Category tab's menu.
enum class TCategorySetting : int {
  Randomize = 1,
  Include = 2,       // include all, or how many questions (at most the category's own count)
  PassingScore = 3,  // whether the category checks its score, and the passing score
};

// What a point on a category's header row falls on.
enum class CategoryPart : int {
  Outside = 0,  // off the category, or on its questions below the header row
  NameText = 1,
  Header = 2,  // the expand button or the rest of the header row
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
  // Collapsing moves the focus to the name; marks the quiz modified.
  void SetExpanded(bool value);
  bool IsExpanded() const { return Expanded; }

  // The category's attributes and its items.
  void WriteXml(pugi::xml_node element, bool for_player);
  void ReadXml(pugi::xml_node element);

  // ---- On the outline: y in document pixels unless named screen (document y - scroll position).
  // Kept by the quiz (TQuiz::UpdateRowPlaces); GetTop and GetHeight read it.
  mutable TRowPlace Place;
  int GetTop() const;
  int GetHeight() const;
  // The top and height from the rows themselves, walking every row above and inside.
  int WalkTop() const;
  int ComputeHeight() const;
  TRect GetBounds() const;
  TRect GetLabelRect() const;  // relative to the category top
  int NameEditTop() const;     // screen
  int ButtonTop() const;       // screen
  // The part of the category's own rows under (x, y); Outside below the header row too.
  CategoryPart HitTest(int x, int y) const;
  // The first question whose rectangle, extended 6 pixels down, holds (x, y on screen); -1 when none.
  int QuestionAt(int x, int y) const;
  // Positions, widths and colours of its texts, buttons and glyphs, and of its questions'.
  void ApplyAppearance();
  void Paint(OutlinePainter& painter);
  void MouseDown(int button, int shift, int x, int y);
  void MouseMove(int shift, int x, int y);
  void MouseUp(int button, int shift, int x, int y);
  // The expand button's click: flips, records undo kind 3 or 4, repaints.
  void ToggleExpanded();
  // The category, then each of its questions, into the Syntax Check list.
  void CheckSyntax() const;

 private:
  void ReleaseQuestion(int index);
};

}  // namespace zv
