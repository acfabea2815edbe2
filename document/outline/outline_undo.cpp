// The quiz-level undo and redo: undo replays the entries of the undo list backwards, redo does
// the entries an undo took back again, forwards. Every record is checked against the outline as
// it is now; a record that no longer fits is skipped, never applied to another item. Nothing is
// recorded while a step runs.
//
// In this file, in order: helpers that find, recreate, remove and move items by their recorded
// addresses and set marks and expand states back; then, each under its "----" line: one Undo per
// record kind with UndoStep, one Redo per record kind with RedoStep; last the editor's entry points.
#include <algorithm>
#include <variant>

#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/model/quiz_host.h"
#include "document/outline/outline_editor.h"
#include "document/text/xml_nodes.h"

namespace zv {

namespace {

TCategory* CategoryAt(TQuiz& quiz, int c) {
  return c >= 0 && c < static_cast<int>(quiz.Categories.size()) ? quiz.Categories[c].get() : nullptr;
}

TQuestion* QuestionAt(TQuiz& quiz, int c, int q) {
  TCategory* cat = CategoryAt(quiz, c);
  return cat && q >= 0 && q < static_cast<int>(cat->Questions.size()) ? cat->Questions[q].get() : nullptr;
}

TAnswer* AnswerAt(TQuiz& quiz, int c, int q, int a) {
  TQuestion* question = QuestionAt(quiz, c, q);
  return question && a >= 0 && a < static_cast<int>(question->Answers.size()) ? question->Answers[a].get() : nullptr;
}

// Focus without a record: the undo restores where it was.
void FocusDirect(TQuiz& quiz, TQEdit* e, int caret) {
  if (quiz.Outline().CurrentEdit && quiz.Outline().CurrentEdit != e) quiz.Outline().CurrentEdit->SetActive(false);
  quiz.Outline().CurrentEdit = e;
  e->SetActive(true);
  if (caret < 0) {
    e->ActivateAt(-1, -1);
  } else {
    e->SetCaretPos(caret);
  }
  e->ScrollIntoView();
}

void ClearFocusIf(TQuiz& quiz, bool belongs) {
  if (!belongs || !quiz.Outline().CurrentEdit) return;
  quiz.Outline().CurrentEdit->SetActive(false);
  quiz.Outline().CurrentEdit = nullptr;
}

// The format runs written beside an "answer" element go back into the texts with those ids.
void ReadAnswerRuns(TAnswer& answer, pugi::xml_node item) {
  std::vector<TQEdit*> edits = answer.Edits();
  auto* pair = dynamic_cast<TAnswerPair*>(&answer);
  for (pugi::xml_node fmt : item.children("answer_fmt")) {
    const int id = IntAttr(fmt, "id", 0);
    TQEdit* target = nullptr;
    if (id == answer.Id) target = edits[0];
    if (pair && id == pair->MatchId) target = pair->MatchEdit.get();
    if (target && target->AllowFormatting) target->ReadFormatXml(fmt);
  }
}

template <class T>
void MoveInList(const TQuiz& quiz, std::vector<std::unique_ptr<T>>& list, int from, int to) {
  if (from == to) return;
  auto item = std::move(list[from]);
  list.erase(list.begin() + from);
  list.insert(list.begin() + to, std::move(item));
  quiz.InvalidateRowPlaces();
}

void UndoStep(TQuiz& quiz);

// The text a focus record names, with its category and question expanded so it shows.
TQEdit* RecordedEdit(TQuiz& quiz, const TUndoFocusRecord& r) {
  if (r.Answer >= 0) {
    TAnswer* answer = AnswerAt(quiz, r.Category, r.Question, r.Answer);
    if (!answer) return nullptr;
    std::vector<TQEdit*> edits = answer->Edits();
    answer->Question->Category->SetExpanded(true);
    answer->Question->SetExpanded(true);
    return r.Part == 2 && edits.size() == 2 ? edits[1] : edits[0];
  }
  if (r.Question >= 0) {
    TQuestion* question = QuestionAt(quiz, r.Category, r.Question);
    if (!question) return nullptr;
    question->Category->SetExpanded(true);
    if (r.Part == 1 && !question->ScenarioShown()) question->SetExpanded(true);
    return r.Part == 1 && question->ScenarioIncluded ? question->ScenarioEdit.get() : question->QuestionEdit.get();
  }
  TCategory* category = CategoryAt(quiz, r.Category);
  return category ? category->NameEdit.get() : nullptr;
}

// Puts a deleted or added item back from its snapshot at its address. Returns the main text of a
// category or question that is now the only one in its list (it takes the focus), else nullptr.
TQEdit* Recreate(TQuiz& quiz, int c, int q, int a, pugi::xml_node item) {
  if (q < 0 && a < 0) {
    const int at = std::clamp(c, 0, static_cast<int>(quiz.Categories.size()));
    auto created = std::make_unique<TCategory>(&quiz);
    TCategory* category = created.get();
    quiz.Categories.insert(quiz.Categories.begin() + at, std::move(created));
    quiz.InvalidateRowPlaces();
    category->ReadXml(item);
    quiz.LastCategoryId = std::max(quiz.LastCategoryId, category->Id);
    quiz.Outline().ApplyAppearance();
    return quiz.Categories.size() == 1 ? category->NameEdit.get() : nullptr;
  }
  if (a < 0) {
    TCategory* category = CategoryAt(quiz, c);
    if (!category) return nullptr;
    TQuestion* question = category->AddQuestion();
    question->ReadXml(item);
    quiz.LastQuestionId = std::max(quiz.LastQuestionId, question->Id);
    MoveInList(quiz, category->Questions, question->GetIndex(), std::clamp(q, 0, int(category->Questions.size()) - 1));
    category->ExpandButton.Enabled = true;
    quiz.Outline().ApplyAppearance();
    if (category->Questions.size() != 1) return nullptr;
    category->SetExpanded(true);
    return question->QuestionEdit.get();
  }
  TQuestion* question = QuestionAt(quiz, c, q);
  if (!question) return nullptr;
  std::unique_ptr<TAnswer> created = question->CreateAnswer();
  if (!created) return nullptr;
  TAnswer* answer = created.get();
  const int at = std::clamp(a, 0, static_cast<int>(question->Answers.size()));
  question->Answers.insert(question->Answers.begin() + at, std::move(created));
  quiz.InvalidateRowPlaces();
  answer->ReadXml(item.child("answer"));
  ReadAnswerRuns(*answer, item);
  question->LastAnswerId = std::max(question->LastAnswerId, answer->Id);
  question->UpdateExpandButton();
  quiz.Outline().ApplyAppearance();
  return nullptr;
}

// Removes the item at the address; the focus goes first when it is inside the item.
void RemoveItem(TQuiz& quiz, int c, int q, int a) {
  if (a >= 0) {
    TAnswer* answer = AnswerAt(quiz, c, q, a);
    if (!answer) return;
    ClearFocusIf(quiz, quiz.Outline().CurrentEdit && quiz.Outline().CurrentEdit->GetAnswer() == answer);
    answer->Question->DeleteAnswer(a);
  } else if (q >= 0) {
    TQuestion* question = QuestionAt(quiz, c, q);
    if (!question) return;
    ClearFocusIf(quiz, quiz.Outline().CurrentEdit && quiz.Outline().CurrentEdit->GetQuestion() == question);
    question->Category->DeleteQuestion(q);
  } else {
    TCategory* category = CategoryAt(quiz, c);
    if (!category) return;
    ClearFocusIf(quiz, quiz.Outline().CurrentEdit && quiz.Outline().CurrentEdit->GetCategory() == category);
    quiz.DeleteCategory(c);
    if (quiz.Categories.empty()) quiz.Outline().OutlineEmptied();
  }
  quiz.SetModified(true);
}

// Answer -1 clears every correct mark of the question; otherwise a radio answer at that index
// becomes the correct one and a check-box answer's mark flips.
void ApplyMark(TQuiz& quiz, int c, int q, int a) {
  TQuestion* question = QuestionAt(quiz, c, q);
  if (!question) return;
  if (a < 0) {
    for (auto& answer : question->Answers) {
      if (auto* choice = dynamic_cast<TAnswerChoice*>(answer.get())) choice->SetCorrect(false);
    }
  } else if (a < static_cast<int>(question->Answers.size())) {
    TAnswer* answer = question->Answers[a].get();
    if (auto* radio = dynamic_cast<TAnswerRadioButton*>(answer)) {
      radio->SetCorrect(true);
    } else if (auto* check = dynamic_cast<TAnswerCheckbox*>(answer)) {
      check->SetCorrect(!check->Correct);
    }
  }
  quiz.SetModified(true);
}

// The mark a redo of this record sets again: a radio question's answer correct now (-1 none),
// a check box's own index.
int MarkToRedo(TQuiz& quiz, const TUndoMarkRecord& r) {
  TQuestion* question = QuestionAt(quiz, r.Category, r.Question);
  if (!question) return r.Answer;
  bool radio = false;
  for (int i = 0; i < static_cast<int>(question->Answers.size()); ++i) {
    if (auto* choice = dynamic_cast<TAnswerRadioButton*>(question->Answers[i].get())) {
      radio = true;
      if (choice->Correct) return i;
    }
  }
  return radio ? -1 : r.Answer;
}

// Takes the question at one address out and puts it into another category at an index there,
// the focus following it when it had it.
void MoveQuestionBetween(TQuiz& quiz, int from_c, int from_q, int to_c, int to_q) {
  TQuestion* moved = QuestionAt(quiz, from_c, from_q);
  TCategory* target = CategoryAt(quiz, to_c);
  if (!moved || !target) return;
  const bool had_focus = quiz.Outline().CurrentEdit && quiz.Outline().CurrentEdit->GetQuestion() == moved;
  const int caret = had_focus ? quiz.Outline().CurrentEdit->CaretPos : -1;
  pugi::xml_document doc;
  pugi::xml_node item = doc.append_child("item");
  moved->WriteXml(item, false);
  ClearFocusIf(quiz, had_focus);
  TCategory* home = moved->Category;
  home->DeleteQuestion(from_q);
  home->ExpandButton.Enabled = !home->Questions.empty();
  TQuestion* back = target->AddQuestion();
  back->ReadXml(item);
  MoveInList(quiz, target->Questions, back->GetIndex(), std::clamp(to_q, 0, int(target->Questions.size()) - 1));
  target->ExpandButton.Enabled = true;
  quiz.Outline().ApplyAppearance();
  if (had_focus) FocusDirect(quiz, back->QuestionEdit.get(), caret);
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
  quiz.SetModified(true);
}

// ---- Undo

// The category and question a focus record's text lies in, open or not.
int OpenParts(TQuiz& quiz, const TUndoFocusRecord& r) {
  const TCategory* category = CategoryAt(quiz, r.Category);
  const TQuestion* question = QuestionAt(quiz, r.Category, r.Question);
  return (category && category->Expanded ? 1 : 0) | (question && question->Expanded ? 2 : 0);
}

void Undo(TQuiz& quiz, const TUndoFocusRecord& r, TRedoNote& note) {
  const int open = OpenParts(quiz, r);
  if (TQEdit* target = RecordedEdit(quiz, r)) FocusDirect(quiz, target, r.Caret);
  note.Opened = OpenParts(quiz, r) & ~open;
  if (quiz.UndoList.CurrentKind() == kUndoAdd) UndoStep(quiz);
}

void Undo(TQuiz& quiz, const TUndoDeleteRecord& r, TRedoNote&) {
  pugi::xml_node item = quiz.UndoList.Snapshot(r.Snapshot);
  if (!item) return;
  const bool answer = r.Question >= 0 && r.Answer >= 0;
  if (answer && !QuestionAt(quiz, r.Category, r.Question)) return;
  if (!answer && r.Question >= 0 && !CategoryAt(quiz, r.Category)) return;
  if (TQEdit* only = Recreate(quiz, r.Category, r.Question, r.Answer, item)) {
    FocusDirect(quiz, only, -1);
    quiz.Outline().ShowEditCaret();
    return;
  }
  UndoStep(quiz);
}

void Undo(TQuiz& quiz, const TUndoExpandRecord& r, TRedoNote&) { RestoreExpanded(quiz, r.Category, r.Question, false); }

void Undo(TQuiz& quiz, const TUndoCollapseRecord& r, TRedoNote&) {
  RestoreExpanded(quiz, r.Category, r.Question, true);
}

// The item goes as it is now, which a redo brings back: its texts may have changed since it was
// added in ways its editors can no longer take back.
void Undo(TQuiz& quiz, const TUndoAddRecord& r, TRedoNote& note) {
  const int c = r.Category, q = r.Question, a = r.Answer;
  auto keep = [&](auto* item) {
    if (item) item->WriteXml(quiz.UndoList.AddSnapshot(note.Snapshot), false);
  };
  if (a >= 0) {
    keep(AnswerAt(quiz, c, q, a));
  } else if (q >= 0) {
    keep(QuestionAt(quiz, c, q));
  } else {
    keep(CategoryAt(quiz, c));
  }
  RemoveItem(quiz, c, q, a);
}

void Undo(TQuiz& quiz, const TUndoMarkRecord& r, TRedoNote& note) {
  note.CorrectAnswer = MarkToRedo(quiz, r);
  ApplyMark(quiz, r.Category, r.Question, r.Answer);
}

void Undo(TQuiz& quiz, const TUndoTextEditRecord&, TRedoNote& note) {
  if (!quiz.Outline().CurrentEdit || !quiz.Outline().CurrentEdit->CanUndo()) return;
  note.TextState = std::make_shared<const TQEditUndoItem>(quiz.Outline().CurrentEdit->StateForRedo());
  quiz.Outline().CurrentEdit->Undo();
}

void Undo(TQuiz& quiz, const TUndoMoveRecord& r, TRedoNote&) {
  if (r.Question < 0) {
    if (TCategory* category = CategoryAt(quiz, r.Category + r.Delta)) category->MoveBy(-r.Delta);
  } else if (r.Answer < 0) {
    if (TQuestion* question = QuestionAt(quiz, r.Category, r.Question + r.Delta)) question->MoveBy(-r.Delta);
  } else if (TAnswer* answer = AnswerAt(quiz, r.Category, r.Question, r.Answer + r.Delta)) {
    answer->MoveBy(-r.Delta);
  }
}

void Undo(TQuiz& quiz, const TUndoMoveAcrossRecord& r, TRedoNote&) {
  MoveQuestionBetween(quiz, r.ToCategory, r.ToQuestion, r.FromCategory, r.FromQuestion);
}

// Steps back over the entry at the cursor and takes back what it records, noting where the focus
// was for a redo. The replay works on a copy, so nothing it does to the list can pull the record
// away underneath it.
void UndoStep(TQuiz& quiz) {
  const int index = quiz.UndoList.Cursor;
  const TUndoRecord* at = quiz.UndoList.StepBack();
  if (!at) return;
  const TUndoRecord record = *at;
  TRedoNote note;
  if (quiz.Outline().CurrentEdit) {
    note.HadFocus = true;
    note.Focus = FocusRecordOf(*quiz.Outline().CurrentEdit);
  }
  std::visit([&quiz, &note](const auto& r) { Undo(quiz, r, note); }, record);
  quiz.UndoList.Notes[index] = note;
}

// ---- Redo

void Redo(TQuiz& quiz, const TUndoFocusRecord& r, const TRedoNote& note) {
  if (!note.HadFocus) {
    ClearFocusIf(quiz, true);
  } else if (TQEdit* target = RecordedEdit(quiz, note.Focus)) {
    FocusDirect(quiz, target, note.Focus.Caret);
  }
  // What the undo opened to show the text closes again.
  if (TQuestion* question = QuestionAt(quiz, r.Category, r.Question); question && (note.Opened & 2)) {
    question->SetExpanded(false);
  }
  if (TCategory* category = CategoryAt(quiz, r.Category); category && (note.Opened & 1)) category->SetExpanded(false);
}

void Redo(TQuiz& quiz, const TUndoDeleteRecord& r, const TRedoNote&) {
  RemoveItem(quiz, r.Category, r.Question, r.Answer);
}

void Redo(TQuiz& quiz, const TUndoExpandRecord& r, const TRedoNote&) {
  RestoreExpanded(quiz, r.Category, r.Question, true);
}

void Redo(TQuiz& quiz, const TUndoCollapseRecord& r, const TRedoNote&) {
  RestoreExpanded(quiz, r.Category, r.Question, false);
}

void Redo(TQuiz& quiz, const TUndoAddRecord& r, const TRedoNote& note) {
  pugi::xml_node item = quiz.UndoList.Snapshot(note.Snapshot >= 0 ? note.Snapshot : r.Snapshot);
  if (!item) return;
  Recreate(quiz, r.Category, r.Question, r.Answer, item);
  quiz.SetModified(true);
}

void Redo(TQuiz& quiz, const TUndoMarkRecord& r, const TRedoNote& note) {
  ApplyMark(quiz, r.Category, r.Question, note.CorrectAnswer);
}

void Redo(TQuiz& quiz, const TUndoTextEditRecord&, const TRedoNote& note) {
  if (quiz.Outline().CurrentEdit && note.TextState) quiz.Outline().CurrentEdit->RedoTo(*note.TextState);
}

void Redo(TQuiz& quiz, const TUndoMoveRecord& r, const TRedoNote&) {
  if (r.Question < 0) {
    if (TCategory* category = CategoryAt(quiz, r.Category)) category->MoveBy(r.Delta);
  } else if (r.Answer < 0) {
    if (TQuestion* question = QuestionAt(quiz, r.Category, r.Question)) question->MoveBy(r.Delta);
  } else if (TAnswer* answer = AnswerAt(quiz, r.Category, r.Question, r.Answer)) {
    answer->MoveBy(r.Delta);
  }
}

void Redo(TQuiz& quiz, const TUndoMoveAcrossRecord& r, const TRedoNote&) {
  MoveQuestionBetween(quiz, r.FromCategory, r.FromQuestion, r.ToCategory, r.ToQuestion);
}

void RedoStep(TQuiz& quiz) {
  const TUndoRecord* at = quiz.UndoList.StepForward();
  if (!at) return;
  const TUndoRecord record = *at;
  const TRedoNote note = quiz.UndoList.Notes[quiz.UndoList.Cursor];
  std::visit([&quiz, &note](const auto& r) { Redo(quiz, r, note); }, record);
}

}  // namespace

void TOutlineEditor::UndoEdit() {
  if (!CanUndo()) return;
  quiz_.UndoList.Suspended = true;
  const int before = quiz_.UndoList.Cursor;
  UndoStep(quiz_);
  if (quiz_.UndoList.Cursor < before) quiz_.UndoList.RedoGroups.push_back(before - quiz_.UndoList.Cursor);
  FinishUndoStep();
}

void TOutlineEditor::Redo() {
  if (!CanRedo()) return;
  const int count = quiz_.UndoList.RedoGroups.back();
  quiz_.UndoList.RedoGroups.pop_back();
  quiz_.UndoList.Suspended = true;
  for (int i = 0; i < count; ++i) RedoStep(quiz_);
  FinishUndoStep();
}

// The outline is laid out again and the modified mark follows the save point: the quiz matches its
// file again exactly when the step came back to where it was saved.
void TOutlineEditor::FinishUndoStep() {
  quiz_.SetModified(!quiz_.UndoList.AtSavePoint());
  quiz_.UndoList.Suspended = false;
  ApplyAppearance();
  FocusSurface();
  UpdateScrollRange();
  if (quiz_.Host) quiz_.Host->UpdateEditButtons();
}

}  // namespace zv
