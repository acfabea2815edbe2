/*
 * Sets the default quiz design, turns a design into XML and back, and loads and saves design
 * presets. Writing and reading the current layout use one table: DesignGroups builds Group and
 * Attr records that point into the fields of a TQDesign, WriteDesignXml turns each record into an
 * element with attributes, and ReadCurrentDesign matches elements back to the same records by
 * name. ReadDesignXml chooses between that reader and a fixed-name reader for the older layout,
 * then replaces names that cannot serve as file names. The records hold raw pointers into the
 * TQDesign given to DesignGroups, so they are valid only while that object lives.
 */
#include "document/model/design.h"

// In this file, in order: the default design, part by part; the attribute tables of the design
// element and its groups; reading the current layout and the older one; writing and reading the
// design XML; design presets.

#include <sstream>
#include <type_traits>
#include <vector>

#include "document/text/text_helpers.h"
#include "document/text/xml_nodes.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/strings.h"

namespace zv {

// The arguments fill TQDesignFont by position, so their order must follow the order in which that
// type is initialised.
void SetDesignFont(TQDesignFont& font, int size, std::uint32_t color, bool bold, bool italic, bool drop_shadow,
                   bool glow, std::uint32_t glow_color, bool back_enable, std::uint32_t back_color) {
  font = TQDesignFont{size, color, bold, italic, drop_shadow, glow, glow_color, back_enable, back_color};
}

void SetDefaultRollover(TQDesign& d) {
  d.Rollover = true;
  d.RolloverColor = 0x808080;
}

void SetDefaultDisplayOptions(TQDesign& d) {
  d.DisplayTitle = true;
  d.DisplayNumbering = true;
  d.NumberingStyle = 3;
  d.DisplayPoints = true;
  d.DisplayScore = true;
  d.DisplayAudio = true;
  d.DisplayInfo = true;
  d.InfoEmail.clear();
  d.InfoWeb.clear();
}

void SetDefaultToc(TQDesign& d) {
  d.TocDisplay = false;
  d.TocIcons = false;
  d.TocPoints = true;
  d.TocBackEnable = true;
  d.TocBackBorder = 0x000000;
  d.TocBackFill = 0x808080;
  d.TocBackShadow = true;
}

// Sets TocDisplay to true, which overrides the false set by SetDefaultToc. This works only because
// SetDefaultDesign calls this function after that one.
void SetDefaultPlayerDesign(TQDesign& d) {
  d.TocDisplay = true;
  d.PageColor = 0xFFFFFF;
  d.PlayerRoundedCorners = false;
  // Positional initialiser, so each value lands in TDesignFill's member order.
  d.Player = {true,   true,  0x000000, 5, TDesignFillType::Solid, 0xFFFFFF, 0xFFFF00, 0xFF0000, 45,
              "Wood", false, "Grass",  30};
  d.TopButton = {11, 0xFFFFFF, true, 0x000000, 0xFFFFFF, 0xFF0000, 0xFFFFFF, 0xFF0000, 0xFF0000};
  d.NavigationButton = {10, 0xFFFFFF, false, 0x000000, 0xFFFFFF, 0xFF0000, 0xFFFFFF, 0xFF0000, 0xFF0000};
  d.RadioButtonStyle = "Classic";
  d.CheckBoxStyle = "Classic";
}

void SetDefaultSlideDesign(TQDesign& d) {
  d.SlideType = TSlideType::None;
  d.SlideLineColor = 0x000000;
  d.SlideLineWidth = 4;
  d.SlideTransparency = 0;
  d.Slide = {false,  true, 0xFFFF00, 3, TDesignFillType::Solid, 0xFFFFFF, 0xFFFFFF, 0xFF0000, 45,
             "Wood", true, "Grass",  30};
  d.ScenarioBackground = {false, 2, 0x000000, 0xFF0000, 0xFFFFFF};
  d.QuestionBackground = {false, 2, 0x000000, 0xFF0000, 0xFFFFFF};
  d.AnswerBackground = {true, 2, 0x800000, 0xFF0000, 0xFFFFFF};
  d.WordBankTextColor = 0xFFFFFF;
  d.WordBankBackColor = 0x808000;
  d.WordBankDestBackColor = 0x800000;
  d.OrderLineColor = 0x0000FF;
  d.OrderDragLineColor = 0xFF0000;
  d.MatchTextColor = 0xFFFFFF;
  d.ChoiceTextColor = 0xFFFFFF;
  d.MatchBackColor = 0x800000;
  d.ChoiceBackColor = 0x808000;
}

// The pass, fail and info messages go into the separate texts object; the current-layout reader
// never sets them.
void SetDefaultFinishDesign(TQDesign& d, TDesignQuizTexts& texts) {
  d.FinishStatus = true;
  d.FinishUserScore = true;
  d.FinishPassingScore = true;
  d.FinishFeedback = true;
  d.FinishCategories = false;
  d.FinishButton = true;
  d.ReviewButton = true;
  d.ReviewResponses = true;
  d.SaveButton = false;
  d.SavePreset = true;
  d.SaveUrl = Text(Msg::DefaultSaveUrl);
  d.PrintButton = true;
  texts.PassMessage = Text(Msg::DefaultPassMessage);
  texts.FailMessage = Text(Msg::DefaultFailMessage);
  texts.InfoMessage = Text(Msg::DefaultInfoMessage);
}

void SetDefaultFonts(TQDesign& d) {
  d.FontName = "Tahoma";
  d.EmbedFont = true;
  SetDesignFont(d.TitleFont, 32, 0xFF0000, true, false, false, true, 0xFFFFFF, false, 0);
  SetDesignFont(d.QuestionInfoFont, 12, 0x808080, false, true, false, false, 0, false, 0);
  SetDesignFont(d.IntroductionFont, 15, 0x000000, false, false, false, false, 0, false, 0);
  SetDesignFont(d.ScenarioFont, 15, 0x800000, false, false, true, false, 0, false, 0);
  SetDesignFont(d.QuestionFont, 15, 0x000000, false, false, true, false, 0, false, 0);
  SetDesignFont(d.AnswerFont, 15, 0x000000, false, false, true, false, 0, false, 0);
  SetDesignFont(d.StatusFont, 16, 0x808000, false, false, false, false, 0, false, 0);
  SetDesignFont(d.OnInfoFont, 15, 0x000000, false, false, false, false, 0, false, 0);
  SetDesignFont(d.OnPassFont, 15, 0x008000, true, false, false, false, 0, false, 0);
  SetDesignFont(d.OnFailFont, 15, 0xFF0000, true, false, false, false, 0, false, 0);
  SetDesignFont(d.OnGradeFont, 15, 0x000000, false, false, false, false, 0, false, 0);
  SetDesignFont(d.CategoriesFont, 15, 0x000000, false, false, false, false, 0, false, 0);
  SetDesignFont(d.TakeCheckFont, 12, 0x000000, false, false, false, false, 0, false, 0);
  SetDesignFont(d.TakeMessageFont, 15, 0x000000, false, false, true, false, 0, false, 0);
  SetDesignFont(d.MessageFont, 15, 0xFF0000, false, false, false, false, 0, false, 0);
  SetDesignFont(d.ReviewFont, 15, 0x000000, false, false, false, false, 0, false, 0);
  SetDesignFont(d.LoginFont, 15, 0x000000, false, false, false, false, 0, false, 0);
  SetDesignFont(d.TimerQuizFont, 15, 0xFF0000, false, false, false, false, 0, false, 0);
  SetDesignFont(d.TocItemFont, 12, 0x000000, false, false, false, false, 0, false, 0);
  SetDesignFont(d.WordBankDestFont, 12, 0xFFFF00, false, false, false, false, 0, false, 0);
}

void SetDefaultTransitions(TQDesign& d) {
  d.Transition = {"none", 0, 0};
  d.QuestionAnimation = {"Fly In", 0, 2};
  d.AnswerAnimation = {"Fly In", 0, 0};
  d.AnswerCascade = true;
}

// Every part is reset here, so a design read from a file starts from these values. The order of
// the calls matters for the table-of-contents display flag.
void SetDefaultDesign(TQDesign& d, TDesignQuizTexts& texts) {
  d.SoundEffects = true;
  SetDefaultRollover(d);
  SetDefaultDisplayOptions(d);
  SetDefaultToc(d);
  SetDefaultPlayerDesign(d);
  SetDefaultSlideDesign(d);
  SetDefaultFinishDesign(d, texts);
  SetDefaultFonts(d);
  SetDefaultTransitions(d);
}

namespace {

// One attribute of a design element, bound to its field. Writer-only attributes carry their text.
struct Attr {
  // The kind decides which type AttrText and AssignAttr cast `field` to. Every record in this file
  // is built through the one-letter helpers below, which pair each kind with its matching field
  // type.
  enum Kind { Bool, Byte, Int, Color, Str8, StrW, WriteOnly } kind;
  const char* name;
  // Null only for WriteOnly records, which have no field to read into.
  void* field = nullptr;
  // Used only by WriteOnly records, as the text written for the attribute.
  std::string fixed = {};
};

Attr B(const char* n, bool& f) { return {Attr::Bool, n, &f}; }
Attr Y(const char* n, std::uint8_t& f) { return {Attr::Byte, n, &f}; }
// A code stored as its byte; any byte read is kept, named or not.
template <class E>
Attr Y(const char* n, E& f) {
  // The field is later read and written through a uint8_t pointer, so the enum must be exactly one
  // byte wide.
  static_assert(std::is_enum_v<E> && std::is_same_v<std::underlying_type_t<E>, std::uint8_t>);
  return {Attr::Byte, n, &f};
}
Attr I(const char* n, std::int32_t& f) { return {Attr::Int, n, &f}; }
Attr C(const char* n, std::uint32_t& f) { return {Attr::Color, n, &f}; }
Attr S(const char* n, std::string& f) { return {Attr::Str8, n, &f}; }
Attr W(const char* n, std::string& f) { return {Attr::StrW, n, &f}; }
// Written as given and skipped on reading, so the value never reaches a field.
Attr Fixed(const char* n, std::string text) { return {Attr::WriteOnly, n, nullptr, std::move(text)}; }

// The order of this list is the order in which the attributes are written.
std::vector<Attr> FontAttrs(TQDesignFont& f) {
  return {I("size", f.Size),           C("color", f.Color),           B("bold", f.Bold),
          B("italic", f.Italic),       B("dropshadow", f.DropShadow), B("glow", f.Glow),
          C("glowcolor", f.GlowColor), B("backenable", f.BackEnable), C("backcolor", f.BackColor)};
}

std::vector<Attr> BackgroundAttrs(TQDesignBackground& b) {
  return {B("backgroundenable", b.Enable), I("borderwidth", b.BorderWidth), C("bordercolor", b.BorderColor),
          C("fillcolor1", b.FillColor1), C("fillcolor2", b.FillColor2)};
}

std::vector<Attr> ButtonAttrs(TQDesignButton& b) {
  return {I("fontsize", b.FontSize),         C("fontcolor", b.FontColor),       B("fontbold", b.FontBold),
          C("bordercolor1", b.BorderColor1), C("bordercolor2", b.BorderColor2), C("fillcolor1", b.FillColor1),
          C("fillcolor2", b.FillColor2),     C("fillcolor3", b.FillColor3),     C("fillcolor4", b.FillColor4)};
}

// The attributes a "player" and a "slide" element share, in their written order. The player writes
// its transparency as a fixed "0"; the picture names are written only for the quiz's own pictures.
std::vector<Attr> FillAttrs(TDesignFill& f, Attr transparency, const std::string& prefix, bool own_pattern,
                            bool own_texture) {
  return {B("dropshadow", f.DropShadow),
          std::move(transparency),
          B("enableborder", f.EnableBorder),
          C("bordercolor", f.BorderColor),
          I("borderwidth", f.BorderWidth),
          Y("backgroundfilltype", f.FillType),
          C("solidcolor", f.SolidColor),
          C("gradientlinearcolor1", f.GradientColor1),
          C("gradientlinearcolor2", f.GradientColor2),
          I("gradientlinearangle", f.GradientAngle),
          S("patternfile", f.PatternFile),
          Fixed("pattern", own_pattern ? prefix + "_pattern" : ""),
          B("enabletexture", f.EnableTexture),
          S("texturefile", f.TextureFile),
          Fixed("texture", f.EnableTexture && own_texture ? prefix + "_texture" : ""),
          I("textureamount", f.TextureAmount)};
}

std::vector<Attr> AnimationAttrs(TQAnimation& a) {
  return {S("name", a.Name), I("duration", a.Duration), I("enter_from", a.EnterFrom)};
}

// One child of the design element, in the order written.
struct Group {
  enum Kind { Whole, Partial, Number, Name } kind;  // Whole: every field assigned on reading
  const char* element;
  std::vector<Attr> attrs;
  void* value = nullptr;  // Number: the Boolean element text; Name: the 8-bit element text
};

// The vector's order is the element order in the written file. The pictures argument only affects
// WriteOnly texts, so a reader can pass an empty one.
std::vector<Group> DesignGroups(TQDesign& d, const TDesignPictures& pic) {
  auto font = [](const char* n, TQDesignFont& f) { return Group{Group::Partial, n, FontAttrs(f)}; };
  auto back = [](const char* n, TQDesignBackground& b) { return Group{Group::Partial, n, BackgroundAttrs(b)}; };
  auto button = [](const char* n, TQDesignButton& b) { return Group{Group::Partial, n, ButtonAttrs(b)}; };
  // The player element starts with its own rounded-corner flag, followed by the shared fill
  // attributes.
  std::vector<Attr> player = {B("roundedcorners", d.PlayerRoundedCorners)};
  for (Attr& a : FillAttrs(d.Player, Fixed("transparency", "0"), "player", pic.PlayerPattern, pic.PlayerTexture)) {
    player.push_back(std::move(a));
  }
  // The slide's roundedcorners is written from the player's flag as a fixed text. Reading a slide
  // element therefore never changes PlayerRoundedCorners; only the player element sets it.
  std::vector<Attr> slide = {Y("type", d.SlideType), C("linecolor", d.SlideLineColor), I("linewidth", d.SlideLineWidth),
                             Fixed("roundedcorners", d.PlayerRoundedCorners ? "1" : "0")};
  for (Attr& a :
       FillAttrs(d.Slide, I("transparency", d.SlideTransparency), "slide", pic.SlidePattern, pic.SlideTexture)) {
    slide.push_back(std::move(a));
  }
  std::vector<Attr> answer_animation = AnimationAttrs(d.AnswerAnimation);
  // Cascade follows the three animation attributes in the written element.
  answer_animation.push_back(B("cascade", d.AnswerCascade));
  // Whole groups reset any attribute a present element lacks; Partial groups keep the earlier
  // value. Number and Name groups also carry the element's text.
  return {
      {Group::Whole,
       "zvdisplay",
       {B("title", d.DisplayTitle), B("numbering", d.DisplayNumbering), Y("numberingstyle", d.NumberingStyle),
        B("points", d.DisplayPoints), B("cscore", d.DisplayScore), B("audio", d.DisplayAudio), B("info", d.DisplayInfo),
        S("infoemail", d.InfoEmail), S("infoweb", d.InfoWeb)}},
      {Group::Whole, "defaultfont", {W("name", d.FontName), B("embed", d.EmbedFont)}},
      {Group::Whole, "html", {C("pagecolor", d.PageColor)}},
      {Group::Whole, "player", player},
      font("titlefont", d.TitleFont),
      font("questioninfofont", d.QuestionInfoFont),
      font("introductionfont", d.IntroductionFont),
      font("scenariofont", d.ScenarioFont),
      font("questionfont", d.QuestionFont),
      font("answerfont", d.AnswerFont),
      font("statusfont", d.StatusFont),
      font("onpassfont", d.OnPassFont),
      font("onfailfont", d.OnFailFont),
      font("oninfofont", d.OnInfoFont),
      font("ongradefont", d.OnGradeFont),
      font("categoriesfont", d.CategoriesFont),
      font("takecheckfont", d.TakeCheckFont),
      font("takemessagefont", d.TakeMessageFont),
      font("messagefont", d.MessageFont),
      font("reviewfont", d.ReviewFont),
      font("loginfont", d.LoginFont),
      font("timerquizfont", d.TimerQuizFont),
      back("scenariobackground", d.ScenarioBackground),
      back("questionbackground", d.QuestionBackground),
      back("answerbackground", d.AnswerBackground),
      button("topbutton", d.TopButton),
      button("navigationbutton", d.NavigationButton),
      {Group::Number, "soundeffects", {}, &d.SoundEffects},
      {Group::Number, "rollover", {C("color", d.RolloverColor)}, &d.Rollover},
      {Group::Whole, "toc", {B("display", d.TocDisplay), B("points", d.TocPoints), B("icons", d.TocIcons)}},
      {Group::Whole,
       "tocbackground",
       {B("enable", d.TocBackEnable), C("border", d.TocBackBorder), C("fill", d.TocBackFill),
        B("shadow", d.TocBackShadow)}},
      font("tocitemfont", d.TocItemFont),
      {Group::Whole, "slide", slide},
      {Group::Whole, "transition", AnimationAttrs(d.Transition)},
      {Group::Whole, "animationquestion", AnimationAttrs(d.QuestionAnimation)},
      {Group::Whole, "animationanswer", answer_animation},
      {Group::Name, "rbstyle", {}, &d.RadioButtonStyle},
      {Group::Name, "cbstyle", {}, &d.CheckBoxStyle},
      {Group::Whole,
       "wordbank",
       {C("textcolor", d.WordBankTextColor), C("backcolor", d.WordBankBackColor),
        C("destbackcolor", d.WordBankDestBackColor)}},
      font("wordbankdestfont", d.WordBankDestFont),
      {Group::Whole, "order", {C("linecolor", d.OrderLineColor), C("draglinecolor", d.OrderDragLineColor)}},
      {Group::Whole,
       "match",
       {C("matchtextcolor", d.MatchTextColor), C("choicetextcolor", d.ChoiceTextColor),
        C("matchbackcolor", d.MatchBackColor), C("choicebackcolor", d.ChoiceBackColor)}},
      {Group::Whole,
       "finishdisplay",
       {B("status", d.FinishStatus), B("userscore", d.FinishUserScore), B("passingscore", d.FinishPassingScore),
        B("feedback", d.FinishFeedback), B("categories", d.FinishCategories), B("finishbtn", d.FinishButton),
        B("reviewbtn", d.ReviewButton), B("reviewresponses", d.ReviewResponses), B("savebtn", d.SaveButton),
        B("savepreset", d.SavePreset), W("saveurl", d.SaveUrl), B("printbtn", d.PrintButton)}},
  };
}

// Numbers are written in decimal, so a colour of 0xFF0000 becomes "16711680". The byte is promoted
// before to_string, so it is written as digits such as "3", not as a character.
std::string AttrText(const Attr& a) {
  switch (a.kind) {
    case Attr::Bool:
      return *static_cast<bool*>(a.field) ? "1" : "0";
    case Attr::Byte:
      return std::to_string(*static_cast<std::uint8_t*>(a.field));
    case Attr::Int:
      return std::to_string(*static_cast<std::int32_t*>(a.field));
    case Attr::Color:
      return std::to_string(*static_cast<std::uint32_t*>(a.field));
    case Attr::Str8:
      return TextToXml(*static_cast<std::string*>(a.field));
    // StrW text is written unchanged, while Str8 text passes through TextToXml.
    case Attr::StrW:
      return *static_cast<std::string*>(a.field);
    case Attr::WriteOnly:
      return a.fixed;
  }
  return {};
}

// A missing attribute (value nullptr) gives 0, false or empty.
void AssignAttr(const Attr& a, const char* value) {
  const std::string_view v = value ? value : "";
  switch (a.kind) {
    case Attr::Bool:
      *static_cast<bool*>(a.field) = SafeStrToInt(v, 0) != 0;
      break;
    case Attr::Byte:
      *static_cast<std::uint8_t*>(a.field) = static_cast<std::uint8_t>(SafeStrToInt(v, 0));
      break;
    case Attr::Int:
      *static_cast<std::int32_t*>(a.field) = SafeStrToInt(v, 0);
      break;
    case Attr::Color:
      *static_cast<std::uint32_t*>(a.field) = static_cast<std::uint32_t>(SafeStrToInt(v, 0));
      break;
    case Attr::Str8:
      *static_cast<std::string*>(a.field) = TextFromXml(v);
      break;
    case Attr::StrW:
      *static_cast<std::string*>(a.field) = WideFromXml(v);
      break;
    case Attr::WriteOnly:
      break;
  }
}

// Parses with two different fallbacks. The results agree only when the value does not depend on
// the fallback, which means the text itself produced it.
bool IsNumber(std::string_view text) { return SafeStrToInt(text, 0) == SafeStrToInt(text, 1); }

// The element's text as a decimal integer; a conversion error when it is not one.
int NumberText(pugi::xml_node node) {
  const char* text = node.child_value();
  // Neither reader catches this error, so it passes to the caller of ReadDesignXml;
  // LoadDesignPreset catches it.
  if (!IsNumber(text)) throw Error(Msg::DesignValueNotNumber, TextF(Msg::DesignValueNotNumber, {node.name()}));
  return SafeStrToInt(text, 0);
}

// Unknown elements are ignored, and groups whose element is absent keep whatever the design held
// before. If an element name appears twice, the later element is applied over the earlier one.
void ReadCurrentDesign(pugi::xml_node design, TQDesign& d) {
  // Picture flags are irrelevant here because WriteOnly attributes are skipped.
  std::vector<Group> groups = DesignGroups(d, {});
  for (pugi::xml_node child : design.children()) {
    if (child.type() != pugi::node_element) continue;
    for (const Group& g : groups) {
      if (std::string_view(child.name()) != g.element) continue;
      // Text that is not a number throws, and any groups read before this one have already changed
      // the design.
      if (g.kind == Group::Number) *static_cast<bool*>(g.value) = NumberText(child) != 0;
      if (g.kind == Group::Name) *static_cast<std::string*>(g.value) = TextFromXml(child.child_value());
      for (const Attr& a : g.attrs) {
        if (a.kind == Attr::WriteOnly) continue;
        pugi::xml_attribute attr = AttrIgnoreCase(child, a.name);
        if (attr) {
          AssignAttr(a, attr.value());
        } else if (g.kind == Group::Whole) {
          AssignAttr(a, nullptr);
        }
      }
      // Element names in the table are unique, so the search stops at the first group that
      // matches.
      break;
    }
  }
}

// The older layout: every target is set, from zero when its source is missing.
struct TQFont13 {
  std::int32_t Size = 0;
  std::int32_t Color = 0;
  bool Bold = false;
  bool Italic = false;
  bool BackEnable = false;
  std::int32_t BackColor = 0;
};

// Looks only at direct children of the design element, by exact name.
TQFont13 ReadLegacyFont(pugi::xml_node design, const char* name) {
  TQFont13 f;
  pugi::xml_node node = design.child(name);
  f.Size = IntAttr(node, "size", 0);
  f.Color = IntAttr(node, "color", 0);
  f.Bold = IntAttr(node, "bold", 0) != 0;
  f.Italic = IntAttr(node, "italic", 0) != 0;
  f.BackEnable = IntAttr(node, "backenable", 0) != 0;
  f.BackColor = IntAttr(node, "backcolor", 0);
  return f;
}

// Drop shadow and glow are switched off; the glow colour keeps its earlier value.
void ConvertLegacyFont(const TQFont13& from, TQDesignFont& to) {
  to.Size = from.Size;
  to.Color = static_cast<std::uint32_t>(from.Color);
  to.Bold = from.Bold;
  to.Italic = from.Italic;
  to.BackEnable = from.BackEnable;
  to.BackColor = static_cast<std::uint32_t>(from.BackColor);
  to.DropShadow = false;
  to.Glow = false;
}

// Only the targets named below are set. TopButton, the slide, the transitions and DisplayTitle
// keep their earlier values.
void ReadLegacyDesign(pugi::xml_node design, TQDesign& d, TDesignQuizTexts& texts) {
  auto font = [&design](const char* name, TQDesignFont& target) {
    ConvertLegacyFont(ReadLegacyFont(design, name), target);
  };
  font("tfont", d.TitleFont);
  font("qfont", d.QuestionFont);
  font("afont", d.AnswerFont);
  font("zvfont", d.QuestionInfoFont);
  font("sfont", d.ScenarioFont);
  font("mfont", d.MessageFont);
  font("ifont", d.IntroductionFont);
  font("tocfont", d.TocItemFont);
  font("takecfont", d.TakeCheckFont);
  font("takefont", d.TakeMessageFont);
  // The older layout has a single finish font, which is copied into all six finish-page fonts.
  for (TQDesignFont* f :
       {&d.StatusFont, &d.OnInfoFont, &d.OnPassFont, &d.OnFailFont, &d.OnGradeFont, &d.CategoriesFont}) {
    font("ffont", *f);
  }
  font("timerfont", d.TimerQuizFont);
  font("lfont", d.LoginFont);
  // Only the navigation button takes the older button font, and only its size, colour and bold
  // flag.
  const TQFont13 button = ReadLegacyFont(design, "bfont");
  d.NavigationButton.FontSize = button.Size;
  d.NavigationButton.FontColor = static_cast<std::uint32_t>(button.Color);
  d.NavigationButton.FontBold = button.Bold;

  // Read before the player fill, because a disabled question background falls back to this page
  // colour.
  d.PageColor = static_cast<std::uint32_t>(IntAttr(design.child("backcolor"), "color", 0));
  pugi::xml_node qback = design.child("qback");
  const bool enable = IntAttr(qback, "enable", 0) != 0;
  d.Player.EnableBorder = enable;
  d.Player.BorderColor = static_cast<std::uint32_t>(IntAttr(qback, "border", 0));
  // The older layout has no border width or fill type, so these are fixed at 1 and a solid fill.
  d.Player.BorderWidth = 1;
  d.Player.FillType = TDesignFillType::Solid;
  d.Player.SolidColor = enable ? static_cast<std::uint32_t>(IntAttr(qback, "fill", 0)) : d.PageColor;
  d.PlayerRoundedCorners = IntAttr(qback, "round", 0) != 0;
  d.Player.DropShadow = IntAttr(qback, "shadow", 0) != 0;

  pugi::xml_node tocback = design.child("tocback");
  d.TocBackEnable = IntAttr(tocback, "enable", 0) != 0;
  d.TocBackBorder = static_cast<std::uint32_t>(IntAttr(tocback, "border", 0));
  d.TocBackFill = static_cast<std::uint32_t>(IntAttr(tocback, "fill", 0));
  d.TocBackShadow = IntAttr(tocback, "shadow", 0) != 0;
  pugi::xml_node toc = design.child("toc");
  d.TocDisplay = IntAttr(toc, "display", 0) != 0;
  d.TocIcons = IntAttr(toc, "icons", 0) != 0;
  d.TocPoints = IntAttr(toc, "points", 0) != 0;

  pugi::xml_node display = design.child("zvdisplay");
  d.DisplayPoints = IntAttr(display, "points", 0) != 0;
  d.DisplayScore = IntAttr(display, "cscore", 0) != 0;
  d.DisplayNumbering = IntAttr(display, "numbering", 0) != 0;
  d.DisplayAudio = IntAttr(display, "audio", 0) != 0;
  d.DisplayInfo = IntAttr(display, "info", 0) != 0;
  // A missing attribute gives pugixml's empty value, so the string becomes empty.
  d.InfoEmail = TextFromXml(AttrIgnoreCase(display, "infoemail").value());
  d.InfoWeb = TextFromXml(AttrIgnoreCase(display, "infoweb").value());
  d.NumberingStyle = static_cast<std::uint8_t>(IntAttr(display, "numberingstyle", 0));

  pugi::xml_node finish = design.child("finishdisplay");
  d.FinishFeedback = IntAttr(finish, "passfailmessages", 0) != 0;
  d.ReviewButton = IntAttr(finish, "review", 0) != 0;
  d.PrintButton = IntAttr(finish, "print", 0) != 0;
  texts.PassMessage = WideFromXml(AttrIgnoreCase(finish, "passmessage").value());
  texts.FailMessage = WideFromXml(AttrIgnoreCase(finish, "failmessage").value());
  texts.Emails = WideFromXml(AttrIgnoreCase(finish, "emailaddress").value());

  pugi::xml_node rollover = design.child("rollover");
  // A rollover element whose text is not a number throws, as it does in the current reader.
  d.Rollover = rollover ? NumberText(rollover) != 0 : false;
  d.RolloverColor = static_cast<std::uint32_t>(IntAttr(rollover, "color", 0));
  d.RadioButtonStyle = TextFromXml(design.child("rbstyle").child_value());
  d.CheckBoxStyle = TextFromXml(design.child("cbstyle").child_value());
}

// Names that become data-tree file names fall back to the default when they are not plain names.
void KeepPlainNames(TQDesign& d) {
  // The defaults are built fresh on each call; the default quiz texts produced alongside them are
  // thrown away.
  TQDesign defaults;
  TDesignQuizTexts unused;
  SetDefaultDesign(defaults, unused);
  auto keep = [](std::string& name, const std::string& def) {
    if (!IsPlainFileName(name)) name = def;
  };
  keep(d.Player.PatternFile, defaults.Player.PatternFile);
  keep(d.Player.TextureFile, defaults.Player.TextureFile);
  keep(d.Slide.PatternFile, defaults.Slide.PatternFile);
  keep(d.Slide.TextureFile, defaults.Slide.TextureFile);
  keep(d.RadioButtonStyle, defaults.RadioButtonStyle);
  keep(d.CheckBoxStyle, defaults.CheckBoxStyle);
  keep(d.FontName, defaults.FontName);
}

// Without parse_eol, pugixml keeps carriage returns in text as they are instead of turning them
// into line feeds. Only LoadDesignPreset parses with these options.
constexpr unsigned kParseOptions = pugi::parse_default & ~pugi::parse_eol;

}  // namespace

// Rejects any path separator, drive colon, ".." or embedded NUL, so "a..b" fails too. An empty
// name passes.
bool IsPlainFileName(const std::string& name) {
  return name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

void WriteDesignXml(pugi::xml_node parent, const TQDesign& d, const TDesignPictures& pictures) {
  pugi::xml_node design = parent.append_child("design");
  // Every group is written with all its attributes, so reading the text back through the Whole
  // groups sets every field they cover.
  AddAttr(design, "version", 2000);
  // The descriptors bind to fields for reading too; writing only reads through them.
  TQDesign& fields = const_cast<TQDesign&>(d);
  for (const Group& g : DesignGroups(fields, pictures)) {
    pugi::xml_node node = design.append_child(g.element);
    if (g.kind == Group::Number) SetNodeValue(node, *static_cast<bool*>(g.value) ? "1" : "0");
    if (g.kind == Group::Name) SetNodeValue(node, TextToXml(*static_cast<std::string*>(g.value)));
    for (const Attr& a : g.attrs) AddAttr(node, a.name, AttrText(a));
  }
}

std::string GetDesignXml(const TQDesign& d, const TDesignPictures& pictures) {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  // WriteDesignXml adds its own "design" element, so the file holds a design root with a second
  // design element inside. LoadDesignPreset reads the root's first element child, which is that
  // inner element.
  WriteDesignXml(doc.append_child("design"), d, pictures);
  std::ostringstream out;
  doc.save(out, "\t", pugi::format_indent | pugi::format_no_empty_element_tags, pugi::encoding_utf8);
  return out.str();
}

// The older layout has no "defaultfont" element, so its presence chooses the current reader. Only
// the older reader sets the quiz texts.
void ReadDesignXml(pugi::xml_node design, TQDesign& d, TDesignQuizTexts& texts) {
  if (FindDescendant(design, "defaultfont")) {
    ReadCurrentDesign(design, d);
  } else {
    ReadLegacyDesign(design, d, texts);
  }
  KeepPlainNames(d);
}

// False when an Error is thrown, the text does not parse, or the root has no element child. If
// NumberText throws part-way through, the values already read stay in the design.
bool LoadDesignPreset(const std::string& path, TQDesign& d, TDesignQuizTexts& texts) {
  try {
    const std::string bytes = ReadFileBytes(path);
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.data(), bytes.size(), kParseOptions)) return false;
    pugi::xml_node root = doc.document_element();
    pugi::xml_node first = root.first_child();
    while (first && first.type() != pugi::node_element) first = first.next_sibling();
    if (!first) return false;
    ReadDesignXml(first, d, texts);
    return true;
  } catch (const Error&) {
    return false;
  }
}

void SaveDesignPreset(const std::string& path, const TQDesign& d, const TDesignPictures& pictures) {
  // Writes exactly the text GetDesignXml returns, which LoadDesignPreset reads back.
  WriteFileAtomic(path, GetDesignXml(d, pictures));
}

}  // namespace zv
