// Answers as rows of the outline: their editors and glyph, geometry, hit tests, mouse and painting
// of their labels, texts, glyphs and points.
#include <algorithm>
#include <string>

#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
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

constexpr std::uint32_t kWhite = 0xFFFFFF;
// Where an answer's first text starts: right of the label cell (23..108) and the white gap
// 108..113.
constexpr int kTextLeft = 113;

// Inclusive at both ends.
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

// With points shown, 140 pixels at the right are kept for the points column, which HitTest finds
// at w-140..w-100.
int ContentWidth(const TOutlineEditor& outline) {
  return outline.GetSurfaceWidth() - (outline.Quiz().ShowPoints ? 140 : 0);
}

// Label cell of one text: 23..108 on the first line of the row, or from `left` for a pair's match.
// `indent`: where the caption starts in the cell; an answer's cell keeps room for its glyph at the right.
void PaintLabel(OutlinePainter& p, int left, int right, int top, int height, const std::string& caption, bool current,
                int indent = 20) {
  // The current answer's label is drawn darker. The caption is centred on the first line, and the
  // white bottom line separates it from the next row's label.
  p.FillRect({left, top, right, top + height}, current ? 0x808080 : 0x9BAAAE);
  p.DrawLabel(left + indent, top + (LineHeight - 13) / 2, caption, TLabelFont{}, kWhite, kAlignLeft);
  p.Line(left, top + height - 1, right, top + height - 1, kWhite);
}

void PaintPoints(OutlinePainter& p, const TOutlineEditor& outline, const TAnswer& a, int top) {
  const TQuestion& q = *a.Question;
  // Uses the same test as MouseDown and MouseMove, so points are drawn exactly where the column
  // reacts to the mouse.
  if (!q.AllowsScoreByAnswer() || q.ScoreMode != TScoreMode::ByAnswer) return;
  TLabelFont font;
  font.Size = 7;
  p.DrawLabel(outline.GetSurfaceWidth() - 100, top + 1,
              TextF(Msg::OutlinePoints, {std::to_string(a.Points)}), font, 0x000000, kAlignRight);
}

}  // namespace

// A choice answer's mark: a check box (check pictures) or a radio button (radio pictures), 20 x 15 at
// x 88 of the row.
TAnswerRow::TAnswerRow(TOutlineEditor& outline, TAnswer& answer) : Item(answer), outline_(outline) {
  // A pair gets two editors (choice and match) and a TAnswerEx gets one. Any other answer gets
  // none, so its row has height 0 and Paint draws nothing.
  if (auto* pair = dynamic_cast<TAnswerPair*>(&answer)) {
    TextEdit = std::make_unique<TQEdit>(pair->ChoiceText);
    MatchEdit = std::make_unique<TQEdit>(pair->MatchText);
  } else if (auto* ex = dynamic_cast<TAnswerEx*>(&answer)) {
    TextEdit = std::make_unique<TQEdit>(ex->AnswerText);
  }
  // A TAnswerCheckbox gets check pictures and any other choice gets radio pictures. A click is
  // passed to the model's ClickMark.
  if (dynamic_cast<TAnswerChoice*>(&answer)) {
    const bool check = dynamic_cast<TAnswerCheckbox*>(&answer) != nullptr;
    Glyph = std::make_unique<TQMark>();
    Glyph->UncheckedImage = check ? kImageCheckOff : kImageRadioOff;
    Glyph->CheckedImage = check ? kImageCheckOn : kImageRadioOn;
    Glyph->Width = 20;
    Glyph->Height = 15;
    Glyph->OnGetLeft = [] { return 88; };
    Glyph->OnClick = [this](TQControl*) {
      if (auto* choice = dynamic_cast<TAnswerChoice*>(&Item)) choice->ClickMark();
    };
  }
  // Wraps now so GetHeight is right before the first layout.
  for (TQEdit* e : Edits()) e->WrapLines();
}

std::vector<TQEdit*> TAnswerRow::Edits() const {
  std::vector<TQEdit*> edits;
  if (TextEdit) edits.push_back(TextEdit.get());
  if (MatchEdit) edits.push_back(MatchEdit.get());
  return edits;
}

int TAnswerRow::RowTop() const {
  // Uses the stored place while KeptPlace accepts it, else walks. With VerifyRowPlaces set, the
  // stored top is compared against the walked one.
  if (!KeptPlace(outline_, Place)) return WalkTop();
  if (TOutlineEditor::VerifyRowPlaces) {
    const TQuestion& q = *Item.Question;
    CheckPlace("answer", q.Category->GetIndex(), q.GetIndex(), Item.GetIndex(), "top", Place.Top, WalkTop());
  }
  return Place.Top;
}

// The top is the question's walked top plus its answers offset plus the heights of the earlier
// answers. Answers 20 and 35 high put the third at question top + offset + 55.
int TAnswerRow::WalkTop() const {
  const TQuestionRow& question = outline_.Row(*Item.Question);
  int top = question.WalkTop() + question.AnswersOffset();
  for (const auto& a : Item.Question->Answers) {
    if (a.get() == &Item) break;
    top += outline_.Row(*a).GetHeight();
  }
  return top;
}

TRect TAnswerRow::GetBounds() const {
  const int top = RowTop();
  return {0, top, outline_.GetSurfaceWidth(), top + GetHeight()};
}

// The outline asks for it on every row: no list of editors is built.
int TAnswerRow::GetHeight() const {
  const int h = TextEdit ? TextEdit->GetHeight() : 0;
  // A pair's row is as tall as its taller text.
  return MatchEdit ? std::max(h, MatchEdit->GetHeight()) : h;
}

void TAnswerRow::ApplyAppearance() {
  std::vector<TQEdit*> edits = Edits();
  if (edits.empty()) return;
  const int w = ContentWidth(outline_);
  // The lambdas compute the top on each call, so editors follow scrolling and changes in the rows
  // above without reapplying.
  for (TQEdit* e : edits) e->OnGetTop = [this] { return RowTop() - outline_.GetScrollPos(); };
  if (edits.size() == 2) {
    // The 203 pixels are the text left (113) plus the 90 between the choice and the match. With w
    // 603, the choice gets 200, the match gets 200 and starts at 403, ending at w.
    const int choice = (w - 203) / 2;
    edits[0]->OnGetLeft = [] { return kTextLeft; };
    // The copied vector is read at each call, so the match editor follows the choice editor's
    // current wrap width.
    edits[1]->OnGetLeft = [edits] { return kTextLeft + edits[0]->WrapWidth + 90; };
    edits[0]->PaintWrapWidthOnly = true;
    edits[1]->PaintWrapWidthOnly = true;
    ApplyAnswerFont(*edits[0], choice);
    ApplyAnswerFont(*edits[1], w - choice - 203);
  } else {
    edits[0]->OnGetLeft = [] { return kTextLeft; };
    ApplyAnswerFont(*edits[0], w - kTextLeft);
  }
  // The glyph is offset (LineHeight - 13) / 2 below the row top, the same as the label caption.
  if (Glyph) Glyph->OnGetTop = [this] { return RowTop() - outline_.GetScrollPos() + (LineHeight - 13) / 2; };
}

AnswerPart TAnswerRow::HitTest(int x, int y) const {
  const TRect r = GetBounds();
  // The y test is half-open, so a row's bottom pixel belongs to the next row.
  if (!InRange(x, r.Left, r.Right) || y < r.Top || y >= r.Bottom) return AnswerPart::Outside;
  const int w = outline_.GetSurfaceWidth();
  std::vector<TQEdit*> edits = Edits();
  if (edits.empty()) return AnswerPart::Elsewhere;
  if (InRange(x, kTextLeft, kTextLeft + edits[0]->WrapWidth)) return AnswerPart::Text;
  if (edits.size() == 2) {
    const int left = edits[1]->Left();
    if (InRange(x, left, left + edits[1]->WrapWidth)) return AnswerPart::MatchText;
  }
  // Reached only outside both texts. This span lies within the 140 pixels ContentWidth keeps free
  // when points are shown.
  if (InRange(x, w - 140, w - 100)) return AnswerPart::PointsColumn;
  return AnswerPart::Elsewhere;
}

void TAnswerRow::MouseDown(int button, int shift, int x, int y) {
  const AnswerPart part = HitTest(x, y);
  // Editors and the glyph use scrolled coordinates, so only y is shifted. x is passed unchanged.
  const int ys = y - outline_.GetScrollPos();
  const TQuestion& question = *Item.Question;
  if (part == AnswerPart::Text || part == AnswerPart::MatchText) {
    TQEdit* edit = part == AnswerPart::Text ? TextEdit.get() : MatchEdit.get();
    outline_.SetCurrentEdit(edit);
    edit->MouseDown(button, shift, x, ys);
  } else if (part == AnswerPart::PointsColumn) {
    // The popup is placed from the text editor's top, so it needs both the view and TextEdit.
    if (question.AllowsScoreByAnswer() && question.ScoreMode == TScoreMode::ByAnswer && outline_.View && TextEdit) {
      outline_.View->ShowPointsPopup(outline_.GetSurfaceWidth() - 115, TextEdit->Top() + 7, nullptr, &Item);
    }
  }
  // Runs whatever part was hit. The mark sits at x 88..107 inside the label cell, where HitTest
  // gives Elsewhere, so only this test reaches it.
  if (TQControl* glyph = Glyph.get(); glyph && button == static_cast<int>(MouseButton::Left)) {
    const int gx = glyph->Left();
    const int gy = glyph->Top();
    if (x >= gx && x < gx + glyph->Width && ys >= gy && ys < gy + glyph->Height) glyph->MouseDown();
  }
}

void TAnswerRow::MouseMove(int, int x, int y) {
  const AnswerPart part = HitTest(x, y);
  const TQuestion& question = *Item.Question;
  SurfaceCursor cursor = SurfaceCursor::Arrow;
  // The hand appears only where a click opens the points popup.
  if (part == AnswerPart::Text || part == AnswerPart::MatchText) cursor = SurfaceCursor::IBeam;
  if (part == AnswerPart::PointsColumn && question.AllowsScoreByAnswer() &&
      question.ScoreMode == TScoreMode::ByAnswer) {
    cursor = SurfaceCursor::Hand;
  }
  outline_.SetSurfaceCursor(cursor);
}

void TAnswerRow::Paint(OutlinePainter& p) {
  std::vector<TQEdit*> edits = Edits();
  if (edits.empty()) return;
  const TQuiz& quiz = outline_.Quiz();
  const int sw = outline_.GetSurfaceWidth();
  const int top = RowTop() - outline_.GetScrollPos();
  const std::uint32_t row = outline_.Row(*Item.Question).RowColor();
  const bool current = quiz.GetCurrentAnswer() == &Item;
  const bool current_question = quiz.GetCurrentQuestion() == Item.Question;
  const int h0 = edits[0]->GetHeight();
  const int index = Item.GetIndex();
  // White strips for the left margin (0..23) and the gap between the label and the text
  // (108..113), on the first text's height.
  p.FillRect({0, top, 23, top + h0}, kWhite);
  p.FillRect({108, top, kTextLeft, top + h0}, kWhite);
  if (edits.size() == 1) {
    // One-editor rows are made only for TAnswerEx in the constructor.
    auto* ex = static_cast<TAnswerEx*>(&Item);
    PaintLabel(p, 23, 108, top, h0, ex->GetCaption(), current);
    edits[0]->BackColor = row;
    edits[0]->Paint(p);
  } else {
    const int height = GetHeight();
    PaintLabel(p, 23, 108, top, h0, TextF(Msg::ChoiceCaption, {std::to_string(index + 1)}), current);
    const int choice_right = kTextLeft + edits[0]->WrapWidth;
    // The gap between the choice text and the match label takes the row colour over the full row
    // height.
    p.FillRect({choice_right, top, choice_right + 23, top + height}, row);
    // The match cell is narrower and holds no glyph: its caption starts near its left edge to stand whole.
    PaintLabel(p, choice_right + 23, choice_right + 85, top, edits[1]->GetHeight(),
               TextF(Msg::MatchCaption, {std::to_string(index + 1)}), current, 6);
    p.FillRect({choice_right + 85, top, edits[1]->Left(), top + edits[1]->GetHeight()}, kWhite);
    for (TQEdit* e : edits) {
      e->BackColor = row;
      e->Paint(p);
      const int bottom = top + e->GetHeight();
      // Fills below the shorter text so both columns reach the row's bottom.
      if (bottom < top + height) p.FillRect({e->Left(), bottom, e->Left() + e->WrapWidth, top + height}, row);
    }
    const int match_right = edits[1]->Left() + edits[1]->WrapWidth;
    p.FillRect({match_right, top, sw, top + height}, row);
  }
  // Separator above the row: white inside the current question, light grey elsewhere.
  p.Line(108, top - 1, sw, top - 1, current_question ? kWhite : 0xF2F2F2);
  PaintPoints(p, outline_, Item, top);
  if (const TQMark* mark = Glyph.get()) {
    const auto* choice = dynamic_cast<const TAnswerChoice*>(&Item);
    const bool checked = choice && choice->Correct;
    // Centres the picture in the 20 x 15 box and shifts it one pixel right.
    p.DrawGlyph(checked ? mark->CheckedImage : mark->UncheckedImage,
                mark->Left() + (mark->Width - kGlyphImageSize) / 2 + 1, mark->Top() + (mark->Height - kGlyphImageSize) / 2);
  }
}

}  // namespace zv
