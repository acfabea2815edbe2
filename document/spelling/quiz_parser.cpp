/*
 * Walks the quiz's texts for the spelling check, one 1-based character position at a time.
 * WalkOrder lists the texts in outline order; order_ keeps that list and ordinal_ the current
 * text's index in it, so Initialize and NextEdit usually step on without listing again. MoveNext
 * passes into the next text at the end of one or at the end limit. SelectWord, ReplaceWord and
 * ShowWord act on the word ending at the position. Revalidate relists the walk after the outline
 * changes.
 */
#include "document/spelling/quiz_parser.h"

#include <algorithm>

#include "document/model/quiz.h"
#include "document/outline/outline_editor.h"

namespace zv {

namespace {

// GetText returns a reference, so the empty text used when there is no current edit must outlive
// every call.
const std::string kNoText;

}  // namespace

TQuizParser::TQuizParser(TQuiz& quiz) : quiz_(quiz) {}

std::vector<TQEdit*> TQuizParser::WalkOrder() const {
  std::vector<TQEdit*> order;
  const TOutlineEditor& outline = Outline(quiz_);
  for (const auto& category : quiz_.Categories) {
    order.push_back(&outline.Row(*category).NameEdit);
    for (const auto& question : category->Questions) {
      TQuestionRow& row = outline.Row(*question);
      if (question->ScenarioIncluded) order.push_back(&row.ScenarioEdit);
      order.push_back(&row.QuestionEdit);
      for (const auto& answer : question->Answers) {
        for (TQEdit* edit : outline.Row(*answer).Edits()) order.push_back(edit);
      }
    }
  }
  return order;
}

int TQuizParser::PlaceInWalk(const TQEdit* edit) const {
  // The walk is listed again only when the text is not where the last listing had it.
  const auto known = static_cast<std::size_t>(ordinal_);
  if (known < order_.size() && order_[known] == edit) return ordinal_;
  order_ = WalkOrder();
  const auto it = std::find(order_.begin(), order_.end(), edit);
  // -1 when the text is not in the walk, and NextEdit then gives nullptr.
  return it == order_.end() ? -1 : static_cast<int>(it - order_.begin());
}

TQEdit* TQuizParser::NextEdit(const TQEdit* edit) const {
  const int at = PlaceInWalk(edit);
  if (at < 0 || at + 1 >= static_cast<int>(order_.size())) return nullptr;
  return order_[static_cast<std::size_t>(at) + 1];
}

void TQuizParser::Initialize(TQEdit* edit) {
  edit_ = edit;
  position_ = 1;
  limit_on_ = false;
  limit_ = 0;
  word_length_ = 0;
  if (edit) {
    if (static_cast<std::size_t>(ordinal_ + 1) < order_.size() &&
        order_[static_cast<std::size_t>(ordinal_) + 1] == edit) {
      ++ordinal_;  // the usual step: the next text of the walk
    } else {
      // A text outside the walk gives -1, held to 0 so ordinal_ never goes negative in the size_t
      // casts above.
      ordinal_ = std::max(PlaceInWalk(edit), 0);
    }
  }
}

const std::string& TQuizParser::GetText() const { return edit_ ? edit_->Doc.Text : kNoText; }

char TQuizParser::GetChar() const {
  const std::string& text = GetText();
  return position_ >= 1 && position_ <= static_cast<int>(text.size()) ? text[position_ - 1] : '\0';
}

bool TQuizParser::MoveNext() {
  const int p = position_;
  position_ = p + 1;
  // p is the position before the step: for "ab" the position may reach 3, one past the end, and
  // only the call made at 3 leaves the text; with end limit 5, the call made at 5 leaves it.
  const bool beyond = p > static_cast<int>(GetText().size()) || (limit_on_ && p + 1 > limit_);
  if (!beyond) return true;
  if (TQEdit* next = edit_ ? NextEdit(edit_) : nullptr) {
    Initialize(next);
    return true;
  }
  // The walk is over, so no word stays selected on the outline.
  if (TQEdit* focused = Outline(quiz_).CurrentEdit) {
    focused->SelAnchor = -1;
    focused->SelLength = 0;
  }
  Outline(quiz_).Redraw();
  return false;
}

void TQuizParser::SetPosition(int position, int kind) {
  // Any other kind is ignored.
  if (kind == 0) {
    position_ = std::max(position, 1);
  } else if (kind == 1) {
    limit_on_ = true;
    limit_ = position;
  }
}

void TQuizParser::SelectWord(int length) {
  word_length_ = length;
  position_ = std::max(position_ - length, 1);
}

void TQuizParser::ReplaceWord(const std::string& replacement) {
  if (!edit_) return;
  TQEdit& e = *edit_;
  const int length = static_cast<int>(e.Doc.Text.size());
  // The span is held inside the text: for "teh cat" at position 1 with word length 3, from is 1
  // and count 3; the replacement "these" gives delta 2, which also moves the end limit along.
  const int from = std::clamp(position_, 1, length + 1);
  const int count = std::clamp(word_length_, 0, length + 1 - from);
  const int delta = static_cast<int>(replacement.size()) - count;
  if (limit_on_) limit_ += delta;

  // The undo entry keeps the text and its ranges as they are before either changes, so undoing
  // the replacement brings both back together.
  e.ClearUndo();
  e.SaveUndoState(kTextReplace);
  // Styles on the removed characters are cut and those after the word move by delta before the
  // text is set, so each range stays on its characters.
  if (count > 0) e.Doc.ClipFormatRanges(from, from + count - 1, false, kAllStyles);
  e.Doc.ShiftFormatRanges(from + count, delta);
  std::string text = e.Doc.Text;
  text.replace(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(count), replacement);
  e.Doc.SetText(text);
  e.Doc.NormalizeRanges(kAllStyles);
  // For "these" from 1 the position becomes 6, just past the replacement.
  position_ = from + static_cast<int>(replacement.size());
  word_length_ = static_cast<int>(replacement.size());
  e.SelAnchor = -1;
  e.SelLength = 0;
  if (e.Active) e.SetCaretPos(position_);
  Outline(quiz_).Redraw();
  quiz_.SetModified(true);
}

void TQuizParser::ShowWord() {
  if (!edit_) return;
  Outline(quiz_).SetCurrentEdit(edit_);
  TCategory* category = edit_->GetCategory();
  TQuestion* question = edit_->GetQuestion();
  if ((category && !category->Expanded) || (question && !question->Expanded)) {
    Outline(quiz_).ExecuteEditCommand(TEditCommand::Expand);
    Outline(quiz_).UpdateLayout();
  }
  // The caret goes to the word's end while the selection starts at position_, which SelectWord set
  // to the word's start.
  edit_->SetCaretPos(position_ + word_length_);
  edit_->SelAnchor = position_;
  edit_->SelLength = word_length_;
  edit_->ScrollIntoView();
  Outline(quiz_).Redraw();
}

bool TQuizParser::Revalidate() {
  order_ = WalkOrder();
  const std::vector<TQEdit*>& order = order_;
  if (edit_ && std::find(order.begin(), order.end(), edit_) != order.end()) {
    ordinal_ = static_cast<int>(std::find(order.begin(), order.end(), edit_) - order.begin());
    // A text that became shorter keeps the position at most one past its end.
    position_ = std::min(position_, static_cast<int>(edit_->Doc.Text.size()) + 1);
    if (limit_on_) limit_ = std::min(limit_, static_cast<int>(edit_->Doc.Text.size()) + 1);
    return true;
  }
  if (ordinal_ >= 0 && ordinal_ < static_cast<int>(order.size())) {
    TQEdit* in_its_place = order[static_cast<std::size_t>(ordinal_)];
    Initialize(in_its_place);
    return true;
  }
  // The walk is now shorter than ordinal_, so no text is left and GetText gives the empty text.
  edit_ = nullptr;
  return false;
}

}  // namespace zv
