#pragma once
// What the Design page shows and stores, below the window: the setting pages offered for a clicked
// player element, the labels tree and the text style each node edits, the animation buttons, the
// quick fill colour of the buttons, the preset menu and file names, the preset sizes and the
// placing of the glyph style buttons.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/design.h"

namespace zv {

// Pages of the Design page's notebook.
enum DesignPage {
  kPageLayout = 0,
  kPagePlayer,
  kPageLabels,
  kPageButtons,
  kPageEffects,
  kPageToc,
  kPageSlide,
  kPageAnimations,
  kPageRadioStyle,
  kPageCheckStyle,
  kPageWordBank,
  kPageMatch,
  kPageOrder,
  kPageFillBlank,
  kPageClickMap,
  kPageFinish,
  kDesignPageCount
};

struct DesignTab {
  std::string caption;
  int page;
  bool operator==(const DesignTab&) const = default;
};

// The tabs for a clicked element code ("" for none): the five general ones, the question pages for
// a question element, the page of its type, then Finish.
std::vector<DesignTab> DesignTabsFor(std::string_view element);
// The tab to select after a rebuild: the one of `page` when present, else the last.
int DesignTabToSelect(const std::vector<DesignTab>& tabs, int page);

// One node of the labels tree. Group nodes have no style (record -1).
struct LabelNode {
  std::string caption;
  int record;  // the node's record number; -1 for a group
  int parent;  // index of the group node in the table, -1 at the top level
  TQDesignFont TQDesign::*font;
  TQDesignBackground TQDesign::*background;  // null when the style has no panel background
  bool glow;                                 // the glow controls show
};
const std::vector<LabelNode>& LabelNodes();
// The node that the player element "intro" selects.
int IntroductionLabelNode();

// The animation buttons of the page and the records they stand for.
struct AnimationButtons {
  bool slide = false;
  int slide_kind = -1;  // 0 fade, 1 push, 2 cover, 3 uncover, -1 none pressed
  int slide_speed = -1;
  int slide_direction = -1;
  bool question = false;
  int question_speed = -1;
  int question_direction = -1;
  bool answers = false;
  int answers_speed = -1;
  int answers_direction = -1;
  bool cascade = false;
  bool operator==(const AnimationButtons&) const = default;
};
// Names are compared ignoring case, so the built-in "Fly In" ticks Question and Answers.
AnimationButtons AnimationButtonsFromDesign(const TQDesign& d);
// Names, speeds (Fast 0, Medium 1, Slow 2) and directions (Left 0, Right 1, Bottom 2, Top 3); a
// group without a pressed button keeps the stored value.
void StoreAnimationButtons(const AnimationButtons& b, TQDesign& d);

// Adds `amount` to each of red, green and blue, each clamped to 255.
std::uint32_t LightenColor(std::uint32_t rgb, int amount);
// The button colours that one "Fill Color" choice sets.
void ApplyQuickFillColor(TQDesignButton& button, std::uint32_t rgb);

// The Styles menu's preset items from the design folder's names: those that contain "default" in
// any letter case are left out.
std::vector<std::string> DesignPresetMenuNames(const std::vector<std::string>& names);
// A preset file name for Save As: any other extension is replaced by ".zvdesign".
std::string DesignPresetFileName(const std::string& chosen);

// The Layout page's preset sizes (menu tags width * 1000 + height).
struct PresetSize {
  const char* caption;
  int tag;
};
const std::vector<PresetSize>& DesignPresetSizes();

// Top-left corners of the glyph style buttons on a page of the given height: a column from
// (20, 12), 3 pixels apart; a button whose top would pass the page height less 20 starts a new
// column 120 pixels to the right at top 7.
struct StylePoint {
  int x, y;
  bool operator==(const StylePoint&) const = default;
};
std::vector<StylePoint> StyleButtonPositions(int count, int button_height, int page_height);

// Equal ignoring ASCII case (style, animation and file names come in both spellings).
bool SameName(std::string_view a, std::string_view b);

}  // namespace zv
