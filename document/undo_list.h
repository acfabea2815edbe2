#pragma once
// The quiz's undo list: entries of a kind with a record of 32-bit fields, and a private XML
// document of snapshots ("quiz/items/item") from which deleted items are re-created.

#include <cstdint>
#include <pugixml.hpp>
#include <vector>

namespace zv {

enum UndoKind : int {
  kUndoFocus = 1,
  kUndoDelete = 2,
  kUndoExpand = 3,
  kUndoCollapse = 4,
  kUndoAdd = 9,
  kUndoOperation = 11,
  kUndoTextEdit = 12,
  kUndoMove = 13,  // an item moved within its list or into another category
};

// Operations of an operation record.
enum UndoOperation : int { kOpExpand = 7, kOpCollapse = 8, kOpCorrectMark = 13 };

struct TUndoEntry {
  int Kind = 0;
  std::vector<std::int32_t> Data;  // the record's fields in order; empty for none
};

class TUndoList {
 public:
  TUndoList();
  TUndoList(const TUndoList&) = delete;
  TUndoList& operator=(const TUndoList&) = delete;

  void Clear();
  // Drops every entry after the cursor, appends this one and returns its index.
  int Push(int kind, std::vector<std::int32_t> data);
  bool CanUndo() const { return Cursor >= 0; }
  bool CanRedo() const { return Cursor >= 0 && Cursor < static_cast<int>(Entries.size()) - 1; }
  int CurrentKind() const;
  // The record at the cursor (nullptr when none); the cursor moves back by one.
  const std::vector<std::int32_t>* StepBack();

  // A new snapshot element and its index.
  pugi::xml_node AddSnapshot(int& index);
  pugi::xml_node Snapshot(int index) const;
  pugi::xml_node Items() const;

  std::vector<TUndoEntry> Entries;
  int Cursor = -1;
  // While set (an undo step is running), Push records nothing and returns -1.
  bool Suspended = false;

 private:
  pugi::xml_document snapshots_;
};

}  // namespace zv
