#pragma once
// The outline's font and colours: one scheme per user, kept as a fixed 316-byte little-endian record
// in the registry value "\Software\Zentrova\Appearance" / "Schema", and read by every outline painter.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "document/outline/char_metrics.h"
#include "document/text/text_helpers.h"

namespace zv {

class Registry;

// Colours are 0x00BBGGRR; kColorNone (0x1FFFFFFF) means none. Style bytes: bit 0 bold, bit 1 italic.
struct TAppearanceScheme {
  std::string FontName = "Tahoma";  // 8-bit, at most 255 characters
  std::int32_t FontSize = 8;
  std::uint32_t QuestionColor = 0xD56A00;
  std::uint8_t QuestionStyle = 0;
  std::uint32_t ScenarioColor = 0x000080;
  std::uint8_t ScenarioStyle = 0;
  std::uint32_t AnswerColor = 0x000000;
  std::uint8_t AnswerStyle = 0;
  std::uint32_t ActiveTextColor = 0x000000;
  std::uint32_t ActiveBackColor = 0x00FF00;
  std::uint32_t CurrentQuestionColor = 0xD9FFFF;
  std::uint32_t DelimiterColor = 0xD4D4D4;
  std::uint32_t OddQuestionColor = 0xFCFCFC;
  std::uint32_t EvenQuestionColor = 0xFFFFFF;
  std::uint32_t PointsTextColor = 0x808080;
  std::uint32_t PointsBackColor = 0xF9F9F9;

  bool operator==(const TAppearanceScheme&) const = default;
};

inline constexpr std::size_t kAppearanceSchemeSize = 316;
inline constexpr const char* kAppearanceKey = "\\Software\\Zentrova\\Appearance";
inline constexpr const char* kAppearanceValue = "Schema";

// The one scheme all windows share.
extern TAppearanceScheme AppearanceScheme;

// The record's bytes; reserved bytes and the bytes after the font name are written as zero.
std::string EncodeAppearanceScheme(const TAppearanceScheme& scheme);
// False (scheme unchanged) unless the bytes are exactly one record.
bool DecodeAppearanceScheme(std::string_view bytes, TAppearanceScheme& scheme);

// True only when the key exists and its value is exactly one record; otherwise the scheme is left.
bool LoadAppearanceScheme(const Registry& registry, TAppearanceScheme& scheme = AppearanceScheme);
// The defaults, then the character metrics of the default font.
void SetDefaultAppearanceScheme(TAppearanceScheme& scheme = AppearanceScheme);
// Creates the key when missing; a value that cannot be written is skipped silently.
void SaveAppearanceScheme(Registry& registry, const TAppearanceScheme& scheme = AppearanceScheme);

// The elements the "Appearance..." dialog lists, in its order.
enum AppearanceElement : int {
  kElementScenario = 0,
  kElementQuestion,
  kElementAnswer,
  kElementCurrentItem,
  kElementCurrentQuestion,
  kElementDelimiter,
  kElementOddQuestion,
  kElementEvenQuestion,
  kElementPointsAndType,
};
inline constexpr int kAppearanceElementCount = 9;

// The colour an element edits: its text colour, or with `background` its background where it has
// one (current item, points and type; the others have only one colour).
std::uint32_t& ElementColor(TAppearanceScheme& scheme, int element, bool background);
// The style byte of scenario, question and answer texts; nullptr for the other elements.
std::uint8_t* ElementStyle(TAppearanceScheme& scheme, int element);
bool ElementHasBackground(int element);
// The elements that offer "Transparent" (none): the delimiter and the two-coloured ones.
bool ElementAllowsNone(int element);

// The window side installs how a font is measured; BuildSchemeCharMetrics then fills CharMetrics
// from the scheme's font. Without a factory the metrics are left as they are.
using FontMeasureFactory = std::function<CharMeasureFn(const std::string& font_name, int point_size)>;
void SetFontMeasureFactory(FontMeasureFactory factory);
void BuildSchemeCharMetrics(const TAppearanceScheme& scheme = AppearanceScheme);

}  // namespace zv
