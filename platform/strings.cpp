/*
 * Fills kTexts from the same .inc files, in the same order, as the Msg enum in strings.h, so each
 * Msg value is the index of its text.
 */
#include "platform/strings.h"

namespace zv {

namespace {
const char* const kTexts[] = {
#define ZV_STRING(name, text) text,
#include "platform/strings/platform.inc"
#include "platform/strings/document.inc"
#include "platform/strings/swf.inc"
#include "platform/strings/audio.inc"
#include "platform/strings/reports.inc"
#include "platform/strings/publish.inc"
#undef ZV_STRING
    ""};
}  // namespace

const char* Text(Msg id) {
  const auto i = static_cast<std::size_t>(id);
  return i < static_cast<std::size_t>(Msg::Count_) ? kTexts[i] : "";
}

std::string TextF(Msg id, std::initializer_list<std::string_view> args) {
  std::string_view text = Text(id);
  std::string out;
  auto arg = args.begin();
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A marker is replaced only while arguments remain. Extra markers stay literal and extra
    // arguments are ignored: "%s of %d" with {"3"} gives "3 of %d".
    if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == 'd') && arg != args.end()) {
      out.append(*arg++);
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace zv
