/*
 * Implements the screenshot dialog. Execute waits briefly, grabs the primary screen (only on the
 * xcb platform) and shows the frozen image full-screen in a TTakeShotForm. A press sets the
 * anchor, moves stretch the selection in image pixels, and a release or Escape sets tag_ and ends
 * exec; closeEvent and reject refuse to end the dialog while tag_ is 0. Result then copies the
 * selected part of the frozen image, and ExecuteHiding wraps Execute with hiding and re-showing
 * the caller's windows.
 */
#include "workspace/screenshot_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "document/page_logic/click_map_geometry.h"
#include "widgets/msg_form.h"

namespace zv {

namespace {

// Runs a local event loop for ms milliseconds so pending paints and hides are processed, while
// user input is held back.
void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

TTakeShotForm::TTakeShotForm(QImage desktop, QWidget* parent) : QDialog(parent), desktop_(std::move(desktop)) {
  setWindowTitle(QStringLiteral("Take Shot"));
  setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Window);
  setCursor(Qt::CrossCursor);
  setMouseTracking(false);
  // A high-DPI grab has more pixels than the window needs: with ratio 2, a 3840x2160 image gives a
  // 1920x1080 window. A zero ratio falls back to 1.
  const qreal ratio = desktop_.devicePixelRatio() > 0 ? desktop_.devicePixelRatio() : 1;
  resize(QSize(desktop_.width(), desktop_.height()) / ratio);
}

QImage TTakeShotForm::CaptureScreen() {
  const QString platform = QGuiApplication::platformName();
  // Any platform other than xcb gives a null image, which Execute reports to the author.
  if (platform != QStringLiteral("xcb")) return {};
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  const QPixmap pixmap = screen->grabWindow(0);
  return pixmap.isNull() ? QImage() : pixmap.toImage();
}

QPoint TTakeShotForm::ToPicture(const QPointF& pos) const {
  // Widget to image pixels: a 3840-pixel image in a 1920-wide window gives ratio 2, so (100, 50)
  // becomes (200, 100). A zero width keeps ratio 1.
  const qreal ratio = width() > 0 ? qreal(desktop_.width()) / width() : 1;
  return QPoint(int(pos.x() * ratio), int(pos.y() * ratio));
}

void TTakeShotForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(rect(), desktop_);
  if (!selecting_) return;
  // The inverse of ToPicture: the selection is kept in image pixels and drawn scaled back to the
  // window.
  const qreal ratio = desktop_.width() > 0 ? qreal(width()) / desktop_.width() : 1;
  const QRectF r(selection_.Left * ratio, selection_.Top * ratio, selection_.Width() * ratio,
                 selection_.Height() * ratio);
  // Light blue, blended, inside a navy frame.
  p.fillRect(r.adjusted(1, 1, -1, -1), QColor(0xE6, 0xE6, 0xFF, 70));
  p.setPen(QColor(0x00, 0x00, 0x7F));
  p.setBrush(Qt::NoBrush);
  p.drawRect(r.adjusted(0, 0, -1, -1));
}

void TTakeShotForm::mousePressEvent(QMouseEvent* event) {
  start_ = ToPicture(event->position());
  // A zero-size rectangle at the press point until the mouse moves.
  selection_ = {start_.x(), start_.y(), start_.x(), start_.y()};
  selecting_ = true;
  update();
}

void TTakeShotForm::mouseMoveEvent(QMouseEvent* event) {
  if (!selecting_) return;
  const QPoint p = ToPicture(event->position());
  selection_ = SpanRect(start_.x(), start_.y(), p.x(), p.y());
  update();
}

void TTakeShotForm::mouseReleaseEvent(QMouseEvent*) {
  // Any release ends the dialog; whether the rectangle is kept is decided later by Result.
  tag_ = 1;
  done(QDialog::Accepted);
}

void TTakeShotForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    tag_ = 2;
    done(QDialog::Rejected);
    return;
  }
  QDialog::keyPressEvent(event);
}

void TTakeShotForm::closeEvent(QCloseEvent* event) {
  // Only a mouse release or Escape leaves the window.
  if (tag_ == 0) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TTakeShotForm::reject() {
  // keyPressEvent sets tag_ and calls done directly, so this only stops other reject routes while
  // the dialog is still open.
  if (tag_ != 0) QDialog::reject();
}

bool TTakeShotForm::Result(QImage& shot) const {
  // A release without a press leaves selecting_ false, and too small a rectangle fails
  // RectLargeEnough; either way shot is left untouched.
  if (tag_ != 1 || !selecting_ || !RectLargeEnough(selection_)) return false;
  QImage part = desktop_.copy(selection_.Left, selection_.Top, selection_.Width(), selection_.Height());
  // Clears the ratio inherited from the high-DPI grab, so the part counts as plain pixels.
  part.setDevicePixelRatio(1);
  shot = part;
  return true;
}

bool TTakeShotForm::Execute(QImage& shot) {
  // Gives windows hidden by the caller time to disappear before the screen is grabbed.
  Wait(200);
  const QImage desktop = CaptureScreen();
  if (desktop.isNull()) {
    TMsgForm::ShowMsg(TMsgForm::kError, QObject::tr("The screen cannot be captured."),
                      QObject::tr("Screenshots need an X11 desktop session; this session does not let a program "
                                  "read the screen. Save the picture with your desktop's screenshot tool and use "
                                  "Open instead."));
    return false;
  }
  TTakeShotForm form(desktop);
  form.move(0, 0);
  form.showFullScreen();
  form.activateWindow();
  form.exec();
  return form.Result(shot);
}

bool TTakeShotForm::ExecuteHiding(const std::vector<QWidget*>& windows, QImage& shot) {
  std::vector<QWidget*> hidden;
  for (QWidget* w : windows) {
    if (w && w->isVisible()) {
      w->hide();
      hidden.push_back(w);
    }
  }
  // Lets the hide requests be handled before the wait.
  QApplication::processEvents();
  Wait(100);
  const bool taken = Execute(shot);
  // Only windows that were visible and hidden here are shown again.
  for (auto it = hidden.rbegin(); it != hidden.rend(); ++it) (*it)->show();
  return taken;
}

}  // namespace zv
