// The outline editor's structural edit commands, the order in which texts are visited, the focus
// switch between editors and duplication.
//
// In this file, in order (each part under its "----" line): the outline order of texts, the focus
// switch between editors, the edit commands (add, delete, expand and collapse, move, step between
// questions, scenario, ExecuteEditCommand), and duplication.
#include <algorithm>
#include <system_error>

#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/model/quiz_host.h"
#include "document/outline/char_metrics.h"
#include "document/outline/outline_editor.h"
#include "platform/strings.h"

namespace zv {

namespace {

// Where an editor sits: indexes and the text part (0 main text, 1 scenario or a pair's choice,
// 2 a pair's match).
struct EditPlace {
  // -1 means the editor lies in no item of that level: a category name has question and answer -1.
  int category = -1;
  int question = -1;
  int answer = -1;
  int part = 0;
};

// For an answer that is not a pair, part stays 0. For a pair, the choice text is part 1 and the
// match text is part 2.
EditPlace PlaceOf(const TQEdit* e) {
  EditPlace p;
  if (!e) return p;
  if (TCategory* c = e->GetCategory()) p.category = c->GetIndex();
  if (TQuestion* q = e->GetQuestion()) {
    p.question = q->GetIndex();
    if (e == q->ScenarioEdit.get()) p.part = 1;
  }
  if (TAnswer* a = e->GetAnswer()) {
    p.answer = a->GetIndex();
    if (auto* pair = dynamic_cast<TAnswerPair*>(a)) p.part = e == pair->MatchEdit.get() ? 2 : 1;
  }
  return p;
}

// This assumes Edits() is not empty.
TQEdit* FirstEdit(TAnswer& a) { return a.Edits().front(); }
// The same text of another answer: a pair's match goes to the match, everything else to the first.
TQEdit* SameEdit(TAnswer& a, int part) {
  std::vector<TQEdit*> edits = a.Edits();
  // From a pair's match (part 2), the next pair's match is chosen. An answer with one text falls
  // back to edits[0].
  return part == 2 && edits.size() == 2 ? edits[1] : edits[0];
}
// The scenario, when shown, comes before the question text in outline order.
TQEdit* QuestionStart(TQuestion& q) { return q.ScenarioShown() ? q.ScenarioEdit.get() : q.QuestionEdit.get(); }
TQEdit* QuestionEnd(TQuestion& q) {
  // The last text of a question is the first text of its last answer, so a pair's match text is
  // never the end. When the question is collapsed or has no answers, the question text is the end.
  if (q.Expanded && !q.Answers.empty()) return FirstEdit(*q.Answers.back());
  return q.QuestionEdit.get();
}
bool OpenWithQuestions(const TCategory& c) { return c.Expanded && !c.Questions.empty(); }

// This gives the next question of the same category, else the first question of the next category
// that is expanded and has questions. Category name texts in between are skipped, and nullptr is
// returned past the last category.
TQEdit* AfterQuestion(TQuiz& quiz, TQuestion& q) {
  TCategory& c = *q.Category;
  const int qi = q.GetIndex();
  if (qi + 1 < static_cast<int>(c.Questions.size())) return QuestionStart(*c.Questions[qi + 1]);
  for (std::size_t i = c.GetIndex() + 1; i < quiz.Categories.size(); ++i) {
    if (OpenWithQuestions(*quiz.Categories[i])) return QuestionStart(*quiz.Categories[i]->Questions.front());
  }
  return nullptr;
}

// This mirrors AfterQuestion going backwards: it gives the end of the previous question, else of
// the last question of an earlier open category.
TQEdit* BeforeQuestion(TQuiz& quiz, TQuestion& q) {
  TCategory& c = *q.Category;
  const int qi = q.GetIndex();
  if (qi > 0) return QuestionEnd(*c.Questions[qi - 1]);
  for (int i = c.GetIndex() - 1; i >= 0; --i) {
    if (OpenWithQuestions(*quiz.Categories[i])) return QuestionEnd(*quiz.Categories[i]->Questions.back());
  }
  return nullptr;
}

}  // namespace

// ---- Outline order

TQEdit* NextOutlineEdit(TQuiz& quiz, TQEdit* e) {
  if (!e) return nullptr;
  TCategory* c = e->GetCategory();
  TQuestion* q = e->GetQuestion();
  TAnswer* a = e->GetAnswer();
  // Without a question the editor is a category's name. It leads into the category's first
  // question, or else to the next category's name.
  if (!q) {
    if (OpenWithQuestions(*c)) return QuestionStart(*c->Questions.front());
    const std::size_t ci = c->GetIndex() + 1;
    return ci < quiz.Categories.size() ? quiz.Categories[ci]->NameEdit.get() : nullptr;
  }
  if (!a) {
    if (e == q->ScenarioEdit.get()) return q->QuestionEdit.get();
    if (q->Expanded && !q->Answers.empty()) return FirstEdit(*q->Answers.front());
    return AfterQuestion(quiz, *q);
  }
  const int ai = a->GetIndex();
  // This keeps to the same part of the next answer. After the last answer it leaves the question.
  if (ai + 1 < static_cast<int>(q->Answers.size())) return SameEdit(*q->Answers[ai + 1], PlaceOf(e).part);
  return AfterQuestion(quiz, *q);
}

TQEdit* PreviousOutlineEdit(TQuiz& quiz, TQEdit* e) {
  if (!e) return nullptr;
  TCategory* c = e->GetCategory();
  TQuestion* q = e->GetQuestion();
  TAnswer* a = e->GetAnswer();
  if (!q) {
    const int ci = c->GetIndex() - 1;
    if (ci < 0) return nullptr;
    TCategory& prev = *quiz.Categories[ci];
    // Going back from a category name lands on the end of the previous category's last question
    // when that category is open, else on its name.
    return OpenWithQuestions(prev) ? QuestionEnd(*prev.Questions.back()) : prev.NameEdit.get();
  }
  if (!a) {
    if (e == q->QuestionEdit.get() && q->ScenarioShown()) return q->ScenarioEdit.get();
    return BeforeQuestion(quiz, *q);
  }
  const int ai = a->GetIndex();
  if (ai > 0) return SameEdit(*q->Answers[ai - 1], PlaceOf(e).part);
  // From the first answer this goes back to the question text, even when a scenario is shown above
  // it.
  return q->QuestionEdit.get();
}

// ---- Focus

TUndoFocusRecord FocusRecordOf(const TQEdit& edit) {
  // The record keeps the editor's place and caret position, so an undo can bring the focus back.
  const EditPlace p = PlaceOf(&edit);
  return TUndoFocusRecord{p.category, p.question, p.answer, p.part, edit.CaretPos};
}

void TOutlineEditor::SetCurrentEdit(TQEdit* edit) {
  // Refocusing the same editor pushes no record and does not reactivate it.
  if (edit == CurrentEdit) return;
  if (CurrentEdit) {
    // The record is taken before SetActive(false), because CaretPos is 0 while an editor is
    // inactive.
    quiz_.UndoList.Push(FocusRecordOf(*CurrentEdit));
    CurrentEdit->SetActive(false);
  }
  CurrentEdit = edit;
  if (edit) edit->SetActive(true);
}

namespace {

// A null target is ignored, so callers can pass what the outline-order search returns.
void Focus(TQuiz& quiz, TQEdit* e, int line, int column) {
  if (!e) return;
  quiz.Outline().SetCurrentEdit(e);
  e->ActivateAt(line, column);
}

// A snapshot of a new item on the undo list's document; returns its index.
template <class Write>
int TakeSnapshot(TQuiz& quiz, Write write) {
  // AddSnapshot fills index and returns the new node, which write fills with the item's XML.
  int index = -1;
  pugi::xml_node item = quiz.UndoList.AddSnapshot(index);
  write(item);
  return index;
}

// A collapsed category is only opened, and its questions keep their state; an open category has
// all its questions expanded. Calling this again therefore opens one more level.
void ExpandAll(TQuiz& quiz) {
  for (auto& c : quiz.Categories) {
    if (c->Expanded) {
      for (auto& q : c->Questions) q->SetExpanded(true);
    } else {
      c->SetExpanded(true);
    }
  }
  quiz.SetModified(true);
}

// This closes questions first: a category collapses only when none of its questions was expanded.
// Collapsed categories are left as they are.
void CollapseAll(TQuiz& quiz) {
  for (auto& c : quiz.Categories) {
    if (!c->Expanded) continue;
    bool any = false;
    for (auto& q : c->Questions) {
      if (q->Expanded) {
        any = true;
        q->SetExpanded(false);
      }
    }
    if (!any) c->SetExpanded(false);
  }
  quiz.SetModified(true);
}

// Moves the question into the neighbouring category (delta -1: to the end of the previous one,
// +1: to the start of the next one) through its XML, leaving one move record.
TQuestion* MoveQuestionAcross(TQuiz& quiz, TQuestion& q, int delta) {
  TCategory& from = *q.Category;
  const int ci = from.GetIndex();
  const int target = ci + delta;
  if (target < 0 || target >= static_cast<int>(quiz.Categories.size())) return nullptr;
  const int qi = q.GetIndex();
  // The question is written to XML before its deletion, because the copy in the target category is
  // read back from it.
  pugi::xml_document doc;
  pugi::xml_node item = doc.append_child("item");
  q.WriteXml(item, false);
  // Undo records are suspended while deleting, so the move leaves only the move-across record
  // pushed below.
  quiz.UndoList.Suspended = true;
  // The focus is dropped first, since the current editor may be a text of the question about to be
  // deleted.
  quiz.Outline().SetCurrentEdit(nullptr);
  from.DeleteQuestion(qi);
  quiz.UndoList.Suspended = false;
  TCategory& to = *quiz.Categories[target];
  // AddQuestion appends. Moving down rotates the new last question to the front, for example [A,
  // B, M] becomes [M, A, B], and the row places are rebuilt for the new order.
  TQuestion* moved = to.AddQuestion();
  moved->ReadXml(item);
  if (delta > 0) {
    auto& list = to.Questions;
    std::rotate(list.begin(), list.end() - 1, list.end());
    quiz.InvalidateRowPlaces();
  }
  // The source category loses its expand button once its last question has gone.
  from.ExpandButton.Enabled = !from.Questions.empty();
  to.ExpandButton.Enabled = true;
  const int new_index = moved->GetIndex();
  quiz.UndoList.Push(TUndoMoveAcrossRecord{ci, qi, target, new_index});
  return moved;
}

}  // namespace

TQEdit* NextOutlineEdit(TQuiz& quiz, TQEdit* e);
TQEdit* PreviousOutlineEdit(TQuiz& quiz, TQEdit* e);

// ---- Commands

namespace {

// The focused text and the items it lies in, as a command finds them.
struct Focused {
  TQEdit* edit = nullptr;
  TCategory* category = nullptr;
  TQuestion* question = nullptr;
  TAnswer* answer = nullptr;
};

void AddCategoryCommand(TOutlineEditor& editor) {
  TQuiz& quiz = editor.Quiz();
  TCategory* added = quiz.AddCategory();
  editor.ApplyAppearance();
  const int snap = TakeSnapshot(quiz, [added](pugi::xml_node item) { added->WriteXml(item, false); });
  quiz.UndoList.Push(TUndoAddRecord{added->GetIndex(), -1, -1, snap});
  Focus(quiz, added->NameEdit.get(), -1, -1);
  quiz.SetModified(true);
}

void AddQuestionCommand(TOutlineEditor& editor, const Focused& f) {
  TQuiz& quiz = editor.Quiz();
  TCategory* category = f.category;
  // The category is opened first so that the new question shows.
  if (!category->Expanded) category->SetExpanded(true);
  TQuestion* added = category->AddQuestion();
  added->SetType(quiz.NewQuestionType);
  // The focus stays until the new question takes it, so one undo removes the question and
  // brings the focus back.
  if (added->Type == kTrueFalse) {
    for (Msg text : {Msg::TrueAnswer, Msg::FalseAnswer}) {
      if (auto* ex = dynamic_cast<TAnswerEx*>(added->AddAnswer())) ex->TextEdit->SetText(Text(text));
    }
  }
  editor.ApplyAppearance();
  // The snapshot is taken after the answers were added, so it holds the whole new question.
  const int snap = TakeSnapshot(quiz, [added](pugi::xml_node item) { added->WriteXml(item, false); });
  quiz.UndoList.Push(TUndoAddRecord{category->GetIndex(), added->GetIndex(), -1, snap});
  Focus(quiz, added->QuestionEdit.get(), 0, 0);
  quiz.SetModified(true);
}

void AddAnswerCommand(TOutlineEditor& editor, const Focused& f) {
  TQuiz& quiz = editor.Quiz();
  TQuestion* question = f.question;
  if (!question || !question->CanAddAnswer()) return;
  // Expanding through ExecuteEditCommand also refreshes the appearance, scrolling and buttons
  // before the answer is added.
  if (!question->Expanded) editor.ExecuteEditCommand(TEditCommand::Expand);
  TAnswer* added = question->AddAnswer();
  if (!added) return;
  editor.ApplyAppearance();
  const int snap = TakeSnapshot(quiz, [added](pugi::xml_node item) { added->WriteXml(item, false); });
  quiz.UndoList.Push(TUndoAddRecord{f.category->GetIndex(), question->GetIndex(), added->GetIndex(), snap});
  Focus(quiz, FirstEdit(*added), 0, 0);
  quiz.SetModified(true);
}

// The focus goes to a neighbour first; the item's own delete leaves its undo record.
void DeleteCommand(TOutlineEditor& editor, const Focused& f) {
  TQuiz& quiz = editor.Quiz();
  TCategory* category = f.category;
  TQuestion* question = f.question;
  if (!question) {
    const int ci = category->GetIndex();
    // Deleting the only category clears the focus and then tells the editor that the outline is
    // empty.
    if (quiz.Categories.size() == 1) {
      editor.SetCurrentEdit(nullptr);
      quiz.DeleteCategory(ci);
      editor.OutlineEmptied();
    } else {
      // The first category hands the focus to the second one's name. Any other category steps back
      // to the end of the previous category.
      if (ci == 0) {
        Focus(quiz, quiz.Categories[1]->NameEdit.get(), -1, -1);
      } else {
        editor.ExecuteEditCommand(TEditCommand::PreviousItem);
      }
      quiz.DeleteCategory(ci);
    }
    quiz.SetModified(true);
  } else if (!f.answer) {
    // Deleting the scenario text only switches the scenario off.
    if (f.edit == question->ScenarioEdit.get()) {
      editor.ExecuteEditCommand(TEditCommand::ToggleScenario);
      return;
    }
    const int qi = question->GetIndex();
    // For the first question, NextQuestion focuses Questions[1]; an only question hands the focus
    // to the category name.
    if (qi == 0) {
      if (category->Questions.size() > 1) {
        editor.ExecuteEditCommand(TEditCommand::NextQuestion);
      } else {
        Focus(quiz, category->NameEdit.get(), -1, -1);
      }
    } else {
      editor.ExecuteEditCommand(TEditCommand::PreviousItem);
      // Stepping back from the question text may land on its own scenario, which is deleted along
      // with the question, so the step is taken twice.
      if (editor.CurrentEdit == question->ScenarioEdit.get()) editor.ExecuteEditCommand(TEditCommand::PreviousItem);
    }
    category->DeleteQuestion(qi);
    category->ExpandButton.Enabled = !category->Questions.empty();
    if (editor.CurrentEdit) editor.CurrentEdit->ActivateAt(-1, -1);
  } else if (question->Type != kTrueFalse) {
    const int ai = f.answer->GetIndex();
    editor.ExecuteEditCommand(TEditCommand::PreviousItem);
    question->DeleteAnswer(ai);
    if (editor.CurrentEdit) editor.CurrentEdit->ActivateAt(-1, -1);
  }
}

// The text above or below in outline order, keeping the caret column.
void StepToItem(TQuiz& quiz, TQEdit* e, bool previous) {
  TQEdit* target = previous ? PreviousOutlineEdit(quiz, e) : NextOutlineEdit(quiz, e);
  // The caret column is carried over. The line is -1 when moving up and 0 when moving down.
  if (target) Focus(quiz, target, previous ? -1 : 0, e->CaretColumn);
}

void ExpandCommand(TQuiz& quiz, const Focused& f) {
  f.category->SetExpanded(true);
  // Expanding a question also opens its category.
  if (f.question) f.question->SetExpanded(true);
  quiz.SetModified(true);
}

void CollapseCommand(const Focused& f) {
  TCategory* category = f.category;
  TQuestion* question = f.question;
  // On a category name this collapses the category. On a question's text it collapses the question
  // if open, else its category.
  if (!question) {
    if (category->Expanded) category->SetExpanded(false);
  } else if (question->Expanded) {
    question->SetExpanded(false);
  } else if (category->Expanded) {
    category->SetExpanded(false);
  }
}

// Moves the focused item one place up (delta -1) or down (+1) in its list, a question at the end
// of its category into the neighbouring one.
void MoveCommand(TOutlineEditor& editor, const Focused& f, int delta) {
  TQuiz& quiz = editor.Quiz();
  TCategory* category = f.category;
  TQuestion* question = f.question;
  TAnswer* answer = f.answer;
  bool moved = false;
  if (!question) {
    const int ci = category->GetIndex();
    moved = category->MoveBy(delta);
    if (moved) quiz.UndoList.Push(TUndoMoveRecord{ci, -1, -1, delta});
  } else if (!answer) {
    const int qi = question->GetIndex();
    const int ci = category->GetIndex();
    // The caret is saved because a move across categories gives the question new editors.
    const int caret = f.edit->CaretPos;
    // MoveBy fails at either end of the list; the question then crosses into the neighbouring
    // category.
    if (question->MoveBy(delta)) {
      moved = true;
      quiz.UndoList.Push(TUndoMoveRecord{ci, qi, -1, delta});
    } else if (TQuestion* q2 = MoveQuestionAcross(quiz, *question, delta)) {
      moved = true;
      editor.ApplyAppearance();
      // CurrentEdit is set directly: MoveQuestionAcross already cleared the focus, so no focus
      // record is pushed.
      editor.CurrentEdit = q2->QuestionEdit.get();
      q2->QuestionEdit->SetActive(true);
      q2->QuestionEdit->SetCaretPos(caret);
      quiz.SetModified(true);
    }
  } else {
    const int ai = answer->GetIndex();
    moved = answer->MoveBy(delta);
    if (moved) quiz.UndoList.Push(TUndoMoveRecord{category->GetIndex(), question->GetIndex(), ai, delta});
  }
  if (moved) {
    editor.ApplyAppearance();
    // The caret is set again at its own position after the rows have moved.
    if (editor.CurrentEdit) editor.CurrentEdit->SetCaretPos(editor.CurrentEdit->CaretPos);
    // The host's property panel is shown again after a category or question moves, but not after
    // an answer moves.
    if (!answer && quiz.Host) quiz.Host->ShowPropertyPanel();
  }
}

void ClickAnswerMarkCommand(const Focused& f) {
  if (!f.answer) return;
  // This acts like pressing the answer's mark, which reports a click only while the mark is
  // enabled.
  if (TQControl* glyph = f.answer->GetGlyph()) glyph->MouseDown();
}

// The question before (step -1) or after (+1) the focused one, across categories that show
// their questions.
void StepToQuestion(TQuiz& quiz, const Focused& f, int step) {
  TQuestion* question = f.question;
  if (!question) return;
  TCategory* category = f.category;
  TQuestion* target = nullptr;
  const int qi = question->GetIndex();
  const int ci = category->GetIndex();
  // Inside the category this steps directly. Otherwise the categories are scanned in the step's
  // direction for one that is expanded and has questions. For example, from question 0 of category
  // 2 with step -1, categories 1 and then 0 are checked, and the last question of the first match
  // is taken.
  if (qi + step >= 0 && qi + step < static_cast<int>(category->Questions.size())) {
    target = category->Questions[qi + step].get();
  } else {
    for (int i = ci + step; i >= 0 && i < static_cast<int>(quiz.Categories.size()); i += step) {
      if (OpenWithQuestions(*quiz.Categories[i])) {
        target = step < 0 ? quiz.Categories[i]->Questions.back().get() : quiz.Categories[i]->Questions.front().get();
        break;
      }
    }
  }
  if (target) Focus(quiz, target->QuestionEdit.get(), -1, -1);
}

void ToggleScenarioCommand(TOutlineEditor& editor, const Focused& f) {
  TQuiz& quiz = editor.Quiz();
  TQuestion* question = f.question;
  if (!question) return;
  question->SetScenarioIncluded(!question->ScenarioIncluded);
  // Switching the scenario on also expands the item and focuses the scenario; switching it off
  // sends the focus to the question text.
  if (question->ScenarioIncluded) {
    editor.ExecuteEditCommand(TEditCommand::Expand);
    Focus(quiz, question->ScenarioEdit.get(), -1, -1);
  } else {
    Focus(quiz, question->QuestionEdit.get(), -1, -1);
  }
  quiz.SetModified(true);
}

// The first or last question of the quiz, its category opened.
void GoToEndQuestion(TQuiz& quiz, bool last) {
  TQuestion* target = nullptr;
  // For the first question, the front of the first non-empty category is kept. For the last, each
  // non-empty category overwrites the target, so the last one wins.
  for (auto& c : quiz.Categories) {
    if (c->Questions.empty()) continue;
    if (!last && !target) target = c->Questions.front().get();
    if (last) target = c->Questions.back().get();
  }
  if (target) {
    if (!target->Category->Expanded) target->Category->SetExpanded(true);
    Focus(quiz, target->QuestionEdit.get(), -1, -1);
  }
}

}  // namespace

void TOutlineEditor::ExecuteEditCommand(TEditCommand command) {
  TQEdit* e = CurrentEdit;
  // Only AddCategory works without a focused text.
  if (!e && command != TEditCommand::AddCategory) return;
  Focused f;
  if (e) f = {e, e->GetCategory(), e->GetQuestion(), e->GetAnswer()};
  switch (command) {
    case TEditCommand::AddCategory:
      AddCategoryCommand(*this);
      break;
    case TEditCommand::AddQuestion:
      AddQuestionCommand(*this, f);
      break;
    case TEditCommand::AddAnswer:
      AddAnswerCommand(*this, f);
      break;
    case TEditCommand::Delete:
      DeleteCommand(*this, f);
      break;
    case TEditCommand::PreviousItem:
    case TEditCommand::NextItem:
      StepToItem(quiz_, e, command == TEditCommand::PreviousItem);
      break;
    case TEditCommand::Expand:
      ExpandCommand(quiz_, f);
      break;
    case TEditCommand::Collapse:
      CollapseCommand(f);
      break;
    case TEditCommand::ExpandAll:
      ExpandAll(quiz_);
      break;
    case TEditCommand::CollapseAll:
      CollapseAll(quiz_);
      break;
    case TEditCommand::MoveUp:
    case TEditCommand::MoveDown:
      MoveCommand(*this, f, command == TEditCommand::MoveUp ? -1 : 1);
      break;
    case TEditCommand::ClickAnswerMark:
      ClickAnswerMarkCommand(f);
      break;
    case TEditCommand::PreviousQuestion:
    case TEditCommand::NextQuestion:
      StepToQuestion(quiz_, f, command == TEditCommand::PreviousQuestion ? -1 : 1);
      break;
    case TEditCommand::ToggleScenario:
      ToggleScenarioCommand(*this, f);
      break;
    case TEditCommand::FirstQuestion:
    case TEditCommand::LastQuestion:
      GoToEndQuestion(quiz_, command == TEditCommand::LastQuestion);
      break;
    default:
      break;
  }
  // Every command, including one that did nothing, ends by refreshing the appearance, scroll
  // range, caret visibility and edit buttons.
  ApplyAppearance();
  UpdateScrollRange();
  if (CurrentEdit) CurrentEdit->ScrollIntoView();
  if (quiz_.Host) quiz_.Host->UpdateEditButtons();
}

// ---- Duplicate

void TOutlineEditor::DuplicateItem() {
  TQEdit* e = CurrentEdit;
  if (!e) return;
  TQuestion* question = e->GetQuestion();
  TAnswer* answer = e->GetAnswer();
  // Answers of true/false questions are not duplicated.
  if (answer && question->Type != kTrueFalse) {
    pugi::xml_document doc;
    pugi::xml_node item = doc.append_child("item");
    answer->WriteXml(item, false);
    auto* source_choice = dynamic_cast<TAnswerRadioButton*>(answer);
    // The source's correct mark is captured before the copy is added and read, and is set again
    // afterwards, so the source keeps it.
    const bool source_correct = source_choice && source_choice->Correct;
    TAnswer* copy = question->AddAnswer();
    if (copy) {
      // The answer is read from its own element under item, while a question copy reads item
      // itself.
      copy->ReadXml(item.child("answer"));
      // The copy gets fresh ids so it shares none with its source. A pair also gets a new match
      // id.
      copy->Id = question->NextAnswerId();
      if (auto* pair = dynamic_cast<TAnswerPair*>(copy)) pair->MatchId = question->NextAnswerId();
      if (source_correct) source_choice->SetCorrect(true);
      ApplyAppearance();
      const int snap = TakeSnapshot(quiz_, [copy](pugi::xml_node it) { copy->WriteXml(it, false); });
      quiz_.UndoList.Push(TUndoAddRecord{question->Category->GetIndex(), question->GetIndex(), copy->GetIndex(), snap});
      Focus(quiz_, FirstEdit(*copy), -1, -1);
    }
  } else if (question && !answer && e == question->QuestionEdit.get()) {
    pugi::xml_document doc;
    pugi::xml_node item = doc.append_child("item");
    question->WriteXml(item, false);
    TCategory* category = question->Category;
    TQuestion* copy = category->AddQuestion();
    // The id AddQuestion gave the copy is kept, because ReadXml would take the source's id.
    const int id = copy->Id;
    copy->ReadXml(item);
    copy->Id = id;
    // A picture is copied to the copy's own media file, overwriting any existing file there; a
    // failure is left in ec and ignored.
    if (question->MediaType == TMediaType::Picture) {
      std::error_code ec;
      std::filesystem::copy_file(question->GetMediaFileName(), copy->GetMediaFileName(),
                                 std::filesystem::copy_options::overwrite_existing, ec);
    }
    ApplyAppearance();
    const int snap = TakeSnapshot(quiz_, [copy](pugi::xml_node it) { copy->WriteXml(it, false); });
    quiz_.UndoList.Push(TUndoAddRecord{category->GetIndex(), copy->GetIndex(), -1, snap});
    Focus(quiz_, copy->QuestionEdit.get(), -1, -1);
  }
  // Whatever was focused, the current editor is activated again before the redraw and caret
  // update.
  if (CurrentEdit) CurrentEdit->ActivateAt(-1, -1);
  Redraw();
  ShowEditCaret();
  if (quiz_.Host) quiz_.Host->UpdateEditButtons();
  quiz_.SetModified(true);
}

}  // namespace zv
