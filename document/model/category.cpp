/*
 * Implements a quiz category: it owns its questions, finds its place in the quiz's list, and
 * writes and reads itself as XML. Every change to the question list or the outline calls the
 * quiz's ShapeChanged, and edits also mark the quiz modified. Deleting a question first stores its
 * XML snapshot on the quiz's undo list. Reading rebuilds the questions through AddQuestion and
 * keeps the quiz's last question id up to date.
 */
#include "document/model/category.h"

#include <algorithm>

#include "document/model/quiz.h"
#include "document/text/xml_nodes.h"

namespace zv {

// The category name is kept as plain text.
TCategory::TCategory(TQuiz* quiz) : Quiz(quiz) { NameText.AllowFormatting = false; }

// The editing side forgets the category as it goes, after its questions.
TCategory::~TCategory() {
  ClearQuestions();
  Quiz->Releasing(*this);
}

int TCategory::GetIndex() const {
  const auto& list = Quiz->Categories;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == this) return static_cast<int>(i);
  }
  return -1;
}

TQuestion* TCategory::AddQuestion() {
  auto question = std::make_unique<TQuestion>(this);
  TQuestion* added = question.get();
  TQuestion* current = Quiz->GetCurrentQuestion();
  auto at = Questions.end();
  // With A, B, C and B current, the new question lands between B and C; a current question in
  // another category, or none, appends.
  if (current && current->Category == this) {
    at = std::find_if(Questions.begin(), Questions.end(), [current](const auto& q) { return q.get() == current; });
    if (at != Questions.end()) ++at;
  }
  Questions.insert(at, std::move(question));
  Quiz->ShapeChanged();
  // The id is taken after insertion; ReadXml then overwrites it with the id in the file.
  added->Id = Quiz->NextQuestionId();
  return added;
}

bool TCategory::MoveBy(int delta) {
  const int index = GetIndex();
  const int target = index + delta;
  auto& list = Quiz->Categories;
  if (index < 0 || target < 0 || target >= static_cast<int>(list.size())) return false;
  std::swap(list[index], list[target]);
  Quiz->ShapeChanged();
  Quiz->SetModified(true);
  return true;
}

// No bounds check, so callers pass a valid index; erasing the unique_ptr destroys the question.
void TCategory::ReleaseQuestion(int index) {
  Questions.erase(Questions.begin() + index);
  Quiz->ShapeChanged();
}

void TCategory::DeleteQuestion(int index) {
  if (index < 0 || index >= static_cast<int>(Questions.size())) return;
  int snapshot = -1;
  // The snapshot is written in project form so format runs are kept, and the record is pushed
  // before release, while index still names the question.
  pugi::xml_node item = Quiz->UndoList.AddSnapshot(snapshot);
  Questions[index]->WriteXml(item, false);
  Quiz->UndoList.Push(TUndoDeleteRecord{GetIndex(), index, -1, snapshot});
  ReleaseQuestion(index);
  Quiz->SetModified(true);
}

void TCategory::ClearQuestions() {
  // Releasing from last to first keeps every index still to be released valid.
  for (int i = static_cast<int>(Questions.size()) - 1; i >= 0; --i) ReleaseQuestion(i);
}

void TCategory::SetExpanded(bool value) {
  if (value == Expanded) return;
  Expanded = value;
  Quiz->ShapeChanged();
  Quiz->SetModified(true);
}

void TCategory::WriteXml(pugi::xml_node element, bool for_player) {
  auto yn = [](bool v) { return v ? "y" : "n"; };
  AddAttr(element, "name", TextToXml(NameText.Text));
  AddAttr(element, "id", Id);
  AddAttr(element, "randomize", yn(Randomize));
  AddAttr(element, "includeall", yn(IncludeAll));
  AddAttr(element, "include", IncludeCount);
  AddAttr(element, "checkscore", yn(CheckScore));
  AddAttr(element, "passingscore", PassingScore);
  // Written as 1 or 0 rather than y/n, matching how ReadXml reads it.
  AddAttr(element, "expand", Expanded ? 1 : 0);
  for (auto& question : Questions) question->WriteXml(element.append_child("item"), for_player);
}

void TCategory::ReadXml(pugi::xml_node element) {
  if (pugi::xml_attribute a = AttrIgnoreCase(element, "name")) NameText.SetText(TextFromXml(a.value()));
  Id = IntAttr(element, "id", Id);
  Randomize = YesAttr(element, "randomize");
  IncludeAll = YesAttr(element, "includeall");
  CheckScore = YesAttr(element, "checkscore");
  // Missing attributes give 0 here, not the field defaults 1 and 100; a missing expand attribute
  // leaves the category open.
  IncludeCount = IntAttr(element, "include", 0);
  PassingScore = IntAttr(element, "passingscore", 0);
  // Set directly: reading is no edit, so no modified flag, undo entry or focus move.
  Expanded = IntAttr(element, "expand", 1) != 0;
  Quiz->ShapeChanged();
  // Every element child becomes a question whatever its name; text and comment nodes are skipped.
  for (pugi::xml_node child : element.children()) {
    if (child.type() != pugi::node_element) continue;
    TQuestion* question = AddQuestion();
    question->ReadXml(child);
    // Keeps LastQuestionId at least as large as every question id read.
    Quiz->LastQuestionId = std::max(Quiz->LastQuestionId, question->Id);
  }
}

}  // namespace zv
