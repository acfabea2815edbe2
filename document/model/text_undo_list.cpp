/*
 * Keeps the editor's undo states behind a cursor. A text that only extends the previous entry's
 * full text is stored as its added tail, and GetFullText rebuilds it by walking back to the
 * nearest whole entry.
 */
#include "document/model/text_undo_list.h"

namespace zv {

void TQEditUndoList::Push(TQEditUndoItem item) {
  Items.resize(static_cast<std::size_t>(Cursor + 1));
  RedoStates.clear();
  item.IsDelta = false;
  if (Items.size() >= 2) {
    const std::string last = GetFullText(static_cast<int>(Items.size()) - 1);
    // With a previous full text "ab" and a new one "abc", only "c" is stored and IsDelta is set.
    if (!last.empty() && item.Text.size() >= last.size() && item.Text.compare(0, last.size(), last) == 0) {
      item.Text.erase(0, last.size());
      item.IsDelta = true;
    }
  }
  Items.push_back(std::move(item));
  Cursor = static_cast<int>(Items.size()) - 1;
}

std::string TQEditUndoList::GetFullText(int index) const {
  if (index < 0 || index >= static_cast<int>(Items.size())) return {};
  int base = index;
  while (base > 0 && Items[base].IsDelta) --base;
  std::string text = Items[base].Text;
  for (int i = base + 1; i <= index; ++i) text += Items[i].Text;
  return text;
}

void TQEditUndoList::Clear() {
  Items.clear();
  RedoStates.clear();
  Cursor = -1;
}

}  // namespace zv
