#pragma once
// The answers a question owns, of the class its type asks for: choice answers with a correct
// mark (radio for true/false, single answer and word bank; check box for multiple answers), list
// items (fill in the blank, order, numerical) and match pairs. Each holds its points, branch
// action, feedback and id, owns its formatted texts and glyph, and writes and reads its XML.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "document/model/formatted_text.h"

namespace zv {

class TQuestion;
class TQuiz;

class TAnswer {
 public:
  explicit TAnswer(TQuestion* question) : Question(question) {}
  virtual ~TAnswer();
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
  // Every formatted text the answer owns: its text, or a pair's choice and match texts.
  virtual std::vector<TFormattedText*> Texts() = 0;

 protected:
  // Takes an id from the question when the answer has none yet.
  std::int32_t EnsureId(std::int32_t& id);
};

// An answer with one text.
class TAnswerEx : public TAnswer {
 public:
  explicit TAnswerEx(TQuestion* question);

  TFormattedText AnswerText{this};

  // Wide texts (UTF-8); setting leaves the ranges alone.
  std::string GetText() const;
  void SetText(const std::string& text);
  std::string GetFlashHtml() const;
  // "Choice %d" with the 1-based index.
  virtual std::string GetCaption() const;

  void CheckSyntax(int category, int question, int answer) const override;
  std::vector<TFormattedText*> Texts() override { return {&AnswerText}; }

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
  // The author clicks the mark (on the outline, or the outline's command): a check box flips, a
  // radio button becomes the correct one; the change is recorded for undo.
  virtual void ClickMark() = 0;
  void WriteXml(pugi::xml_node parent, bool for_player) override;
  void ReadXml(pugi::xml_node element) override;

 protected:
  void PushMarkUndo(int answer_index);
};

class TAnswerCheckbox : public TAnswerChoice {
 public:
  using TAnswerChoice::TAnswerChoice;
  void SetCorrect(bool value) override;
  void ClickMark() override;
};

class TAnswerRadioButton : public TAnswerChoice {
 public:
  using TAnswerChoice::TAnswerChoice;
  // Setting the mark clears it on every other answer of the question.
  void SetCorrect(bool value) override;
  void ClickMark() override;
};

class TAnswerPair : public TAnswer {
 public:
  explicit TAnswerPair(TQuestion* question);

  TFormattedText ChoiceText{this};  // its id is Id
  TFormattedText MatchText{this};   // its id is MatchId
  std::int32_t MatchId = 0;

  // Wide texts (UTF-8).
  std::string GetChoiceText() const;
  std::string GetMatchText() const;
  void SetChoiceText(const std::string& text);
  void SetMatchText(const std::string& text);

  void WriteXml(pugi::xml_node parent, bool for_player) override;
  void ReadXml(pugi::xml_node element) override;
  void CheckSyntax(int category, int question, int answer) const override;
  std::vector<TFormattedText*> Texts() override { return {&ChoiceText, &MatchText}; }
};

}  // namespace zv
