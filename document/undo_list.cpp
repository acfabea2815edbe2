/*
 * Keeps a linear undo history with a cursor, beside a private XML document whose "quiz/items"
 * element holds snapshots addressed by position. Clear must run before Items() or AddSnapshot,
 * because they expect that element to exist.
 */
#include "document/undo_list.h"

#include <utility>

namespace zv {

TUndoList::TUndoList() { Clear(); }

void TUndoList::Clear() {
  Entries.clear();
  Cursor = -1;
  snapshots_.reset();
  snapshots_.append_child("quiz").append_child("items");
}

int TUndoList::Push(TUndoRecord record) {
  if (Suspended) return -1;
  // This drops every redo entry. For example, with Cursor 2 and five entries, the list is cut to
  // three, the new record lands at index 3, and Cursor becomes 3.
  Entries.resize(static_cast<std::size_t>(Cursor + 1));
  Entries.push_back(std::move(record));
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

pugi::xml_node TUndoList::Items() const { return snapshots_.document_element().child("items"); }

pugi::xml_node TUndoList::AddSnapshot(int& index) {
  pugi::xml_node items = Items();
  pugi::xml_node item = items.append_child("item");
  // The index is counted over all children of items, which is the same count Snapshot walks, so
  // looking up the new index returns this element.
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
