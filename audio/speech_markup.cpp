/*
 * Translates 8-bit speech markup into an SSML document in one left-to-right pass. The recognised
 * tags (silence, emph, volume) become break, emphasis and prosody elements. The open ones are kept
 * on a stack, so closings always nest and anything left open is closed at the end. Every other
 * "<", ">", "&" and control byte is escaped or replaced. The whole text is converted from the
 * system code page to UTF-8 only at the end, because every tag and entity added is ASCII.
 */
#include "audio/speech_markup.h"

#include <cctype>
#include <vector>

#include "platform/text_codec.h"

namespace zv {

namespace {

// Compares case-insensitively, byte by byte, over the prefix only.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// The number of the one attribute of a tag such as <silence msec="500"/>: digits between quotes or bare.
// tag is what follows the tag's name, up to the closing ">".
bool TagNumber(std::string_view tag, std::string_view attribute, long& value) {
  std::size_t i = 0;
  auto spaces = [&] {
    const std::size_t from = i;
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    return i > from;
  };
  if (!spaces() || !StartsWithNoCase(tag.substr(i), attribute)) return false;
  i += attribute.size();
  spaces();
  if (i >= tag.size() || tag[i++] != '=') return false;
  spaces();
  const bool quoted = i < tag.size() && tag[i] == '"';
  if (quoted) ++i;
  const std::size_t digits = i;
  while (i < tag.size() && std::isdigit(static_cast<unsigned char>(tag[i])) && i - digits < 7) ++i;
  if (i == digits) return false;
  value = std::stol(std::string(tag.substr(digits, i - digits)));
  if (quoted && (i >= tag.size() || tag[i++] != '"')) return false;
  spaces();
  if (i < tag.size() && tag[i] == '/') ++i;
  spaces();
  // Only blanks and one "/" may follow the value.
  return i == tag.size();
}

enum class Open { kEmphasis, kVolume };

}  // namespace

std::string SpeechMarkupToSsml(std::string_view markup) {
  std::string out;  // still 8-bit; tags and entities are ASCII
  std::vector<Open> open;
  auto close = [&](Open kind) {
    // Closes only a tag that is open, with everything opened inside it, so the document stays well formed.
    for (std::size_t i = open.size(); i-- > 0;) {
      if (open[i] != kind) continue;
      while (open.size() > i) {
        out += open.back() == Open::kEmphasis ? "</emphasis>" : "</prosody>";
        open.pop_back();
      }
      return;
    }
  };
  for (std::size_t i = 0; i < markup.size();) {
    const char c = markup[i];
    if (c == '<') {
      const std::size_t end = markup.find('>', i);
      if (end != std::string_view::npos) {
        const std::string_view tag = markup.substr(i + 1, end - i - 1);
        long n = 0;
        bool known = true;
        // Must be self-closing; the leading-blank rule in TagNumber rejects names such as
        // "silencex".
        if (StartsWithNoCase(tag, "silence") && TagNumber(tag.substr(7), "msec", n) && tag.back() == '/') {
          out += "<break time=\"" + std::to_string(n) + "ms\"/>";
        } else if (StartsWithNoCase(tag, "emph") && tag.size() == 4) {
          out += "<emphasis>";
          open.push_back(Open::kEmphasis);
        } else if (StartsWithNoCase(tag, "/emph") && tag.size() == 5) {
          close(Open::kEmphasis);
        } else if (StartsWithNoCase(tag, "volume") && TagNumber(tag.substr(6), "level", n) && tag.back() != '/') {
          out += "<prosody volume=\"" + std::to_string(std::min(n, 100L)) + "%\">";
          open.push_back(Open::kVolume);
        } else if (StartsWithNoCase(tag, "/volume") && tag.size() == 7) {
          close(Open::kVolume);
        } else {
          known = false;
        }
        // Any "<" that is not a recognised tag, or has no ">", is emitted as "&lt;" and so is
        // spoken.
        if (known) {
          i = end + 1;
          continue;
        }
      }
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '\r') {
      // A CR before an LF emits nothing, and the LF is then copied, so CRLF becomes one LF. A lone
      // CR becomes an LF.
      out += (i + 1 < markup.size() && markup[i + 1] == '\n') ? "" : "\n";
    } else if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') {
      out += ' ';  // not allowed in XML
    } else {
      out += c;
    }
    ++i;
  }
  while (!open.empty()) close(open.back());
  return "<speak>" + AnsiToUtf8(out) + "</speak>";
}

}  // namespace zv
