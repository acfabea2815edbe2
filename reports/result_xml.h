#pragma once
// Result XML: the text a published quiz or a ".qresult" file hands over for one attempt, read into
// the values the results database stores. No database here, so the reader can be tested and fuzzed
// on its own.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// The text of a ".qresult" file: the XML itself when its first non-blank character (after an
// optional UTF-8 byte-order mark) is '<', otherwise Base64 of it, read with white space removed.
// Empty when the Base64 text is malformed.
std::string ResultFileText(std::string_view bytes);

// The text stored as R_XML: every backslash directly before a double quote removed, then the
// escaped format tags stripped. Empty when the text is blank.
std::string CleanResultText(std::string_view text);

// A numeric value of the result: the text with ',' read as '.', truncated toward zero. An empty
// text reads as -1, like an absent element; nullopt when the text is not a number within 32 bits.
std::optional<int> ParseResultNumber(std::string_view text);

struct ResultInteraction {
  int question_id = 0;
  std::string status;
};

struct ResultRecord {
  std::string quiz_id, session, title, user, custom, status, time_elapsed, timestamp;
  int revision = -1, user_points = -1, passing_points = -1, max_points = -1, user_score = -1;
  // False when the result has no "interactions" element.
  bool has_interactions = false;
  std::vector<ResultInteraction> interactions;
};

enum class ResultReadStatus { Ok, Unreadable, NotANumber };

struct ResultRead {
  ResultReadStatus status = ResultReadStatus::Unreadable;
  ResultRecord record;
  // For NotANumber: the element and its text.
  std::string bad_element, bad_value;
};

// Reads a cleaned result text. Unreadable: not well-formed or no "general" element. NotANumber: a
// numeric value of "general", or an interaction id that would be stored, does not parse.
ResultRead ParseResultXml(std::string_view cleaned);

}  // namespace zv
