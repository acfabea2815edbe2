#pragma once
// The quiz's undo list: one typed record per entry, and a private XML document of snapshots
// ("quiz/items/item") from which deleted items are re-created.

#include <memory>
#include <pugixml.hpp>
#include <variant>
#include <vector>

#include "document/model/text_undo_list.h"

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

// Items are addressed by their outline indexes, -1 meaning none: question -1 in a category's
// record, answer -1 in a question's. Undoing checks every address against the outline as it is
// then and skips a record that no longer fits.

// The focus left this text: answer -1 for a category's or question's text, question -1 for a
// category's name. Part 0 is the item's main text, 1 a question's scenario or a pair's choice
// text, 2 a pair's match text.
struct TUndoFocusRecord {
  static constexpr UndoKind Kind = kUndoFocus;
  int Category = -1;
  int Question = -1;
  int Answer = -1;
  int Part = 0;
  int Caret = 0;
  bool operator==(const TUndoFocusRecord&) const = default;
};

// An item was deleted (kind 2) or added or duplicated (kind 9) at this address; its XML at that
// moment is the snapshot at that index of the snapshot document.
template <UndoKind K>
struct TUndoSnapshotRecord {
  static constexpr UndoKind Kind = K;
  int Category = -1;
  int Question = -1;
  int Answer = -1;
  int Snapshot = -1;
  bool operator==(const TUndoSnapshotRecord&) const = default;
};
using TUndoDeleteRecord = TUndoSnapshotRecord<kUndoDelete>;
using TUndoAddRecord = TUndoSnapshotRecord<kUndoAdd>;

// An expand button opened (kind 3) or closed (kind 4) its category (question -1) or question.
template <UndoKind K>
struct TUndoToggleRecord {
  static constexpr UndoKind Kind = K;
  int Category = -1;
  int Question = -1;
  bool operator==(const TUndoToggleRecord&) const = default;
};
using TUndoExpandRecord = TUndoToggleRecord<kUndoExpand>;
using TUndoCollapseRecord = TUndoToggleRecord<kUndoCollapse>;

// A correct mark of the question changed. Answer: for a check box the answer whose mark flipped;
// for a radio button the answer that was correct before, -1 when none was.
struct TUndoMarkRecord {
  static constexpr UndoKind Kind = kUndoOperation;
  int Category = -1;
  int Question = -1;
  int Answer = -1;
  bool operator==(const TUndoMarkRecord&) const = default;
};

// The focused text is about to change; its own undo list holds the state.
struct TUndoTextEditRecord {
  static constexpr UndoKind Kind = kUndoTextEdit;
  bool operator==(const TUndoTextEditRecord&) const = default;
};

// An item moved by Delta places within its list: the category itself when question is -1, the
// question when answer is -1, else the answer. The address is where it was before the move.
struct TUndoMoveRecord {
  static constexpr UndoKind Kind = kUndoMove;
  int Category = -1;
  int Question = -1;
  int Answer = -1;
  int Delta = 0;
  bool operator==(const TUndoMoveRecord&) const = default;
};

// A question moved from one category into the neighbouring one.
struct TUndoMoveAcrossRecord {
  static constexpr UndoKind Kind = kUndoMove;
  int FromCategory = -1;
  int FromQuestion = -1;
  int ToCategory = -1;
  int ToQuestion = -1;
  bool operator==(const TUndoMoveAcrossRecord&) const = default;
};

using TUndoRecord =
    std::variant<TUndoFocusRecord, TUndoDeleteRecord, TUndoExpandRecord, TUndoCollapseRecord, TUndoAddRecord,
                 TUndoMarkRecord, TUndoTextEditRecord, TUndoMoveRecord, TUndoMoveAcrossRecord>;

// The kind a record is listed under.
inline UndoKind UndoKindOf(const TUndoRecord& record) {
  return std::visit([](const auto& r) { return r.Kind; }, record);
}

// What an expand button leaves after it opened (expanded) or closed its category (question -1)
// or question.
inline TUndoRecord ExpandButtonRecord(bool expanded, int category, int question) {
  if (expanded) return TUndoExpandRecord{category, question};
  return TUndoCollapseRecord{category, question};
}

// What an undone entry needs to be done again that its record does not hold: the text that had
// the focus when the entry was undone (a focus entry goes back there), for a radio question's
// mark the answer that was correct, for a text change the text as it was, for an added item the
// snapshot of the item as the undo took it away.
struct TRedoNote {
  bool HadFocus = false;
  TUndoFocusRecord Focus;
  int CorrectAnswer = -1;
  int Snapshot = -1;
  // A focus entry's undo opened the recorded text's category (1) or question (2) to show it.
  int Opened = 0;
  std::shared_ptr<const TQEditUndoItem> TextState;
};

class TUndoList {
 public:
  TUndoList();
  TUndoList(const TUndoList&) = delete;
  TUndoList& operator=(const TUndoList&) = delete;

  void Clear();
  // Drops every entry after the cursor, appends this one and returns its index.
  int Push(TUndoRecord record);
  bool CanUndo() const { return Cursor >= 0; }
  // An undone step can be done again until the next push drops it.
  bool CanRedo() const { return !RedoGroups.empty(); }
  // The kind of the entry at the cursor, 0 when there is none.
  int CurrentKind() const;
  // The record at the cursor (nullptr when none); the cursor moves back by one.
  const TUndoRecord* StepBack();
  // The record after the cursor (nullptr when none); the cursor moves on to it.
  const TUndoRecord* StepForward();

  // The save point: the cursor when the quiz was last saved, opened or started. The quiz matches
  // its file while the cursor is there (focus entries between change nothing) and no change the
  // list does not record was made since.
  void MarkSaved();
  void LoseSavePoint() { SavePoint = kNoSavePoint; }
  bool AtSavePoint() const;
  // A pushed change that marks the quiz modified: the next "modified" is that entry's, not a
  // change outside the list.
  bool TakeRecordedChange();

  // A new snapshot element and its index.
  pugi::xml_node AddSnapshot(int& index);
  pugi::xml_node Snapshot(int index) const;
  pugi::xml_node Items() const;

  std::vector<TUndoRecord> Entries;
  // Filled for each entry as it is undone.
  std::vector<TRedoNote> Notes;
  // How many entries each undo step took back, the latest last; redo does them again in order.
  std::vector<int> RedoGroups;
  int Cursor = -1;
  static constexpr int kNoSavePoint = -2;
  int SavePoint = -1;
  // While set (an undo step is running), Push records nothing and returns -1.
  bool Suspended = false;

 private:
  pugi::xml_document snapshots_;
  bool recorded_change_ = false;
};

}  // namespace zv
