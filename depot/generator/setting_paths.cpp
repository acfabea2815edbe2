/*
 * Replaces each @node, @attr and @step placeholder in a script with text built from the quiz
 * settings table. ExpandSettingPaths scans for '@', copies the text between placeholders unchanged
 * and counts newlines as it goes, so its fail lambda can report the line of the '@'. Expand turns
 * one placeholder into text through FindQuizSetting, using Split and Trim to cut up the arguments.
 */
#include "depot/generator/setting_paths.h"

#include <stdexcept>
#include <string_view>
#include <vector>

#include "document/model/quiz_settings.h"

namespace zv {

namespace {

// Every separator starts a new part, so an empty text gives one empty part and "a||b" gives "a",
// "", "b".
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// Only spaces are removed; tabs and other whitespace stay.
std::string Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// What one placeholder stands for; `fail` throws with the place in the file.
template <class Fail>
std::string Expand(const std::string& kind, const std::string& arguments, Fail&& fail) {
  std::vector<std::string> args = Split(arguments, ',');
  const std::size_t expected = kind == "step" ? 2 : 1;
  if (args.size() != expected) fail("@" + kind + " takes " + std::to_string(expected) + " argument(s)");
  std::string result;
  // Only the ends of the whole first argument are trimmed; it is then split on '|', one setting
  // name per part.
  for (const std::string& name : Split(Trim(args[0]), '|')) {
    const TQuizSetting* row = FindQuizSetting(name);
    if (!row) fail("no quiz setting is named \"" + name + "\"");
    std::string text;
    if (kind == "node") {
      text = "zvGeneral";
      for (const std::string& step : Split(row->Element, '/')) text = "zvChild(" + text + ", \"" + step + "\")";
    } else if (kind == "attr") {
      if (!row->Attribute) fail("the setting \"" + name + "\" is its element's text, not an attribute");
      text = std::string("\"") + row->Attribute + "\"";
    } else {
      const std::vector<std::string> steps = Split(row->Element, '/');
      const std::string index = Trim(args[1]);
      // The index must be plain digits below the number of steps, so for "finish/time" only 0 and
      // 1 pass.
      if (index.empty() || index.find_first_not_of("0123456789") != std::string::npos ||
          std::stoul(index) >= steps.size()) {
        fail("the setting \"" + name + "\" has no step " + index);
      }
      text = "\"" + steps[std::stoul(index)] + "\"";
    }
    // Each name of a group must give the same text as the first one, so `result` ends up holding
    // the shared text.
    if (!result.empty() && text != result) fail("the settings of \"" + Trim(args[0]) + "\" are not in one place");
    result = text;
  }
  return result;
}

}  // namespace

std::string ExpandSettingPaths(const std::string& source, const std::string& file) {
  std::string out;
  out.reserve(source.size());
  std::size_t at = 0;
  int line = 1;
  for (;;) {
    const std::size_t mark = source.find('@', at);
    const std::string_view skipped(source.data() + at, (mark == std::string::npos ? source.size() : mark) - at);
    for (char c : skipped) line += c == '\n';
    out += skipped;
    if (mark == std::string::npos) return out;
    const auto fail = [&](const std::string& message) {
      throw std::runtime_error(file + ":" + std::to_string(line) + ": " + message);
    };
    const std::size_t open = source.find('(', mark);
    const std::size_t close = open == std::string::npos ? open : source.find(')', open);
    const std::string kind = open == std::string::npos ? std::string() : source.substr(mark + 1, open - mark - 1);
    // Any '@' that does not open a complete placeholder on its own line stops the build, even
    // inside a string, so a script cannot hold a literal '@'. The arguments end at the first ')'.
    if ((kind != "node" && kind != "attr" && kind != "step") || close == std::string::npos ||
        source.find('\n', mark) < close) {
      fail("\"@\" starts no @node(...), @attr(...) or @step(...)");
    }
    out += Expand(kind, source.substr(open + 1, close - open - 1), fail);
    at = close + 1;
  }
}

}  // namespace zv
