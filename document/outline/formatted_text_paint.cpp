// Painting of a formatted text on the outline: background bands, the selection, and the line cut
// into segments of one style each, drawn at the summed CharMetrics widths.
#include <algorithm>

#include "document/outline/formatted_text_editor.h"
#include "document/model/quiz.h"
#include "document/outline/char_metrics.h"
#include "document/outline/outline_editor.h"
#include "document/outline/outline_painter.h"
#include "document/text/text_helpers.h"

namespace zv {

namespace {

constexpr std::uint32_t kLinkColor = 0xFF0000;
constexpr std::uint32_t kLinkLineColor = 0x0000FF;

// The index is marked with kSystemColorFlag, so ResolveColor returns the system colour it stands
// for.
std::uint32_t SystemColor(int index) { return ResolveColor(kSystemColorFlag | static_cast<std::uint32_t>(index)); }

}  // namespace

void TQEdit::Paint(OutlinePainter& painter) {
  // The active colours apply only while the editor is active and only when not kColorNone;
  // otherwise the font and back colours are used.
  const std::uint32_t text_color = Active && ActiveTextColor != kColorNone ? ActiveTextColor : FontColor;
  const std::uint32_t back = Active && ActiveBackColor != kColorNone ? ActiveBackColor : BackColor;
  const int left = Left();
  const int top = Top();
  TQuiz* quiz = GetQuiz();
  // Without a quiz or an outline view only the wrap width is painted; otherwise the band runs from
  // left to the surface's right edge.
  const int width =
      PaintWrapWidthOnly || !quiz || !Outline(*quiz).View ? WrapWidth : Outline(*quiz).GetSurfaceWidth() - left;
  if (Lines.empty()) {
    painter.FillRect({left, top, left + width, top + LineHeight}, back);
    return;
  }
  int sel_from = 0;
  int sel_to = -1;
  if (HasSelection()) {
    // SelLength is negative when the selection runs back from the anchor: anchor 10 with length -3
    // gives positions 7 to 9, the same as anchor 7 with length 3. Without a selection sel_to stays
    // -1, below sel_from 0, so no position counts as selected.
    sel_from = std::min(SelAnchor, SelAnchor + SelLength);
    sel_to = sel_from + std::abs(SelLength) - 1;
  }
  // Link lines sit one pixel above the bottom of a plain character, and one pixel lower for
  // underlined links.
  const int link_line = CharMetric('a', CharStyle::kPlain).height - 1;
  // Characters on earlier lines: because Lines concatenate to Text, before + c + 1 is the 1-based
  // text position of column c.
  int before = 0;
  for (int i = 0; i < static_cast<int>(Lines.size()); ++i) {
    const std::string& line = Lines[i];
    const int y = top + i * LineHeight;
    const int count = static_cast<int>(line.size());
    painter.FillRect({left, y, left + width, y + LineHeight}, back);
    // The selected part of the line.
    int x = left;
    int sx0 = -1;
    int sx1 = -1;
    // The highlight runs from the first to the last selected character of the line, measured with
    // the same widths the text is drawn at.
    for (int c = 0; c < count; ++c) {
      const int pos = before + c + 1;
      const int w = CharWidthAt(pos);
      if (pos >= sel_from && pos <= sel_to) {
        if (sx0 < 0) sx0 = x;
        sx1 = x + w;
      }
      x += w;
    }
    if (sx0 >= 0) painter.FillRect({sx0, y, sx1, y + LineHeight}, SystemColor(kSysHighlight));
    // Segments of one style and one selection state.
    x = left;
    int c = 0;
    // Each pass collects a run of characters that share a style and a selection state. A CR adds
    // its width to the run but is not drawn.
    while (c < count) {
      const int pos0 = before + c + 1;
      const int style = Doc.GetStyleAt(pos0);
      const bool selected = pos0 >= sel_from && pos0 <= sel_to;
      std::string chars;
      int seg_width = 0;
      while (c < count) {
        const int pos = before + c + 1;
        if (Doc.GetStyleAt(pos) != style || (pos >= sel_from && pos <= sel_to) != selected) break;
        if (line[c] != '\r') chars += line[c];
        seg_width += CharWidthAt(pos);
        ++c;
      }
      // A link keeps its own colour inside the selection; other selected text takes the highlight
      // text colour.
      const std::uint32_t color = (style & kStyleLink) ? kLinkColor
                                  : selected           ? SystemColor(kSysHighlightText)
                                                       : text_color;
      if (!chars.empty())
        painter.DrawChars(x, y, chars, CharStyleOf(style & kStyleBold, style & kStyleItalic, style & kStyleUnderline),
                          color);
      if (style & kStyleLink) {
        const int ly = y + link_line + ((style & kStyleUnderline) ? 1 : 0);
        painter.Line(x, ly, x + seg_width, ly, kLinkLineColor);
      }
      x += seg_width;
    }
    before += count;
  }
}

}  // namespace zv
