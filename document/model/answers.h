#pragma once
// The answers a question owns, of the class its type asks for: choice answers with a correct
// mark (radio for true/false, single answer and word bank; check box for multiple answers), list
// items (fill in the blank, order, numerical) and match pairs. Each holds its points, branch
// action, feedback and id, owns its formatted texts and glyph, and writes and reads its XML.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "document/model/formatted_text.h"
#include "document/model/glyph_controls.h"
#include "document/model/outline_geometry.h"

namespace zv {

class OutlinePainter;

class TQuestion;
class TQuiz;

// What a point on an answer's row falls on.
enum class AnswerPart : int {
  Outside = 0,
  Elsewhere = 1,  // the label, the glyph or the gaps between the texts
  Text = 2,       // the answer's text; a pair's choice text
  PointsColumn = 3,
  MatchText = 4,  // a pair's match text
};

class TAnswer {
 public:
  explicit TAnswer(TQuestion* question) : Question(question) {}
  virtual ~TAnswer() = default;
  TAnswer(const TAnswer&) = delete;
  TAnswer& operator=(const TAnswer&) = delete;

  std::int32_t Points = 10;
  std::int32_t Action = 0;  // 0 the default course, -1 finish the quiz, else the target question's id
  std::string Feedback;     // 8-bit
  TQuestion* Question;
  std::int32_t Id = 0;

  int GetIndex() const;
  TQuiz* GetQuiz() const;
  // The quiz working folder + question id + "_" + Id + ".mp3".
  std::filesystem::path GetAudioFileName() const;
  bool HasAudio() const;
  // Kind 1: single-answer and word-bank siblings take this answer's action.
  void ApplySettingToSiblings(int kind);
  // Exchanges the answer with the one `delta` places away; false when there is none.
  bool MoveBy(int delta);

  // Writes the "answer" element and its format runs into the question's element.
  virtual void WriteXml(pugi::xml_node parent, bool for_player) = 0;
  virtual void ReadXml(pugi::xml_node element) = 0;
  // Reports empty texts to the Syntax Check list with the 1-based numbers given.
  virtual void CheckSyntax(int category, int question, int answer) const = 0;
  // Every formatted text the answer owns.
  virtual std::vector<TQEdit*> Edits() = 0;

  // ---- On the outline: y in document pixels unless named screen.
  // Kept by the quiz (TQuiz::UpdateRowPlaces); RowTop reads it.
  mutable TRowPlace Place;
  int RowTop() const;
  // The top from the rows themselves, walking every row above.
  int WalkTop() const;
  TRect GetBounds() const;
  virtual int GetHeight() const;
  // Positions, widths and colours of its texts and glyph.
  virtual void ApplyAppearance();
  virtual void Paint(OutlinePainter& painter);
  // The part of the answer's row under (x, y).
  virtual AnswerPart HitTest(int x, int y) const;
  virtual void MouseDown(int button, int shift, int x, int y);
  virtual void MouseMove(int shift, int x, int y);
  virtual void MouseUp(int, int, int, int) {}
  // The glyph of a choice answer; nullptr for the others.
  virtual TQControl* GetGlyph() { return nullptr; }

 protected:
  // Takes an id from the question when the answer has none yet.
  std::int32_t EnsureId(std::int32_t& id);
};

// An answer with one text.
class TAnswerEx : public TAnswer {
 public:
  explicit TAnswerEx(TQuestion* question);

  std::unique_ptr<TQEdit> TextEdit;

  // Wide texts (UTF-8); setting leaves the ranges alone.
  std::string GetText() const;
  void SetText(const std::string& text);
  std::string GetFlashHtml() const;
  // "Choice %d" with the 1-based index.
  virtual std::string GetCaption() const;

  void CheckSyntax(int category, int question, int answer) const override;
  std::vector<TQEdit*> Edits() override { return {TextEdit.get()}; }
  // The text's height, without building the list of texts: the outline asks for it on every row.
  int GetHeight() const override { return TextEdit->GetHeight(); }

 protected:
  void WriteText(pugi::xml_node answer, bool for_player) const;
  void WriteFormat(pugi::xml_node parent, bool for_player);
};

class TAnswerListItem : public TAnswerEx {
 public:
  using TAnswerEx::TAnswerEx;
  // "Answer %d" for fill in the blank and numerical, "Position %d" for order.
  std::string GetCaption() const override;
  void WriteXml(pugi::xml_node parent, bool for_player) override;
  void ReadXml(pugi::xml_node element) override;
};

// The common part of the two answers with a correct mark.
class TAnswerChoice : public TAnswerEx {
 public:
  using TAnswerEx::TAnswerEx;
  bool Correct = false;

  virtual void SetCorrect(bool value) = 0;
  // Outline command 13 and a press on the glyph both come here.
  virtual void GlyphClick() = 0;
  void WriteXml(pugi::xml_node parent, bool for_player) override;
  void ReadXml(pugi::xml_node element) override;

 protected:
  void PushMarkUndo(int answer_index);
};

class TAnswerCheckbox : public TAnswerChoice {
 public:
  explicit TAnswerCheckbox(TQuestion* question);
  std::unique_ptr<TQCheckbox> Glyph;
  TQControl* GetGlyph() override { return Glyph.get(); }
  void SetCorrect(bool value) override;
  void GlyphClick() override;
};

class TAnswerRadioButton : public TAnswerChoice {
 public:
  explicit TAnswerRadioButton(TQuestion* question);
  std::unique_ptr<TQRadioButton> Glyph;
  TQControl* GetGlyph() override { return Glyph.get(); }
  // Setting the mark clears it on every other answer of the question.
  void SetCorrect(bool value) override;
  void GlyphClick() override;
};

class TAnswerPair : public TAnswer {
 public:
  explicit TAnswerPair(TQuestion* question);

  std::unique_ptr<TQEdit> ChoiceEdit;  // its id is Id
  std::unique_ptr<TQEdit> MatchEdit;   // its id is MatchId
  std::int32_t MatchId = 0;

  // Wide texts (UTF-8).
  std::string GetChoiceText() const;
  std::string GetMatchText() const;
  void SetChoiceText(const std::string& text);
  void SetMatchText(const std::string& text);

  void WriteXml(pugi::xml_node parent, bool for_player) override;
  void ReadXml(pugi::xml_node element) override;
  void CheckSyntax(int category, int question, int answer) const override;
  std::vector<TQEdit*> Edits() override { return {ChoiceEdit.get(), MatchEdit.get()}; }
  int GetHeight() const override { return std::max(ChoiceEdit->GetHeight(), MatchEdit->GetHeight()); }
};

}  // namespace zv
