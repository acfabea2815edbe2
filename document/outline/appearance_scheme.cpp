/*
 * Converts the shared appearance scheme to and from its fixed-size little-endian record, loads and
 * saves that record through a Registry, and maps the appearance dialog's element indices to scheme
 * fields. A record is decoded into a local scheme and copied out only when its size is exactly
 * kAppearanceSchemeSize, so a bad record leaves the caller's scheme as it was. Resetting to
 * defaults also rebuilds the character metrics, which only happens after SetFontMeasureFactory has
 * installed a factory.
 */
#include "document/outline/appearance_scheme.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/registry.h"

namespace zv {

TAppearanceScheme AppearanceScheme;

namespace {

// Empty until SetFontMeasureFactory is called; BuildSchemeCharMetrics tests it before calling it.
FontMeasureFactory g_font_measure_factory;

// Writes v low byte first, so 0x000080 becomes the bytes 80 00 00 00; the caller keeps at + 3
// inside out.
void Put32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFFu);
}

std::uint32_t Get32(std::string_view in, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return v;
}

}  // namespace

std::string EncodeAppearanceScheme(const TAppearanceScheme& s) {
  // Record layout: byte 0 holds the name length, then the name; at 256 the font size; three colour
  // and style pairs at 260, 268 and 276, each style one byte followed by three unused bytes; then
  // ten colours from 284 to 312. Every byte not written stays zero.
  std::string out(kAppearanceSchemeSize, '\0');
  // The length has to fit the single length byte, so a longer name is cut to its first 255
  // characters.
  const std::size_t name_length = std::min<std::size_t>(s.FontName.size(), 255);
  out[0] = static_cast<char>(name_length);
  std::copy_n(s.FontName.begin(), name_length, out.begin() + 1);
  Put32(out, 256, static_cast<std::uint32_t>(s.FontSize));
  Put32(out, 260, s.QuestionColor);
  out[264] = static_cast<char>(s.QuestionStyle);
  Put32(out, 268, s.ScenarioColor);
  out[272] = static_cast<char>(s.ScenarioStyle);
  Put32(out, 276, s.AnswerColor);
  out[280] = static_cast<char>(s.AnswerStyle);
  Put32(out, 284, s.ActiveTextColor);
  Put32(out, 288, s.ActiveBackColor);
  Put32(out, 292, s.CurrentQuestionColor);
  Put32(out, 296, s.DelimiterColor);
  Put32(out, 300, s.OddQuestionColor);
  Put32(out, 304, s.EvenQuestionColor);
  Put32(out, 308, s.PointsTextColor);
  Put32(out, 312, s.PointsBackColor);
  return out;
}

bool DecodeAppearanceScheme(std::string_view in, TAppearanceScheme& scheme) {
  if (in.size() != kAppearanceSchemeSize) return false;
  // Fields are filled in a local copy and assigned only at the end, so the caller's scheme never
  // ends up half updated.
  TAppearanceScheme s;
  // At most 255, so the name read from offset 1 always ends before offset 256 and stays inside the
  // record.
  const std::size_t name_length = static_cast<unsigned char>(in[0]);
  s.FontName.assign(in.substr(1, name_length));
  // The size goes through the unsigned field and back, so a negative size survives the round trip.
  s.FontSize = static_cast<std::int32_t>(Get32(in, 256));
  s.QuestionColor = Get32(in, 260);
  s.QuestionStyle = static_cast<std::uint8_t>(in[264]);
  s.ScenarioColor = Get32(in, 268);
  s.ScenarioStyle = static_cast<std::uint8_t>(in[272]);
  s.AnswerColor = Get32(in, 276);
  s.AnswerStyle = static_cast<std::uint8_t>(in[280]);
  s.ActiveTextColor = Get32(in, 284);
  s.ActiveBackColor = Get32(in, 288);
  s.CurrentQuestionColor = Get32(in, 292);
  s.DelimiterColor = Get32(in, 296);
  s.OddQuestionColor = Get32(in, 300);
  s.EvenQuestionColor = Get32(in, 304);
  s.PointsTextColor = Get32(in, 308);
  s.PointsBackColor = Get32(in, 312);
  scheme = s;
  return true;
}

bool LoadAppearanceScheme(const Registry& registry, TAppearanceScheme& scheme) {
  // A missing key and an unreadable or wrongly sized value all give false and leave the scheme
  // untouched.
  if (!registry.KeyExists(kAppearanceKey)) return false;
  const std::optional<std::string> bytes = registry.ReadValue(kAppearanceKey, kAppearanceValue);
  return bytes && DecodeAppearanceScheme(*bytes, scheme);
}

void SetDefaultAppearanceScheme(TAppearanceScheme& scheme) {
  scheme = TAppearanceScheme{};
  BuildSchemeCharMetrics(scheme);
}

void SaveAppearanceScheme(Registry& registry, const TAppearanceScheme& scheme) {
  try {
    registry.WriteValue(kAppearanceKey, kAppearanceValue, EncodeAppearanceScheme(scheme));
  } catch (const Error&) {
    // The scheme is a preference: a failed write keeps the old value and the session goes on.
  }
}

// The default branch covers points and type and also any index outside the enumeration.
std::uint32_t& ElementColor(TAppearanceScheme& s, int element, bool background) {
  switch (element) {
    case kElementScenario:
      return s.ScenarioColor;
    case kElementQuestion:
      return s.QuestionColor;
    case kElementAnswer:
      return s.AnswerColor;
    case kElementCurrentItem:
      return background ? s.ActiveBackColor : s.ActiveTextColor;
    case kElementCurrentQuestion:
      return s.CurrentQuestionColor;
    case kElementDelimiter:
      return s.DelimiterColor;
    case kElementOddQuestion:
      return s.OddQuestionColor;
    case kElementEvenQuestion:
      return s.EvenQuestionColor;
    default:
      return background ? s.PointsBackColor : s.PointsTextColor;
  }
}

std::uint8_t* ElementStyle(TAppearanceScheme& s, int element) {
  switch (element) {
    case kElementScenario:
      return &s.ScenarioStyle;
    case kElementQuestion:
      return &s.QuestionStyle;
    case kElementAnswer:
      return &s.AnswerStyle;
    default:
      return nullptr;
  }
}

// Only these two elements have a second, background colour in ElementColor.
bool ElementHasBackground(int element) { return element == kElementCurrentItem || element == kElementPointsAndType; }

bool ElementAllowsNone(int element) { return element == kElementDelimiter || ElementHasBackground(element); }

void SetFontMeasureFactory(FontMeasureFactory factory) { g_font_measure_factory = std::move(factory); }

void BuildSchemeCharMetrics(const TAppearanceScheme& scheme) {
  if (g_font_measure_factory) BuildCharMetrics(g_font_measure_factory(scheme.FontName, scheme.FontSize));
}

}  // namespace zv
