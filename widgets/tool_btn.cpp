/*
 * Implements a self-painted flat tool button with two modes. A grouped button keeps its down state
 * as Qt's checked state, and an ungrouped one uses the transient pressed state; Down() picks
 * between them, and the painting, glyph choice and caption room all read Down(). When a grouped
 * button is toggled on, LiftSiblings unchecks the other grouped buttons of the same parent, and
 * nextCheckState decides whether a click may lift the pressed one. SetGlyph also caches a greyed
 * copy for the disabled look. The caption is cut to fit by ShortenCaption, using font-metric
 * widths.
 */
#include "widgets/tool_btn.h"

#include <qdrawutil.h>

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace zv {

TToolBtn::TToolBtn(QWidget* parent) : QToolButton(parent) {
  setCheckable(true);
  setAutoRaise(true);
  setFocusPolicy(Qt::TabFocus);
  // This also fires for setChecked from SetDown and LiftSiblings; a sibling being unchecked gets
  // on == false, so lifting never recurses.
  connect(this, &QAbstractButton::toggled, this, [this](bool on) {
    if (on && grouped_) LiftSiblings();
    update();
  });
}

void TToolBtn::SetGlyph(const QPixmap& glyph) {
  glyph_ = glyph;
  // Without a disabled glyph of its own, a disabled button shows its glyph greyed, so that it never
  // looks clickable.
  QStyleOption option;
  option.initFrom(this);
  // The greyed copy is made once, here, from the style current at this moment.
  greyed_glyph_ = glyph.isNull() ? QPixmap() : style()->generatedIconPixmap(QIcon::Disabled, glyph, &option);
  // sizeHint depends on the glyph size, so the layout must ask again.
  updateGeometry();
  update();
}

void TToolBtn::SetHotGlyph(const QPixmap& glyph) {
  hot_glyph_ = glyph;
  update();
}

void TToolBtn::SetDisableGlyph(const QPixmap& glyph) {
  disable_glyph_ = glyph;
  update();
}

void TToolBtn::SetDown(bool down) {
  // Going through setChecked makes toggled fire, which lifts the siblings; setDown on an ungrouped
  // button only changes the pressed look.
  if (grouped_) {
    setChecked(down);
  } else {
    setDown(down);
  }
  update();
}

void TToolBtn::SetGrouped(bool grouped) {
  grouped_ = grouped;
  // An ungrouped button reads isDown, so any latch left from grouped mode is cleared first.
  if (!grouped) setChecked(false);
  setCheckable(grouped);
}

void TToolBtn::SetUltraFlat(bool flat) {
  ultra_flat_ = flat;
  update();
}

void TToolBtn::SetCaption(const QString& caption) {
  // An unchanged caption costs no relayout or repaint.
  if (caption == caption_) return;
  caption_ = caption;
  updateGeometry();
  update();
}

// A click on a grouped button: a down button stays down unless all may be up, else it toggles.
void TToolBtn::nextCheckState() {
  if (!grouped_) return;
  // With AllowAllUp off, a click on the down button leaves it down, while a click on an up button
  // checks it and the toggled handler lifts the rest.
  if (isChecked() && !allow_all_up_) return;
  setChecked(!isChecked());
}

void TToolBtn::LiftSiblings() {
  if (!parentWidget()) return;
  // Only direct children of the same parent are touched, and ungrouped siblings are skipped.
  for (TToolBtn* other : parentWidget()->findChildren<TToolBtn*>(Qt::FindDirectChildrenOnly)) {
    if (other != this && other->grouped_ && other->isChecked()) other->setChecked(false);
  }
}

void TToolBtn::enterEvent(QEnterEvent* event) {
  hot_ = true;
  update();
  QToolButton::enterEvent(event);
}

void TToolBtn::leaveEvent(QEvent* event) {
  hot_ = false;
  update();
  QToolButton::leaveEvent(event);
}

void TToolBtn::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) update();
  QToolButton::changeEvent(event);
}

const QPixmap& TToolBtn::CurrentGlyph() const {
  if (!isEnabled()) return disable_glyph_.isNull() ? greyed_glyph_ : disable_glyph_;
  // The hot glyph also shows while the button is down with the mouse elsewhere.
  if ((hot_ || Down()) && isEnabled() && !hot_glyph_.isNull()) return hot_glyph_;
  return glyph_;
}

int TToolBtn::CaptionRoom() const {
  // Example: width 100, a 16 px glyph at ratio 1, down: 100 - 1 - 21 - 10 = 68 px for text.
  const int offset = Down() ? 1 : 0;
  const int reserved = glyph_.width() / glyph_.devicePixelRatio() + 5;
  return width() - offset - reserved - 10;
}

QString TToolBtn::ShortenCaption(const QString& caption, int room, const std::function<int(const QString&)>& width) {
  // Example: room 30, 6 px per character, "Export" is 36 wide; chopping stops at "Ex", since 12 +
  // 18 = 30, giving "Ex...". If even "..." is too wide, the text empties and "..." alone comes
  // back wider than room.
  if (caption.isEmpty() || width(caption) <= room) return caption;
  QString text = caption;
  const QString dots = QStringLiteral("...");
  while (!text.isEmpty() && width(text + dots) > room) text.chop(1);
  return text + dots;
}

QString TToolBtn::ShownCaption() const {
  const QFontMetrics metrics = fontMetrics();
  return ShortenCaption(caption_, CaptionRoom(), [&metrics](const QString& s) { return metrics.horizontalAdvance(s); });
}

QSize TToolBtn::sizeHint() const {
  // A button without a glyph is sized as if it had a 16 x 16 one.
  const QSize glyph = glyph_.isNull() ? QSize(16, 16) : glyph_.deviceIndependentSize().toSize();
  int w = glyph.width() + 10;
  // Glyph, two 5 px gaps, the text and 10 px; a 16 px glyph and 40 px text give 76.
  if (!caption_.isEmpty()) w = glyph.width() + 5 + 5 + fontMetrics().horizontalAdvance(caption_) + 10;
  return {w, std::max(glyph.height(), fontMetrics().height()) + 8};
}

void TToolBtn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Colours come from the parent's palette so the button blends into the bar it sits on.
  const QPalette pal = parentWidget() ? parentWidget()->palette() : palette();
  const bool down = Down();
  const QRect r = rect();
  // Down buttons show a dither of the background and the highlight colour, like a latched key.
  if (down && !ultra_flat_) {
    p.fillRect(r, pal.color(QPalette::Window));
    p.fillRect(r.adjusted(1, 1, -1, -1), QBrush(pal.color(QPalette::Light), Qt::Dense4Pattern));
  } else {
    p.fillRect(r, pal.color(QPalette::Window));
  }
  // The frame shows only on an enabled, non-flat button that is hot or down, sunken when down.
  if (!ultra_flat_ && isEnabled() && (down || hot_)) {
    qDrawShadePanel(&p, r, pal, down, 1);
  }
  if (hasFocus()) {
    p.setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DotLine));
    p.drawRect(r.adjusted(2, 2, -3, -3));
  }
  // The content shifts 1 px right and down while down, for a pressed look.
  const int offset = down ? 1 : 0;
  const QPixmap& glyph = CurrentGlyph();
  const QSize gs = glyph.isNull() ? QSize(0, 0) : glyph.deviceIndependentSize().toSize();
  if (!caption_.isEmpty()) {
    // The room is measured from the normal glyph, so the text does not move when the hot or
    // disabled glyph is swapped in.
    const int reserved = glyph_.deviceIndependentSize().toSize().width() + 5;
    p.setPen(isEnabled() ? pal.color(QPalette::ButtonText) : pal.color(QPalette::Disabled, QPalette::ButtonText));
    p.setFont(font());
    const QRect text(offset + reserved + 5, offset, width() - offset - reserved - 5, height());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, ShownCaption());
    if (!glyph.isNull()) p.drawPixmap(offset + 5, (height() - gs.height()) / 2 + offset, glyph);
  } else if (!glyph.isNull()) {
    p.drawPixmap((width() - gs.width()) / 2 + offset, (height() - gs.height()) / 2 + offset, glyph);
  }
}

}  // namespace zv
