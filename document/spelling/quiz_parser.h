#pragma once
// TQuizParser: the text source the spelling check walks. It visits the quiz's formatted texts in
// outline order (per category its name; per question its scenario when included, its question text,
// then each answer's texts, a matching pair's left text before its right one), one character
// position at a time, shows the word being questioned on the outline and applies replacements.
// Feedback, grades, the introduction and captions are not checked.

#include <string>
#include <vector>

namespace zv {

class TQuiz;
class TQEdit;

class TQuizParser {
 public:
  explicit TQuizParser(TQuiz& quiz);

  // Every text of the walk, in order.
  std::vector<TQEdit*> WalkOrder() const;
  // The text after `edit` in the walk, or nullptr after the last one.
  TQEdit* NextEdit(const TQEdit* edit) const;

  // Starts on `edit`: position 1, no end limit.
  void Initialize(TQEdit* edit);
  // The character at the position; '\0' past the end of the text.
  char GetChar() const;
  // The current text (empty when the walk has no text).
  const std::string& GetText() const;
  // Advances one character; past the end of a text (or of the end limit) the next text of the walk
  // starts at position 1. False when there is none: the focused text then loses its selection.
  bool MoveNext();
  // Kind 0 sets the position (at least 1); kind 1 switches the end limit on at that position.
  void SetPosition(int position, int kind);
  int GetPosition() const { return position_; }
  // Remembers the word's length and moves the position back by it, to the word's start.
  void SelectWord(int length);
  // Replaces the word at the position with `replacement` in the current text, as one step of that
  // text's undo list; the position moves past the replacement and the quiz is marked modified.
  void ReplaceWord(const std::string& replacement);
  // Focuses the current text on the outline, expands its item, selects the word and scrolls it
  // into view.
  void ShowWord();

  TQEdit* CurrentEdit() const { return edit_; }
  bool EndLimitOn() const { return limit_on_; }
  int EndLimit() const { return limit_; }

  // Brings the walk back onto the quiz after the author edited it: a text that was removed gives
  // way to the one that now holds its place in the walk (position 1), and a position beyond a text
  // that became shorter is moved to its end. False when nothing is left to walk. Call it before
  // walking on once items may have been added, moved or removed.
  bool Revalidate();

 private:
  // The text's index in the walk, from the last listing when it still holds it there; -1 when the
  // walk has no such text.
  int PlaceInWalk(const TQEdit* edit) const;

  TQuiz& quiz_;
  TQEdit* edit_ = nullptr;
  int ordinal_ = 0;                     // the current text's place in the walk
  mutable std::vector<TQEdit*> order_;  // the walk as last listed
  int position_ = 1;
  bool limit_on_ = false;
  int limit_ = 0;
  int word_length_ = 0;
};

}  // namespace zv
