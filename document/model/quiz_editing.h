#pragma once
// The side that edits the quiz on screen, as the quiz sees it: it says which text the author works
// in, and it is told when a text is replaced and when an item leaves the quiz, so that what it keeps
// for them (rows, editors, the focus) follows. The quiz owns the one attached to it and knows
// nothing else of it; the outline editor is the one there is.

namespace zv {

class TAnswer;
class TCategory;
class TFormattedText;
class TQuestion;

class TQuizEditing {
 public:
  virtual ~TQuizEditing() = default;

  // The text with the focus; null when none has it.
  virtual const TFormattedText* FocusedText() const = 0;
  // The text was replaced as a whole (SetText): its layout is out of date.
  virtual void TextReplaced(const TFormattedText& text) = 0;
  // The question's answers are about to be replaced (a change of type): a focus inside them moves
  // to the question's text.
  virtual void AnswersReplacing(const TQuestion& question) = 0;
  // The item is going: called from its destructor, whatever takes it away, after the items inside it
  // went. What the editing side keeps for it must not reach into it any more.
  virtual void Releasing(const TCategory& category) = 0;
  virtual void Releasing(const TQuestion& question) = 0;
  virtual void Releasing(const TAnswer& answer) = 0;
};

}  // namespace zv
