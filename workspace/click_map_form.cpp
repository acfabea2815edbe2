/*
 * Lets the author place the one clickable rectangle on a question's picture and hands it back
 * through the dialog. THotspotView turns mouse events into picture pixels by subtracting its
 * margin and passes them to PressAt, MoveTo and Release. Those three keep the hotspot and the
 * drawing and moving flags, which paintEvent and the cursor read. A press on the rectangle's
 * handles moves or resizes it; a press anywhere else starts a new one. THotspotForm wraps the view
 * in a scroll area with OK and Cancel, and Execute copies the view's rectangle into the area only
 * when OK closes the dialog.
 */
#include "workspace/click_map_form.h"

#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

#include "document/page_logic/click_map_geometry.h"
#include "workspace/picture_files.h"

namespace zv {

THotspotView::THotspotView(QImage picture, const TRect& hotspot, QWidget* parent)
    : QWidget(parent), picture_(std::move(picture)), hotspot_(hotspot) {
  // An all-zero area means there is no hotspot yet, so nothing is drawn until the author presses.
  visible_ = !(hotspot_ == TRect{});
  setMouseTracking(true);
  setFixedSize(picture_.width() + 2 * kMargin, picture_.height() + 2 * kMargin);
  setCursor(Qt::CrossCursor);
}

void THotspotView::PressAt(int x, int y) {
  // A press outside the picture does nothing. The right and bottom edges still count, so a press
  // at x equal to the picture width is taken.
  if (x < 0 || y < 0 || x > PictureWidth() || y > PictureHeight()) return;
  drawing_ = moving_ = false;
  // Handles are only tested while a rectangle is shown, so a hidden leftover rectangle cannot be
  // grabbed.
  const HotspotHandle handle = visible_ ? HotspotHitTest(hotspot_, x, y) : HotspotHandle::None;
  if (handle != HotspotHandle::None) {
    moving_ = true;
    handle_ = handle;
    press_x_ = x;
    press_y_ = y;
    at_press_ = hotspot_;
  } else {
    drawing_ = true;
    visible_ = true;
    start_x_ = x;
    start_y_ = y;
    // The new rectangle starts with no size at the press point. MoveTo then spans it from start_x_
    // and start_y_.
    hotspot_ = {x, y, x, y};
  }
  update();
}

void THotspotView::MoveTo(int x, int y) {
  if (drawing_) {
    // While drawing, the free corner is kept inside the picture. The fixed corner is already
    // inside because PressAt refused presses outside.
    x = std::clamp(x, 0, PictureWidth());
    y = std::clamp(y, 0, PictureHeight());
    hotspot_ = SpanRect(start_x_, start_y_, x, y);
    update();
  } else if (moving_) {
    // Each move starts again from the rectangle as it was at the press, plus the whole offset
    // since the press, so small rounding steps do not add up.
    hotspot_ = DragHotspot(at_press_, handle_, x - press_x_, y - press_y_, PictureWidth(), PictureHeight());
    update();
  } else {
    // With no button held, only the cursor follows the handle under the mouse.
    UpdateCursor(x, y);
  }
}

void THotspotView::Release() {
  // A rectangle drawn too small is hidden rather than kept. Moved rectangles are not checked.
  if (drawing_ && !RectLargeEnough(hotspot_)) visible_ = false;
  drawing_ = moving_ = false;
  update();
}

namespace {

// The cursor over each handle: a cross where a new rectangle would be drawn, arrows along the
// direction a handle moves the rectangle's sides.
Qt::CursorShape HandleCursor(HotspotHandle handle) {
  switch (handle) {
    case HotspotHandle::None:
      return Qt::CrossCursor;
    case HotspotHandle::Inside:
      return Qt::SizeAllCursor;
    case HotspotHandle::Left:
    case HotspotHandle::Right:
      return Qt::SizeHorCursor;
    case HotspotHandle::Top:
    case HotspotHandle::Bottom:
      return Qt::SizeVerCursor;
    case HotspotHandle::TopLeft:
    case HotspotHandle::BottomRight:
      return Qt::SizeFDiagCursor;
    case HotspotHandle::TopRight:
    case HotspotHandle::BottomLeft:
      return Qt::SizeBDiagCursor;
  }
  return Qt::CrossCursor;
}

}  // namespace

void THotspotView::UpdateCursor(int x, int y) {
  setCursor(HandleCursor(visible_ ? HotspotHitTest(hotspot_, x, y) : HotspotHandle::None));
}

void THotspotView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // This grey matches the scroll area's background, so the margin and any space around a small
  // picture look the same.
  p.fillRect(rect(), QColor(0x67, 0x67, 0x67));
  p.drawImage(kMargin, kMargin, picture_);
  if (!visible_) return;
  // The hotspot is in picture pixels and is shifted by the margin to land on the picture.
  const QRect r(kMargin + hotspot_.Left, kMargin + hotspot_.Top, hotspot_.Width(), hotspot_.Height());
  // Translucent green inside a frame of three red pixels and one white.
  p.fillRect(r.adjusted(1, 1, -1, -1), QColor(0x00, 0x7F, 0x00, 0x32));
  QPen red(Qt::red, 1, Qt::CustomDashLine);
  red.setDashPattern({3, 1});
  p.setPen(QPen(Qt::white, 1));
  p.drawRect(r.adjusted(0, 0, -1, -1));
  p.setPen(red);
  p.drawRect(r.adjusted(0, 0, -1, -1));
}

void THotspotView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The margin is taken off, so a click at widget point (15, 12) reaches PressAt as picture pixel
  // (10, 7).
  const QPoint p = event->position().toPoint() - QPoint(kMargin, kMargin);
  PressAt(p.x(), p.y());
}

void THotspotView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint() - QPoint(kMargin, kMargin);
  MoveTo(p.x(), p.y());
}

void THotspotView::mouseReleaseEvent(QMouseEvent*) { Release(); }

THotspotForm::THotspotForm(const QString& caption, const std::filesystem::path& picture, const TClickArea& area,
                           QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(caption);
  setWindowFlags(windowFlags() | Qt::Tool | Qt::WindowMaximizeButtonHint);
  std::error_code ec;
  // A missing file gives an empty picture, so the view is only its margins wide and every press
  // falls outside the picture.
  const QImage image = std::filesystem::exists(picture, ec) ? LoadPicture(picture) : QImage();
  // The view gets no parent here; setWidget on the scroll area takes it over.
  View = new THotspotView(image, {area.Left, area.Top, area.Right, area.Bottom});
  Scroller = new QScrollArea(this);
  Scroller->setStyleSheet(QStringLiteral("QScrollArea { background: #676767; }"));
  Scroller->setWidget(View);
  StatusBar = new QStatusBar(this);
  StatusBar->showMessage(tr("Draw a rectangle over the correct area."));
  StatusBar->setSizeGripEnabled(false);
  // OK keeps the rectangle drawn; Cancel, Escape and the close box leave the area as it was.
  Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  Buttons->setContentsMargins(8, 6, 8, 0);
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Scroller, 1);
  layout->addWidget(Buttons);
  layout->addWidget(StatusBar);
  resize(583, 488);
}

TClickArea THotspotForm::Result(const TClickArea& area) const {
  TClickArea result = area;
  // A rectangle still being drawn when the dialog closes counts as none, the same as a hidden one.
  if (View->HotspotVisible() && !View->Drawing()) {
    const TRect& r = View->Hotspot();
    result.Left = r.Left;
    result.Top = r.Top;
    result.Right = r.Right;
    result.Bottom = r.Bottom;
  } else {
    // No hotspot is handed back as all zeros, which the view's constructor in turn reads as
    // "nothing drawn".
    result.Left = result.Top = result.Right = result.Bottom = 0;
  }
  return result;
}

void THotspotForm::Execute(const QString& caption, const std::filesystem::path& picture, TClickArea& area,
                           QWidget* parent) {
  THotspotForm form(caption, picture, area, parent);
  // Only OK writes back; Cancel, Escape or the close box leave the caller's area untouched.
  if (form.exec() == QDialog::Accepted) area = form.Result(area);
}

}  // namespace zv
