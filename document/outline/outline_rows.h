#pragma once
// The rows of the outline: what the outline editor keeps for each category, question and answer of
// the quiz while it shows them. A row holds the editors of its item's texts, its buttons and glyphs
// and its kept place, and does the row's geometry, hit tests, mouse routing and painting. The items
// themselves are the document and know nothing of rows; the outline editor makes a row the first
// time it is asked for one (TOutlineEditor::Row) and drops it when its item leaves the quiz.
//
// Coordinates: y in document pixels unless named screen (document y less the scroll position).

#include <cstdint>
#include <memory>
#include <vector>

#include "document/outline/formatted_text_editor.h"
#include "document/outline/glyph_controls.h"
#include "document/outline/outline_geometry.h"

namespace zv {

class OutlinePainter;
class TAnswer;
class TCategory;
class TOutlineEditor;
class TQuestion;

// What a point on a category's header row falls on.
enum class CategoryPart : int {
  Outside = 0,  // off the category, or on its questions below the header row
  NameText = 1,
  Header = 2,  // the expand button or the rest of the header row
};

// What a point on a question's rows falls on.
enum class QuestionPart : int {
  Outside = 0,
  Elsewhere = 1,  // inside the question but on none of the parts below (its answers' rows among them)
  QuestionText = 2,
  QuestionLabel = 3,
  ScenarioText = 4,
  ScenarioLabel = 5,
  ExpandButton = 6,
  PointsColumn = 7,
  TypeColumn = 8,  // the type caption, which opens the question type menu
};

// What a point on an answer's row falls on.
enum class AnswerPart : int {
  Outside = 0,
  Elsewhere = 1,  // the label, the glyph or the gaps between the texts
  Text = 2,       // the answer's text; a pair's choice text
  PointsColumn = 3,
  MatchText = 4,  // a pair's match text
};

class TCategoryRow {
 public:
  TCategoryRow(TOutlineEditor& outline, TCategory& category);
  TCategoryRow(const TCategoryRow&) = delete;
  TCategoryRow& operator=(const TCategoryRow&) = delete;

  TCategory& Item;
  TQEdit NameEdit;
  TQButton ExpandButton;
  // Kept by the outline editor (TOutlineEditor::UpdateRowPlaces); GetTop and GetHeight read it.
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
  // Positions, widths and colours of its texts, buttons and glyphs; with `questions`, its
  // questions' too.
  void ApplyAppearance(bool questions = true);
  void Paint(OutlinePainter& painter);
  void MouseDown(int button, int shift, int x, int y);
  void MouseMove(int shift, int x, int y);
  void MouseUp(int button, int shift, int x, int y);
  // The expand button's click: flips, records undo kind 3 or 4, repaints.
  void ToggleExpanded();

 private:
  TOutlineEditor& outline_;
};

class TQuestionRow {
 public:
  TQuestionRow(TOutlineEditor& outline, TQuestion& question);
  TQuestionRow(const TQuestionRow&) = delete;
  TQuestionRow& operator=(const TQuestionRow&) = delete;

  TQuestion& Item;
  TQEdit QuestionEdit;
  TQEdit ScenarioEdit;
  TQButton ExpandButton;
  mutable TRowPlace Place;

  // The colour of the question's rows: the current question's, else the odd or even one.
  std::uint32_t RowColor() const;
  int GetTop() const;
  int GetHeight() const;
  int WalkTop() const;
  int ComputeHeight() const;
  TRect GetBounds() const;
  TRect GetQuestionLabelRect() const;  // relative to the question top
  TRect GetScenarioLabelRect() const;
  // Where the question and scenario texts start: after the label boxes, which grow with the
  // widest "Question N" label of the quiz.
  int TextLeft() const;
  int QuestionEditTop() const;  // screen
  int ScenarioEditTop() const;  // screen
  int ButtonTop() const;        // screen
  // The document top of the first answer row.
  int AnswersTop() const;
  // How far the first answer row lies below the question's top.
  int AnswersOffset() const;
  // The part of the question's rows under (x, y).
  QuestionPart HitTest(int x, int y) const;
  // The answer whose row holds (x, y on screen); -1 when none.
  int AnswerAt(int x, int y) const;
  void ApplyAppearance(bool answers = true);
  void Paint(OutlinePainter& painter);
  void MouseDown(int button, int shift, int x, int y);
  void MouseMove(int shift, int x, int y);
  void MouseUp(int button, int shift, int x, int y);
  void ToggleExpanded();

 private:
  TOutlineEditor& outline_;
};

// An answer's row: one text (choice, list item), or a pair's choice and match texts side by side;
// a choice answer's check or radio glyph.
class TAnswerRow {
 public:
  TAnswerRow(TOutlineEditor& outline, TAnswer& answer);
  TAnswerRow(const TAnswerRow&) = delete;
  TAnswerRow& operator=(const TAnswerRow&) = delete;

  TAnswer& Item;
  // The answer's text; a pair's choice text.
  std::unique_ptr<TQEdit> TextEdit;
  // A pair's match text; null for the other answers.
  std::unique_ptr<TQEdit> MatchEdit;
  // A choice answer's mark (a check box or a radio button); null for the others. It shows the
  // answer's Correct and a press on it is the answer's ClickMark.
  std::unique_ptr<TQMark> Glyph;
  mutable TRowPlace Place;

  // Its editors, in the order of the answer's texts.
  std::vector<TQEdit*> Edits() const;
  int RowTop() const;
  // The top from the rows themselves, walking every row above.
  int WalkTop() const;
  TRect GetBounds() const;
  int GetHeight() const;
  void ApplyAppearance();
  void Paint(OutlinePainter& painter);
  AnswerPart HitTest(int x, int y) const;
  void MouseDown(int button, int shift, int x, int y);
  void MouseMove(int shift, int x, int y);

 private:
  TOutlineEditor& outline_;
};

}  // namespace zv
