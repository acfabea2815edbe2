#pragma once
// The speech texts of the document carry a few SAPI-style tags (pauses, emphasis, volume) around the
// author's own text. The synthesiser reads SSML, so the known tags are translated and everything else is
// escaped: a "<" or "&" the author typed is spoken, never parsed.

#include <string>
#include <string_view>

namespace zv {

// 8-bit speech markup (system code page) in, a UTF-8 SSML document ("<speak>...</speak>") out.
std::string SpeechMarkupToSsml(std::string_view markup);

}  // namespace zv
