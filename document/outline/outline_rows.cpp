// Category and question rows on the outline: geometry, hit tests, mouse routing, expanding and
// painting. Row tops and heights come from the places the outline editor keeps, filled in one pass
// from the expand states and text heights and run again after anything that moves rows.
//
// In this file, in order: label widths and kept places; then, each under its "----" line: category
// rows, question rows (with opening and closing an item), the kept row places, and painting.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/model/quiz_host.h"
#include "document/model/undo_list.h"
#include "document/outline/appearance_scheme.h"
#include "document/outline/char_metrics.h"
#include "document/outline/edit_keys.h"
#include "document/outline/outline_editor.h"
#include "document/outline/outline_painter.h"
#include "document/outline/outline_rows.h"
#include "document/outline/outline_view.h"
#include "platform/strings.h"

namespace zv {

namespace {

// Fills the white margins, gaps and strips between rows, the white frame of a disabled button and
// the white label text.
constexpr std::uint32_t kWhite = 0xFFFFFF;
// Fill of a category's label box while its name edit is not the current edit.
constexpr std::uint32_t kLabelGrey = 0x808080;
// Fill of the question and scenario label boxes, and colour of the tree lines that join a category
// to its questions.
constexpr std::uint32_t kTreeColor = 0xC08000;
// Replaces kTreeColor as the fill of the current question's label box.
constexpr std::uint32_t kCurrentLabel = 0x0000FF;

// Both ends count, so a point on a row's right edge or on the far end of a text's wrap width is a
// hit.
bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The question and scenario label boxes span 23 to at least 108, their text starting 20 pixels in;
// the texts beside them start 5 pixels after the box.
constexpr int kLabelLeft = 23;
constexpr int kLabelTextIndent = 20;
constexpr int kLabelRightMin = 108;
constexpr int kLabelGap = 5;

// Sums the plain-style CharMetric widths of the bytes; an empty string gives 0. The cast keeps
// bytes above 127 from becoming negative indexes.
int MeasuredWidth(const std::string& text) {
  int width = 0;
  for (char ch : text) width += CharMetric(static_cast<unsigned char>(ch), CharStyle::kPlain).width;
  return width;
}

// The right edge of every question label box of the quiz: wide enough for the longest number any
// category reaches, measured with the outline's character table, so "Question 10" and above are
// not cut off by the text beside them. One edge for the whole quiz keeps the text columns aligned.
int QuestionLabelRight(const TQuiz& quiz) {
  // Starting at 1 rather than 0 means a quiz without categories or questions still reserves room
  // for a one-digit number.
  std::size_t most = 1;
  for (const auto& c : quiz.Categories) most = std::max(most, c->Questions.size());
  // Every number of that many digits fits when each digit is the widest one.
  char widest = '0';
  // Only a strictly wider digit replaces the current one, so among digits of equal width the
  // lowest is kept.
  for (char d = '1'; d <= '9'; ++d) {
    if (CharMetric(static_cast<unsigned char>(d), CharStyle::kPlain).width >
        CharMetric(static_cast<unsigned char>(widest), CharStyle::kPlain).width)
      widest = d;
  }
  // For example, if the largest category has 12 questions, "12" has two characters and the number
  // becomes two copies of the widest digit.
  const std::string number(std::to_string(most).size(), widest);
  const int text = MeasuredWidth(TextF(Msg::OutlineQuestionLabel, {number}));
  // The text starts at 23 + 20 = 43; if the formatted label measures 70 pixels, the edge is
  // max(108, 113) = 113. A short label keeps the 108 minimum.
  return std::max(kLabelRightMin, kLabelLeft + kLabelTextIndent + text);
}

// A category laying out its questions one after another (ApplyAppearance): their label edge is the
// same for all of them and nothing changes it meanwhile, so it is measured once for the category
// rather than once a question, which walked every category for each question of a large quiz.
struct LabelRightPass {
  const TQuiz* quiz = nullptr;
  int right = 0;
};
// Shared by every row in this file. A null quiz means no LabelRightScope is active, so LabelRight
// measures on each call.
LabelRightPass label_right_pass;

class LabelRightScope {
 public:
  // Keeps the previous pass and installs a new one, so nested scopes restore the outer measurement
  // when they end.
  explicit LabelRightScope(const TQuiz& quiz) : saved_(label_right_pass) {
    label_right_pass = {&quiz, QuestionLabelRight(quiz)};
  }
  ~LabelRightScope() { label_right_pass = saved_; }
  // Copying is removed because each copy would restore the saved pass again when destroyed.
  LabelRightScope(const LabelRightScope&) = delete;
  LabelRightScope& operator=(const LabelRightScope&) = delete;

 private:
  LabelRightPass saved_;
};

int LabelRight(const TQuiz& quiz) {
  // The cached edge is used only for the quiz the active scope measured. A call for another quiz,
  // or one made outside a scope, measures again.
  return label_right_pass.quiz == &quiz ? label_right_pass.right : QuestionLabelRight(quiz);
}

}  // namespace

// The question and scenario texts start 5 pixels right of the shared label edge. The lambdas set
// in ApplyAppearance call this on each query, so the text moves with that edge.
int TQuestionRow::TextLeft() const { return LabelRight(*Item.GetQuiz()) + kLabelGap; }

// Brings the kept places up to date first, which costs nothing when nothing has changed. A place
// whose Generation differs from the outline's current one is then not used, and callers fall back
// to walking the rows.
bool KeptPlace(const TOutlineEditor& outline, const TRowPlace& place) {
  outline.UpdateRowPlaces();
  return place.Generation == outline.RowPlacesGeneration();
}

// Under TOutlineEditor::VerifyRowPlaces a difference means some change moved rows without
// InvalidateRowPlaces or ShapeChanged: stopping at once, with the row named, fails the test that
// made it.
void CheckPlace(const char* row, int category, int question, int answer, const char* what, int kept, int walked) {
  // Equal values are the normal case; the message and abort come only on a mismatch.
  if (kept == walked) return;
  std::fprintf(stderr,
               "Kept row place out of date: %s (category %d, question %d, answer %d) %s is %d, walking gives %d\n", row,
               category, question, answer, what, kept, walked);
  std::abort();
}

namespace {

// Copies the scheme's font and active colours onto the edit. Only the normal text colour and the
// wrap width vary from caller to caller.
void ApplyFont(TQEdit& edit, std::uint32_t color, int width) {
  const TAppearanceScheme& s = AppearanceScheme;
  edit.FontName = s.FontName;
  edit.FontSize = s.FontSize;
  edit.FontColor = color;
  edit.ActiveTextColor = s.ActiveTextColor;
  edit.ActiveBackColor = s.ActiveBackColor;
  edit.SetWrapWidth(width);
}

}  // namespace

// The current question takes CurrentQuestionColor unless the scheme sets none. Other rows
// alternate by index: index 0 takes the even colour and index 1 the odd one.
std::uint32_t TQuestionRow::RowColor() const {
  const TAppearanceScheme& s = AppearanceScheme;
  if (Item.GetQuiz()->GetCurrentQuestion() == &Item && s.CurrentQuestionColor != kColorNone) {
    return s.CurrentQuestionColor;
  }
  return Item.GetIndex() % 2 == 1 ? s.OddQuestionColor : s.EvenQuestionColor;
}

// The expand button keeps no state of the item: where it is drawn or pressed, its picture is taken
// from whether the item is open, and it works while there is something to open or close.
void SyncExpandButton(TQButton& button, bool expanded, bool has_rows) {
  button.ImageIndex = expanded ? kImageExpanded : kImageCollapsed;
  button.Enabled = has_rows;
}

// ---- Category rows

TCategoryRow::TCategoryRow(TOutlineEditor& outline, TCategory& category)
    : Item(category), NameEdit(category.NameText), outline_(outline) {
  // The button sits at x 5 and follows the row vertically; a click toggles the category through
  // ToggleExpanded.
  ExpandButton.OnGetLeft = [] { return 5; };
  ExpandButton.OnGetTop = [this] { return ButtonTop(); };
  ExpandButton.OnClick = [this](TQControl*) { ToggleExpanded(); };
  NameEdit.WrapLines();
}

int TCategoryRow::GetTop() const {
  // If the kept place is stale, the top is walked. When VerifyRowPlaces is set, a fresh place is
  // checked against the walk before it is returned.
  if (!KeptPlace(outline_, Place)) return WalkTop();
  if (TOutlineEditor::VerifyRowPlaces) CheckPlace("category", Item.GetIndex(), -1, -1, "top", Place.Top, WalkTop());
  return Place.Top;
}

int TCategoryRow::GetHeight() const {
  if (!KeptPlace(outline_, Place)) return ComputeHeight();
  if (TOutlineEditor::VerifyRowPlaces) CheckPlace("category", Item.GetIndex(), -1, -1, "height", Place.Height, ComputeHeight());
  return Place.Height;
}

// Uses ComputeHeight of the earlier categories, not GetHeight, so the result never depends on kept
// places. For example, earlier categories 20 and 50 high give 25 + 55 = 80.
int TCategoryRow::WalkTop() const {
  int top = 0;
  for (const auto& c : Item.Quiz->Categories) {
    if (c.get() == &Item) break;
    top += outline_.Row(*c).ComputeHeight() + 5;
  }
  return top;
}

// A collapsed category, or one without questions, is only as tall as its name. For example, a
// 16-pixel name with questions 20 and 30 high gives 16 + 5 + 26 + 36 = 83, the same value
// UpdateRowPlaces stores.
int TCategoryRow::ComputeHeight() const {
  int h = NameEdit.GetHeight();
  if (Item.Expanded && !Item.Questions.empty()) {
    h += 5;
    for (const auto& q : Item.Questions) h += outline_.Row(*q).ComputeHeight() + 6;
  }
  return h;
}

// Given in document coordinates, before scrolling, across the full surface width.
TRect TCategoryRow::GetBounds() const {
  const int top = GetTop();
  return {0, top, outline_.GetSurfaceWidth(), top + GetHeight()};
}

TRect TCategoryRow::GetLabelRect() const { return {3, 0, 88, NameEdit.GetHeight()}; }
// Converts the document top into a surface position for the edit.
int TCategoryRow::NameEditTop() const { return GetTop() - outline_.GetScrollPos(); }
// Centres the 10-pixel button in the first text line; with LineHeight 16 it sits 3 pixels below
// the row top.
int TCategoryRow::ButtonTop() const { return GetTop() + (LineHeight - 10) / 2 - outline_.GetScrollPos(); }

CategoryPart TCategoryRow::HitTest(int x, int y) const {
  const TRect r = GetBounds();
  // Expects y in document coordinates. Below the name line the result is Outside even within the
  // row, and MouseDown then passes such clicks on to the questions.
  if (!InRange(x, r.Left, r.Right) || y < r.Top || y >= r.Bottom) return CategoryPart::Outside;
  const int dy = y - r.Top;
  if (dy >= NameEdit.GetHeight()) return CategoryPart::Outside;
  // Anything on the name line outside the text span, including the button area left of 23, is the
  // header.
  return InRange(x, 23, 23 + NameEdit.WrapWidth) ? CategoryPart::NameText : CategoryPart::Header;
}

int TCategoryRow::QuestionAt(int x, int y) const {
  // Takes y in surface coordinates and adds the scroll back. Each question also claims the 6-pixel
  // gap below it, so a click between questions goes to the one above. The result is the first
  // match, or -1.
  const int yd = y + outline_.GetScrollPos();
  for (std::size_t i = 0; i < Item.Questions.size(); ++i) {
    const TRect r = outline_.Row(*Item.Questions[i]).GetBounds();
    if (x >= r.Left && x <= r.Right && yd >= r.Top && yd < r.Bottom + 6) return static_cast<int>(i);
  }
  return -1;
}

void TCategoryRow::ApplyAppearance(bool questions) {
  NameEdit.OnGetLeft = [] { return 23; };
  NameEdit.OnGetTop = [this] { return NameEditTop(); };
  // Without the points column the name gains 140 pixels. For example, on an 800-pixel surface the
  // width is 577 with points shown and 717 without.
  const int width = outline_.GetSurfaceWidth() + (Item.Quiz->ShowPoints ? 0 : 140) - 23 - 200;
  ApplyFont(NameEdit, AppearanceScheme.QuestionColor, width);
  if (!questions) return;
  // Holds one measured label edge while every question of the category is laid out, and restores
  // the previous edge afterwards.
  const LabelRightScope label_right(*Item.Quiz);
  for (auto& q : Item.Questions) outline_.Row(*q).ApplyAppearance();
}


void TCategoryRow::MouseDown(int button, int shift, int x, int y) {
  const CategoryPart part = HitTest(x, y);
  // The edit works in surface coordinates, but question rows receive the original document y
  // because their hit tests compare it with document bounds.
  const int ys = y - outline_.GetScrollPos();
  if (part == CategoryPart::NameText) {
    outline_.SetCurrentEdit(&NameEdit);
    NameEdit.MouseDown(button, shift, x, ys);
  } else if (part == CategoryPart::Header) {
    if (button == static_cast<int>(MouseButton::Left)) {
      // The picture and enabled state are refreshed just before the press, because the button
      // keeps no state of its own.
      SyncExpandButton(ExpandButton, Item.Expanded, !Item.Questions.empty());
      ExpandButton.MouseDown();
    }
  } else if (Item.Expanded) {
    const int i = QuestionAt(x, ys);
    if (i >= 0) outline_.Row(*Item.Questions[i]).MouseDown(button, shift, x, y);
  }
}

void TCategoryRow::MouseMove(int shift, int x, int y) {
  // This cursor may be overwritten at once by a question row's MouseMove below.
  outline_.SetSurfaceCursor(HitTest(x, y) == CategoryPart::NameText ? SurfaceCursor::IBeam
                                                                           : SurfaceCursor::Arrow);
  if (!Item.Expanded) return;
  const int i = QuestionAt(x, y - outline_.GetScrollPos());
  if (i >= 0) outline_.Row(*Item.Questions[i]).MouseMove(shift, x, y);
}

void TCategoryRow::MouseUp(int button, int shift, int x, int y) {
  // Only the left button is handled, matching MouseDown, which presses the expand button only for
  // a left click.
  if (button != static_cast<int>(MouseButton::Left)) return;
  const CategoryPart part = HitTest(x, y);
  if (part == CategoryPart::NameText) return;
  if (part == CategoryPart::Header) {
    ExpandButton.MouseUp();
  } else if (Item.Expanded) {
    const int i = QuestionAt(x, y - outline_.GetScrollPos());
    if (i >= 0) outline_.Row(*Item.Questions[i]).MouseUp(button, shift, x, y);
  }
}

// ---- Question rows

TQuestionRow::TQuestionRow(TOutlineEditor& outline, TQuestion& question)
    : Item(question), QuestionEdit(question.QuestionText), ScenarioEdit(question.ScenarioText), outline_(outline) {
  // x 25 matches the 25 to 35 span that HitTest treats as the expand button.
  ExpandButton.OnGetLeft = [] { return 25; };
  ExpandButton.OnGetTop = [this] { return ButtonTop(); };
  ExpandButton.OnClick = [this](TQControl*) { ToggleExpanded(); };
  QuestionEdit.WrapLines();
  ScenarioEdit.WrapLines();
}

int TQuestionRow::GetTop() const {
  if (!KeptPlace(outline_, Place)) return WalkTop();
  if (TOutlineEditor::VerifyRowPlaces) CheckPlace("question", Item.Category->GetIndex(), Item.GetIndex(), -1, "top", Place.Top, WalkTop());
  return Place.Top;
}

int TQuestionRow::GetHeight() const {
  if (!KeptPlace(outline_, Place)) return ComputeHeight();
  if (TOutlineEditor::VerifyRowPlaces) {
    CheckPlace("question", Item.Category->GetIndex(), Item.GetIndex(), -1, "height", Place.Height, ComputeHeight());
  }
  return Place.Height;
}

int TQuestionRow::WalkTop() const {
  // Questions start 5 pixels below the category's name and are spaced with a 6-pixel gap, the same
  // spacing ComputeHeight and UpdateRowPlaces use.
  int top = outline_.Row(*Item.Category).WalkTop() + outline_.Row(*Item.Category).NameEdit.GetHeight() + 5;
  for (const auto& q : Item.Category->Questions) {
    if (q.get() == &Item) break;
    top += outline_.Row(*q).ComputeHeight() + 6;
  }
  return top;
}

// A collapsed question counts only its question text. When expanded, it adds the scenario if
// included, plus a 3-pixel strip and the answers' heights when there are answers.
int TQuestionRow::ComputeHeight() const {
  int h = QuestionEdit.GetHeight();
  if (Item.Expanded) {
    if (Item.ScenarioIncluded) h += ScenarioEdit.GetHeight();
    if (!Item.Answers.empty()) h += 3;
    for (const auto& a : Item.Answers) h += outline_.Row(*a).GetHeight();
  }
  return h;
}

TRect TQuestionRow::GetBounds() const {
  const int top = GetTop();
  return {0, top, outline_.GetSurfaceWidth(), top + GetHeight()};
}

TRect TQuestionRow::GetQuestionLabelRect() const {
  // With the scenario shown, the question label sits below the scenario text. The rectangle is
  // relative to the row top.
  const int off = Item.ScenarioShown() ? ScenarioEdit.GetHeight() : 0;
  return {kLabelLeft, off, LabelRight(*Item.GetQuiz()), off + QuestionEdit.GetHeight()};
}

TRect TQuestionRow::GetScenarioLabelRect() const {
  return {kLabelLeft, 0, LabelRight(*Item.GetQuiz()), ScenarioEdit.GetHeight()};
}

int TQuestionRow::ScenarioEditTop() const { return GetTop() - outline_.GetScrollPos(); }
// Surface coordinates; the scenario text, when shown, takes the first lines of the row.
int TQuestionRow::QuestionEditTop() const { return ScenarioEditTop() + (Item.ScenarioShown() ? ScenarioEdit.GetHeight() : 0); }
int TQuestionRow::ButtonTop() const { return GetTop() + (LineHeight - 10) / 2 - outline_.GetScrollPos(); }

int TQuestionRow::AnswersTop() const { return GetTop() + AnswersOffset(); }

int TQuestionRow::AnswersOffset() const {
  // For example, a 16-pixel scenario and a 32-pixel question put the answers 51 pixels below the
  // row top.
  return QuestionEdit.GetHeight() + (Item.ScenarioShown() ? ScenarioEdit.GetHeight() : 0) + 3;
}

QuestionPart TQuestionRow::HitTest(int x, int y) const {
  // The order of the tests decides overlaps. The texts are tested first, and the button (x 25 to
  // 35) before the label box that contains it. The points and type columns count only on the
  // question's line.
  const TRect r = GetBounds();
  if (!InRange(x, r.Left, r.Right) || y < r.Top || y >= r.Bottom) return QuestionPart::Outside;
  const int dy = y - r.Top;
  const int w = outline_.GetSurfaceWidth();
  const TRect q = GetQuestionLabelRect();
  const bool on_question_row = dy >= q.Top && dy < q.Bottom;
  // The scenario text is at the top of the row, so its line starts at dy 0.
  const bool on_scenario_row = Item.ScenarioShown() && dy >= 0 && dy < ScenarioEdit.GetHeight();
  const int text_left = TextLeft();
  if (on_question_row && InRange(x, text_left, text_left + QuestionEdit.WrapWidth)) return QuestionPart::QuestionText;
  if (on_scenario_row && InRange(x, text_left, text_left + ScenarioEdit.WrapWidth)) return QuestionPart::ScenarioText;
  const int button_top = (LineHeight - 10) / 2;
  if (InRange(x, 25, 35) && dy >= button_top && dy < button_top + 10) return QuestionPart::ExpandButton;
  if (on_question_row && InRange(x, q.Left, q.Right)) return QuestionPart::QuestionLabel;
  if (on_scenario_row && InRange(x, q.Left, q.Right)) return QuestionPart::ScenarioLabel;
  // These spans match where Paint draws the points (right edge sw - 100) and the type caption
  // (from sw - 85).
  if (on_question_row && InRange(x, w - 140, w - 100)) return QuestionPart::PointsColumn;
  if (on_question_row && InRange(x, w - 85, w)) return QuestionPart::TypeColumn;
  // Elsewhere covers the rest of the row, including the answers, which MouseDown routes on.
  return QuestionPart::Elsewhere;
}

int TQuestionRow::AnswerAt(int x, int y) const {
  // Like QuestionAt, this takes surface y, but answers get no extra gap below them.
  const int yd = y + outline_.GetScrollPos();
  for (std::size_t i = 0; i < Item.Answers.size(); ++i) {
    const TRect r = outline_.Row(*Item.Answers[i]).GetBounds();
    if (x >= r.Left && x <= r.Right && yd >= r.Top && yd < r.Bottom) return static_cast<int>(i);
  }
  return -1;
}

void TQuestionRow::ApplyAppearance(bool answers) {
  QuestionEdit.OnGetLeft = [this] { return TextLeft(); };
  QuestionEdit.OnGetTop = [this] { return QuestionEditTop(); };
  ScenarioEdit.OnGetLeft = [this] { return TextLeft(); };
  ScenarioEdit.OnGetTop = [this] { return ScenarioEditTop(); };
  TQuiz* quiz = Item.GetQuiz();
  // For example, an 800-pixel surface with points shown and TextLeft 113 gives 800 - 140 - 113 =
  // 547.
  const int width = outline_.GetSurfaceWidth() - (quiz->ShowPoints ? 140 : 0) - TextLeft();
  ApplyFont(QuestionEdit, AppearanceScheme.QuestionColor, width);
  ApplyFont(ScenarioEdit, AppearanceScheme.ScenarioColor, width);
  if (!answers) return;
  for (auto& a : Item.Answers) outline_.Row(*a).ApplyAppearance();
}

// Opening or closing an item: a focus inside the part that closes goes to the item's main text.
void TOutlineEditor::SetExpanded(TCategory& category, bool value) {
  // Setting the current state again does nothing. This skips the refocus and the scroll update.
  if (value == category.Expanded) return;
  category.SetExpanded(value);
  // The focus moves to the name only when closing, and only if the current edit reports this
  // category.
  FollowOpening(!value && CurrentEdit && CurrentEdit->GetCategory() == &category, Row(category).NameEdit);
}

void TOutlineEditor::SetExpanded(TQuestion& question, bool value) {
  if (value == question.Expanded) return;
  question.SetExpanded(value);
  FollowOpening(!value && CurrentEdit && CurrentEdit->GetQuestion() == &question, Row(question).QuestionEdit);
}

void TOutlineEditor::FollowOpening(bool closed_on_focus, TQEdit& main_text) {
  // Only a focus caught by the closing part moves, and not when it is already on the main text.
  if (closed_on_focus && CurrentEdit != &main_text) {
    SetCurrentEdit(&main_text);
    main_text.ActivateAt(-1, -1);
  }
  // Opening or closing changes row heights, so the scroll range is recomputed. The current edit's
  // caret is then set again to its own position after the rows have moved.
  UpdateScrollRange();
  if (CurrentEdit) CurrentEdit->SetCaretPos(CurrentEdit->CaretPos);
}


void TQuestionRow::MouseDown(int button, int shift, int x, int y) {
  const QuestionPart part = HitTest(x, y);
  const int ys = y - outline_.GetScrollPos();
  const int w = outline_.GetSurfaceWidth();
  switch (part) {
    case QuestionPart::QuestionText:
    case QuestionPart::ScenarioText: {
      TQEdit* edit = part == QuestionPart::QuestionText ? &QuestionEdit : &ScenarioEdit;
      outline_.SetCurrentEdit(edit);
      edit->MouseDown(button, shift, x, ys);
      break;
    }
    case QuestionPart::QuestionLabel:
    case QuestionPart::ScenarioLabel:
    case QuestionPart::ExpandButton:
      // Clicking either label works like clicking the expand button itself.
      if (button == static_cast<int>(MouseButton::Left)) {
        SyncExpandButton(ExpandButton, Item.Expanded, !Item.Answers.empty());
        ExpandButton.MouseDown();
      }
      break;
    case QuestionPart::PointsColumn:
      // The points popup appears only when scoring is by question and a view is attached. Its x is
      // 115 pixels left of the surface's right edge.
      if (Item.ScoreMode == TScoreMode::ByQuestion && outline_.View)
        outline_.View->ShowPointsPopup(w - 140 + 25, QuestionEditTop() + 7, &Item, nullptr);
      break;
    case QuestionPart::TypeColumn:
      if (outline_.View) outline_.View->ShowQuestionTypeMenu(w - 10, QuestionEditTop() + 15, Item.Id);
      break;
    case QuestionPart::Outside:
    case QuestionPart::Elsewhere:
      // Outside and Elsewhere both fall through to the answers, but only when they are shown.
      if (Item.Expanded) {
        const int i = AnswerAt(x, ys);
        if (i >= 0) outline_.Row(*Item.Answers[i]).MouseDown(button, shift, x, y);
      }
      break;
  }
}

void TQuestionRow::MouseMove(int shift, int x, int y) {
  const QuestionPart part = HitTest(x, y);
  SurfaceCursor cursor = SurfaceCursor::Arrow;
  if (part == QuestionPart::QuestionText || part == QuestionPart::ScenarioText) cursor = SurfaceCursor::IBeam;
  // A hand cursor marks exactly the columns that MouseDown acts on, so the points column shows it
  // only when scoring is by question.
  if (part == QuestionPart::TypeColumn || (part == QuestionPart::PointsColumn && Item.ScoreMode == TScoreMode::ByQuestion)) {
    cursor = SurfaceCursor::Hand;
  }
  outline_.SetSurfaceCursor(cursor);
  if (!Item.Expanded) return;
  const int i = AnswerAt(x, y - outline_.GetScrollPos());
  if (i >= 0) outline_.Row(*Item.Answers[i]).MouseMove(shift, x, y);
}

// An answer's row does nothing on a release.
void TQuestionRow::MouseUp(int button, int, int x, int y) {
  if (button != static_cast<int>(MouseButton::Left)) return;
  const QuestionPart part = HitTest(x, y);
  // Releases the button only for the same parts that pressed it in MouseDown.
  if (part == QuestionPart::QuestionLabel || part == QuestionPart::ScenarioLabel ||
      part == QuestionPart::ExpandButton) {
    ExpandButton.MouseUp();
  }
}

// ---- Kept row places

bool TOutlineEditor::VerifyRowPlaces = false;

void TOutlineEditor::UpdateRowPlaces() const {
  // The places are rebuilt only when the layout generation, the quiz shape or the line height has
  // changed since the last pass.
  if (places_layout_ == layout_generation_ && places_shape_ == quiz_.ShapeGeneration() &&
      places_line_height_ == LineHeight) {
    return;
  }
  // One pass in the order the rows stack: a question's answers below its texts, a category's
  // questions below its name, and an expanded category as tall as its questions reach. Rows made
  // during the pass may lay their texts out and move the layout on: the next question runs it again.
  places_layout_ = layout_generation_;
  // The stamps are set before the walk. While nothing moves the layout on, any call back into this
  // method from inside the walk finds them matching and returns at once.
  places_shape_ = quiz_.ShapeGeneration();
  places_line_height_ = LineHeight;
  // Every place written in this pass carries the new pass number, which KeptPlace compares
  // against.
  const std::uint64_t pass = ++places_pass_;
  int top = 0;
  for (const auto& c : quiz_.Categories) {
    TCategoryRow& category = Row(*c);
    // Questions in a collapsed category also get places, laid out as if the category were open.
    int question_top = top + category.NameEdit.GetHeight() + 5;
    for (const auto& q : c->Questions) {
      TQuestionRow& question = Row(*q);
      const int height = question.ComputeHeight();
      question.Place = {question_top, height, pass};
      // The first answer starts below the question and scenario texts and the 3-pixel strip.
      int answer_top = question_top + question.AnswersOffset();
      for (const auto& a : q->Answers) {
        TAnswerRow& answer = Row(*a);
        const int answer_height = answer.GetHeight();
        answer.Place = {answer_top, answer_height, pass};
        answer_top += answer_height;
      }
      question_top += height + 6;
    }
    // Matches TCategoryRow::ComputeHeight, since question_top has advanced past the name, the
    // 5-pixel gap and each question plus its 6-pixel gap.
    const int height = c->Expanded && !c->Questions.empty() ? question_top - top : category.NameEdit.GetHeight();
    category.Place = {top, height, pass};
    // The next category starts 5 pixels below this one.
    top += height + 5;
  }
}

TOutlineEditor::LayoutSnapshot::LayoutSnapshot(const TOutlineEditor& outline) : outline_(outline) {
  // Counts the open snapshot and brings the kept places up to date before the snapshot is used.
  // The destructor only lowers the count.
  ++outline_.layout_snapshots_;
  outline_.UpdateRowPlaces();
}

TOutlineEditor::LayoutSnapshot::~LayoutSnapshot() { --outline_.layout_snapshots_; }

// ---- Painting

namespace {

void PaintButton(OutlinePainter& p, const TQButton& b) {
  // Centres the 9-pixel image in the button. A pressed button shifts it 2 right and 1 down instead
  // of 1 right; for example, a 10 x 10 button draws at (Left + 1, Top) when up.
  const int x = b.Left() + (b.Width - kGlyphImageSize) / 2 + (b.Pressed ? 2 : 1);
  const int y = b.Top() + (b.Height - kGlyphImageSize) / 2 + (b.Pressed ? 1 : 0);
  // A disabled button shows a grey square framed in white instead of its image.
  if (!b.Enabled) {
    const TRect r{x, y, x + kGlyphImageSize, y + kGlyphImageSize};
    p.FillRect(r, ResolveColor(kSystemColorFlag | kSysGrayText));
    p.FrameRect(r, kWhite);
    return;
  }
  p.DrawGlyph(b.ImageIndex, x, y);
}

}  // namespace

void TCategoryRow::Paint(OutlinePainter& p) {
  const TAppearanceScheme& s = AppearanceScheme;
  const int sw = outline_.GetSurfaceWidth();
  const int sp = outline_.GetScrollPos();
  // Everything below is drawn in surface coordinates.
  const int top = GetTop() - sp;
  const int name_h = NameEdit.GetHeight();
  const bool focused = outline_.CurrentEdit == &NameEdit;
  // The label box and the name take the scheme's active colours while the name is being edited.
  // They are set on each paint, so a change of focus shows on the next paint.
  const std::uint32_t label = focused ? s.ActiveBackColor : kLabelGrey;
  const std::uint32_t text = focused ? s.ActiveTextColor : kWhite;
  p.FillRect({0, top, 3, top + name_h}, kWhite);
  p.FillRect({0, top + name_h, sw, top + name_h + 5}, kWhite);
  p.FillRect({3, top, 23, top + name_h}, label);
  SyncExpandButton(ExpandButton, Item.Expanded, !Item.Questions.empty());
  PaintButton(p, ExpandButton);
  NameEdit.FontColor = text;
  NameEdit.ActiveTextColor = text;
  NameEdit.BackColor = label;
  NameEdit.ActiveBackColor = label;
  NameEdit.Paint(p);

  std::string summary;
  const int n = static_cast<int>(Item.Questions.size());
  // No questions means no summary, and the randomize, include and score suffixes are added only
  // after a count.
  if (n >= 2) summary = TextF(Msg::OutlineQuestionsSummary, {std::to_string(n)});
  if (n == 1) summary = TextF(Msg::OutlineQuestionSummary, {std::to_string(n)});
  if (!summary.empty()) {
    if (Item.Randomize) summary += Text(Msg::OutlineSummaryRandomize);
    if (!Item.IncludeAll) summary += TextF(Msg::OutlineSummaryInclude, {std::to_string(Item.IncludeCount)});
    if (Item.CheckScore) summary += TextF(Msg::OutlineSummaryScore, {std::to_string(Item.PassingScore)});
    TLabelFont font;
    font.Size = 7;
    font.Italic = true;
    p.DrawLabel(sw - 8, top + 1, summary, font, text, kAlignRight);
  }
  if (!Item.Expanded) return;
  for (auto& q : Item.Questions) {
    const int qtop = outline_.Row(*q).GetTop() - sp;
    // Rows stack downward, so once a question starts below the surface, every later one does too.
    if (qtop > outline_.GetSurfaceHeight()) break;
    const int bottom = qtop + outline_.Row(*q).GetHeight();
    // Questions whose bottom, including the gap, lies above the surface are skipped but do not end
    // the loop.
    if (bottom + 6 < 0) continue;
    outline_.Row(*q).Paint(p);
    p.FillRect({0, bottom, sw, bottom + 6}, kWhite);
    // The delimiter runs 2 pixels into the 6-pixel gap below the question.
    if (s.DelimiterColor != kColorNone) p.Line(23, bottom + 2, sw - 2, bottom + 2, s.DelimiterColor);
  }
}

void TQuestionRow::Paint(OutlinePainter& p) {
  const TAppearanceScheme& s = AppearanceScheme;
  TQuiz* quiz = Item.GetQuiz();
  const int sw = outline_.GetSurfaceWidth();
  const int top = GetTop() - outline_.GetScrollPos();
  // Centres 13-pixel label text in the first line; with LineHeight 16 the offset is 1.
  const int text_off = (LineHeight - 13) / 2;
  TLabelFont label_font;
  if (Item.ScenarioShown()) {
    const TRect r = GetScenarioLabelRect();
    const TRect box{r.Left, top + r.Top, r.Right, top + r.Bottom};
    p.FillRect({0, box.Top, 23, box.Bottom}, kWhite);
    p.FillRect({box.Right, box.Top, box.Right + 5, box.Bottom}, kWhite);
    // The fill stops one pixel short, and that bottom line is drawn in white next.
    p.FillRect({box.Left, box.Top, box.Right, box.Bottom - 1}, kTreeColor);
    p.DrawLabel(box.Left + 20, box.Top + text_off, Text(Msg::OutlineScenarioLabel), label_font, kWhite, kAlignLeft);
    p.Line(box.Left, box.Bottom - 1, box.Right, box.Bottom - 1, kWhite);
  }
  const TRect r = GetQuestionLabelRect();
  const TRect box{r.Left, top + r.Top, r.Right, top + r.Bottom};
  p.FillRect({0, box.Top, 23, box.Bottom}, kWhite);
  p.FillRect({box.Right, box.Top, box.Right + 5, box.Bottom}, kWhite);
  const int index = Item.GetIndex();
  // The first question's tree line starts just below the category name. Later ones start 6 pixels
  // below the previous question's top, in surface coordinates.
  const int line_from = index == 0 ? outline_.Row(*Item.Category).NameEditTop() + outline_.Row(*Item.Category).NameEdit.GetHeight() + 1
                                   : outline_.Row(*Item.Category->Questions[index - 1]).GetTop() - outline_.GetScrollPos() + 6;
  p.Line(9, box.Top + 6, box.Left - 1, box.Top + 6, kTreeColor);
  p.Line(9, line_from, 9, box.Top + 6, kTreeColor);
  const bool current = quiz->GetCurrentQuestion() == &Item;
  p.FillRect(box, current ? kCurrentLabel : kTreeColor);
  // Questions are numbered from 1 on screen, though indexes start at 0.
  p.DrawLabel(box.Left + 20, box.Top + text_off, TextF(Msg::OutlineQuestionLabel, {std::to_string(index + 1)}),
              label_font, kWhite, kAlignLeft);
  SyncExpandButton(ExpandButton, Item.Expanded, !Item.Answers.empty());
  PaintButton(p, ExpandButton);

  const std::uint32_t row = RowColor();
  if (Item.ScenarioShown()) {
    ScenarioEdit.BackColor = row;
    ScenarioEdit.Paint(p);
  }
  QuestionEdit.BackColor = row;
  QuestionEdit.Paint(p);
  if (!Item.Answers.empty() && Item.Expanded) {
    // The 3-pixel strip is the space AnswersOffset reserves above the answers. It is white under
    // the label column and in the row colour to the right.
    const int strip = QuestionEditTop() + QuestionEdit.GetHeight();
    p.FillRect({0, strip, 113, strip + 3}, kWhite);
    p.FillRect({113, strip, sw, strip + 3}, row);
  }
  if (quiz->ShowPoints) {
    std::uint32_t color = s.PointsTextColor != kColorNone ? s.PointsTextColor : s.QuestionColor;
    // The points colour falls back to the question colour. The current question uses the active
    // text colour when the scheme sets one.
    if (current && s.ActiveTextColor != kColorNone) color = s.ActiveTextColor;
    TLabelFont small;
    small.Size = 7;
    // A question scored by answer shows a dash in place of a points value.
    const std::string points = Item.AllowsScoreByAnswer() && Item.ScoreMode == TScoreMode::ByAnswer
                                   ? std::string("-  ")
                                   : TextF(Msg::OutlinePoints, {std::to_string(Item.Points)});
    p.DrawLabel(sw - 100, QuestionEditTop() + 1, points, small, color, kAlignRight);
    p.DrawLabel(sw - 85, QuestionEditTop() + 1, Item.GetTypeCaption(), small, 0x000000, kAlignLeft);
  }
  if (Item.Expanded) {
    for (auto& a : Item.Answers) outline_.Row(*a).Paint(p);
  }
}

}  // namespace zv
