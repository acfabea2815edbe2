/*
 * Translates between the Design page's controls and the stored player design without touching any
 * window. DesignTabsFor builds the notebook tabs for a clicked element, and DesignTabToSelect
 * picks which tab to show after the rebuild. LabelNodes is a fixed table whose member pointers
 * reach the font and background that each label style edits. AnimationButtonsFromDesign and
 * StoreAnimationButtons convert in both directions between the animation records and the button
 * states, with -1 meaning no button pressed. Every name check here goes through SameName's
 * case-blind comparison.
 */
#include "document/page_logic/design_controls.h"

#include <algorithm>
#include <cctype>

namespace zv {

namespace {

// The order matters: a slide kind button's index, 0 to 3, is the position of its name here, both
// when reading and when storing.
constexpr const char* kSlideKinds[] = {"fade", "push", "cover", "uncover"};
constexpr const char* kFlyIn = "fly in";
constexpr const char* kNone = "none";

// Slides a window of part's length along text and compares each window with SameName; an empty
// part matches at index 0, so any text, even an empty one, contains it.
bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  if (part.size() > text.size()) return false;
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
    if (SameName(text.substr(i, part.size()), part)) return true;
  }
  return false;
}

// Keeps v only when it names a button, 0 to count - 1; for example, a stored Duration of 3 with
// three speeds gives -1, meaning no speed is pressed.
int ValueOrMinus(int v, int count) { return v >= 0 && v < count ? v : -1; }

}  // namespace

// The lengths are compared first, so std::equal never reads past b; each byte is cast to unsigned
// char because std::tolower on a negative char is undefined.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The five general tabs come first whatever the element is. Only an exact, case-sensitive match in
// kQuestionPages adds TOC, Slide, Animations and the type's page, so "" or an unknown code gives
// the five plus Finish. For example, "mr" gives Layout, Player, Labels, Buttons, Effects, TOC,
// Slide, Animations, Check Box Style, Finish.
std::vector<DesignTab> DesignTabsFor(std::string_view element) {
  std::vector<DesignTab> tabs = {{"Layout", kPageLayout},
                                 {"Player", kPagePlayer},
                                 {"Labels", kPageLabels},
                                 {"Buttons", kPageButtons},
                                 {"Effects", kPageEffects}};
  static const struct {
    const char* code;
    const char* caption;
    int page;
  } kQuestionPages[] = {
      {"tf", "Radio Button Style", kPageRadioStyle},
      {"mc", "Radio Button Style", kPageRadioStyle},
      {"mr", "Check Box Style", kPageCheckStyle},
      {"wb", "Word Bank", kPageWordBank},
      {"mdd", "Match", kPageMatch},
      {"odd", "Order", kPageOrder},
      {"ed", "Fill in the Blank", kPageFillBlank},
      {"cz", "Click Map", kPageClickMap},
  };
  for (const auto& q : kQuestionPages) {
    if (element != q.code) continue;
    tabs.push_back({"TOC", kPageToc});
    tabs.push_back({"Slide", kPageSlide});
    tabs.push_back({"Animations", kPageAnimations});
    tabs.push_back({q.caption, q.page});
    break;
  }
  tabs.push_back({"Finish", kPageFinish});
  return tabs;
}

// Linear search by page number; when the page is absent, it falls back to the last tab, which is
// Finish in any list DesignTabsFor builds. An empty list gives -1.
int DesignTabToSelect(const std::vector<DesignTab>& tabs, int page) {
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    if (tabs[i].page == page) return static_cast<int>(i);
  }
  return static_cast<int>(tabs.size()) - 1;
}

const std::vector<LabelNode>& LabelNodes() {
  using D = TQDesign;
  // Each parent field is an index into this same vector, noted beside each group row, so inserting
  // or moving a row means renumbering every parent below it and IntroductionLabelNode. Record
  // numbers do not follow table order (Status is 16, Message is 3), and only Title shows the glow
  // controls.
  static const std::vector<LabelNode> nodes = {
      {"Title", 0, -1, &D::TitleFont, nullptr, true},
      {"Details", 1, -1, &D::QuestionInfoFont, nullptr, false},
      {"Introduction", 2, -1, &D::IntroductionFont, nullptr, false},
      {"Slide", -1, -1, nullptr, nullptr, false},  // 3
      {"Scenario", 4, 3, &D::ScenarioFont, &D::ScenarioBackground, false},
      {"Question", 5, 3, &D::QuestionFont, &D::QuestionBackground, false},
      {"Answer", 6, 3, &D::AnswerFont, &D::AnswerBackground, false},
      {"Finish", -1, -1, nullptr, nullptr, false},  // 7
      {"Status", 16, 7, &D::StatusFont, nullptr, false},
      {"Info", 7, 7, &D::OnInfoFont, nullptr, false},
      {"Passed", 8, 7, &D::OnPassFont, nullptr, false},
      {"Failed", 9, 7, &D::OnFailFont, nullptr, false},
      {"Grade", 10, 7, &D::OnGradeFont, nullptr, false},
      {"Categories", 17, 7, &D::CategoriesFont, nullptr, false},
      {"15 Minutes Break", -1, -1, nullptr, nullptr, false},  // 14
      {"Check Box", 11, 14, &D::TakeCheckFont, nullptr, false},
      {"Feedback", 12, 14, &D::TakeMessageFont, nullptr, false},
      {"Others", -1, -1, nullptr, nullptr, false},  // 17
      {"Message", 3, 17, &D::MessageFont, nullptr, false},
      {"Review", 15, 17, &D::ReviewFont, nullptr, false},
      {"Login", 13, 17, &D::LoginFont, nullptr, false},
      {"Time Limit", 14, 17, &D::TimerQuizFont, nullptr, false},
  };
  return nodes;
}

// The index of the Introduction row in LabelNodes' table; it must be kept in step with that table.
int IntroductionLabelNode() { return 2; }

AnimationButtons AnimationButtonsFromDesign(const TQDesign& d) {
  AnimationButtons b;
  // Any name other than "none" in any case, including an empty name, counts as a slide transition;
  // slide_kind stays -1 when that name is not one of the four kinds.
  b.slide = !SameName(d.Transition.Name, kNone);
  for (int i = 0; i < 4; ++i) {
    if (SameName(d.Transition.Name, kSlideKinds[i])) b.slide_kind = i;
  }
  // Speeds are valid from 0 to 2 and directions from 0 to 3; a stored value outside those ranges
  // shows no button pressed.
  b.slide_speed = ValueOrMinus(d.Transition.Duration, 3);
  b.slide_direction = ValueOrMinus(d.Transition.EnterFrom, 4);
  b.question = SameName(d.QuestionAnimation.Name, kFlyIn);
  b.question_speed = ValueOrMinus(d.QuestionAnimation.Duration, 3);
  b.question_direction = ValueOrMinus(d.QuestionAnimation.EnterFrom, 4);
  b.answers = SameName(d.AnswerAnimation.Name, kFlyIn);
  b.answers_speed = ValueOrMinus(d.AnswerAnimation.Duration, 3);
  b.answers_direction = ValueOrMinus(d.AnswerAnimation.EnterFrom, 4);
  b.cascade = d.AnswerCascade;
  return b;
}

// Rewrites only what the buttons decide. A slide transition without a valid kind is stored as
// "none", while a speed or direction of -1 leaves the record's stored value as it was.
void StoreAnimationButtons(const AnimationButtons& b, TQDesign& d) {
  auto store = [](TQAnimation& a, int speed, int direction) {
    if (speed >= 0) a.Duration = speed;
    if (direction >= 0) a.EnterFrom = direction;
  };
  // A name that stays as it was keeps the spelling it was stored with ("Fly In" of older presets).
  auto name = [](TQAnimation& a, const char* value) {
    if (!SameName(a.Name, value)) a.Name = value;
  };
  name(d.Transition, b.slide && b.slide_kind >= 0 && b.slide_kind < 4 ? kSlideKinds[b.slide_kind] : kNone);
  store(d.Transition, b.slide_speed, b.slide_direction);
  name(d.QuestionAnimation, b.question ? kFlyIn : kNone);
  store(d.QuestionAnimation, b.question_speed, b.question_direction);
  name(d.AnswerAnimation, b.answers ? kFlyIn : kNone);
  store(d.AnswerAnimation, b.answers_speed, b.answers_direction);
  d.AnswerCascade = b.cascade;
}

// Works channel by channel on the low 24 bits, so no carry spills into the next colour and the top
// byte is dropped. For example, 0x336699 plus 200 gives 0xFBFFFF, since 51 + 200 = 251 while the
// other two channels clamp at 255. A negative amount darkens, clamped at 0.
std::uint32_t LightenColor(std::uint32_t rgb, int amount) {
  auto channel = [&](int shift) {
    const int v = static_cast<int>((rgb >> shift) & 0xFFu) + amount;
    return static_cast<std::uint32_t>(std::clamp(v, 0, 255)) << shift;
  };
  return channel(16) | channel(8) | channel(0);
}

// The border and the third fill keep the chosen colour, the second and fourth fills are lightened
// by 100 and the first fill by 200.
void ApplyQuickFillColor(TQDesignButton& button, std::uint32_t rgb) {
  button.BorderColor1 = rgb;
  button.FillColor1 = LightenColor(rgb, 200);
  button.FillColor2 = LightenColor(rgb, 100);
  button.FillColor3 = rgb;
  button.FillColor4 = LightenColor(rgb, 100);
}

// Keeps the input order; a name is dropped when "default" occurs anywhere in it, so "My Defaults"
// is left out too.
std::vector<std::string> DesignPresetMenuNames(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& n : names) {
    if (!ContainsIgnoringCase(n, "default")) out.push_back(n);
  }
  return out;
}

// The extension is the text after the last dot, but only when that dot comes after the last '/'.
// So "a.b/name" has no extension and becomes "a.b/name.zvdesign", "x.ZVDESIGN" is returned
// unchanged, and "x.xml" or "x." becomes "x.zvdesign".
std::string DesignPresetFileName(const std::string& chosen) {
  static constexpr std::string_view kExt = ".zvdesign";
  const std::size_t slash = chosen.find_last_of('/');
  const std::size_t dot = chosen.find_last_of('.');
  const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  if (has_ext && SameName(std::string_view(chosen).substr(dot), kExt)) return chosen;
  return (has_ext ? chosen.substr(0, dot) : chosen) + std::string(kExt);
}

const std::vector<PresetSize>& DesignPresetSizes() {
  // Each tag packs width * 1000 + height, as in 650 * 1000 + 480 = 650480; splitting a tag back
  // apart relies on the height being below 1000.
  static const std::vector<PresetSize> sizes = {{"400x400", 400400}, {"650x480", 650480}, {"780x560", 780560}};
  return sizes;
}

// Only buttons after the first can wrap, so the first always sits at (20, 12) even on a short
// page. The test uses the top edge, so a button's bottom may pass page_height - 20. Example with
// height 30 on a page of 100: the tops are 12, 45 and 78 (78 is not above 80), then 111 wraps the
// fourth button to (140, 7).
std::vector<StylePoint> StyleButtonPositions(int count, int button_height, int page_height) {
  std::vector<StylePoint> out;
  int x = 20;
  int y = 12;
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      y += button_height + 3;
      if (y > page_height - 20) {
        x += 120;
        y = 7;
      }
    }
    out.push_back({x, y});
  }
  return out;
}

}  // namespace zv
