/*
 * Makes author texts speakable and drives speech into MP3 files. PlainSpeechText drops known HTML
 * tags, collapses line breaks and decodes entities into the 8-bit system code page. SpeakIntoMp3
 * speaks one text through a caller-supplied Speaker into a scratch WAV, converts that WAV to MP3
 * and deletes it. SpeakAll repeats this for each item, showing the caption and percentage on a
 * SpeechBatchHost. It stops at the first failure, or after the item during which a cancel was
 * seen, and removes the shared scratch WAV at the end.
 */
#include "audio/speech_batch.h"

#include <cctype>
#include <cstdlib>

#include "audio/sound_import.h"
#include "platform/text_codec.h"

namespace zv {

namespace {

// Only space, tab, CR and LF count as blank, so a text holding any other character is spoken.
bool IsBlank(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

// The character of an entity's name ("amp", "#39", "#x27"), or 0 when it is not one we know.
char32_t EntityChar(std::string_view name) {
  if (name == "amp") return '&';
  if (name == "lt") return '<';
  if (name == "gt") return '>';
  if (name == "quot") return '"';
  if (name == "apos") return '\'';
  // A non-breaking space becomes a plain space.
  if (name == "nbsp") return ' ';
  if (name.size() > 1 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string digits(name.substr(hex ? 2 : 1));
    if (digits.empty()) return 0;
    char* end = nullptr;
    const unsigned long v = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
    // strtoul has to consume every digit, so "#12a" fails. Zero and values above 0x10FFFF are
    // rejected too. For example, "#x27" gives 39, which is the apostrophe.
    if (*end != 0 || v == 0 || v > 0x10FFFF) return 0;
    return static_cast<char32_t>(v);
  }
  return 0;
}

// What the text between "<" and ">" is: 0 not a tag of the HTML that feedback texts use (a "<" the author
// meant as a character, "x<y and y>z"), 1 a tag inside a line, 2 one that breaks the line.
int HtmlTagKind(std::string_view inner) {
  if (!inner.empty() && inner[0] == '/') inner.remove_prefix(1);
  std::string name;
  for (char ch : inner) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) break;
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  // The name has to fill the text or be followed by a blank or "/". "b-c" therefore gives 0, and
  // so does "<>", because its empty name is in neither list. In "x<y and y>z" the name is "y",
  // which is not a listed tag, so the "<" stays.
  if (name.size() < inner.size() && inner[name.size()] != ' ' && inner[name.size()] != '/') return 0;
  static const char* const kInline[] = {"a", "b", "em", "font", "i", "span", "strong", "sub", "sup", "u", "img"};
  static const char* const kBreaking[] = {"br", "div", "h1", "h2", "h3",         "h4",   "h5",  "h6",
                                          "li", "ol",  "p",  "ul", "textformat", "html", "body"};
  for (const char* t : kInline)
    if (name == t) return 1;
  for (const char* t : kBreaking)
    if (name == t) return 2;
  return 0;
}

}  // namespace

std::string PlainSpeechText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '<') {
      const std::size_t close = text.find('>', i);
      // A "<" with no ">" after it is kept as a character.
      const int kind = close == std::string_view::npos ? 0 : HtmlTagKind(text.substr(i + 1, close - i - 1));
      if (kind != 0) {
        // A breaking tag adds at most one blank, so "a<br><br>b" becomes "a b" and a tag at the
        // very start adds nothing.
        if (kind == 2 && !out.empty() && out.back() != ' ') out += ' ';
        i = close;
        continue;
      }
    } else if (c == '&') {
      const std::size_t semi = text.find(';', i);
      // The ";" must lie within 10 characters of the "&", so an entity name can be at most 9
      // characters. A lone "&" far from any ";" is kept as it is.
      if (semi != std::string_view::npos && semi - i <= 10) {
        if (const char32_t cp = EntityChar(text.substr(i + 1, semi - i - 1)); cp != 0) {
          // ASCII characters are written directly, and others go through the system code page. A
          // zero byte from that mapping is written as '?'.
          const unsigned char b = cp < 0x80 ? static_cast<unsigned char>(cp) : UnicodeToCodePage(cp, SystemCodePage());
          out += b != 0 ? static_cast<char>(b) : '?';
          i = semi;
          continue;
        }
      }
    } else if (c == '\r' || c == '\n' || c == '\t') {
      // Runs of CR, LF and tab collapse into one blank, and nothing is added at the very start.
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

SpeakResult SpeakIntoMp3(std::string_view markup, const std::filesystem::path& wav, const std::filesystem::path& mp3,
                         const Speaker& speak, const ConvertProgress& progress, int* status) {
  if (status) *status = 0;
  // A blank text returns before any file is touched, so both the old WAV and the MP3 stay as they
  // were.
  if (IsBlank(markup)) return SpeakResult::Blank;
  std::error_code ec;
  // The old WAV is deleted first, so the converter can only ever see a WAV that this call's
  // speaker wrote.
  std::filesystem::remove(wav, ec);
  SpeakResult result = SpeakResult::Done;
  // An empty Speaker counts as failed speech.
  if (!speak || !speak(markup, wav)) {
    result = SpeakResult::SpeechFailed;
  } else if (const int st = WaveToMp3(wav, mp3, 64, true, kSpeechRate, progress); st != 0) {
    if (status) *status = st;
    result = SpeakResult::EncodeFailed;
  }
  // The WAV is deleted on every path after speaking, whether it succeeded or failed.
  std::filesystem::remove(wav, ec);
  return result;
}

SpeechBatchResult SpeakAll(const std::vector<SpeechItem>& items, const std::filesystem::path& wav, const Speaker& speak,
                           SpeechBatchHost& host) {
  SpeechBatchResult r;
  // The current item always runs to its end: a cancel is looked at between items only, so no item is
  // left with a cut-off sound.
  const ConvertProgress progress = [&host](std::uint16_t percent, bool&) { host.SetPosition(percent); };
  for (std::size_t i = 0; i < items.size(); ++i) {
    host.ShowItem(items[i].Caption);
    const SpeakResult one = SpeakIntoMp3(items[i].Text, wav, items[i].File, speak, progress, &r.Status);
    // A Blank result counts as done and the batch goes on. Only speech or encoding failures stop
    // it, and r.Status keeps that item's converter status.
    if (one == SpeakResult::SpeechFailed || one == SpeakResult::EncodeFailed) {
      r.Failed = static_cast<int>(i);
      r.Failure = one;
      break;
    }
    ++r.Done;
    if (host.Cancelled()) {
      // Reported as cancelled only when items were left. With 3 items and a cancel seen after
      // index 2, i + 1 is 3, which is not less than 3, so the batch counts as finished.
      r.Cancelled = i + 1 < items.size();
      break;
    }
  }
  std::error_code ec;
  // Runs after a break as well, so no scratch WAV is left behind.
  std::filesystem::remove(wav, ec);
  return r;
}

int RemoveAudioFiles(const std::vector<std::filesystem::path>& files) {
  int n = 0;
  for (const auto& f : files) {
    std::error_code ec;
    // remove returns false for a file that does not exist, and errors go into ec, so n counts only
    // files that were actually deleted.
    if (std::filesystem::remove(f, ec)) ++n;
  }
  return n;
}

}  // namespace zv
