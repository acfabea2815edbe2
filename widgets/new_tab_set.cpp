/*
 * Draws and hit-tests the tab row. TabRect is the one source of geometry: painting, TabAt, the
 * size hints and the partial repaints in SetTabIndex all derive from it. paintEvent draws the
 * selected tab raised, clips it out, then draws the base line, the strip and the other captions
 * with their separators. A left press on a tab selects it through SetTabIndex and then calls
 * OnClick.
 */
#include "widgets/new_tab_set.h"

#include <QMouseEvent>
#include <QPainter>

namespace zv {

namespace {

// kMaroon is the caption colour of the selected tab in both styles; kPlainStrip is the strip of
// the plain style.
const QColor kMaroon(0x80, 0x00, 0x00);
const QColor kPlainStrip(0x80, 0x80, 0x80);

}  // namespace

TNewTabSet::TNewTabSet(QWidget* parent) : QWidget(parent) {
  // paintEvent covers every pixel itself (the selected tab, then the base lines and the strip over
  // the rest), so Qt need not erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  resize(129, 20);
}

void TNewTabSet::SetTabs(const QStringList& tabs) {
  tabs_ = tabs;
  updateGeometry();
  update();
}

void TNewTabSet::SetTabIndex(int index) {
  if (index == tab_index_) return;
  // The old rect is taken before the index changes; an index of -1 or out of range gives an empty
  // rect, whose update does nothing.
  const QRect old_rect = TabRect(tab_index_);
  tab_index_ = index;
  update(old_rect);
  update(TabRect(index));
  // The base line and the strip below the tabs change with "a tab is selected".
  update(QRect(0, 0, width(), 2));
  // Both edges are repainted because the base line lies at the bottom with tabs on top and at the
  // top otherwise.
  update(QRect(0, height() - 2, width(), 2));
}

void TNewTabSet::SetTabTop(bool top) {
  tab_top_ = top;
  update();
}

void TNewTabSet::SetFeedbackStyle(bool on) {
  feedback_style_ = on;
  update();
}

QRect TNewTabSet::TabRect(int index) const {
  // The empty rect stands for "no tab"; the painter and minimumSizeHint test it with isNull.
  if (index < 0 || index >= tabs_.size()) return {};
  const QFontMetrics metrics = fontMetrics();
  int x = 4;
  // For example, with captions 30 and 40 px wide, tab 0 is at x = 4 and 43 wide, tab 1 is at x =
  // 47 and 53 wide, and tab 2 starts at x = 100.
  for (int i = 0; i < index; ++i) x += metrics.horizontalAdvance(tabs_[i]) + 13;
  const int h = metrics.height() + 8;
  const int top = tab_top_ ? height() - h : 0;
  return QRect(x, top, metrics.horizontalAdvance(tabs_[index]) + 13, h);
}

int TNewTabSet::TabAt(int x) const {
  for (int i = 0; i < tabs_.size(); ++i) {
    const QRect r = TabRect(i);
    // Only the horizontal span counts; a press at any height in a tab's column selects it.
    if (x >= r.left() && x < r.left() + r.width()) return i;
  }
  return -1;
}

QColor TNewTabSet::FeedbackCaptionColor(const QString& caption) {
  // The match is on the whole caption, so "Correct!" stays black.
  if (caption.compare(QStringLiteral("correct"), Qt::CaseInsensitive) == 0) return QColor(0x00, 0x80, 0x00);
  if (caption.compare(QStringLiteral("wrong"), Qt::CaseInsensitive) == 0) return QColor(0xFF, 0x00, 0x00);
  return QColor(Qt::black);
}

QSize TNewTabSet::sizeHint() const {
  const QSize least = minimumSizeHint();
  return {std::max(129, least.width()), std::max(20, least.height())};
}

QSize TNewTabSet::minimumSizeHint() const {
  const QRect last = TabRect(static_cast<int>(tabs_.size()) - 1);
  // The width reaches 2 px past the last tab's right edge (102 for the example in TabRect) and is
  // 4 with no tabs; the height is two more than a tab's.
  return {last.isNull() ? 4 : last.left() + last.width() + 2, fontMetrics().height() + 10};
}

void TNewTabSet::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int index = TabAt(static_cast<int>(event->position().x()));
  // A press beside every tab changes nothing and calls no OnClick; a press on the selected tab
  // still calls it.
  if (index < 0) return;
  SetTabIndex(index);
  if (OnClick) OnClick();
}

void TNewTabSet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  const QColor face = pal.color(QPalette::Button);
  const QColor light = pal.color(QPalette::Light);
  const QColor text = pal.color(QPalette::ButtonText);
  const QColor shadow = pal.color(QPalette::Dark);
  p.setFont(font());
  QRegion rest(rect());

  // The selected tab, drawn raised and excluded from the rest.
  const QRect sel = TabRect(tab_index_);
  if (!sel.isNull()) {
    // rr below is the last column of r, so the right edge line is drawn inside the tab.
    const QRect r = sel.adjusted(0, 0, -1, 0);
    p.fillRect(r, face);
    const int l = r.left(), t = r.top(), rr = r.left() + r.width() - 1, b = r.top() + r.height() - 1;
    // Standing on the bottom edge, the tab is lit on its left and top and dark on its right, and
    // left open at the bottom where it joins the page; the other way round it is open at the top.
    if (tab_top_) {
      p.setPen(light);
      p.drawLine(l, b, l, t);
      p.drawLine(l, t, rr, t);
      p.setPen(text);
      p.drawLine(rr, t, rr, b);
    } else {
      p.setPen(light);
      p.drawLine(l, t, l, b);
      p.setPen(text);
      p.drawLine(l, b, rr, b);
      p.drawLine(rr, b, rr, t);
    }
    p.setPen(kMaroon);
    p.drawText(r.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, tabs_[tab_index_]);
    // Cutting the tab out keeps the strip fill and the base line from painting over it.
    rest -= QRegion(r);
  }
  p.setClipRegion(rest);

  // Base line joining the selected tab to the page it opens.
  int strip_top = 0, strip_bottom = height();
  // Without a selected tab no base line is drawn and the strip fills the whole height.
  if (!sel.isNull()) {
    if (tab_top_) {
      p.setPen(light);
      p.drawLine(0, height() - 1, width(), height() - 1);
      strip_bottom = height() - 1;
    } else if (feedback_style_) {
      p.setPen(shadow);
      p.drawLine(0, 0, width(), 0);
      p.setPen(light);
      p.drawLine(0, 1, width(), 1);
      strip_top = 2;
    } else {
      p.setPen(light);
      p.drawLine(0, 0, width(), 0);
      strip_top = 1;
    }
  }
  p.fillRect(QRect(0, strip_top, width(), strip_bottom - strip_top), feedback_style_ ? face : kPlainStrip);

  for (int i = 0; i < tabs_.size(); ++i) {
    if (i == tab_index_) continue;
    const QRect r = TabRect(i);
    // Unselected captions are white on the grey strip in the plain style.
    p.setPen(feedback_style_ ? FeedbackCaptionColor(tabs_[i]) : QColor(Qt::white));
    p.drawText(r.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, tabs_[i]);
    // The feedback style leaves out the separator after the last tab.
    if (feedback_style_ && i == tabs_.size() - 1) continue;
    const int x = r.left() + r.width() - 1;
    p.setPen(shadow);
    // Each separator is inset 3 px from the tab's top and bottom.
    p.drawLine(x, r.top() + 3, x, r.top() + r.height() - 3);
  }
}

}  // namespace zv
