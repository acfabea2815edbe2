/*
 * Hands out item ids by counting on from the last one, and refuses to count past kMaxItemId.
 */
#include "document/model/item_ids.h"

#include "platform/error.h"

namespace zv {

std::int32_t NextItemId(std::int32_t& last) {
  if (last >= kMaxItemId) throw Error(Msg::QuizFileDamaged);
  return ++last;
}

}  // namespace zv
