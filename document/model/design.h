#pragma once
// The player design record of a quiz: what the player shows, fonts, colours, fills, text styles,
// panels, buttons, table of contents, transitions, glyph styles and the finish page. Colours are
// 0xRRGGBB, as the player takes them. Stored as the "design" element of the quiz XML and of
// ".zvdesign" preset files.

#include <cstdint>
#include <pugixml.hpp>
#include <string>

namespace zv {

struct TQDesignFont {
  std::int32_t Size = 0;
  std::uint32_t Color = 0;
  bool Bold = false;
  bool Italic = false;
  bool DropShadow = false;
  bool Glow = false;
  std::uint32_t GlowColor = 0;
  bool BackEnable = false;
  std::uint32_t BackColor = 0;
  bool operator==(const TQDesignFont&) const = default;
};

struct TQDesignBackground {
  bool Enable = false;
  std::int32_t BorderWidth = 0;
  std::uint32_t BorderColor = 0;
  std::uint32_t FillColor1 = 0;
  std::uint32_t FillColor2 = 0;
  bool operator==(const TQDesignBackground&) const = default;
};

struct TQDesignButton {
  std::int32_t FontSize = 0;
  std::uint32_t FontColor = 0;
  bool FontBold = false;
  std::uint32_t BorderColor1 = 0;
  std::uint32_t BorderColor2 = 0;
  std::uint32_t FillColor1 = 0;
  std::uint32_t FillColor2 = 0;
  std::uint32_t FillColor3 = 0;
  std::uint32_t FillColor4 = 0;
  bool operator==(const TQDesignButton&) const = default;
};

struct TQAnimation {
  std::string Name;  // 8-bit
  std::int32_t Duration = 0;
  std::int32_t EnterFrom = 0;
  bool operator==(const TQAnimation&) const = default;
};

// What fills the player's or a slide's background; stored as "backgroundfilltype".
enum class TDesignFillType : std::uint8_t {
  Solid = 0,
  LinearGradient = 1,
  Wallpaper = 2,  // the pattern picture
};

// How the slide behind a question is drawn; stored as the slide "type".
enum class TSlideType : std::uint8_t {
  None = 0,
  TwoLines = 1,
  Rectangle = 2,
};

// The shadow, border, fill and texture of the player's background or of the slide; the "player" and
// "slide" elements store both under the same attribute names.
struct TDesignFill {
  bool DropShadow = false;
  bool EnableBorder = false;
  std::uint32_t BorderColor = 0;
  std::int32_t BorderWidth = 0;
  TDesignFillType FillType = TDesignFillType::Solid;
  std::uint32_t SolidColor = 0;
  std::uint32_t GradientColor1 = 0;
  std::uint32_t GradientColor2 = 0;
  std::int32_t GradientAngle = 0;
  std::string PatternFile;  // 8-bit; "Custom" = the quiz's own picture
  bool EnableTexture = false;
  std::string TextureFile;
  std::int32_t TextureAmount = 0;
  bool operator==(const TDesignFill&) const = default;
};

// Field defaults are zero; the defaults of a new quiz come from SetDefaultDesign.
struct TQDesign {
  // "zvdisplay"
  bool DisplayTitle = false;
  bool DisplayNumbering = false;
  std::uint8_t NumberingStyle = 0;
  bool DisplayPoints = false;
  bool DisplayScore = false;
  bool DisplayAudio = false;
  bool DisplayInfo = false;
  std::string InfoEmail;  // 8-bit
  std::string InfoWeb;    // 8-bit
  // "defaultfont"
  std::string FontName;  // wide (UTF-8)
  bool EmbedFont = false;
  // "html"
  std::uint32_t PageColor = 0;
  // "player"
  bool PlayerRoundedCorners = false;
  TDesignFill Player;
  // Text styles.
  TQDesignFont TitleFont, QuestionInfoFont, IntroductionFont, ScenarioFont, QuestionFont, AnswerFont, StatusFont,
      OnInfoFont, OnPassFont, OnFailFont, OnGradeFont, CategoriesFont, TakeCheckFont, TakeMessageFont, MessageFont,
      ReviewFont, LoginFont, TimerQuizFont;
  // Panel backgrounds and buttons.
  TQDesignBackground ScenarioBackground, QuestionBackground, AnswerBackground;
  TQDesignButton TopButton, NavigationButton;
  // Effects and table of contents.
  bool SoundEffects = false;
  bool Rollover = false;
  std::uint32_t RolloverColor = 0;
  bool TocDisplay = false;
  bool TocPoints = false;
  bool TocIcons = false;
  bool TocBackEnable = false;
  std::uint32_t TocBackBorder = 0;
  std::uint32_t TocBackFill = 0;
  bool TocBackShadow = false;
  TQDesignFont TocItemFont;
  // "slide"
  TSlideType SlideType = TSlideType::None;
  std::uint32_t SlideLineColor = 0;
  std::int32_t SlideLineWidth = 0;
  std::int32_t SlideTransparency = 0;
  TDesignFill Slide;
  // Animations.
  TQAnimation Transition, QuestionAnimation, AnswerAnimation;
  bool AnswerCascade = false;
  // Glyph styles (8-bit names of image pairs in the data tree).
  std::string RadioButtonStyle;
  std::string CheckBoxStyle;
  // Question-type colours.
  std::uint32_t WordBankTextColor = 0;
  std::uint32_t WordBankBackColor = 0;
  std::uint32_t WordBankDestBackColor = 0;
  TQDesignFont WordBankDestFont;
  std::uint32_t OrderLineColor = 0;
  std::uint32_t OrderDragLineColor = 0;
  std::uint32_t MatchTextColor = 0;
  std::uint32_t ChoiceTextColor = 0;
  std::uint32_t MatchBackColor = 0;
  std::uint32_t ChoiceBackColor = 0;
  // "finishdisplay"
  bool FinishStatus = false;
  bool FinishUserScore = false;
  bool FinishPassingScore = false;
  bool FinishFeedback = false;
  bool FinishCategories = false;
  bool FinishButton = false;
  bool ReviewButton = false;
  bool ReviewResponses = false;
  bool SaveButton = false;
  bool SavePreset = false;
  std::string SaveUrl;  // wide
  bool PrintButton = false;

  bool operator==(const TQDesign&) const = default;
};

// Quiz texts that the design defaults and the older design layout also set.
struct TDesignQuizTexts {
  std::string PassMessage;  // wide
  std::string FailMessage;
  std::string InfoMessage;
  std::string Emails;
};

// Which of the quiz's own design pictures exist, for the writer-only export names.
struct TDesignPictures {
  bool PlayerPattern = false;
  bool PlayerTexture = false;
  bool SlidePattern = false;
  bool SlideTexture = false;
};

void SetDesignFont(TQDesignFont& font, int size, std::uint32_t color, bool bold, bool italic, bool drop_shadow,
                   bool glow, std::uint32_t glow_color, bool back_enable, std::uint32_t back_color);
void SetDefaultRollover(TQDesign& d);
void SetDefaultDisplayOptions(TQDesign& d);
void SetDefaultToc(TQDesign& d);
void SetDefaultPlayerDesign(TQDesign& d);
void SetDefaultSlideDesign(TQDesign& d);
// Also sets the pass, fail and info messages.
void SetDefaultFinishDesign(TQDesign& d, TDesignQuizTexts& texts);
void SetDefaultFonts(TQDesign& d);
void SetDefaultTransitions(TQDesign& d);
// Every default of a new quiz, in the order a new quiz applies them.
void SetDefaultDesign(TQDesign& d, TDesignQuizTexts& texts);

// Appends the "design" element to `parent`.
void WriteDesignXml(pugi::xml_node parent, const TQDesign& d, const TDesignPictures& pictures);
// The "design" element as the text of a document whose root is "design" (the preset file form).
std::string GetDesignXml(const TQDesign& d, const TDesignPictures& pictures);

// Reads a "design" element in the current layout, or in the older one when it has no
// "defaultfont" descendant (which also sets the pass and fail messages and the e-mail addresses).
// Throws zv::Error when "soundeffects" or "rollover" is not a number; the fields read before stay.
void ReadDesignXml(pugi::xml_node design, TQDesign& d, TDesignQuizTexts& texts);

// Reads a ".zvdesign" preset into the design: the first child of the root. Returns false and leaves
// what was read so far when the file is missing or damaged.
bool LoadDesignPreset(const std::string& path, TQDesign& d, TDesignQuizTexts& texts);
// Writes a ".zvdesign" preset atomically; throws zv::Error when it cannot be written.
void SaveDesignPreset(const std::string& path, const TQDesign& d, const TDesignPictures& pictures);

// A name from a file that becomes a data-tree file name: only a plain file name is accepted.
bool IsPlainFileName(const std::string& name);

}  // namespace zv
