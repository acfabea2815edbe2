/*
 * A flat button that opens a drop-down popup window next to itself. Toggle lets
 * OnFormPopupActivate fill the drop-down, sizes it, places it with Placement and shows it. A
 * second toggle or a click outside hides it, and the event filter turns each Hide into
 * DropDownClosed, which clears the down state, returns focus to the parent and calls
 * OnFormPopupDeactivate. The down, hover and own-enabled flags decide how paintEvent draws the
 * face.
 */
#include "audio/ui/popup_form.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include "audio/ui/g32_progress_bar.h"

namespace zv {

TPopupForm::TPopupForm(const QString& caption, QWidget* parent) : QWidget(parent), drop_down_(new QWidget(this)) {
  SetCaption(caption);
  setFocusPolicy(Qt::TabFocus);
  setFixedSize(85, 24);
  drop_down_->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  // The click that closes the drop-down must not reach the button and open it again.
  drop_down_->setAttribute(Qt::WA_NoMouseReplay);
  drop_down_->setAutoFillBackground(true);
  QPalette pal = drop_down_->palette();
  pal.setColor(QPalette::Window, QColor(58, 58, 58));
  drop_down_->setPalette(pal);
  drop_down_->setContentsMargins(2, 2, 2, 2);
  drop_down_->installEventFilter(this);
}

// drop_down_ is a child, deleted later by the QWidget destructor after this class's part is gone.
// Removing the filter first keeps its events from reaching eventFilter.
TPopupForm::~TPopupForm() { drop_down_->removeEventFilter(this); }

void TPopupForm::SetCaption(const QString& caption) {
  caption_ = caption;
  if (!caption_.isEmpty()) caption_[0] = caption_[0].toUpper();
  update();
}

// This affects only drawing and Toggle; the widget still receives events.
void TPopupForm::SetOwnEnabled(bool on) {
  enabled_ = on;
  update();
}

QPoint TPopupForm::Placement(const QRect& button, const QSize& drop, const QRect& screen, bool one_screen) {
  int left = button.left() + button.width() / 2 - drop.width() / 2;
  // Only with a single screen is the drop kept inside it horizontally; a drop wider than the
  // screen is pinned at x 0.
  if (one_screen) {
    if (left + drop.width() > screen.right() + 1) left = screen.right() + 1 - drop.width();
    if (left < 0) left = 0;
  }
  int top = button.top() + button.height();
  // Example: a button at (100, 900) sized 85x24, a 200x150 drop and a 1280x1024 screen give left
  // 42. Top 924 would end at 1074, past 984, so the drop opens above at 750.
  if (top + drop.height() > screen.bottom() + 1 - 40) top = button.top() - drop.height();
  return QPoint(left, top);
}

void TPopupForm::Toggle() {
  // building_ makes a Toggle called from inside OnFormPopupActivate do nothing.
  if (!enabled_ || building_) return;
  if (down_) {
    CloseDropDown();
    return;
  }
  building_ = true;
  if (OnFormPopupActivate) OnFormPopupActivate(drop_down_);
  building_ = false;
  down_ = true;
  update();
  drop_down_->adjustSize();
  QScreen* screen = this->screen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1280, 1024);
  const QRect on_screen(mapToGlobal(QPoint(0, 0)), size());
  drop_down_->move(Placement(on_screen, drop_down_->size(), area, QGuiApplication::screens().size() == 1));
  drop_down_->show();
  drop_down_->activateWindow();
}

void TPopupForm::CloseDropDown() {
  if (drop_down_->isVisible())
    drop_down_->hide();  // the event filter sees the hide and finishes the close
  else if (down_)
    DropDownClosed();
}

void TPopupForm::DropDownClosed() {
  // Returning early when not down makes repeated Hide events harmless.
  if (!down_) return;
  down_ = false;
  update();
  if (parentWidget() && parentWidget()->focusPolicy() != Qt::NoFocus) parentWidget()->setFocus();
  if (OnFormPopupDeactivate) OnFormPopupDeactivate(drop_down_);
}

bool TPopupForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == drop_down_) {
    if (event->type() == QEvent::Hide) DropDownClosed();
    if (event->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(event);
      // Alt+F4 on the drop-down is consumed here, so that shortcut never reaches it.
      if (k->key() == Qt::Key_F4 && (k->modifiers() & Qt::AltModifier)) return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TPopupForm::mousePressEvent(QMouseEvent* e) {
  QWidget::mousePressEvent(e);
  Toggle();
}

void TPopupForm::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Down) {
    Toggle();
    return;
  }
  QWidget::keyPressEvent(e);
}

void TPopupForm::enterEvent(QEnterEvent*) {
  hot_ = true;
  update();
}

void TPopupForm::leaveEvent(QEvent*) {
  hot_ = false;
  update();
}

namespace {

// A one-pixel edge: contrast above 0 raised, below 0 sunken.
void Edge(QPainter& p, const QRect& r, int c) {
  // Example: contrast 40 gives alpha 204 for light and 102 for dark; -20 gives 102 and 51, with
  // the two edges swapped.
  const QColor light(255, 255, 255, std::min(255, std::abs(c) * 512 / 100));
  const QColor dark(0, 0, 0, std::min(255, std::abs(c) * 255 / 100));
  p.setPen(c > 0 ? light : dark);
  p.drawLine(r.left(), r.top(), r.right(), r.top());
  p.drawLine(r.left(), r.top() + 1, r.left(), r.bottom() - 1);
  p.setPen(c > 0 ? dark : light);
  p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  p.drawLine(r.right(), r.top() + 1, r.right(), r.bottom() - 1);
}

}  // namespace

void TPopupForm::paintEvent(QPaintEvent*) {
  QImage image(size(), QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  const QColor parent = parentWidget() ? parentWidget()->palette().color(QPalette::Window) : QColor(240, 240, 240);
  const QRect r = image.rect();
  if (down_) {
    p.fillRect(r, Lighten(parent, 20));
    Edge(p, r, -20);
  } else {
    p.fillRect(r, parent);
  }
  if (!UltraFlat && enabled_ && !down_ && hot_) {
    p.fillRect(r, Lighten(parent, 10));
    Edge(p, r, 40);
  }
  // While down, and not UltraFlat, the caption and arrow shift one pixel right and down.
  const int d = down_ && !UltraFlat ? 1 : 0;
  if (!caption_.isEmpty()) {
    p.setFont(font());
    p.setPen(!enabled_ ? QColor(128, 128, 128) : hot_ ? QColor(128, 0, 0) : QColor(Qt::black));
    const int y = d + height() / 2 - fontMetrics().height() / 2;
    p.drawText(9 + d, y + fontMetrics().ascent(), caption_);
  }
  // The drop-down arrow on the right.
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(enabled_ ? QColor(Qt::black) : QColor(160, 160, 160));
  const int ax = width() - 14 + d, ay = height() / 2 - 1 + d;
  p.drawPolygon(QPolygon({QPoint(ax, ay), QPoint(ax + 7, ay), QPoint(ax + 3, ay + 4)}));
  if (hasFocus()) {
    p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(2, 2, -3, -3));
  }
  p.end();
  QPainter(this).drawImage(0, 0, image);
}

}  // namespace zv
