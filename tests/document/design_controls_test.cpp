// The Design page's rules below the window: which pages a clicked player element offers, the
// labels tree, the animation buttons both ways, the quick button colours, the preset menu and
// file names, and where the glyph style buttons go.
#include "document/page_logic/design_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv {
namespace {

// Collects only the page numbers of the offered tabs, in order.
std::vector<int> Pages(const std::string& element) {
  std::vector<int> pages;
  for (const DesignTab& t : DesignTabsFor(element)) pages.push_back(t.page);
  return pages;
}

// Every element gets the general pages 0 to 4 and ends with page 15. The question codes add 5, 6
// and 7 plus one page for their type; empty and unknown codes add only 15.
TEST(DesignTabs, ElementCodesChooseTheirPages) {
  const std::vector<int> general = {0, 1, 2, 3, 4};
  struct Case {
    const char* element;
    std::vector<int> extra;
  } cases[] = {
      {"", {15}},
      {"intro", {15}},
      {"unknown", {15}},
      {"tf", {5, 6, 7, 8, 15}},
      {"mc", {5, 6, 7, 8, 15}},
      {"mr", {5, 6, 7, 9, 15}},
      {"wb", {5, 6, 7, 10, 15}},
      {"mdd", {5, 6, 7, 11, 15}},
      {"odd", {5, 6, 7, 12, 15}},
      {"ed", {5, 6, 7, 13, 15}},
      {"cz", {5, 6, 7, 14, 15}},
  };
  for (const Case& c : cases) {
    std::vector<int> expected = general;
    expected.insert(expected.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(Pages(c.element), expected) << c.element;
  }
  // Index 8 is the type page, after the five general tabs and pages 5 to 7.
  const std::vector<DesignTab> mc = DesignTabsFor("mc");
  EXPECT_EQ(mc[8].caption, "Radio Button Style");
  EXPECT_EQ(DesignTabsFor("mr")[8].caption, "Check Box Style");
  EXPECT_EQ(mc.back().caption, "Finish");
}

// Returns the index of the tab showing the remembered page, e.g. the word-bank page at 8, and
// falls back to the last index when that page is not offered.
TEST(DesignTabs, TheRememberedPageStaysElseTheLastTab) {
  const std::vector<DesignTab> wb = DesignTabsFor("wb");
  EXPECT_EQ(DesignTabToSelect(wb, kPageWordBank), 8);
  EXPECT_EQ(DesignTabToSelect(wb, kPageButtons), 3);
  // The Match page is not offered for a word bank: the last tab, Finish.
  EXPECT_EQ(DesignTabToSelect(wb, kPageMatch), static_cast<int>(wb.size()) - 1);
  EXPECT_EQ(wb[static_cast<std::size_t>(DesignTabToSelect(wb, kPageMatch))].page, kPageFinish);
}

// Nodes with a negative record have no font. The font and background fields are member pointers
// into TQDesign, compared by applying them to d. Only Title glows, and exactly 18 nodes are
// styled.
TEST(DesignLabels, NodesEditTheirOwnTextStyle) {
  TQDesign d;
  struct Case {
    const char* caption;
    int record;
    TQDesignFont* font;
    TQDesignBackground* background;
    bool glow;
  } cases[] = {
      {"Title", 0, &d.TitleFont, nullptr, true},
      {"Details", 1, &d.QuestionInfoFont, nullptr, false},
      {"Introduction", 2, &d.IntroductionFont, nullptr, false},
      {"Message", 3, &d.MessageFont, nullptr, false},
      {"Scenario", 4, &d.ScenarioFont, &d.ScenarioBackground, false},
      {"Question", 5, &d.QuestionFont, &d.QuestionBackground, false},
      {"Answer", 6, &d.AnswerFont, &d.AnswerBackground, false},
      {"Info", 7, &d.OnInfoFont, nullptr, false},
      {"Passed", 8, &d.OnPassFont, nullptr, false},
      {"Failed", 9, &d.OnFailFont, nullptr, false},
      {"Grade", 10, &d.OnGradeFont, nullptr, false},
      {"Check Box", 11, &d.TakeCheckFont, nullptr, false},
      {"Feedback", 12, &d.TakeMessageFont, nullptr, false},
      {"Login", 13, &d.LoginFont, nullptr, false},
      {"Time Limit", 14, &d.TimerQuizFont, nullptr, false},
      {"Review", 15, &d.ReviewFont, nullptr, false},
      {"Status", 16, &d.StatusFont, nullptr, false},
      {"Categories", 17, &d.CategoriesFont, nullptr, false},
  };
  int styled = 0;
  for (const LabelNode& n : LabelNodes()) {
    if (n.record < 0) {
      EXPECT_EQ(n.font, nullptr) << n.caption;
      continue;
    }
    ++styled;
    bool found = false;
    for (const Case& c : cases) {
      if (n.record != c.record) continue;
      found = true;
      EXPECT_EQ(n.caption, c.caption);
      EXPECT_EQ(&(d.*n.font), c.font) << n.caption;
      EXPECT_EQ(n.background ? &(d.*n.background) : nullptr, c.background) << n.caption;
      EXPECT_EQ(n.glow, c.glow) << n.caption;
    }
    EXPECT_TRUE(found) << n.caption;
  }
  EXPECT_EQ(styled, 18);
  // IntroductionLabelNode is an index into LabelNodes.
  EXPECT_EQ(LabelNodes()[static_cast<std::size_t>(IntroductionLabelNode())].caption, "Introduction");
}

// The second field of each animation gives the speed and the third the direction; "push" gives
// slide kind 1, and "none" gives no slide and kind -1. Names are matched without regard to case.
TEST(DesignAnimations, ButtonsFromTheStoredRecords) {
  TQDesign d;
  d.Transition = {"push", 2, 1};
  d.QuestionAnimation = {"fly in", 0, 3};
  d.AnswerAnimation = {"fly in", 1, 1};
  d.AnswerCascade = true;
  AnimationButtons b = AnimationButtonsFromDesign(d);
  EXPECT_TRUE(b.slide);
  EXPECT_EQ(b.slide_kind, 1);
  EXPECT_EQ(b.slide_speed, 2);
  EXPECT_EQ(b.question_direction, 3);  // Top
  EXPECT_EQ(b.answers_direction, 1);   // Right
  EXPECT_EQ(b.answers_speed, 1);
  EXPECT_TRUE(b.cascade);

  // The built-in defaults spell the name "Fly In"; that is the same animation.
  d.Transition.Name = "none";
  d.QuestionAnimation.Name = "Fly In";
  d.AnswerAnimation.Name = "FLY IN";
  b = AnimationButtonsFromDesign(d);
  EXPECT_FALSE(b.slide);
  EXPECT_EQ(b.slide_kind, -1);
  EXPECT_TRUE(b.question);
  EXPECT_TRUE(b.answers);
}

// Storing sets the transition name from the kind (kind 3 stores "uncover"). An unticked question
// button stores "none", while the answer animation keeps "Fly In" and takes only the new
// direction.
TEST(DesignAnimations, StoringNamesSpeedsAndDirections) {
  TQDesign d;
  d.Transition = {"none", 0, 0};
  d.QuestionAnimation = {"Fly In", 0, 2};
  d.AnswerAnimation = {"Fly In", 0, 0};
  AnimationButtons b = AnimationButtonsFromDesign(d);
  // An unrelated change stores the buttons as they are: nothing is switched off.
  StoreAnimationButtons(b, d);
  EXPECT_EQ(d.QuestionAnimation, (TQAnimation{"Fly In", 0, 2}));
  EXPECT_EQ(d.AnswerAnimation, (TQAnimation{"Fly In", 0, 0}));
  EXPECT_EQ(d.Transition.Name, "none");

  b.slide = true;
  b.slide_kind = 3;
  b.slide_speed = 2;
  b.slide_direction = 3;
  b.question = false;
  b.answers_direction = 1;
  StoreAnimationButtons(b, d);
  EXPECT_EQ(d.Transition, (TQAnimation{"uncover", 2, 3}));
  EXPECT_EQ(d.QuestionAnimation.Name, "none");
  EXPECT_EQ(d.AnswerAnimation, (TQAnimation{"Fly In", 0, 1}));

  // Slide ticked without a kind pressed is no transition.
  b.slide_kind = -1;
  StoreAnimationButtons(b, d);
  EXPECT_EQ(d.Transition.Name, "none");
  b.slide = false;
  b.slide_kind = 0;
  StoreAnimationButtons(b, d);
  EXPECT_EQ(d.Transition.Name, "none");
}

// BorderColor1 and FillColor3 take the colour itself. FillColor1 adds 0xC8 and FillColor2 and
// FillColor4 add 0x64 to each channel, capped at 0xFF, e.g. 0x80 + 0xC8 gives 0xFF. BorderColor2
// is left alone.
TEST(DesignButtons, QuickFillColourLightensEachChannelClamped) {
  TQDesignButton b;
  b.BorderColor2 = 0x123456;
  ApplyQuickFillColor(b, 0x102030);
  EXPECT_EQ(b.BorderColor1, 0x102030u);
  EXPECT_EQ(b.FillColor1, 0xD8E8F8u);
  EXPECT_EQ(b.FillColor2, 0x748494u);
  EXPECT_EQ(b.FillColor3, 0x102030u);
  EXPECT_EQ(b.FillColor4, 0x748494u);
  EXPECT_EQ(b.BorderColor2, 0x123456u);
  ApplyQuickFillColor(b, 0x80FF00);
  EXPECT_EQ(b.FillColor1, 0xFFFFC8u);
  EXPECT_EQ(b.FillColor2, 0xE4FF64u);
}

TEST(DesignPresets, MenuNamesAndFileNames) {
  EXPECT_EQ(DesignPresetMenuNames({"Blue", "Default", "My default", "MY DEFAULTS", "Ocean", "Defaul"}),
            (std::vector<std::string>{"Blue", "Ocean", "Defaul"}));
  struct Case {
    const char* chosen;
    const char* saved;
  } cases[] = {
      {"/home/a/blue.txt", "/home/a/blue.zvdesign"},       {"/home/a/blue", "/home/a/blue.zvdesign"},
      {"/home/a/Blue.ZVDesign", "/home/a/Blue.ZVDesign"},  {"/home/a.b/blue", "/home/a.b/blue.zvdesign"},
      {"/home/a/blue.v2.txt", "/home/a/blue.v2.zvdesign"},
  };
  for (const Case& c : cases) EXPECT_EQ(DesignPresetFileName(c.chosen), c.saved) << c.chosen;
  // Each size tag packs width × 1000 + height, and its caption spells the two as "WxH".
  for (const PresetSize& p : DesignPresetSizes()) {
    EXPECT_EQ(std::to_string(p.tag / 1000) + "x" + std::to_string(p.tag % 1000), p.caption);
  }
}

// Each button is 23 pixels below the one before it, and a new column starts 120 pixels to the
// right; no buttons give an empty list.
TEST(DesignStylePages, ButtonsFillColumnsDownThePage) {
  // Page 100 high: tops 12, 35, 58; 81 would pass 80, so a new column at top 7.
  EXPECT_EQ(StyleButtonPositions(6, 20, 100),
            (std::vector<StylePoint>{{20, 12}, {20, 35}, {20, 58}, {140, 7}, {140, 30}, {140, 53}}));
  EXPECT_TRUE(StyleButtonPositions(0, 20, 100).empty());
}

}  // namespace
}  // namespace zv
