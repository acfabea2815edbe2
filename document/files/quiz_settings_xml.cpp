// The quiz settings in "quiz.xml": the writer and the readers walk the settings table, so each
// setting's place and spelling is stated once.
#include <algorithm>
#include <chrono>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "document/files/quiz_xml_parts.h"
#include "document/model/quiz.h"
#include "document/model/quiz_settings.h"
#include "document/text/text_helpers.h"
#include "document/text/xml_nodes.h"
#include "platform/error.h"
#include "platform/quiz_id.h"
#include "platform/user_folders.h"

namespace zv {

namespace {

// Which rows a document holds: Always rows go into every document, WholeQuiz rows stay out of
// current-question documents, Project rows stay out of player documents, and Course rows also stay
// out of previews.
bool InDocument(TSettingScope scope, const TSettingDocument& document) {
  switch (scope) {
    case TSettingScope::Always:
      return true;
    case TSettingScope::WholeQuiz:
      return !document.CurrentOnly;
    case TSettingScope::Project:
      return !document.ForPlayer;
    case TSettingScope::Course:
      return !document.ForPlayer && !document.Preview;
  }
  // Reached only for a scope value outside the named cases, which is then left out.
  return false;
}

// The element at `path` below `parent`, made (appended) where it is not there yet.
pugi::xml_node ElementAt(pugi::xml_node parent, std::string_view path) {
  // Each slash-separated name reuses the first child of that name or appends a new one. For
  // "finish/onpass", a second row with that path writes into the same onpass element. An empty
  // path returns `parent` itself.
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string name(path.substr(0, slash));
    pugi::xml_node child = parent.child(name.c_str());
    parent = child ? child : parent.append_child(name.c_str());
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return parent;
}

// Calls `read` for every element at `path` below `parent`, in document order.
template <class Read>
void ForEachElementAt(pugi::xml_node parent, std::string_view path, Read&& read) {
  // Recursing on the rest of the path visits every match at each level, so "a/b" reaches each b
  // under each a, not only the first.
  const std::size_t slash = path.find('/');
  const std::string name(path.substr(0, slash));
  for (pugi::xml_node child : parent.children(name.c_str())) {
    if (slash == std::string_view::npos) {
      read(child);
    } else {
      ForEachElementAt(child, path.substr(slash + 1), read);
    }
  }
}

// The text as a number; anything else fails the read of the whole document.
int StrictInt(std::string_view text) {
  // The text is parsed twice with different fallbacks; the results differ only when a fallback was
  // used. So "abc" gives 0 and 1 and throws, while "7" gives 7 both times.
  const int a = SafeStrToInt(text, 0);
  if (a != SafeStrToInt(text, 1)) throw Error(Msg::QuizFileDamaged);
  return a;
}

bool ReadTrueFalse(std::string_view value) {
  const std::string text = TrimText(value);
  // OR-ing 0x20 lowercases an ASCII letter, and only the first letter counts, so "Yes", "TRUE" and
  // "no" are all read. Empty or blank text throws.
  const char first = text.empty() ? '\0' : static_cast<char>(text[0] | 0x20);
  if (first == 't' || first == 'y') return true;
  if (first == 'f' || first == 'n') return false;
  throw Error(Msg::QuizFileDamaged);
}

TDateTime ReadDate(pugi::xml_node element) {
  const int yy = IntAttr(element, "yy", -1, -1), mm = IntAttr(element, "mm", -1, -1),
            dd = IntAttr(element, "dd", -1, -1);
  // The ranges are checked before the chrono types are built; date.ok() then rejects days the
  // month lacks, such as 31 April.
  if (yy < 1 || yy > 9999 || mm < 1 || mm > 12 || dd < 1 || dd > 31) throw Error(Msg::QuizFileDamaged);
  const std::chrono::year_month_day date{std::chrono::year{yy}, std::chrono::month{static_cast<unsigned>(mm)},
                                         std::chrono::day{static_cast<unsigned>(dd)}};
  if (!date.ok()) throw Error(Msg::QuizFileDamaged);
  return EncodeDate(yy, mm, dd);
}

// Dates, and numbers stored in an attribute, write their attributes and return. Every other coding
// builds `text` and puts it in the row's attribute or in the element's text. A Secret row gets
// empty text, so its value is never written.
void WriteSetting(pugi::xml_node element, const TQuizSetting& row, const TQuizSettings& s) {
  std::string text;
  switch (row.Coding) {
    case TSettingCoding::Flag:
      text = row.GetNumber(s) != 0 ? "1" : "0";
      break;
    case TSettingCoding::Number:
      if (row.Attribute) {
        AddAttr(element, row.Attribute, row.GetNumber(s));
        return;
      }
      text = std::to_string(row.GetNumber(s));
      break;
    case TSettingCoding::TrueFalse:
      text = row.GetNumber(s) != 0 ? "True" : "False";
      break;
    case TSettingCoding::Date: {
      int yy = 0, mm = 0, dd = 0;
      DecodeDate(s.*row.Date, yy, mm, dd);
      AddAttr(element, "yy", yy);
      AddAttr(element, "mm", mm);
      AddAttr(element, "dd", dd);
      return;
    }
    case TSettingCoding::Ansi:
      text = TextToXml(s.*row.Text);
      break;
    case TSettingCoding::Secret:
      break;
    case TSettingCoding::Wide:
    case TSettingCoding::Raw:
    case TSettingCoding::Folder:
    case TSettingCoding::ReadKey:
      text = s.*row.Text;
      break;
  }
  if (row.Attribute) {
    AddAttr(element, row.Attribute, text);
  } else {
    SetNodeValue(element, text);
  }
}

std::int64_t ReadNumber(const TQuizSetting& row, std::int64_t value) {
  const TSettingReading& r = row.Reading;
  // Clamping wins when both rules are set: with Min 0 and Max 100, a value of 150 reads as 100
  // under kClamp but as 0 under kOutsideIsZero alone.
  if (r.Rules & kClamp) return std::clamp<std::int64_t>(value, r.Min, r.Max);
  if ((r.Rules & kOutsideIsZero) && (value < r.Min || value > r.Max)) return 0;
  return value;
}

void ReadSetting(pugi::xml_node element, const char* attribute, const TQuizSetting& row, TQuizSettings& s,
                 TSettingsRead& read, bool older) {
  const std::uint8_t rules = row.Reading.Rules;
  // A date comes from the element's yy/mm/dd attributes whatever the row's attribute is.
  if (row.Coding == TSettingCoding::Date) {
    s.*row.Date = ReadDate(element);
    return;
  }
  std::string value;
  if (attribute) {
    // The read key is looked up by its exact name; every other attribute in any letter case.
    const pugi::xml_attribute a =
        row.Coding == TSettingCoding::ReadKey ? element.attribute(attribute) : AttrIgnoreCase(element, attribute);
    if (!a) {
      // A missing attribute leaves the setting as it was, unless the row asks for zero.
      if ((rules & kMissingIsZero) && row.SetNumber) row.SetNumber(s, 0);
      return;
    }
    value = a.value();
  } else {
    value = element.child_value();
  }
  switch (row.Coding) {
    case TSettingCoding::Flag:
    case TSettingCoding::Number: {
      std::int64_t number = 0;
      // Attribute numbers fall back to 0. Element text is either strict or falls back to the
      // setting's current value, so unreadable text keeps it.
      if (attribute) {
        number = SafeStrToInt(value, 0);
      } else if (rules & kStrictNumber) {
        number = StrictInt(TrimText(value));
      } else {
        number = SafeStrToInt(value, static_cast<int>(row.GetNumber(s)));
      }
      // A flag is stored as 0 or 1; other numbers go through the row's range rules.
      row.SetNumber(s, row.Coding == TSettingCoding::Flag ? number != 0 : ReadNumber(row, number));
      return;
    }
    case TSettingCoding::TrueFalse:
      row.SetNumber(s, ReadTrueFalse(value));
      return;
    case TSettingCoding::Date:
      return;
    case TSettingCoding::Wide:
      s.*row.Text = WideFromXml(value);
      return;
    case TSettingCoding::Ansi:
      s.*row.Text = TextFromXml(value);
      return;
    case TSettingCoding::Raw:
    case TSettingCoding::Secret:
      // With kKeepIfEmpty, empty text keeps the earlier value; kCut255 keeps only the first 255
      // bytes.
      if ((rules & kKeepIfEmpty) && value.empty()) return;
      s.*row.Text = (rules & kCut255) ? value.substr(0, 255) : value;
      return;
    case TSettingCoding::Folder:
      // An empty folder becomes the desktop only in a current document; older documents keep it
      // empty.
      s.*row.Text = value.empty() && !older ? GetSpecialFolder(ShellFolder::kDesktop) : value;
      return;
    case TSettingCoding::ReadKey:
      // A key that is not one we make (a damaged file) is replaced: it is written into a server script.
      if (IsValidReadKey(value)) {
        s.*row.Text = value;
        read.ReadKeyFound = true;
      }
      return;
  }
}

}  // namespace

void WriteQuizSettings(pugi::xml_node general, const TQuizSettings& settings, const TSettingDocument& document) {
  for (const TQuizSetting& row : QuizSettingRows()) {
    // Rows are written in table order, so element order in the document follows the table.
    if (InDocument(row.Scope, document)) WriteSetting(ElementAt(general, row.Element), row, settings);
  }
}

// Called once per child of "general". Only rows whose path starts with this element's name are
// read. For older documents, a row without an old place is skipped, and kSamePlace keeps the
// current path and attribute.
void ReadQuizSettings(pugi::xml_node element, TQuizSettings& settings, bool older, TSettingsRead& read) {
  const std::string_view name = element.name();
  for (const TQuizSetting& row : QuizSettingRows()) {
    const char* path = row.Element;
    const char* attribute = row.Attribute;
    if (older) {
      if (!row.Reading.OldElement) continue;
      if (std::string_view(row.Reading.OldElement) != kSamePlace) {
        path = row.Reading.OldElement;
        attribute = row.Reading.OldAttribute;
      }
    }
    const std::string_view full(path);
    const std::size_t slash = full.find('/');
    if (full.substr(0, slash) != name) continue;
    if (slash == std::string_view::npos) {
      ReadSetting(element, attribute, row, settings, read, older);
    } else {
      // For a path such as "finish/onpass" with `element` named "finish", each onpass child is
      // read in turn, and a later match overwrites an earlier one.
      ForEachElementAt(element, full.substr(slash + 1),
                       [&](pugi::xml_node at) { ReadSetting(at, attribute, row, settings, read, older); });
    }
  }
}

}  // namespace zv
