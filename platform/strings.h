#pragma once
// One table for every user-visible text of the libraries without Qt, by name, in English.
// Each library keeps its entries in platform/strings/<library>.inc.

#include <initializer_list>
#include <string>
#include <string_view>

namespace zv {

enum class Msg {
#define ZV_STRING(name, text) name,
#include "platform/strings/platform.inc"
#include "platform/strings/document.inc"
#include "platform/strings/swf.inc"
#include "platform/strings/audio.inc"
#include "platform/strings/reports.inc"
#include "platform/strings/publish.inc"
#undef ZV_STRING
  Count_
};

// The English text of a message.
const char* Text(Msg id);

// The text with each "%s" (and "%d") replaced by the next argument, in order.
std::string TextF(Msg id, std::initializer_list<std::string_view> args);

}  // namespace zv
