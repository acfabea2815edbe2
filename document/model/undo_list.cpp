#include "document/model/undo_list.h"

#include <algorithm>
#include <utility>

namespace zv {

TUndoList::TUndoList() { Clear(); }

void TUndoList::Clear() {
  Entries.clear();
  Notes.clear();
  RedoGroups.clear();
  Cursor = -1;
  SavePoint = -1;
  recorded_change_ = false;
  snapshots_.reset();
  snapshots_.append_child("quiz").append_child("items");
}

int TUndoList::Push(TUndoRecord record) {
  if (Suspended) return -1;
  // The entries after the cursor go; when the save point was among them it cannot be reached again.
  if (SavePoint > Cursor) SavePoint = kNoSavePoint;
  // Expand buttons record after they marked the quiz modified (that change already counted as one
  // outside the list); every other change records before it marks the quiz. Focus moves change
  // nothing.
  const UndoKind kind = UndoKindOf(record);
  if (kind != kUndoFocus && kind != kUndoExpand && kind != kUndoCollapse) recorded_change_ = true;
  Entries.resize(static_cast<std::size_t>(Cursor + 1));
  Notes.resize(Entries.size());
  RedoGroups.clear();
  Entries.push_back(std::move(record));
  Notes.emplace_back();
  Cursor = static_cast<int>(Entries.size()) - 1;
  return Cursor;
}

int TUndoList::CurrentKind() const {
  return Cursor >= 0 && Cursor < static_cast<int>(Entries.size()) ? UndoKindOf(Entries[Cursor]) : 0;
}

const TUndoRecord* TUndoList::StepBack() {
  if (Cursor < 0) return nullptr;
  const TUndoRecord* data = &Entries[Cursor];
  --Cursor;
  return data;
}

const TUndoRecord* TUndoList::StepForward() {
  if (Cursor + 1 >= static_cast<int>(Entries.size())) return nullptr;
  return &Entries[++Cursor];
}

void TUndoList::MarkSaved() {
  SavePoint = Cursor;
  recorded_change_ = false;
}

bool TUndoList::AtSavePoint() const {
  if (SavePoint == kNoSavePoint) return false;
  for (int i = std::min(Cursor, SavePoint) + 1; i <= std::max(Cursor, SavePoint); ++i) {
    if (UndoKindOf(Entries[i]) != kUndoFocus) return false;
  }
  return true;
}

bool TUndoList::TakeRecordedChange() { return std::exchange(recorded_change_, false); }

pugi::xml_node TUndoList::Items() const { return snapshots_.document_element().child("items"); }

pugi::xml_node TUndoList::AddSnapshot(int& index) {
  pugi::xml_node items = Items();
  pugi::xml_node item = items.append_child("item");
  index = static_cast<int>(std::distance(items.children().begin(), items.children().end())) - 1;
  return item;
}

pugi::xml_node TUndoList::Snapshot(int index) const {
  int i = 0;
  for (pugi::xml_node item : Items().children()) {
    if (i++ == index) return item;
  }
  return {};
}

}  // namespace zv
