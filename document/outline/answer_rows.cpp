// Answers as rows of the outline: geometry, hit tests, mouse and painting of their labels, texts,
// glyphs and points.
#include <algorithm>
#include <string>

#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/outline/appearance_scheme.h"
#include "document/outline/char_metrics.h"
#include "document/outline/edit_keys.h"
#include "document/outline/outline_painter.h"
#include "document/outline/outline_view.h"
#include "platform/strings.h"

namespace zv {

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr int kTextLeft = 113;

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

void ApplyAnswerFont(TQEdit& edit, int width) {
  const TAppearanceScheme& s = AppearanceScheme;
  edit.FontName = s.FontName;
  edit.FontSize = s.FontSize;
  edit.FontColor = s.AnswerColor;
  edit.ActiveTextColor = s.ActiveTextColor;
  edit.ActiveBackColor = s.ActiveBackColor;
  edit.SetWrapWidth(width);
}

int ContentWidth(const TQuiz& quiz) { return quiz.Outline().GetSurfaceWidth() - (quiz.ShowPoints ? 140 : 0); }

// Label cell of one text: 23..108 on the first line of the row, or from `left` for a pair's match.
// `indent`: where the caption starts in the cell; an answer's cell keeps room for its glyph at the right.
void PaintLabel(OutlinePainter& p, int left, int right, int top, int height, const std::string& caption, bool current,
                int indent = 20) {
  p.FillRect({left, top, right, top + height}, current ? 0x808080 : 0x9BAAAE);
  p.DrawLabel(left + indent, top + (LineHeight - 13) / 2, caption, TLabelFont{}, kWhite, kAlignLeft);
  p.Line(left, top + height - 1, right, top + height - 1, kWhite);
}

void PaintPoints(OutlinePainter& p, const TAnswer& a, int top) {
  const TQuestion& q = *a.Question;
  if (!q.AllowsScoreByAnswer() || q.ScoreMode != TScoreMode::ByAnswer) return;
  TLabelFont font;
  font.Size = 7;
  p.DrawLabel(q.GetQuiz()->Outline().GetSurfaceWidth() - 100, top + 1,
              TextF(Msg::OutlinePoints, {std::to_string(a.Points)}), font, 0x000000, kAlignRight);
}

}  // namespace

int TAnswer::RowTop() const {
  if (!KeptPlace(*GetQuiz(), Place)) return WalkTop();
  if (TQuiz::VerifyRowPlaces) {
    CheckPlace("answer", Question->Category->GetIndex(), Question->GetIndex(), GetIndex(), "top", Place.Top, WalkTop());
  }
  return Place.Top;
}

int TAnswer::WalkTop() const {
  int top = Question->WalkTop() + Question->AnswersOffset();
  for (const auto& a : Question->Answers) {
    if (a.get() == this) break;
    top += a->GetHeight();
  }
  return top;
}

TRect TAnswer::GetBounds() const {
  const int top = RowTop();
  return {0, top, GetQuiz()->Outline().GetSurfaceWidth(), top + GetHeight()};
}

int TAnswer::GetHeight() const {
  int h = 0;
  for (TQEdit* e : const_cast<TAnswer*>(this)->Edits()) h = std::max(h, e->GetHeight());
  return h;
}

void TAnswer::ApplyAppearance() {
  std::vector<TQEdit*> edits = Edits();
  const int w = ContentWidth(*GetQuiz());
  for (TQEdit* e : edits) e->OnGetTop = [this] { return RowTop() - GetQuiz()->Outline().GetScrollPos(); };
  if (edits.size() == 2) {
    const int choice = (w - 203) / 2;
    edits[0]->OnGetLeft = [] { return kTextLeft; };
    edits[1]->OnGetLeft = [edits] { return kTextLeft + edits[0]->WrapWidth + 90; };
    edits[0]->PaintWrapWidthOnly = true;
    edits[1]->PaintWrapWidthOnly = true;
    ApplyAnswerFont(*edits[0], choice);
    ApplyAnswerFont(*edits[1], w - choice - 203);
  } else {
    edits[0]->OnGetLeft = [] { return kTextLeft; };
    ApplyAnswerFont(*edits[0], w - kTextLeft);
  }
  if (TQControl* glyph = GetGlyph()) {
    glyph->OnGetLeft = [] { return 88; };
    glyph->OnGetTop = [this] { return RowTop() - GetQuiz()->Outline().GetScrollPos() + (LineHeight - 13) / 2; };
  }
}

AnswerPart TAnswer::HitTest(int x, int y) const {
  const TRect r = GetBounds();
  if (!InRange(x, r.Left, r.Right) || y < r.Top || y >= r.Bottom) return AnswerPart::Outside;
  const int w = GetQuiz()->Outline().GetSurfaceWidth();
  std::vector<TQEdit*> edits = const_cast<TAnswer*>(this)->Edits();
  if (InRange(x, kTextLeft, kTextLeft + edits[0]->WrapWidth)) return AnswerPart::Text;
  if (edits.size() == 2) {
    const int left = edits[1]->Left();
    if (InRange(x, left, left + edits[1]->WrapWidth)) return AnswerPart::MatchText;
  }
  if (InRange(x, w - 140, w - 100)) return AnswerPart::PointsColumn;
  return AnswerPart::Elsewhere;
}

void TAnswer::MouseDown(int button, int shift, int x, int y) {
  TQuiz* quiz = GetQuiz();
  const AnswerPart part = HitTest(x, y);
  const int ys = y - quiz->Outline().GetScrollPos();
  std::vector<TQEdit*> edits = Edits();
  if (part == AnswerPart::Text || part == AnswerPart::MatchText) {
    TQEdit* edit = part == AnswerPart::Text ? edits[0] : edits[1];
    quiz->Outline().SetCurrentEdit(edit);
    edit->MouseDown(button, shift, x, ys);
  } else if (part == AnswerPart::PointsColumn) {
    if (Question->AllowsScoreByAnswer() && Question->ScoreMode == TScoreMode::ByAnswer && quiz->Outline().View) {
      quiz->Outline().View->ShowPointsPopup(quiz->Outline().GetSurfaceWidth() - 115, edits[0]->Top() + 7, nullptr,
                                            this);
    }
  }
  if (TQControl* glyph = GetGlyph(); glyph && button == static_cast<int>(MouseButton::Left)) {
    const int gx = glyph->Left();
    const int gy = glyph->Top();
    if (x >= gx && x < gx + glyph->Width && ys >= gy && ys < gy + glyph->Height) glyph->MouseDown();
  }
}

void TAnswer::MouseMove(int, int x, int y) {
  TQuiz* quiz = GetQuiz();
  const AnswerPart part = HitTest(x, y);
  SurfaceCursor cursor = SurfaceCursor::Arrow;
  if (part == AnswerPart::Text || part == AnswerPart::MatchText) cursor = SurfaceCursor::IBeam;
  if (part == AnswerPart::PointsColumn && Question->AllowsScoreByAnswer() &&
      Question->ScoreMode == TScoreMode::ByAnswer) {
    cursor = SurfaceCursor::Hand;
  }
  quiz->Outline().SetSurfaceCursor(cursor);
}

void TAnswer::Paint(OutlinePainter& p) {
  TQuiz* quiz = GetQuiz();
  const int sw = quiz->Outline().GetSurfaceWidth();
  const int top = RowTop() - quiz->Outline().GetScrollPos();
  const std::uint32_t row = Question->RowColor();
  const bool current = quiz->GetCurrentAnswer() == this;
  const bool current_question = quiz->GetCurrentQuestion() == Question;
  std::vector<TQEdit*> edits = Edits();
  const int h0 = edits[0]->GetHeight();
  const int index = GetIndex();
  p.FillRect({0, top, 23, top + h0}, kWhite);
  p.FillRect({108, top, kTextLeft, top + h0}, kWhite);
  if (edits.size() == 1) {
    auto* ex = static_cast<TAnswerEx*>(this);
    PaintLabel(p, 23, 108, top, h0, ex->GetCaption(), current);
    edits[0]->BackColor = row;
    edits[0]->Paint(p);
  } else {
    const int height = GetHeight();
    PaintLabel(p, 23, 108, top, h0, TextF(Msg::ChoiceCaption, {std::to_string(index + 1)}), current);
    const int choice_right = kTextLeft + edits[0]->WrapWidth;
    p.FillRect({choice_right, top, choice_right + 23, top + height}, row);
    // The match cell is narrower and holds no glyph: its caption starts near its left edge to stand whole.
    PaintLabel(p, choice_right + 23, choice_right + 85, top, edits[1]->GetHeight(),
               TextF(Msg::MatchCaption, {std::to_string(index + 1)}), current, 6);
    p.FillRect({choice_right + 85, top, edits[1]->Left(), top + edits[1]->GetHeight()}, kWhite);
    for (TQEdit* e : edits) {
      e->BackColor = row;
      e->Paint(p);
      const int bottom = top + e->GetHeight();
      if (bottom < top + height) p.FillRect({e->Left(), bottom, e->Left() + e->WrapWidth, top + height}, row);
    }
    const int match_right = edits[1]->Left() + edits[1]->WrapWidth;
    p.FillRect({match_right, top, sw, top + height}, row);
  }
  p.Line(108, top - 1, sw, top - 1, current_question ? kWhite : 0xF2F2F2);
  PaintPoints(p, *this, top);
  if (TQControl* glyph = GetGlyph()) {
    bool checked = false;
    int on = 0;
    int off = 0;
    if (auto* check = dynamic_cast<TQCheckbox*>(glyph)) {
      checked = check->Checked;
      on = check->CheckedImage;
      off = check->UncheckedImage;
    } else if (auto* radio = dynamic_cast<TQRadioButton*>(glyph)) {
      checked = radio->Checked;
      on = radio->CheckedImage;
      off = radio->UncheckedImage;
    }
    p.DrawGlyph(checked ? on : off, glyph->Left() + (glyph->Width - kGlyphImageSize) / 2 + 1,
                glyph->Top() + (glyph->Height - kGlyphImageSize) / 2);
  }
}

}  // namespace zv
