// Category and question rows on the outline: geometry, hit tests, mouse routing, expanding and
// painting. Row tops and heights come from the places the quiz keeps, filled in one pass from the
// expand states and text heights and run again after anything that moves rows.
//
// In this file, in order: label widths and kept places; then, each under its "----" line: TCategory
// rows, TQuestion rows, the kept row places of the quiz, and painting.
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
#include "document/outline/outline_painter.h"
#include "document/outline/outline_view.h"
#include "platform/strings.h"

namespace zv {

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kLabelGrey = 0x808080;
constexpr std::uint32_t kTreeColor = 0xC08000;
constexpr std::uint32_t kCurrentLabel = 0x0000FF;

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The question and scenario label boxes span 23 to at least 108, their text starting 20 pixels in;
// the texts beside them start 5 pixels after the box.
constexpr int kLabelLeft = 23;
constexpr int kLabelTextIndent = 20;
constexpr int kLabelRightMin = 108;
constexpr int kLabelGap = 5;

int MeasuredWidth(const std::string& text) {
  int width = 0;
  for (char ch : text) width += CharMetric(static_cast<unsigned char>(ch), CharStyle::kPlain).width;
  return width;
}

// The right edge of every question label box of the quiz: wide enough for the longest number any
// category reaches, measured with the outline's character table, so "Question 10" and above are
// not cut off by the text beside them. One edge for the whole quiz keeps the text columns aligned.
int QuestionLabelRight(const TQuiz& quiz) {
  std::size_t most = 1;
  for (const auto& c : quiz.Categories) most = std::max(most, c->Questions.size());
  // Every number of that many digits fits when each digit is the widest one.
  char widest = '0';
  for (char d = '1'; d <= '9'; ++d) {
    if (CharMetric(static_cast<unsigned char>(d), CharStyle::kPlain).width >
        CharMetric(static_cast<unsigned char>(widest), CharStyle::kPlain).width)
      widest = d;
  }
  const std::string number(std::to_string(most).size(), widest);
  const int text = MeasuredWidth(TextF(Msg::OutlineQuestionLabel, {number}));
  return std::max(kLabelRightMin, kLabelLeft + kLabelTextIndent + text);
}

// A category laying out its questions one after another (ApplyAppearance): their label edge is the
// same for all of them and nothing changes it meanwhile, so it is measured once for the category
// rather than once a question, which walked every category for each question of a large quiz.
struct LabelRightPass {
  const TQuiz* quiz = nullptr;
  int right = 0;
};
LabelRightPass label_right_pass;

class LabelRightScope {
 public:
  explicit LabelRightScope(const TQuiz& quiz) : saved_(label_right_pass) {
    label_right_pass = {&quiz, QuestionLabelRight(quiz)};
  }
  ~LabelRightScope() { label_right_pass = saved_; }
  LabelRightScope(const LabelRightScope&) = delete;
  LabelRightScope& operator=(const LabelRightScope&) = delete;

 private:
  LabelRightPass saved_;
};

int LabelRight(const TQuiz& quiz) {
  return label_right_pass.quiz == &quiz ? label_right_pass.right : QuestionLabelRight(quiz);
}

}  // namespace

int TQuestion::TextLeft() const { return LabelRight(*GetQuiz()) + kLabelGap; }

bool KeptPlace(const TQuiz& quiz, const TRowPlace& place) {
  quiz.UpdateRowPlaces();
  return place.Generation == quiz.RowPlacesGeneration();
}

// Under TQuiz::VerifyRowPlaces a difference means some change moved rows without
// InvalidateRowPlaces: stopping at once, with the row named, fails the test that made it.
void CheckPlace(const char* row, int category, int question, int answer, const char* what, int kept, int walked) {
  if (kept == walked) return;
  std::fprintf(stderr,
               "Kept row place out of date: %s (category %d, question %d, answer %d) %s is %d, walking gives %d\n", row,
               category, question, answer, what, kept, walked);
  std::abort();
}

namespace {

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

std::uint32_t TQuestion::RowColor() const {
  const TAppearanceScheme& s = AppearanceScheme;
  if (GetQuiz()->GetCurrentQuestion() == this && s.CurrentQuestionColor != kColorNone) return s.CurrentQuestionColor;
  return GetIndex() % 2 == 1 ? s.OddQuestionColor : s.EvenQuestionColor;
}

// ---- TCategory

int TCategory::GetTop() const {
  if (!KeptPlace(*Quiz, Place)) return WalkTop();
  if (TQuiz::VerifyRowPlaces) CheckPlace("category", GetIndex(), -1, -1, "top", Place.Top, WalkTop());
  return Place.Top;
}

int TCategory::GetHeight() const {
  if (!KeptPlace(*Quiz, Place)) return ComputeHeight();
  if (TQuiz::VerifyRowPlaces) CheckPlace("category", GetIndex(), -1, -1, "height", Place.Height, ComputeHeight());
  return Place.Height;
}

int TCategory::WalkTop() const {
  int top = 0;
  for (const auto& c : Quiz->Categories) {
    if (c.get() == this) break;
    top += c->ComputeHeight() + 5;
  }
  return top;
}

int TCategory::ComputeHeight() const {
  int h = NameEdit->GetHeight();
  if (Expanded && !Questions.empty()) {
    h += 5;
    for (const auto& q : Questions) h += q->ComputeHeight() + 6;
  }
  return h;
}

TRect TCategory::GetBounds() const {
  const int top = GetTop();
  return {0, top, Quiz->Outline().GetSurfaceWidth(), top + GetHeight()};
}

TRect TCategory::GetLabelRect() const { return {3, 0, 88, NameEdit->GetHeight()}; }
int TCategory::NameEditTop() const { return GetTop() - Quiz->Outline().GetScrollPos(); }
int TCategory::ButtonTop() const { return GetTop() + (LineHeight - 10) / 2 - Quiz->Outline().GetScrollPos(); }

CategoryPart TCategory::HitTest(int x, int y) const {
  const TRect r = GetBounds();
  if (!InRange(x, r.Left, r.Right) || y < r.Top || y >= r.Bottom) return CategoryPart::Outside;
  const int dy = y - r.Top;
  if (dy >= NameEdit->GetHeight()) return CategoryPart::Outside;
  return InRange(x, 23, 23 + NameEdit->WrapWidth) ? CategoryPart::NameText : CategoryPart::Header;
}

int TCategory::QuestionAt(int x, int y) const {
  const int yd = y + Quiz->Outline().GetScrollPos();
  for (std::size_t i = 0; i < Questions.size(); ++i) {
    const TRect r = Questions[i]->GetBounds();
    if (x >= r.Left && x <= r.Right && yd >= r.Top && yd < r.Bottom + 6) return static_cast<int>(i);
  }
  return -1;
}

void TCategory::ApplyAppearance() {
  NameEdit->OnGetLeft = [] { return 23; };
  NameEdit->OnGetTop = [this] { return NameEditTop(); };
  ExpandButton.OnGetLeft = [] { return 5; };
  ExpandButton.OnGetTop = [this] { return ButtonTop(); };
  ExpandButton.OnClick = [this](TQControl*) { ToggleExpanded(); };
  ExpandButton.ImageIndex = Expanded ? kImageExpanded : kImageCollapsed;
  ExpandButton.Enabled = !Questions.empty();
  const int width = Quiz->Outline().GetSurfaceWidth() + (Quiz->ShowPoints ? 0 : 140) - 23 - 200;
  ApplyFont(*NameEdit, AppearanceScheme.QuestionColor, width);
  const LabelRightScope label_right(*Quiz);
  for (auto& q : Questions) q->ApplyAppearance();
}

void TCategory::SetExpanded(bool value) {
  if (value == Expanded) return;
  Expanded = value;
  Quiz->InvalidateRowPlaces();
  if (!value && Quiz->Outline().CurrentEdit && Quiz->Outline().CurrentEdit->GetCategory() == this &&
      Quiz->Outline().CurrentEdit != NameEdit.get()) {
    Quiz->Outline().SetCurrentEdit(NameEdit.get());
    NameEdit->ActivateAt(-1, -1);
  }
  ExpandButton.ImageIndex = value ? kImageExpanded : kImageCollapsed;
  Quiz->Outline().UpdateScrollRange();
  if (Quiz->Outline().CurrentEdit) Quiz->Outline().CurrentEdit->SetCaretPos(Quiz->Outline().CurrentEdit->CaretPos);
  Quiz->SetModified(true);
}

void TCategory::ToggleExpanded() {
  SetExpanded(!Expanded);
  Quiz->Outline().AddUndoRecord(ExpandButtonRecord(Expanded, GetIndex(), -1));
  Quiz->Outline().Redraw();
  Quiz->Outline().UpdateScrollRange();
}

void TCategory::MouseDown(int button, int shift, int x, int y) {
  const CategoryPart part = HitTest(x, y);
  const int ys = y - Quiz->Outline().GetScrollPos();
  if (part == CategoryPart::NameText) {
    Quiz->Outline().SetCurrentEdit(NameEdit.get());
    NameEdit->MouseDown(button, shift, x, ys);
  } else if (part == CategoryPart::Header) {
    if (button == static_cast<int>(MouseButton::Left)) ExpandButton.MouseDown();
  } else if (Expanded) {
    const int i = QuestionAt(x, ys);
    if (i >= 0) Questions[i]->MouseDown(button, shift, x, y);
  }
}

void TCategory::MouseMove(int shift, int x, int y) {
  Quiz->Outline().SetSurfaceCursor(HitTest(x, y) == CategoryPart::NameText ? SurfaceCursor::IBeam
                                                                           : SurfaceCursor::Arrow);
  if (!Expanded) return;
  const int i = QuestionAt(x, y - Quiz->Outline().GetScrollPos());
  if (i >= 0) Questions[i]->MouseMove(shift, x, y);
}

void TCategory::MouseUp(int button, int shift, int x, int y) {
  if (button != static_cast<int>(MouseButton::Left)) return;
  const CategoryPart part = HitTest(x, y);
  if (part == CategoryPart::NameText) return;
  if (part == CategoryPart::Header) {
    ExpandButton.MouseUp();
  } else if (Expanded) {
    const int i = QuestionAt(x, y - Quiz->Outline().GetScrollPos());
    if (i >= 0) Questions[i]->MouseUp(button, shift, x, y);
  }
}

// ---- TQuestion

int TQuestion::GetTop() const {
  if (!KeptPlace(*GetQuiz(), Place)) return WalkTop();
  if (TQuiz::VerifyRowPlaces) CheckPlace("question", Category->GetIndex(), GetIndex(), -1, "top", Place.Top, WalkTop());
  return Place.Top;
}

int TQuestion::GetHeight() const {
  if (!KeptPlace(*GetQuiz(), Place)) return ComputeHeight();
  if (TQuiz::VerifyRowPlaces) {
    CheckPlace("question", Category->GetIndex(), GetIndex(), -1, "height", Place.Height, ComputeHeight());
  }
  return Place.Height;
}

int TQuestion::WalkTop() const {
  int top = Category->WalkTop() + Category->NameEdit->GetHeight() + 5;
  for (const auto& q : Category->Questions) {
    if (q.get() == this) break;
    top += q->ComputeHeight() + 6;
  }
  return top;
}

int TQuestion::ComputeHeight() const {
  int h = QuestionEdit->GetHeight();
  if (Expanded) {
    if (ScenarioIncluded) h += ScenarioEdit->GetHeight();
    if (!Answers.empty()) h += 3;
    for (const auto& a : Answers) h += a->GetHeight();
  }
  return h;
}

TRect TQuestion::GetBounds() const {
  const int top = GetTop();
  return {0, top, GetQuiz()->Outline().GetSurfaceWidth(), top + GetHeight()};
}

TRect TQuestion::GetQuestionLabelRect() const {
  const int off = ScenarioShown() ? ScenarioEdit->GetHeight() : 0;
  return {kLabelLeft, off, LabelRight(*GetQuiz()), off + QuestionEdit->GetHeight()};
}

TRect TQuestion::GetScenarioLabelRect() const {
  return {kLabelLeft, 0, LabelRight(*GetQuiz()), ScenarioEdit->GetHeight()};
}

int TQuestion::ScenarioEditTop() const { return GetTop() - GetQuiz()->Outline().GetScrollPos(); }
int TQuestion::QuestionEditTop() const { return ScenarioEditTop() + (ScenarioShown() ? ScenarioEdit->GetHeight() : 0); }
int TQuestion::ButtonTop() const { return GetTop() + (LineHeight - 10) / 2 - GetQuiz()->Outline().GetScrollPos(); }

int TQuestion::AnswersTop() const { return GetTop() + AnswersOffset(); }

int TQuestion::AnswersOffset() const {
  return QuestionEdit->GetHeight() + (ScenarioShown() ? ScenarioEdit->GetHeight() : 0) + 3;
}

QuestionPart TQuestion::HitTest(int x, int y) const {
  const TRect r = GetBounds();
  if (!InRange(x, r.Left, r.Right) || y < r.Top || y >= r.Bottom) return QuestionPart::Outside;
  const int dy = y - r.Top;
  const int w = GetQuiz()->Outline().GetSurfaceWidth();
  const TRect q = GetQuestionLabelRect();
  const bool on_question_row = dy >= q.Top && dy < q.Bottom;
  const bool on_scenario_row = ScenarioShown() && dy >= 0 && dy < ScenarioEdit->GetHeight();
  const int text_left = TextLeft();
  if (on_question_row && InRange(x, text_left, text_left + QuestionEdit->WrapWidth)) return QuestionPart::QuestionText;
  if (on_scenario_row && InRange(x, text_left, text_left + ScenarioEdit->WrapWidth)) return QuestionPart::ScenarioText;
  const int button_top = (LineHeight - 10) / 2;
  if (InRange(x, 25, 35) && dy >= button_top && dy < button_top + 10) return QuestionPart::ExpandButton;
  if (on_question_row && InRange(x, q.Left, q.Right)) return QuestionPart::QuestionLabel;
  if (on_scenario_row && InRange(x, q.Left, q.Right)) return QuestionPart::ScenarioLabel;
  if (on_question_row && InRange(x, w - 140, w - 100)) return QuestionPart::PointsColumn;
  if (on_question_row && InRange(x, w - 85, w)) return QuestionPart::TypeColumn;
  return QuestionPart::Elsewhere;
}

int TQuestion::AnswerAt(int x, int y) const {
  const int yd = y + GetQuiz()->Outline().GetScrollPos();
  for (std::size_t i = 0; i < Answers.size(); ++i) {
    const TRect r = Answers[i]->GetBounds();
    if (x >= r.Left && x <= r.Right && yd >= r.Top && yd < r.Bottom) return static_cast<int>(i);
  }
  return -1;
}

void TQuestion::ApplyAppearance() {
  QuestionEdit->OnGetLeft = [this] { return TextLeft(); };
  QuestionEdit->OnGetTop = [this] { return QuestionEditTop(); };
  ScenarioEdit->OnGetLeft = [this] { return TextLeft(); };
  ScenarioEdit->OnGetTop = [this] { return ScenarioEditTop(); };
  ExpandButton.OnGetLeft = [] { return 25; };
  ExpandButton.OnGetTop = [this] { return ButtonTop(); };
  ExpandButton.OnClick = [this](TQControl*) { ToggleExpanded(); };
  ExpandButton.ImageIndex = Expanded ? kImageExpanded : kImageCollapsed;
  UpdateExpandButton();
  TQuiz* quiz = GetQuiz();
  const int width = quiz->Outline().GetSurfaceWidth() - (quiz->ShowPoints ? 140 : 0) - TextLeft();
  ApplyFont(*QuestionEdit, AppearanceScheme.QuestionColor, width);
  ApplyFont(*ScenarioEdit, AppearanceScheme.ScenarioColor, width);
  for (auto& a : Answers) a->ApplyAppearance();
}

void TQuestion::SetExpanded(bool value) {
  if (value == Expanded) return;
  Expanded = value;
  TQuiz* quiz = GetQuiz();
  quiz->InvalidateRowPlaces();
  if (!value && quiz->Outline().CurrentEdit && quiz->Outline().CurrentEdit->GetQuestion() == this &&
      quiz->Outline().CurrentEdit != QuestionEdit.get()) {
    quiz->Outline().SetCurrentEdit(QuestionEdit.get());
    QuestionEdit->ActivateAt(-1, -1);
  }
  ExpandButton.ImageIndex = value ? kImageExpanded : kImageCollapsed;
  quiz->Outline().UpdateScrollRange();
  if (quiz->Outline().CurrentEdit) quiz->Outline().CurrentEdit->SetCaretPos(quiz->Outline().CurrentEdit->CaretPos);
  quiz->SetModified(true);
}

void TQuestion::ToggleExpanded() {
  SetExpanded(!Expanded);
  TQuiz* quiz = GetQuiz();
  quiz->Outline().AddUndoRecord(ExpandButtonRecord(Expanded, Category->GetIndex(), GetIndex()));
  quiz->Outline().Redraw();
  quiz->Outline().UpdateScrollRange();
}

void TQuestion::MouseDown(int button, int shift, int x, int y) {
  TQuiz* quiz = GetQuiz();
  const QuestionPart part = HitTest(x, y);
  const int ys = y - quiz->Outline().GetScrollPos();
  const int w = quiz->Outline().GetSurfaceWidth();
  switch (part) {
    case QuestionPart::QuestionText:
    case QuestionPart::ScenarioText: {
      TQEdit* edit = part == QuestionPart::QuestionText ? QuestionEdit.get() : ScenarioEdit.get();
      quiz->Outline().SetCurrentEdit(edit);
      edit->MouseDown(button, shift, x, ys);
      break;
    }
    case QuestionPart::QuestionLabel:
    case QuestionPart::ScenarioLabel:
    case QuestionPart::ExpandButton:
      if (button == static_cast<int>(MouseButton::Left)) ExpandButton.MouseDown();
      break;
    case QuestionPart::PointsColumn:
      if (ScoreMode == TScoreMode::ByQuestion && quiz->Outline().View)
        quiz->Outline().View->ShowPointsPopup(w - 140 + 25, QuestionEditTop() + 7, this, nullptr);
      break;
    case QuestionPart::TypeColumn:
      if (quiz->Outline().View) quiz->Outline().View->ShowQuestionTypeMenu(w - 10, QuestionEditTop() + 15, Id);
      break;
    case QuestionPart::Outside:
    case QuestionPart::Elsewhere:
      if (Expanded) {
        const int i = AnswerAt(x, ys);
        if (i >= 0) Answers[i]->MouseDown(button, shift, x, y);
      }
      break;
  }
}

void TQuestion::MouseMove(int shift, int x, int y) {
  TQuiz* quiz = GetQuiz();
  const QuestionPart part = HitTest(x, y);
  SurfaceCursor cursor = SurfaceCursor::Arrow;
  if (part == QuestionPart::QuestionText || part == QuestionPart::ScenarioText) cursor = SurfaceCursor::IBeam;
  if (part == QuestionPart::TypeColumn || (part == QuestionPart::PointsColumn && ScoreMode == TScoreMode::ByQuestion)) {
    cursor = SurfaceCursor::Hand;
  }
  quiz->Outline().SetSurfaceCursor(cursor);
  if (!Expanded) return;
  const int i = AnswerAt(x, y - quiz->Outline().GetScrollPos());
  if (i >= 0) Answers[i]->MouseMove(shift, x, y);
}

void TQuestion::MouseUp(int button, int shift, int x, int y) {
  if (button != static_cast<int>(MouseButton::Left)) return;
  const QuestionPart part = HitTest(x, y);
  if (part == QuestionPart::QuestionLabel || part == QuestionPart::ScenarioLabel ||
      part == QuestionPart::ExpandButton) {
    ExpandButton.MouseUp();
  } else if (Expanded) {
    const int i = AnswerAt(x, y - GetQuiz()->Outline().GetScrollPos());
    if (i >= 0) Answers[i]->MouseUp(button, shift, x, y);
  }
}

// ---- Kept row places

bool TQuiz::VerifyRowPlaces = false;

void TQuiz::UpdateRowPlaces() const {
  if (places_generation_ == layout_generation_ && places_line_height_ == LineHeight) return;
  // One pass in the order the rows stack: a question's answers below its texts, a category's
  // questions below its name, and an expanded category as tall as its questions reach.
  const std::uint64_t generation = layout_generation_;
  int top = 0;
  for (const auto& c : Categories) {
    int question_top = top + c->NameEdit->GetHeight() + 5;
    for (const auto& q : c->Questions) {
      const int height = q->ComputeHeight();
      q->Place = {question_top, height, generation};
      int answer_top = question_top + q->AnswersOffset();
      for (const auto& a : q->Answers) {
        const int answer_height = a->GetHeight();
        a->Place = {answer_top, answer_height, generation};
        answer_top += answer_height;
      }
      question_top += height + 6;
    }
    const int height = c->Expanded && !c->Questions.empty() ? question_top - top : c->NameEdit->GetHeight();
    c->Place = {top, height, generation};
    top += height + 5;
  }
  places_generation_ = generation;
  places_line_height_ = LineHeight;
}

TQuiz::LayoutSnapshot::LayoutSnapshot(const TQuiz& quiz) : quiz_(quiz) {
  ++quiz_.layout_snapshots_;
  quiz_.UpdateRowPlaces();
}

TQuiz::LayoutSnapshot::~LayoutSnapshot() { --quiz_.layout_snapshots_; }

// ---- Painting

namespace {

void PaintButton(OutlinePainter& p, const TQButton& b) {
  const int x = b.Left() + (b.Width - kGlyphImageSize) / 2 + (b.Pressed ? 2 : 1);
  const int y = b.Top() + (b.Height - kGlyphImageSize) / 2 + (b.Pressed ? 1 : 0);
  if (!b.Enabled) {
    const TRect r{x, y, x + kGlyphImageSize, y + kGlyphImageSize};
    p.FillRect(r, ResolveColor(kSystemColorFlag | kSysGrayText));
    p.FrameRect(r, kWhite);
    return;
  }
  p.DrawGlyph(b.ImageIndex, x, y);
}

}  // namespace

void TCategory::Paint(OutlinePainter& p) {
  const TAppearanceScheme& s = AppearanceScheme;
  const int sw = Quiz->Outline().GetSurfaceWidth();
  const int sp = Quiz->Outline().GetScrollPos();
  const int top = GetTop() - sp;
  const int name_h = NameEdit->GetHeight();
  const bool focused = Quiz->Outline().CurrentEdit == NameEdit.get();
  const std::uint32_t label = focused ? s.ActiveBackColor : kLabelGrey;
  const std::uint32_t text = focused ? s.ActiveTextColor : kWhite;
  p.FillRect({0, top, 3, top + name_h}, kWhite);
  p.FillRect({0, top + name_h, sw, top + name_h + 5}, kWhite);
  p.FillRect({3, top, 23, top + name_h}, label);
  PaintButton(p, ExpandButton);
  NameEdit->FontColor = text;
  NameEdit->ActiveTextColor = text;
  NameEdit->BackColor = label;
  NameEdit->ActiveBackColor = label;
  NameEdit->Paint(p);

  std::string summary;
  const int n = static_cast<int>(Questions.size());
  if (n >= 2) summary = TextF(Msg::OutlineQuestionsSummary, {std::to_string(n)});
  if (n == 1) summary = TextF(Msg::OutlineQuestionSummary, {std::to_string(n)});
  if (!summary.empty()) {
    if (Randomize) summary += Text(Msg::OutlineSummaryRandomize);
    if (!IncludeAll) summary += TextF(Msg::OutlineSummaryInclude, {std::to_string(IncludeCount)});
    if (CheckScore) summary += TextF(Msg::OutlineSummaryScore, {std::to_string(PassingScore)});
    TLabelFont font;
    font.Size = 7;
    font.Italic = true;
    p.DrawLabel(sw - 8, top + 1, summary, font, text, kAlignRight);
  }
  if (!Expanded) return;
  for (auto& q : Questions) {
    const int qtop = q->GetTop() - sp;
    if (qtop > Quiz->Outline().GetSurfaceHeight()) break;
    const int bottom = qtop + q->GetHeight();
    if (bottom + 6 < 0) continue;
    q->Paint(p);
    p.FillRect({0, bottom, sw, bottom + 6}, kWhite);
    if (s.DelimiterColor != kColorNone) p.Line(23, bottom + 2, sw - 2, bottom + 2, s.DelimiterColor);
  }
}

void TQuestion::Paint(OutlinePainter& p) {
  const TAppearanceScheme& s = AppearanceScheme;
  TQuiz* quiz = GetQuiz();
  const int sw = quiz->Outline().GetSurfaceWidth();
  const int top = GetTop() - quiz->Outline().GetScrollPos();
  const int text_off = (LineHeight - 13) / 2;
  TLabelFont label_font;
  if (ScenarioShown()) {
    const TRect r = GetScenarioLabelRect();
    const TRect box{r.Left, top + r.Top, r.Right, top + r.Bottom};
    p.FillRect({0, box.Top, 23, box.Bottom}, kWhite);
    p.FillRect({box.Right, box.Top, box.Right + 5, box.Bottom}, kWhite);
    p.FillRect({box.Left, box.Top, box.Right, box.Bottom - 1}, kTreeColor);
    p.DrawLabel(box.Left + 20, box.Top + text_off, Text(Msg::OutlineScenarioLabel), label_font, kWhite, kAlignLeft);
    p.Line(box.Left, box.Bottom - 1, box.Right, box.Bottom - 1, kWhite);
  }
  const TRect r = GetQuestionLabelRect();
  const TRect box{r.Left, top + r.Top, r.Right, top + r.Bottom};
  p.FillRect({0, box.Top, 23, box.Bottom}, kWhite);
  p.FillRect({box.Right, box.Top, box.Right + 5, box.Bottom}, kWhite);
  const int index = GetIndex();
  const int line_from = index == 0 ? Category->NameEditTop() + Category->NameEdit->GetHeight() + 1
                                   : Category->Questions[index - 1]->GetTop() - quiz->Outline().GetScrollPos() + 6;
  p.Line(9, box.Top + 6, box.Left - 1, box.Top + 6, kTreeColor);
  p.Line(9, line_from, 9, box.Top + 6, kTreeColor);
  const bool current = quiz->GetCurrentQuestion() == this;
  p.FillRect(box, current ? kCurrentLabel : kTreeColor);
  p.DrawLabel(box.Left + 20, box.Top + text_off, TextF(Msg::OutlineQuestionLabel, {std::to_string(index + 1)}),
              label_font, kWhite, kAlignLeft);
  PaintButton(p, ExpandButton);

  const std::uint32_t row = RowColor();
  if (ScenarioShown()) {
    ScenarioEdit->BackColor = row;
    ScenarioEdit->Paint(p);
  }
  QuestionEdit->BackColor = row;
  QuestionEdit->Paint(p);
  if (!Answers.empty() && Expanded) {
    const int strip = QuestionEditTop() + QuestionEdit->GetHeight();
    p.FillRect({0, strip, 113, strip + 3}, kWhite);
    p.FillRect({113, strip, sw, strip + 3}, row);
  }
  if (quiz->ShowPoints) {
    std::uint32_t color = s.PointsTextColor != kColorNone ? s.PointsTextColor : s.QuestionColor;
    if (current && s.ActiveTextColor != kColorNone) color = s.ActiveTextColor;
    TLabelFont small;
    small.Size = 7;
    const std::string points = AllowsScoreByAnswer() && ScoreMode == TScoreMode::ByAnswer
                                   ? std::string("-  ")
                                   : TextF(Msg::OutlinePoints, {std::to_string(Points)});
    p.DrawLabel(sw - 100, QuestionEditTop() + 1, points, small, color, kAlignRight);
    p.DrawLabel(sw - 85, QuestionEditTop() + 1, GetTypeCaption(), small, 0x000000, kAlignLeft);
  }
  if (Expanded) {
    for (auto& a : Answers) a->Paint(p);
  }
}

}  // namespace zv
