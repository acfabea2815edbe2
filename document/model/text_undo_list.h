#pragma once
// The formatted-text editor's own undo list: the state before each change (text, caret, selection,
// format runs), with texts that only grew stored as the part that was added.

#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace zv {

enum TextUndoKind : int { kTextFormat = 1, kTextDelete = 2, kTextTyping = 3, kTextPaste = 4, kTextReplace = 5 };

struct TQEditUndoItem {
  int Kind = 0;
  std::string Text;  // 8-bit; with IsDelta only what follows the previous entry's full text
  std::int32_t CaretPos = 0;
  std::int32_t SelAnchor = -1;
  std::int32_t SelLength = 0;
  std::unique_ptr<pugi::xml_document> FormatRuns;  // one "fmt" element holding the runs
  bool IsDelta = false;
};

class TQEditUndoList {
 public:
  std::vector<TQEditUndoItem> Items;
  std::int32_t Cursor = -1;
  // The states undo replaced, newest last; redo brings them back. Emptied by every new change.
  std::vector<TQEditUndoItem> RedoStates;

  // Drops every entry after the cursor and every redo state, then appends (as a delta when the
  // last entry's full text is a non-empty prefix of the new one and the list holds two or more).
  void Push(TQEditUndoItem item);
  std::string GetFullText(int index) const;
  void Clear();
};

}  // namespace zv
