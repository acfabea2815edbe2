/*
 * A dialog that shows a picture loaded by LoadPicture at its own size, in a label inside a scroll
 * area. An event filter on the label turns press, move and release into panning: the press stores
 * the pointer position and both scroll values, and each move sets the scroll bars from those start
 * values by the distance moved.
 */
#include "workspace/image_viewer_form.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "workspace/picture_files.h"

namespace zv {

TImgViewForm::TImgViewForm(const QString& title, const std::filesystem::path& file, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral(" ") + title);
  setWindowFlags(windowFlags() | Qt::Tool | Qt::WindowMaximizeButtonHint);
  View = new QScrollArea(this);
  View->setBackgroundRole(QPalette::Dark);
  View->setStyleSheet(QStringLiteral("QScrollArea { background: #676767; }"));
  auto* holder = new QWidget;
  holder->setStyleSheet(QStringLiteral("background: #676767;"));
  auto* holder_layout = new QVBoxLayout(holder);
  holder_layout->setContentsMargins(5, 5, 5, 5);
  Image = new QLabel(holder);
  Image->setPixmap(QPixmap::fromImage(LoadPicture(file)));
  Image->setCursor(Qt::OpenHandCursor);
  Image->installEventFilter(this);
  holder_layout->addWidget(Image, 0, Qt::AlignLeft | Qt::AlignTop);
  View->setWidget(holder);
  // The holder is not resized to fit, so it keeps the picture's size and scroll bars appear when
  // the picture is larger than the window.
  View->setWidgetResizable(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(View);
  resize(588, 500);
}

bool TImgViewForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Image) return QDialog::eventFilter(watched, event);
  auto* h = View->horizontalScrollBar();
  auto* v = View->verticalScrollBar();
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      dragging_ = true;
      // Global positions are used because the label moves under the pointer while the view
      // scrolls.
      press_ = e->globalPosition().toPoint();
      press_h_ = h->value();
      press_v_ = v->value();
      Image->setCursor(Qt::ClosedHandCursor);
      return true;
    }
    case QEvent::MouseMove: {
      // Moves without a drag in progress are left to the label.
      if (!dragging_) return false;
      const QPoint now = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
      // Dragging right by 30 pixels lowers the horizontal value by 30, so the picture follows the
      // pointer; the scroll bar clamps values outside its range.
      h->setValue(press_h_ + (press_.x() - now.x()));
      v->setValue(press_v_ + (press_.y() - now.y()));
      return true;
    }
    // A release of any button ends the drag, just as a press of any button starts one.
    case QEvent::MouseButtonRelease:
      dragging_ = false;
      Image->setCursor(Qt::OpenHandCursor);
      return true;
    default:
      return false;
  }
}

void TImgViewForm::Execute(const QString& title, const std::filesystem::path& file, QWidget* parent) {
  TImgViewForm form(title, file, parent);
  form.exec();
}

}  // namespace zv
