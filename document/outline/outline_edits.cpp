// The outline editor's structural edits, each with what takes it back and what does it again side
// by side: a command leaves its record on the quiz's undo list, undo replays the records backwards
// and redo does the entries an undo took back again, forwards. Every record is checked against the
// outline as it is then; a record that no longer fits is skipped, never applied to another item.
// Nothing is recorded while an undo or redo step runs.
//
// In this file, in order: finding items by their recorded addresses and the editors of their rows,
// the outline order of texts, focusing, and recreating, removing and moving items; then one part per
// edit, each under its "----" line with its command, its Undo and its Redo: the focus, adding
// (categories, questions, answers, duplicates), deleting, opening and closing, moving, answer marks,
// text changes; then the commands that record nothing (stepping, the scenario, opening everything);
// last the entry points: ExecuteEditCommand, and the undo and redo steps.
#include <algorithm>
#include <system_error>
#include <variant>

#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/model/quiz_host.h"
#include "document/outline/char_metrics.h"
#include "document/outline/outline_editor.h"
#include "document/outline/outline_rows.h"
#include "document/text/xml_nodes.h"
#include "platform/strings.h"

namespace zv {

namespace {

// ---- Items at recorded addresses, the editors of their rows, the outline order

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

// The editors of an item's row, and opening or closing it the way the outline does.
TQEdit* NameEdit(const TCategory& c) { return &Outline(*c.Quiz).Row(c).NameEdit; }
TQEdit* QuestionEdit(const TQuestion& q) { return &Outline(*q.GetQuiz()).Row(q).QuestionEdit; }
TQEdit* ScenarioEdit(const TQuestion& q) { return &Outline(*q.GetQuiz()).Row(q).ScenarioEdit; }
std::vector<TQEdit*> AnswerEdits(const TAnswer& a) { return Outline(*a.GetQuiz()).Row(a).Edits(); }
void SetOpen(TCategory& c, bool value) { Outline(*c.Quiz).SetExpanded(c, value); }
void SetOpen(TQuestion& q, bool value) { Outline(*q.GetQuiz()).SetExpanded(q, value); }

// Where an editor sits: indexes and the text part (0 main text, 1 scenario or a pair's choice,
// 2 a pair's match).
struct EditPlace {
  int category = -1;
  int question = -1;
  int answer = -1;
  int part = 0;
};

EditPlace PlaceOf(const TQEdit* e) {
  EditPlace p;
  if (!e) return p;
  if (TCategory* c = e->GetCategory()) p.category = c->GetIndex();
  if (TQuestion* q = e->GetQuestion()) {
    p.question = q->GetIndex();
    if (&e->Doc == &q->ScenarioText) p.part = 1;
  }
  if (TAnswer* a = e->GetAnswer()) {
    p.answer = a->GetIndex();
    if (auto* pair = dynamic_cast<TAnswerPair*>(a)) p.part = &e->Doc == &pair->MatchText ? 2 : 1;
  }
  return p;
}

TQEdit* FirstEdit(TAnswer& a) { return AnswerEdits(a).front(); }

// The same text of another answer: a pair's match goes to the match, everything else to the first.
TQEdit* SameEdit(TAnswer& a, int part) {
  std::vector<TQEdit*> edits = AnswerEdits(a);
  return part == 2 && edits.size() == 2 ? edits[1] : edits[0];
}

TQEdit* QuestionStart(TQuestion& q) { return q.ScenarioShown() ? ScenarioEdit(q) : QuestionEdit(q); }

TQEdit* QuestionEnd(TQuestion& q) {
  if (q.Expanded && !q.Answers.empty()) return FirstEdit(*q.Answers.back());
  return QuestionEdit(q);
}

bool OpenWithQuestions(const TCategory& c) { return c.Expanded && !c.Questions.empty(); }

TQEdit* AfterQuestion(TQuiz& quiz, TQuestion& q) {
  TCategory& c = *q.Category;
  const int qi = q.GetIndex();
  if (qi + 1 < static_cast<int>(c.Questions.size())) return QuestionStart(*c.Questions[qi + 1]);
  for (std::size_t i = c.GetIndex() + 1; i < quiz.Categories.size(); ++i) {
    if (OpenWithQuestions(*quiz.Categories[i])) return QuestionStart(*quiz.Categories[i]->Questions.front());
  }
  return nullptr;
}

TQEdit* BeforeQuestion(TQuiz& quiz, TQuestion& q) {
  TCategory& c = *q.Category;
  const int qi = q.GetIndex();
  if (qi > 0) return QuestionEnd(*c.Questions[qi - 1]);
  for (int i = c.GetIndex() - 1; i >= 0; --i) {
    if (OpenWithQuestions(*quiz.Categories[i])) return QuestionEnd(*quiz.Categories[i]->Questions.back());
  }
  return nullptr;
}

TQEdit* NextOutlineEdit(TQuiz& quiz, TQEdit* e) {
  if (!e) return nullptr;
  TCategory* c = e->GetCategory();
  TQuestion* q = e->GetQuestion();
  TAnswer* a = e->GetAnswer();
  if (!q) {
    if (OpenWithQuestions(*c)) return QuestionStart(*c->Questions.front());
    const std::size_t ci = c->GetIndex() + 1;
    return ci < quiz.Categories.size() ? NameEdit(*quiz.Categories[ci]) : nullptr;
  }
  if (!a) {
    if (&e->Doc == &q->ScenarioText) return QuestionEdit(*q);
    if (q->Expanded && !q->Answers.empty()) return FirstEdit(*q->Answers.front());
    return AfterQuestion(quiz, *q);
  }
  const int ai = a->GetIndex();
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
    return OpenWithQuestions(prev) ? QuestionEnd(*prev.Questions.back()) : NameEdit(prev);
  }
  if (!a) {
    if (&e->Doc == &q->QuestionText && q->ScenarioShown()) return ScenarioEdit(*q);
    return BeforeQuestion(quiz, *q);
  }
  const int ai = a->GetIndex();
  if (ai > 0) return SameEdit(*q->Answers[ai - 1], PlaceOf(e).part);
  return QuestionEdit(*q);
}

// ---- Focusing, recreating, removing and moving items

void Focus(TQuiz& quiz, TQEdit* e, int line, int column) {
  if (!e) return;
  Outline(quiz).SetCurrentEdit(e);
  e->ActivateAt(line, column);
}

// Focus without a record: the undo restores where it was.
void FocusDirect(TQuiz& quiz, TQEdit* e, int caret) {
  if (Outline(quiz).CurrentEdit && Outline(quiz).CurrentEdit != e) Outline(quiz).CurrentEdit->SetActive(false);
  Outline(quiz).CurrentEdit = e;
  e->SetActive(true);
  if (caret < 0) {
    e->ActivateAt(-1, -1);
  } else {
    e->SetCaretPos(caret);
  }
  e->ScrollIntoView();
}

void ClearFocusIf(TQuiz& quiz, bool belongs) {
  if (!belongs || !Outline(quiz).CurrentEdit) return;
  Outline(quiz).CurrentEdit->SetActive(false);
  Outline(quiz).CurrentEdit = nullptr;
}

// A snapshot of a new item on the undo list's document; returns its index.
template <class Write>
int TakeSnapshot(TQuiz& quiz, Write write) {
  int index = -1;
  pugi::xml_node item = quiz.UndoList.AddSnapshot(index);
  write(item);
  return index;
}

// The format runs written beside an "answer" element go back into the texts with those ids.
void ReadAnswerRuns(TAnswer& answer, pugi::xml_node item) {
  std::vector<TFormattedText*> texts = answer.Texts();
  auto* pair = dynamic_cast<TAnswerPair*>(&answer);
  for (pugi::xml_node fmt : item.children("answer_fmt")) {
    const int id = IntAttr(fmt, "id", 0);
    TFormattedText* target = nullptr;
    if (id == answer.Id) target = texts[0];
    if (pair && id == pair->MatchId) target = &pair->MatchText;
    if (target && target->AllowFormatting) target->ReadFormatXml(fmt);
  }
}

template <class T>
void MoveInList(const TQuiz& quiz, std::vector<std::unique_ptr<T>>& list, int from, int to) {
  if (from == to) return;
  auto item = std::move(list[from]);
  list.erase(list.begin() + from);
  list.insert(list.begin() + to, std::move(item));
  quiz.ShapeChanged();
}

// The text a focus record names, with its category and question expanded so it shows.
TQEdit* RecordedEdit(TQuiz& quiz, const TUndoFocusRecord& r) {
  if (r.Answer >= 0) {
    TAnswer* answer = AnswerAt(quiz, r.Category, r.Question, r.Answer);
    if (!answer) return nullptr;
    std::vector<TQEdit*> edits = AnswerEdits(*answer);
    SetOpen(*answer->Question->Category, true);
    SetOpen(*answer->Question, true);
    return r.Part == 2 && edits.size() == 2 ? edits[1] : edits[0];
  }
  if (r.Question >= 0) {
    TQuestion* question = QuestionAt(quiz, r.Category, r.Question);
    if (!question) return nullptr;
    SetOpen(*question->Category, true);
    if (r.Part == 1 && !question->ScenarioShown()) SetOpen(*question, true);
    return r.Part == 1 && question->ScenarioIncluded ? ScenarioEdit(*question) : QuestionEdit(*question);
  }
  TCategory* category = CategoryAt(quiz, r.Category);
  return category ? NameEdit(*category) : nullptr;
}

// Puts a deleted or added item back from its snapshot at its address. Returns the main text of a
// category or question that is now the only one in its list (it takes the focus), else nullptr.
TQEdit* Recreate(TQuiz& quiz, int c, int q, int a, pugi::xml_node item) {
  if (q < 0 && a < 0) {
    const int at = std::clamp(c, 0, static_cast<int>(quiz.Categories.size()));
    auto created = std::make_unique<TCategory>(&quiz);
    TCategory* category = created.get();
    quiz.Categories.insert(quiz.Categories.begin() + at, std::move(created));
    quiz.ShapeChanged();
    category->ReadXml(item);
    quiz.LastCategoryId = std::max(quiz.LastCategoryId, category->Id);
    Outline(quiz).ApplyAppearance();
    return quiz.Categories.size() == 1 ? NameEdit(*category) : nullptr;
  }
  if (a < 0) {
    TCategory* category = CategoryAt(quiz, c);
    if (!category) return nullptr;
    TQuestion* question = category->AddQuestion();
    question->ReadXml(item);
    quiz.LastQuestionId = std::max(quiz.LastQuestionId, question->Id);
    MoveInList(quiz, category->Questions, question->GetIndex(), std::clamp(q, 0, int(category->Questions.size()) - 1));
    Outline(quiz).ApplyAppearance();
    if (category->Questions.size() != 1) return nullptr;
    SetOpen(*category, true);
    return QuestionEdit(*question);
  }
  TQuestion* question = QuestionAt(quiz, c, q);
  if (!question) return nullptr;
  std::unique_ptr<TAnswer> created = question->CreateAnswer();
  if (!created) return nullptr;
  TAnswer* answer = created.get();
  const int at = std::clamp(a, 0, static_cast<int>(question->Answers.size()));
  question->Answers.insert(question->Answers.begin() + at, std::move(created));
  quiz.ShapeChanged();
  answer->ReadXml(item.child("answer"));
  ReadAnswerRuns(*answer, item);
  question->LastAnswerId = std::max(question->LastAnswerId, answer->Id);
  Outline(quiz).ApplyAppearance();
  return nullptr;
}

// Removes the item at the address; the focus goes first when it is inside the item.
void RemoveItem(TQuiz& quiz, int c, int q, int a) {
  if (a >= 0) {
    TAnswer* answer = AnswerAt(quiz, c, q, a);
    if (!answer) return;
    ClearFocusIf(quiz, Outline(quiz).CurrentEdit && Outline(quiz).CurrentEdit->GetAnswer() == answer);
    answer->Question->DeleteAnswer(a);
  } else if (q >= 0) {
    TQuestion* question = QuestionAt(quiz, c, q);
    if (!question) return;
    ClearFocusIf(quiz, Outline(quiz).CurrentEdit && Outline(quiz).CurrentEdit->GetQuestion() == question);
    question->Category->DeleteQuestion(q);
  } else {
    TCategory* category = CategoryAt(quiz, c);
    if (!category) return;
    ClearFocusIf(quiz, Outline(quiz).CurrentEdit && Outline(quiz).CurrentEdit->GetCategory() == category);
    quiz.DeleteCategory(c);
    if (quiz.Categories.empty()) Outline(quiz).OutlineEmptied();
  }
  quiz.SetModified(true);
}

// The focused text and the items it lies in, as a command finds them.
struct Focused {
  TQEdit* edit = nullptr;
  TCategory* category = nullptr;
  TQuestion* question = nullptr;
  TAnswer* answer = nullptr;
};

void UndoStep(TQuiz& quiz);

}  // namespace

// ---- The focus: moving it between editors leaves a focus record

TUndoFocusRecord FocusRecordOf(const TQEdit& edit) {
  const EditPlace p = PlaceOf(&edit);
  return TUndoFocusRecord{p.category, p.question, p.answer, p.part, edit.CaretPos};
}

void TOutlineEditor::SetCurrentEdit(TQEdit* edit) {
  if (edit == CurrentEdit) return;
  if (CurrentEdit) {
    quiz_.UndoList.Push(FocusRecordOf(*CurrentEdit));
    CurrentEdit->SetActive(false);
  }
  CurrentEdit = edit;
  if (edit) edit->SetActive(true);
}

namespace {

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

void Redo(TQuiz& quiz, const TUndoFocusRecord& r, const TRedoNote& note) {
  if (!note.HadFocus) {
    ClearFocusIf(quiz, true);
  } else if (TQEdit* target = RecordedEdit(quiz, note.Focus)) {
    FocusDirect(quiz, target, note.Focus.Caret);
  }
  // What the undo opened to show the text closes again.
  if (TQuestion* question = QuestionAt(quiz, r.Category, r.Question); question && (note.Opened & 2)) {
    SetOpen(*question, false);
  }
  if (TCategory* category = CategoryAt(quiz, r.Category); category && (note.Opened & 1)) SetOpen(*category, false);
}

// ---- Adding a category, question or answer

void AddCategoryCommand(TOutlineEditor& editor) {
  TQuiz& quiz = editor.Quiz();
  TCategory* added = quiz.AddCategory();
  editor.ApplyAppearance();
  const int snap = TakeSnapshot(quiz, [added](pugi::xml_node item) { added->WriteXml(item, false); });
  quiz.UndoList.Push(TUndoAddRecord{added->GetIndex(), -1, -1, snap});
  Focus(quiz, NameEdit(*added), -1, -1);
  quiz.SetModified(true);
}

void AddQuestionCommand(TOutlineEditor& editor, const Focused& f) {
  TQuiz& quiz = editor.Quiz();
  TCategory* category = f.category;
  if (!category->Expanded) SetOpen(*category, true);
  TQuestion* added = category->AddQuestion();
  added->SetType(quiz.NewQuestionType);
  // The focus stays until the new question takes it, so one undo removes the question and
  // brings the focus back.
  if (added->Type == kTrueFalse) {
    for (Msg text : {Msg::TrueAnswer, Msg::FalseAnswer}) {
      if (auto* ex = dynamic_cast<TAnswerEx*>(added->AddAnswer())) ex->AnswerText.SetText(Text(text));
    }
  }
  editor.ApplyAppearance();
  const int snap = TakeSnapshot(quiz, [added](pugi::xml_node item) { added->WriteXml(item, false); });
  quiz.UndoList.Push(TUndoAddRecord{category->GetIndex(), added->GetIndex(), -1, snap});
  Focus(quiz, QuestionEdit(*added), 0, 0);
  quiz.SetModified(true);
}

void AddAnswerCommand(TOutlineEditor& editor, const Focused& f) {
  TQuiz& quiz = editor.Quiz();
  TQuestion* question = f.question;
  if (!question || !question->CanAddAnswer()) return;
  if (!question->Expanded) editor.ExecuteEditCommand(TEditCommand::Expand);
  TAnswer* added = question->AddAnswer();
  if (!added) return;
  editor.ApplyAppearance();
  const int snap = TakeSnapshot(quiz, [added](pugi::xml_node item) { added->WriteXml(item, false); });
  quiz.UndoList.Push(TUndoAddRecord{f.category->GetIndex(), question->GetIndex(), added->GetIndex(), snap});
  Focus(quiz, FirstEdit(*added), 0, 0);
  quiz.SetModified(true);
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

void Redo(TQuiz& quiz, const TUndoAddRecord& r, const TRedoNote& note) {
  pugi::xml_node item = quiz.UndoList.Snapshot(note.Snapshot >= 0 ? note.Snapshot : r.Snapshot);
  if (!item) return;
  Recreate(quiz, r.Category, r.Question, r.Answer, item);
  quiz.SetModified(true);
}

}  // namespace

// Duplicating leaves the same record as adding.
void TOutlineEditor::DuplicateItem() {
  TQEdit* e = CurrentEdit;
  if (!e) return;
  TQuestion* question = e->GetQuestion();
  TAnswer* answer = e->GetAnswer();
  if (answer && question->Type != kTrueFalse) {
    pugi::xml_document doc;
    pugi::xml_node item = doc.append_child("item");
    answer->WriteXml(item, false);
    auto* source_choice = dynamic_cast<TAnswerRadioButton*>(answer);
    const bool source_correct = source_choice && source_choice->Correct;
    TAnswer* copy = question->AddAnswer();
    if (copy) {
      copy->ReadXml(item.child("answer"));
      copy->Id = question->NextAnswerId();
      if (auto* pair = dynamic_cast<TAnswerPair*>(copy)) pair->MatchId = question->NextAnswerId();
      if (source_correct) source_choice->SetCorrect(true);
      ApplyAppearance();
      const int snap = TakeSnapshot(quiz_, [copy](pugi::xml_node it) { copy->WriteXml(it, false); });
      quiz_.UndoList.Push(TUndoAddRecord{question->Category->GetIndex(), question->GetIndex(), copy->GetIndex(), snap});
      Focus(quiz_, FirstEdit(*copy), -1, -1);
    }
  } else if (question && !answer && &e->Doc == &question->QuestionText) {
    pugi::xml_document doc;
    pugi::xml_node item = doc.append_child("item");
    question->WriteXml(item, false);
    TCategory* category = question->Category;
    TQuestion* copy = category->AddQuestion();
    const int id = copy->Id;
    copy->ReadXml(item);
    copy->Id = id;
    if (question->MediaType == TMediaType::Picture) {
      std::error_code ec;
      std::filesystem::copy_file(question->GetMediaFileName(), copy->GetMediaFileName(),
                                 std::filesystem::copy_options::overwrite_existing, ec);
    }
    ApplyAppearance();
    const int snap = TakeSnapshot(quiz_, [copy](pugi::xml_node it) { copy->WriteXml(it, false); });
    quiz_.UndoList.Push(TUndoAddRecord{category->GetIndex(), copy->GetIndex(), -1, snap});
    Focus(quiz_, QuestionEdit(*copy), -1, -1);
  }
  if (CurrentEdit) CurrentEdit->ActivateAt(-1, -1);
  Redraw();
  ShowEditCaret();
  if (quiz_.Host) quiz_.Host->UpdateEditButtons();
  quiz_.SetModified(true);
}

namespace {

// ---- Deleting: the item's own delete (TQuiz::DeleteCategory, TCategory::DeleteQuestion,
// TQuestion::DeleteAnswer) snapshots it and leaves the record

// The focus goes to a neighbour first; the item's own delete leaves its undo record.
void DeleteCommand(TOutlineEditor& editor, const Focused& f) {
  TQuiz& quiz = editor.Quiz();
  TCategory* category = f.category;
  TQuestion* question = f.question;
  if (!question) {
    const int ci = category->GetIndex();
    if (quiz.Categories.size() == 1) {
      editor.SetCurrentEdit(nullptr);
      quiz.DeleteCategory(ci);
      editor.OutlineEmptied();
    } else {
      if (ci == 0) {
        Focus(quiz, NameEdit(*quiz.Categories[1]), -1, -1);
      } else {
        editor.ExecuteEditCommand(TEditCommand::PreviousItem);
      }
      quiz.DeleteCategory(ci);
    }
    quiz.SetModified(true);
  } else if (!f.answer) {
    if (&f.edit->Doc == &question->ScenarioText) {
      editor.ExecuteEditCommand(TEditCommand::ToggleScenario);
      return;
    }
    const int qi = question->GetIndex();
    if (qi == 0) {
      if (category->Questions.size() > 1) {
        editor.ExecuteEditCommand(TEditCommand::NextQuestion);
      } else {
        Focus(quiz, NameEdit(*category), -1, -1);
      }
    } else {
      editor.ExecuteEditCommand(TEditCommand::PreviousItem);
      if (editor.CurrentEdit == ScenarioEdit(*question)) editor.ExecuteEditCommand(TEditCommand::PreviousItem);
    }
    category->DeleteQuestion(qi);
    if (editor.CurrentEdit) editor.CurrentEdit->ActivateAt(-1, -1);
  } else if (question->Type != kTrueFalse) {
    const int ai = f.answer->GetIndex();
    editor.ExecuteEditCommand(TEditCommand::PreviousItem);
    question->DeleteAnswer(ai);
    if (editor.CurrentEdit) editor.CurrentEdit->ActivateAt(-1, -1);
  }
}

void Undo(TQuiz& quiz, const TUndoDeleteRecord& r, TRedoNote&) {
  pugi::xml_node item = quiz.UndoList.Snapshot(r.Snapshot);
  if (!item) return;
  const bool answer = r.Question >= 0 && r.Answer >= 0;
  if (answer && !QuestionAt(quiz, r.Category, r.Question)) return;
  if (!answer && r.Question >= 0 && !CategoryAt(quiz, r.Category)) return;
  if (TQEdit* only = Recreate(quiz, r.Category, r.Question, r.Answer, item)) {
    FocusDirect(quiz, only, -1);
    Outline(quiz).ShowEditCaret();
    return;
  }
  UndoStep(quiz);
}

void Redo(TQuiz& quiz, const TUndoDeleteRecord& r, const TRedoNote&) {
  RemoveItem(quiz, r.Category, r.Question, r.Answer);
}

}  // namespace

// ---- Opening and closing with an expand button

void TCategoryRow::ToggleExpanded() {
  outline_.SetExpanded(Item, !Item.Expanded);
  outline_.AddUndoRecord(ExpandButtonRecord(Item.Expanded, Item.GetIndex(), -1));
  outline_.Redraw();
  outline_.UpdateScrollRange();
}

void TQuestionRow::ToggleExpanded() {
  outline_.SetExpanded(Item, !Item.Expanded);
  outline_.AddUndoRecord(ExpandButtonRecord(Item.Expanded, Item.Category->GetIndex(), Item.GetIndex()));
  outline_.Redraw();
  outline_.UpdateScrollRange();
}

namespace {

// Puts the category (question -1) or question back to how it was before its expand button was
// used, when the button is still enabled.
void RestoreExpanded(TQuiz& quiz, int c, int q, bool expand) {
  if (q < 0) {
    if (TCategory* category = CategoryAt(quiz, c); category && !category->Questions.empty()) {
      SetOpen(*category, expand);
    }
  } else if (TQuestion* question = QuestionAt(quiz, c, q); question && !question->Answers.empty()) {
    SetOpen(*question, expand);
  }
  quiz.SetModified(true);
}

void Undo(TQuiz& quiz, const TUndoExpandRecord& r, TRedoNote&) { RestoreExpanded(quiz, r.Category, r.Question, false); }

void Undo(TQuiz& quiz, const TUndoCollapseRecord& r, TRedoNote&) {
  RestoreExpanded(quiz, r.Category, r.Question, true);
}

void Redo(TQuiz& quiz, const TUndoExpandRecord& r, const TRedoNote&) {
  RestoreExpanded(quiz, r.Category, r.Question, true);
}

void Redo(TQuiz& quiz, const TUndoCollapseRecord& r, const TRedoNote&) {
  RestoreExpanded(quiz, r.Category, r.Question, false);
}

// ---- Moving an item within its list, or a question into the neighbouring category

// Moves the question into the neighbouring category (delta -1: to the end of the previous one,
// +1: to the start of the next one) through its XML, leaving one move record.
TQuestion* MoveQuestionAcross(TQuiz& quiz, TQuestion& q, int delta) {
  TCategory& from = *q.Category;
  const int ci = from.GetIndex();
  const int target = ci + delta;
  if (target < 0 || target >= static_cast<int>(quiz.Categories.size())) return nullptr;
  const int qi = q.GetIndex();
  pugi::xml_document doc;
  pugi::xml_node item = doc.append_child("item");
  q.WriteXml(item, false);
  quiz.UndoList.Suspended = true;
  Outline(quiz).SetCurrentEdit(nullptr);
  from.DeleteQuestion(qi);
  quiz.UndoList.Suspended = false;
  TCategory& to = *quiz.Categories[target];
  TQuestion* moved = to.AddQuestion();
  moved->ReadXml(item);
  if (delta > 0) {
    auto& list = to.Questions;
    std::rotate(list.begin(), list.end() - 1, list.end());
    quiz.ShapeChanged();
  }
  const int new_index = moved->GetIndex();
  quiz.UndoList.Push(TUndoMoveAcrossRecord{ci, qi, target, new_index});
  return moved;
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
    const int caret = f.edit->CaretPos;
    if (question->MoveBy(delta)) {
      moved = true;
      quiz.UndoList.Push(TUndoMoveRecord{ci, qi, -1, delta});
    } else if (TQuestion* q2 = MoveQuestionAcross(quiz, *question, delta)) {
      moved = true;
      editor.ApplyAppearance();
      editor.CurrentEdit = QuestionEdit(*q2);
      editor.CurrentEdit->SetActive(true);
      editor.CurrentEdit->SetCaretPos(caret);
      quiz.SetModified(true);
    }
  } else {
    const int ai = answer->GetIndex();
    moved = answer->MoveBy(delta);
    if (moved) quiz.UndoList.Push(TUndoMoveRecord{category->GetIndex(), question->GetIndex(), ai, delta});
  }
  if (moved) {
    editor.ApplyAppearance();
    if (editor.CurrentEdit) editor.CurrentEdit->SetCaretPos(editor.CurrentEdit->CaretPos);
    if (!answer && quiz.Host) quiz.Host->ShowPropertyPanel();
  }
}

// Takes the question at one address out and puts it into another category at an index there,
// the focus following it when it had it.
void MoveQuestionBetween(TQuiz& quiz, int from_c, int from_q, int to_c, int to_q) {
  TQuestion* moved = QuestionAt(quiz, from_c, from_q);
  TCategory* target = CategoryAt(quiz, to_c);
  if (!moved || !target) return;
  const bool had_focus = Outline(quiz).CurrentEdit && Outline(quiz).CurrentEdit->GetQuestion() == moved;
  const int caret = had_focus ? Outline(quiz).CurrentEdit->CaretPos : -1;
  pugi::xml_document doc;
  pugi::xml_node item = doc.append_child("item");
  moved->WriteXml(item, false);
  ClearFocusIf(quiz, had_focus);
  TCategory* home = moved->Category;
  home->DeleteQuestion(from_q);
  TQuestion* back = target->AddQuestion();
  back->ReadXml(item);
  MoveInList(quiz, target->Questions, back->GetIndex(), std::clamp(to_q, 0, int(target->Questions.size()) - 1));
  Outline(quiz).ApplyAppearance();
  if (had_focus) FocusDirect(quiz, QuestionEdit(*back), caret);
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

void Redo(TQuiz& quiz, const TUndoMoveRecord& r, const TRedoNote&) {
  if (r.Question < 0) {
    if (TCategory* category = CategoryAt(quiz, r.Category)) category->MoveBy(r.Delta);
  } else if (r.Answer < 0) {
    if (TQuestion* question = QuestionAt(quiz, r.Category, r.Question)) question->MoveBy(r.Delta);
  } else if (TAnswer* answer = AnswerAt(quiz, r.Category, r.Question, r.Answer)) {
    answer->MoveBy(r.Delta);
  }
}

void Undo(TQuiz& quiz, const TUndoMoveAcrossRecord& r, TRedoNote&) {
  MoveQuestionBetween(quiz, r.ToCategory, r.ToQuestion, r.FromCategory, r.FromQuestion);
}

void Redo(TQuiz& quiz, const TUndoMoveAcrossRecord& r, const TRedoNote&) {
  MoveQuestionBetween(quiz, r.FromCategory, r.FromQuestion, r.ToCategory, r.ToQuestion);
}

// ---- Answer marks: the answer's ClickMark leaves the record

void ClickAnswerMarkCommand(const Focused& f) {
  if (!f.answer) return;
  if (auto* choice = dynamic_cast<TAnswerChoice*>(f.answer)) choice->ClickMark();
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

void Undo(TQuiz& quiz, const TUndoMarkRecord& r, TRedoNote& note) {
  note.CorrectAnswer = MarkToRedo(quiz, r);
  ApplyMark(quiz, r.Category, r.Question, r.Answer);
}

void Redo(TQuiz& quiz, const TUndoMarkRecord& r, const TRedoNote& note) {
  ApplyMark(quiz, r.Category, r.Question, note.CorrectAnswer);
}

// ---- Text changes: the focused editor keeps the states (TQEdit::SaveUndoState leaves the record)

void Undo(TQuiz& quiz, const TUndoTextEditRecord&, TRedoNote& note) {
  if (!Outline(quiz).CurrentEdit || !Outline(quiz).CurrentEdit->CanUndo()) return;
  note.TextState = std::make_shared<const TQEditUndoItem>(Outline(quiz).CurrentEdit->StateForRedo());
  Outline(quiz).CurrentEdit->Undo();
}

void Redo(TQuiz& quiz, const TUndoTextEditRecord&, const TRedoNote& note) {
  if (Outline(quiz).CurrentEdit && note.TextState) Outline(quiz).CurrentEdit->RedoTo(*note.TextState);
}

// ---- Commands that record nothing of their own

// The text above or below in outline order, keeping the caret column.
void StepToItem(TQuiz& quiz, TQEdit* e, bool previous) {
  TQEdit* target = previous ? PreviousOutlineEdit(quiz, e) : NextOutlineEdit(quiz, e);
  if (target) Focus(quiz, target, previous ? -1 : 0, e->CaretColumn);
}

void ExpandCommand(TQuiz& quiz, const Focused& f) {
  SetOpen(*f.category, true);
  if (f.question) SetOpen(*f.question, true);
  quiz.SetModified(true);
}

void CollapseCommand(const Focused& f) {
  TCategory* category = f.category;
  TQuestion* question = f.question;
  if (!question) {
    if (category->Expanded) SetOpen(*category, false);
  } else if (question->Expanded) {
    SetOpen(*question, false);
  } else if (category->Expanded) {
    SetOpen(*category, false);
  }
}

void ExpandAll(TQuiz& quiz) {
  for (auto& c : quiz.Categories) {
    if (c->Expanded) {
      for (auto& q : c->Questions) SetOpen(*q, true);
    } else {
      SetOpen(*c, true);
    }
  }
  quiz.SetModified(true);
}

void CollapseAll(TQuiz& quiz) {
  for (auto& c : quiz.Categories) {
    if (!c->Expanded) continue;
    bool any = false;
    for (auto& q : c->Questions) {
      if (q->Expanded) {
        any = true;
        SetOpen(*q, false);
      }
    }
    if (!any) SetOpen(*c, false);
  }
  quiz.SetModified(true);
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
  if (target) Focus(quiz, QuestionEdit(*target), -1, -1);
}

void ToggleScenarioCommand(TOutlineEditor& editor, const Focused& f) {
  TQuiz& quiz = editor.Quiz();
  TQuestion* question = f.question;
  if (!question) return;
  question->SetScenarioIncluded(!question->ScenarioIncluded);
  if (question->ScenarioIncluded) {
    editor.ExecuteEditCommand(TEditCommand::Expand);
    Focus(quiz, ScenarioEdit(*question), -1, -1);
  } else {
    Focus(quiz, QuestionEdit(*question), -1, -1);
  }
  quiz.SetModified(true);
}

// The first or last question of the quiz, its category opened.
void GoToEndQuestion(TQuiz& quiz, bool last) {
  TQuestion* target = nullptr;
  for (auto& c : quiz.Categories) {
    if (c->Questions.empty()) continue;
    if (!last && !target) target = c->Questions.front().get();
    if (last) target = c->Questions.back().get();
  }
  if (target) {
    if (!target->Category->Expanded) SetOpen(*target->Category, true);
    Focus(quiz, QuestionEdit(*target), -1, -1);
  }
}

// ---- Undo and redo steps

// Steps back over the entry at the cursor and takes back what it records, noting where the focus
// was for a redo. The replay works on a copy, so nothing it does to the list can pull the record
// away underneath it.
void UndoStep(TQuiz& quiz) {
  const int index = quiz.UndoList.Cursor;
  const TUndoRecord* at = quiz.UndoList.StepBack();
  if (!at) return;
  const TUndoRecord record = *at;
  TRedoNote note;
  if (Outline(quiz).CurrentEdit) {
    note.HadFocus = true;
    note.Focus = FocusRecordOf(*Outline(quiz).CurrentEdit);
  }
  std::visit([&quiz, &note](const auto& r) { Undo(quiz, r, note); }, record);
  quiz.UndoList.Notes[index] = note;
}

void RedoStep(TQuiz& quiz) {
  const TUndoRecord* at = quiz.UndoList.StepForward();
  if (!at) return;
  const TUndoRecord record = *at;
  const TRedoNote note = quiz.UndoList.Notes[quiz.UndoList.Cursor];
  std::visit([&quiz, &note](const auto& r) { Redo(quiz, r, note); }, record);
}

}  // namespace

// ---- Entry points

void TOutlineEditor::ExecuteEditCommand(TEditCommand command) {
  TQEdit* e = CurrentEdit;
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
  ApplyAppearance();
  UpdateScrollRange();
  if (CurrentEdit) CurrentEdit->ScrollIntoView();
  if (quiz_.Host) quiz_.Host->UpdateEditButtons();
}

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
