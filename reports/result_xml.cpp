/*
 * Turns a result file or posted result text into a ResultRecord. ResultFileText decides between
 * raw XML and Base64, CleanResultText drops backslash-quote escapes and escaped tags, and
 * ParseResultXml reads the cleaned XML. Text fields come from the "general" element, numbers go
 * through ParseResultNumber, and interaction ids go through the stricter ParseInteger. The first
 * value that does not parse ends the read with NotANumber, naming the element and its text.
 */
#include "reports/result_xml.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <pugixml.hpp>

#include "document/text/text_helpers.h"
#include "platform/base64.h"
#include "reports/xml_text.h"

namespace zv {

namespace {

// Control characters and space count as blank; the unsigned cast keeps bytes above 0x7F, such as
// UTF-8 sequences, from counting.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// from_chars reads a '-' but no '+': a leading '+' is dropped, unless a '-' follows it (one sign at most).
std::string_view DropPlusSign(std::string_view text) {
  // "+5" becomes "5", while "+-5" and a lone "+" are kept, so from_chars rejects them.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  return text;
}

std::optional<int> ParseInteger(std::string_view text) {
  text = DropPlusSign(TrimBlanks(text));
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed: "12a" stops before 'a' and gives nullopt, and overflow sets
  // ec.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string ResultFileText(std::string_view bytes) {
  std::string_view rest = bytes;
  // The mark is skipped only for the test; XML is returned as the original bytes, mark included.
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  if (!rest.empty() && rest.front() == '<') return std::string(bytes);
  std::string base64;
  base64.reserve(bytes.size());
  // Blanks are removed from anywhere in the text, so line-wrapped Base64 still decodes.
  for (char c : bytes) {
    if (!IsBlank(c)) base64 += c;
  }
  return DecodeBase64String(base64);
}

std::string CleanResultText(std::string_view text) {
  if (TrimBlanks(text).empty()) return {};
  std::string unescaped;
  unescaped.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only the backslash is dropped: \" becomes ", and a lone backslash stays.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '"') continue;
    unescaped += text[i];
  }
  return StripEscapedTags(unescaped);
}

std::optional<int> ParseResultNumber(std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty()) return -1;
  std::string number(text);
  for (char& c : number) {
    // "70,9" becomes "70.9", so both decimal marks read alike.
    if (c == ',') c = '.';
  }
  const std::string_view digits = DropPlusSign(number);
  double value = 0;
  // from_chars ignores the locale, so a German desktop still reads "70.9" the same way.
  const auto [end, ec] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  // Truncation comes before the range check: "70.9" gives 70, "-2.5" gives -2, and "2147483647.9"
  // still fits.
  value = std::trunc(value);
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

ResultRead ParseResultXml(std::string_view cleaned) {
  ResultRead read;
  pugi::xml_document doc;
  // On failure the default status Unreadable is returned.
  if (!doc.load_buffer(cleaned.data(), cleaned.size(), pugi::parse_default, pugi::encoding_utf8)) return read;
  const pugi::xml_node root = doc.document_element();
  const pugi::xml_node general = FindDescendant(root, "general");
  if (!general) return read;

  ResultRecord& r = read.record;
  r.quiz_id = DescendantText(general, "quizid");
  r.session = DescendantText(general, "session");
  r.title = DescendantText(general, "title");
  r.user = DescendantText(general, "user");
  r.custom = DescendantText(general, "custom");
  r.status = DescendantText(general, "status");
  r.time_elapsed = DescendantText(general, "timeelapsed");
  r.timestamp = DescendantText(general, "timestamp");

  // An absent element keeps the -1 default; a bad one stops the read, so the fields after it keep
  // -1.
  const struct {
    const char* name;
    int* target;
  } numbers[] = {{"revision", &r.revision},
                 {"userpoints", &r.user_points},
                 {"passingpoints", &r.passing_points},
                 {"maxpoints", &r.max_points},
                 {"userscore", &r.user_score}};
  for (const auto& n : numbers) {
    const pugi::xml_node node = FindDescendant(general, n.name);
    if (!node) continue;
    const std::string text = NodeText(node);
    const std::optional<int> value = ParseResultNumber(text);
    if (!value) {
      read.status = ResultReadStatus::NotANumber;
      read.bad_element = n.name;
      read.bad_value = text;
      return read;
    }
    *n.target = *value;
  }

  const pugi::xml_node interactions = FindDescendant(root, "interactions");
  r.has_interactions = static_cast<bool>(interactions);
  // Interactions of a result taken in the design or preview mode are never stored, so their ids
  // do not matter.
  if (interactions && r.revision != 0) {
    // An absent revision reads as -1, so its interactions are still read.
    for (pugi::xml_node item = interactions.first_child(); item; item = item.next_sibling()) {
      if (item.type() != pugi::node_element) continue;
      const pugi::xml_node id = FindDescendant(item, "id");
      const pugi::xml_node result = FindDescendant(item, "result");
      // An item without id or result is skipped, but an id that is present and not an integer
      // fails the whole read.
      if (!id || !result) continue;
      const std::string id_text = NodeText(id);
      // No comma or fraction is accepted here: "3.0" fails, though the same text would read as 3
      // in "general".
      const std::optional<int> question_id = ParseInteger(id_text);
      if (!question_id) {
        read.status = ResultReadStatus::NotANumber;
        read.bad_element = "id";
        read.bad_value = id_text;
        return read;
      }
      r.interactions.push_back({*question_id, NodeText(result)});
    }
  }
  read.status = ResultReadStatus::Ok;
  return read;
}

}  // namespace zv
