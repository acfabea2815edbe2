// The quiz-level undo: replays the entries of the undo list backwards. Every record is checked
// against the outline as it is now; a record that no longer fits is skipped, never applied to
// another item. Nothing is recorded while a step runs.
#include <algorithm>
#include <variant>

#include "document/answers.h"
#include "document/category.h"
#include "document/question.h"
#include "document/quiz.h"
#include "document/quiz_host.h"
#include "document/xml_nodes.h"

namespace zv {

namespace {

// Returns category c, or nullptr when c is outside the current list. The two lookups below build
// on it, so a record index that no longer fits the outline gives nullptr instead of an
// out-of-range access.
TCategory* CategoryAt(TQuiz& quiz, int c) {
  return c >= 0 && c < static_cast<int>(quiz.Categories.size()) ? quiz.Categories[c].get() : nullptr;
}

// Returns nullptr when either index is out of range. A failed category lookup short-circuits
// before q is checked.
TQuestion* QuestionAt(TQuiz& quiz, int c, int q) {
  TCategory* cat = CategoryAt(quiz, c);
  return cat && q >= 0 && q < static_cast<int>(cat->Questions.size()) ? cat->Questions[q].get() : nullptr;
}

// Returns answer a of question q in category c, or nullptr when any of the three indices no longer
// fits.
TAnswer* AnswerAt(TQuiz& quiz, int c, int q, int a) {
  TQuestion* question = QuestionAt(quiz, c, q);
  return question && a >= 0 && a < static_cast<int>(question->Answers.size()) ? question->Answers[a].get() : nullptr;
}

// Focus without a record: the undo restores where it was.
void FocusDirect(TQuiz& quiz, TQEdit* e, int caret) {
  // The previous edit is deactivated only when it is a different edit, so refocusing the same edit
  // does not switch it off and back on.
  if (quiz.CurrentEdit && quiz.CurrentEdit != e) quiz.CurrentEdit->SetActive(false);
  quiz.CurrentEdit = e;
  e->SetActive(true);
  // A negative caret means no recorded position. ActivateAt(-1, -1) is used then, instead of
  // placing the caret.
  if (caret < 0) {
    e->ActivateAt(-1, -1);
  } else {
    e->SetCaretPos(caret);
  }
  e->ScrollIntoView();
}

// Callers pass whether the focused edit lies inside the item they are about to remove. Dropping
// focus first keeps CurrentEdit from pointing into a deleted item.
void ClearFocusIf(TQuiz& quiz, bool belongs) {
  if (!belongs || !quiz.CurrentEdit) return;
  quiz.CurrentEdit->SetActive(false);
  quiz.CurrentEdit = nullptr;
}

// The format runs written beside an "answer" element go back into the texts with those ids.
void ReadAnswerRuns(TAnswer& answer, pugi::xml_node item) {
  // edits[0] is taken as the answer's own text whenever a format id equals answer.Id.
  std::vector<TQEdit*> edits = answer.Edits();
  auto* pair = dynamic_cast<TAnswerPair*>(&answer);
  // Each answer_fmt element is matched by its id to the answer's text or, for a pair, to its match
  // text. Ids matching neither, and edits without AllowFormatting, are skipped. If MatchId equals
  // Id, the match edit wins because it is assigned second.
  for (pugi::xml_node fmt : item.children("answer_fmt")) {
    const int id = IntAttr(fmt, "id", 0);
    TQEdit* target = nullptr;
    if (id == answer.Id) target = edits[0];
    if (pair && id == pair->MatchId) target = pair->MatchEdit.get();
    if (target && target->AllowFormatting) target->ReadFormatXml(fmt);
  }
}

// from and to must both be valid indices into the list. Erasing and then inserting keeps the other
// elements in order: A B C with from 0 and to 2 becomes B C A.
template <class T>
void MoveInList(const TQuiz& quiz, std::vector<std::unique_ptr<T>>& list, int from, int to) {
  if (from == to) return;
  auto item = std::move(list[from]);
  list.erase(list.begin() + from);
  list.insert(list.begin() + to, std::move(item));
  // Rows changed position, so the cached row places are dropped.
  quiz.InvalidateRowPlaces();
}

// Declared ahead because the focus and delete undos chain into the next entry of the same step.
void UndoStep(TQuiz& quiz);

// Puts focus back where it was before an edit, expanding what is needed so the target is visible.
// Part picks the text: for an answer, 2 means its second edit; for a question, 1 means the
// scenario.
void Undo(TQuiz& quiz, const TUndoFocusRecord& r) {
  TQEdit* target = nullptr;
  if (r.Answer >= 0) {
    if (TAnswer* answer = AnswerAt(quiz, r.Category, r.Question, r.Answer)) {
      std::vector<TQEdit*> edits = answer->Edits();
      // The second edit is used only when the answer has exactly two. Otherwise it falls back to
      // the first.
      target = r.Part == 2 && edits.size() == 2 ? edits[1] : edits[0];
      answer->Question->Category->SetExpanded(true);
      answer->Question->SetExpanded(true);
    }
  } else if (r.Question >= 0) {
    if (TQuestion* question = QuestionAt(quiz, r.Category, r.Question)) {
      question->Category->SetExpanded(true);
      // The question is expanded for the scenario only when the scenario is not already shown.
      if (r.Part == 1 && !question->ScenarioShown()) question->SetExpanded(true);
      target = r.Part == 1 && question->ScenarioIncluded ? question->ScenarioEdit.get() : question->QuestionEdit.get();
    }
  } else if (TCategory* category = CategoryAt(quiz, r.Category)) {
    target = category->NameEdit.get();
  }
  if (target) FocusDirect(quiz, target, r.Caret);
  // When the entry now at the cursor is an add, it is undone in this same step, so the focus
  // change and the add go back together.
  if (quiz.UndoList.CurrentKind() == kUndoAdd) UndoStep(quiz);
}

// Rebuilds a deleted item from its saved XML. Negative q and a mean a category, negative a alone
// means a question, and all three set means an answer.
void Undo(TQuiz& quiz, const TUndoDeleteRecord& r) {
  const int c = r.Category, q = r.Question, a = r.Answer;
  pugi::xml_node item = quiz.UndoList.Snapshot(r.Snapshot);
  // With no snapshot nothing is restored and no further entry is chained.
  if (!item) return;
  if (q < 0 && a < 0) {
    // Clamping to size lets a stale index append. With 3 categories and c = 7, at becomes 3.
    const int at = std::clamp(c, 0, static_cast<int>(quiz.Categories.size()));
    auto created = std::make_unique<TCategory>(&quiz);
    TCategory* category = created.get();
    quiz.Categories.insert(quiz.Categories.begin() + at, std::move(created));
    quiz.InvalidateRowPlaces();
    category->ReadXml(item);
    // Raising the counter to the restored id keeps later categories from reusing it.
    quiz.LastCategoryId = std::max(quiz.LastCategoryId, category->Id);
    quiz.ApplyAppearance();
    // When the restored category is the only one, its name is focused and the step ends here
    // instead of chaining on.
    if (quiz.Categories.size() == 1) {
      FocusDirect(quiz, category->NameEdit.get(), -1);
      quiz.ShowEditCaret();
      return;
    }
  } else if (a < 0) {
    TCategory* category = CategoryAt(quiz, c);
    if (!category) return;
    // AddQuestion appends, so the question is then moved to its recorded place. The clamp's upper
    // bound is size - 1, which is at least 0 right after the append.
    TQuestion* question = category->AddQuestion();
    question->ReadXml(item);
    quiz.LastQuestionId = std::max(quiz.LastQuestionId, question->Id);
    MoveInList(quiz, category->Questions, question->GetIndex(), std::clamp(q, 0, int(category->Questions.size()) - 1));
    category->ExpandButton.Enabled = true;
    quiz.ApplyAppearance();
    // For the first question of its category the step ends here, with the category expanded and
    // the question text focused.
    if (category->Questions.size() == 1) {
      category->SetExpanded(true);
      FocusDirect(quiz, question->QuestionEdit.get(), -1);
      quiz.ShowEditCaret();
      return;
    }
  } else {
    TQuestion* question = QuestionAt(quiz, c, q);
    if (!question) return;
    std::unique_ptr<TAnswer> created = question->CreateAnswer();
    // A null answer from CreateAnswer ends the undo with nothing restored and no chain.
    if (!created) return;
    TAnswer* answer = created.get();
    const int at = std::clamp(a, 0, static_cast<int>(question->Answers.size()));
    question->Answers.insert(question->Answers.begin() + at, std::move(created));
    quiz.InvalidateRowPlaces();
    // The answer's fields come from the "answer" child, its format runs from the answer_fmt
    // siblings.
    answer->ReadXml(item.child("answer"));
    ReadAnswerRuns(*answer, item);
    question->LastAnswerId = std::max(question->LastAnswerId, answer->Id);
    question->UpdateExpandButton();
    quiz.ApplyAppearance();
  }
  // Every path that reaches here goes on to undo the next entry in the same step.
  UndoStep(quiz);
}

// Puts the category (question -1) or question back to how it was before its expand button was
// used, when the button is still enabled.
void RestoreExpanded(TQuiz& quiz, int c, int q, bool expand) {
  if (q < 0) {
    if (TCategory* category = CategoryAt(quiz, c); category && category->ExpandButton.Enabled) {
      category->SetExpanded(expand);
    }
  } else if (TQuestion* question = QuestionAt(quiz, c, q); question && question->ExpandButton.Enabled) {
    question->SetExpanded(expand);
  }
  // The quiz is marked modified even when the lookup failed or the button was disabled.
  quiz.SetModified(true);
}

// Undoing an expand collapses, and undoing a collapse (below) expands.
void Undo(TQuiz& quiz, const TUndoExpandRecord& r) { RestoreExpanded(quiz, r.Category, r.Question, false); }

void Undo(TQuiz& quiz, const TUndoCollapseRecord& r) { RestoreExpanded(quiz, r.Category, r.Question, true); }

// Takes back an add by deleting the item at the recorded indices. Focus inside that item is
// cleared before the delete.
void Undo(TQuiz& quiz, const TUndoAddRecord& r) {
  const int c = r.Category, q = r.Question, a = r.Answer;
  if (a >= 0) {
    TAnswer* answer = AnswerAt(quiz, c, q, a);
    if (!answer) return;
    ClearFocusIf(quiz, quiz.CurrentEdit && quiz.CurrentEdit->GetAnswer() == answer);
    answer->Question->DeleteAnswer(a);
  } else if (q >= 0) {
    TQuestion* question = QuestionAt(quiz, c, q);
    if (!question) return;
    ClearFocusIf(quiz, quiz.CurrentEdit && quiz.CurrentEdit->GetQuestion() == question);
    question->Category->DeleteQuestion(q);
  } else {
    TCategory* category = CategoryAt(quiz, c);
    if (!category) return;
    ClearFocusIf(quiz, quiz.CurrentEdit && quiz.CurrentEdit->GetCategory() == category);
    quiz.DeleteCategory(c);
    // Removing the last category triggers OutlineEmptied.
    if (quiz.Categories.empty()) quiz.OutlineEmptied();
  }
  quiz.SetModified(true);
}

// A negative Answer clears Correct on every choice answer. Otherwise a radio answer is set correct
// again and a checkbox is toggled back.
void Undo(TQuiz& quiz, const TUndoMarkRecord& r) {
  TQuestion* question = QuestionAt(quiz, r.Category, r.Question);
  if (!question) return;
  if (r.Answer < 0) {
    for (auto& answer : question->Answers) {
      if (auto* choice = dynamic_cast<TAnswerChoice*>(answer.get())) choice->SetCorrect(false);
    }
  } else if (r.Answer < static_cast<int>(question->Answers.size())) {
    TAnswer* answer = question->Answers[r.Answer].get();
    if (auto* radio = dynamic_cast<TAnswerRadioButton*>(answer)) {
      radio->SetCorrect(true);
    } else if (auto* check = dynamic_cast<TAnswerCheckbox*>(answer)) {
      check->SetCorrect(!check->Correct);
    }
  }
  quiz.SetModified(true);
}

// The record carries no data; the undo goes to the focused edit's own undo, so it takes effect
// only when that edit can undo.
void Undo(TQuiz& quiz, const TUndoTextEditRecord&) {
  if (quiz.CurrentEdit && quiz.CurrentEdit->CanUndo()) quiz.CurrentEdit->Undo();
}

// The moved item now sits at its old index plus Delta, so it is looked up there and moved by
// -Delta. A question moved from 2 with Delta 1 is found at 3, and MoveBy(-1) returns it to 2.
void Undo(TQuiz& quiz, const TUndoMoveRecord& r) {
  if (r.Question < 0) {
    if (TCategory* category = CategoryAt(quiz, r.Category + r.Delta)) category->MoveBy(-r.Delta);
  } else if (r.Answer < 0) {
    if (TQuestion* question = QuestionAt(quiz, r.Category, r.Question + r.Delta)) question->MoveBy(-r.Delta);
  } else if (TAnswer* answer = AnswerAt(quiz, r.Category, r.Question, r.Answer + r.Delta)) {
    answer->MoveBy(-r.Delta);
  }
}

// Takes back a move of a question into another category. The question is written to XML at its
// destination, deleted there, and read back into its home category at FromQuestion.
void Undo(TQuiz& quiz, const TUndoMoveAcrossRecord& r) {
  TQuestion* moved = QuestionAt(quiz, r.ToCategory, r.ToQuestion);
  TCategory* home = CategoryAt(quiz, r.FromCategory);
  if (!moved || !home) return;
  // Focus and caret are captured first because the focused edit goes away with the deleted
  // question.
  const bool had_focus = quiz.CurrentEdit && quiz.CurrentEdit->GetQuestion() == moved;
  const int caret = had_focus ? quiz.CurrentEdit->CaretPos : -1;
  pugi::xml_document doc;
  pugi::xml_node item = doc.append_child("item");
  moved->WriteXml(item, false);
  ClearFocusIf(quiz, had_focus);
  moved->Category->DeleteQuestion(r.ToQuestion);
  TQuestion* back = home->AddQuestion();
  back->ReadXml(item);
  // The clamp to size - 1 keeps a stale FromQuestion inside the list, which is non-empty right
  // after AddQuestion.
  MoveInList(quiz, home->Questions, back->GetIndex(), std::clamp(r.FromQuestion, 0, int(home->Questions.size()) - 1));
  home->ExpandButton.Enabled = true;
  quiz.ApplyAppearance();
  if (had_focus) FocusDirect(quiz, back->QuestionEdit.get(), caret);
}

// Steps back over the entry at the cursor and takes back what it records. The replay works on a
// copy, so nothing it does to the list can pull the record away underneath it.
void UndoStep(TQuiz& quiz) {
  // StepBack moves the cursor back and returns that entry, or nullptr when there is nothing left
  // to undo.
  const TUndoRecord* at = quiz.UndoList.StepBack();
  if (!at) return;
  const TUndoRecord record = *at;
  // std::visit calls the Undo overload matching the record's alternative. Every alternative needs
  // an overload above for this to compile.
  std::visit([&quiz](const auto& r) { Undo(quiz, r); }, record);
}

}  // namespace

// While Suspended is set, what the replay does is not recorded.
void TQuiz::UndoEdit() {
  if (!CanUndo()) return;
  UndoList.Suspended = true;
  UndoStep(*this);
  UndoList.Suspended = false;
  // Appearance, focus, scroll range and the host's buttons are refreshed once, after the whole
  // chained step.
  ApplyAppearance();
  FocusSurface();
  UpdateScrollRange();
  if (Host) Host->UpdateEditButtons();
}

}  // namespace zv
