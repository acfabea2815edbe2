/*
 * Provides a colour button whose drop-down offers a palette, a "no colour" choice, a screen picker
 * and the system colour dialog. Colours are kept as 0x00BBGGRR words. Pressing the button places
 * and shows the frame. Hovering the palette or the picker changes only the frame's preview; a
 * click makes the owner copy the preview into the selected colour and close everything. Every
 * close of the frame ends in DropDownClosed, which raises the button and calls OnColorSelected.
 * This is skipped while the picker or the system dialog is running, or while the button is being
 * destroyed. While the drop-down opens, the parent widget's "Tag" property is 1, and it goes back
 * to 0 once the frame is shown without the picker.
 */
#include "workspace/color_button_ex.h"

// In this file, in order: swatches and face glyphs; then, each under its "----" line: the drop-down
// frame with the palette, the screen picker, and the button itself (drop-down, picker, custom
// colour, keys, mouse and painting).

#include <qdrawutil.h>

#include <QApplication>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include "document/text/text_helpers.h"
#include "workspace/qt_outline_painter.h"

namespace zv {

// Red goes in the low byte and blue in the third. For example, red 0x12, green 0x34 and blue 0x56
// give 0x563412.
std::uint32_t BgrFromColor(const QColor& color) {
  return static_cast<std::uint32_t>(color.red()) | (static_cast<std::uint32_t>(color.green()) << 8) |
         (static_cast<std::uint32_t>(color.blue()) << 16);
}

namespace {

// 18 hue columns plus 3 grey columns, each with 12 rows.
constexpr int kColumns = 21;
constexpr int kRows = 12;

// Alt+F4 is swallowed by the frame and the picker, so it does not close them.
bool IsAltF4(const QKeyEvent* event) { return event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier); }

// A colour swatch; "no colour" is white crossed by a red diagonal.
void DrawSwatch(QPainter& p, const QRect& r, std::uint32_t color, const QColor& pen) {
  // "No colour" is tested before converting, since it is not a real colour value.
  p.fillRect(r, color == kColorNone ? QColor(Qt::white) : ToQColor(color));
  if (color == kColorNone) {
    p.setPen(Qt::red);
    p.drawLine(r.bottomLeft(), r.topRight());
  }
  p.setPen(pen);
  p.drawRect(r.adjusted(0, 0, -1, -1));
}

QIcon DrawIcon(const std::function<void(QPainter&)>& draw) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p);
  return QIcon(pixmap);
}

QToolButton* ChoiceButton(QWidget* parent, const QString& hint, const QIcon& icon) {
  auto* b = new QToolButton(parent);
  b->setAutoRaise(true);
  b->setToolTip(hint);
  b->setIcon(icon);
  b->setFixedSize(24, 22);
  return b;
}

// The face glyphs: the drop-down arrow and the fill, pen and text marks.
void DrawArrow(QPainter& p, int x, int y) {
  p.setPen(Qt::black);
  // Four lines, each one pixel lower and two pixels shorter, make a downward triangle 7, 5, 3 and
  // 1 pixels wide.
  for (int i = 0; i < 4; ++i) p.drawLine(x + i, y + i, x + 6 - i, y + i);
}

void DrawStyleGlyph(QPainter& p, TColorButtonExStyle style, const QRect& r) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1.2));
  if (style == csFill) {
    QPainterPath bucket;
    bucket.moveTo(r.left() + 3, r.top() + 7);
    bucket.lineTo(r.left() + 8, r.top() + 2);
    bucket.lineTo(r.left() + 13, r.top() + 7);
    bucket.lineTo(r.left() + 8, r.top() + 12);
    bucket.closeSubpath();
    p.drawPath(bucket);
    p.drawLine(r.left() + 13, r.top() + 8, r.left() + 13, r.top() + 12);
  } else if (style == csPen) {
    p.drawLine(r.left() + 3, r.top() + 13, r.left() + 13, r.top() + 3);
    p.drawLine(r.left() + 3, r.top() + 13, r.left() + 5, r.top() + 9);
  } else if (style == csText) {
    QFont f = p.font();
    f.setBold(true);
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("A"));
  }
  p.restore();
}

}  // namespace

// ---- The drop-down frame.

QImage TColorButtonExFrame::PalettePicture() {
  QImage image(kPaletteWidth, kPaletteHeight, QImage::Format_RGB32);
  // The black fill shows through the one-pixel gaps between the cells as a grid.
  image.fill(Qt::black);
  QPainter p(&image);
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      QColor color;
      if (c < 18) {
        // Eighteen hues, each from pale at the top to dark at the bottom.
        const int lightness = 235 - r * 18;
        // Hues step by 20 degrees from 0 to 340. The top row is less saturated, so it reads as
        // pastel.
        color = QColor::fromHsl(c * 20, r == 0 ? 160 : 230, lightness);
      } else {
        // Three columns of greys from white to black.
        const int step = (c - 18) * kRows + r;
        // The grey steps run 0 to 35 down each column and then on to the next column. Step 0
        // (column 18, top row) is white 255, and step 35 (column 20, bottom row) is black 0.
        const int level = 255 - step * 255 / (3 * kRows - 1);
        color = QColor(level, level, level);
      }
      // Each cell is drawn one pixel in from its top-left, leaving a black line on those two
      // sides.
      p.fillRect(c * kCell + 1, r * kCell + 1, kCell - 1, kCell - 1, color);
    }
  }
  return image;
}

TColorButtonExFrame::TColorButtonExFrame(TColorButtonEx* owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), owner_(owner), palette_(PalettePicture()) {
  Image = new QLabel(this);
  Image->setPixmap(QPixmap::fromImage(palette_));
  Image->setFixedSize(kPaletteWidth, kPaletteHeight);
  // Tracking is needed so hovering without a button still previews cells.
  Image->setMouseTracking(true);
  // The palette label and the preview box are both handled in eventFilter rather than through
  // subclasses.
  Image->installEventFilter(this);
  Shape = new QWidget(this);
  Shape->setFixedSize(58, 20);
  Shape->installEventFilter(this);
  btNone = ChoiceButton(this, tr("Transparent"),
                        DrawIcon([](QPainter& p) { DrawSwatch(p, QRect(2, 2, 12, 12), kColorNone, Qt::gray); }));
  btPick = ChoiceButton(this, tr("Color Picker"), DrawIcon([](QPainter& p) {
                          p.setPen(QPen(Qt::black, 2));
                          p.drawLine(3, 13, 10, 6);
                          p.setBrush(Qt::black);
                          p.drawEllipse(QPoint(11, 5), 3, 3);
                        }));
  btPick->setCheckable(true);
  btCustom = ChoiceButton(this, tr("Sys Color Picker"), DrawIcon([](QPainter& p) {
                            const QColor colors[] = {Qt::red, Qt::yellow, Qt::green, Qt::blue};
                            for (int i = 0; i < 4; ++i) {
                              p.setBrush(colors[i]);
                              p.setPen(Qt::NoPen);
                              p.drawPie(QRect(2, 2, 12, 12), i * 90 * 16, 90 * 16);
                            }
                          }));
  // The Transparent button shows only when the owner allows "no colour"; SetAllowTransparent
  // changes it later.
  btNone->setVisible(owner->AllowTransparent());

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(Shape);
  row->addStretch(1);
  row->addWidget(btNone);
  row->addWidget(btPick);
  row->addWidget(btCustom);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(1, 1, 1, 2);
  root->setSpacing(3);
  root->addWidget(Image);
  root->addLayout(row);
  setAutoFillBackground(true);

  // "No colour" is selected at once, the same way a click on a palette cell is.
  connect(btNone, &QToolButton::clicked, this, [this] {
    SetPreviewColor(kColorNone);
    owner_->SelectPreviewColor();
  });
  // Checking the picker button starts the screen picker; unchecking it, also from the picker's
  // Escape, stops it.
  connect(btPick, &QToolButton::toggled, owner_, &TColorButtonEx::StartPicker);
  connect(btCustom, &QToolButton::clicked, owner_, &TColorButtonEx::ChooseCustom);
}

void TColorButtonExFrame::SetPreviewColor(std::uint32_t color) {
  preview_ = color;
  Shape->update();
}

QRect TColorButtonExFrame::CellRect(QPoint pos) {
  // Positions past the palette's edge are clamped to the edge cells.
  const int c = std::clamp(pos.x() / kCell, 0, kColumns - 1);
  const int r = std::clamp(pos.y() / kCell, 0, kRows - 1);
  // The rectangle is one pixel larger than a cell and starts on its grid line. The highlight,
  // drawn one pixel in, therefore lies on the grid lines on all four sides.
  return QRect(c * kCell, r * kCell, kCell + 1, kCell + 1);
}

std::uint32_t TColorButtonExFrame::PaletteColorAt(QPoint pos) const {
  const QRect cell = CellRect(pos);
  // The cell's centre is read, never the black grid line.
  return BgrFromColor(palette_.pixelColor(cell.center()));
}

void TColorButtonExFrame::Highlight(const QRect& cell) {
  // Starting from the plain palette each time removes the previous highlight. An invalid rectangle
  // draws none.
  QPixmap picture = QPixmap::fromImage(palette_);
  if (cell.isValid()) {
    QPainter p(&picture);
    p.setPen(Qt::white);
    p.drawRect(cell.adjusted(0, 0, -1, -1));
  }
  highlighted_ = cell;
  Image->setPixmap(picture);
}

bool TColorButtonExFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Shape && event->type() == QEvent::Paint) {
    QPainter p(Shape);
    DrawSwatch(p, Shape->rect(), preview_, QColor(0xC0, 0xC0, 0xC0));
    return true;
  }
  if (watched == Image) {
    if (event->type() == QEvent::MouseMove) {
      const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
      Highlight(CellRect(pos));
      SetPreviewColor(PaletteColorAt(pos));
    } else if (event->type() == QEvent::Leave) {
      // Leaving the palette drops the highlight and shows the selected colour again.
      Highlight(QRect());
      SetPreviewColor(owner_->SelectedColor());
    } else if (event->type() == QEvent::MouseButtonPress) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) {
        SetPreviewColor(PaletteColorAt(mouse->position().toPoint()));
        owner_->SelectPreviewColor();
      }
      // Presses on the palette are consumed whatever the button; only the left button selects.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// A press outside closes the drop-down; when it lands on the colour button itself it is not handed
// on, so that press only closes and does not open the drop-down again.
void TColorButtonExFrame::mousePressEvent(QMouseEvent* event) {
  if (!rect().contains(event->position().toPoint())) {
    const QRect button(owner_->mapToGlobal(QPoint(0, 0)), owner_->size());
    if (button.contains(event->globalPosition().toPoint())) setAttribute(Qt::WA_NoMouseReplay);
    close();
    return;
  }
  QWidget::mousePressEvent(event);
}

void TColorButtonExFrame::keyPressEvent(QKeyEvent* event) {
  if (IsAltF4(event)) return;
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TColorButtonExFrame::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Tells the owner the frame is up.
  owner_->DropDownShown();
}

void TColorButtonExFrame::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Tells the owner the frame is gone, whether by Escape, an outside press, a choice or hide().
  owner_->DropDownClosed();
}

// ---- The screen picker.

TScreenPicker::TScreenPicker(const QImage& screen, QRect geometry, TColorButtonExFrame* frame)
    : QWidget(frame, Qt::Popup | Qt::FramelessWindowHint), screen_(screen), frame_(frame) {
  // The picker deletes itself when closed; ClosePicker relies on this and only forgets the
  // pointer.
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setCursor(Qt::CrossCursor);
  setGeometry(geometry);
}

std::uint32_t TScreenPicker::ColorAt(QPoint pos) const {
  // The screenshot can have more pixels than the widget on scaled screens. For example, with an
  // image 3840 wide over a 1920-wide window, x 100 reads pixel 200. The max(1, ...) avoids
  // dividing by zero before the window has a size.
  const QPoint pixel(pos.x() * screen_.width() / std::max(1, width()),
                     pos.y() * screen_.height() / std::max(1, height()));
  // Outside the shot, the current preview is kept.
  if (!screen_.rect().contains(pixel)) return frame_->PreviewColor();
  return BgrFromColor(screen_.pixelColor(pixel));
}

void TScreenPicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(rect(), screen_);
  // The colour under the mouse, beside it, since the drop-down lies below this window.
  const QPoint at = mapFromGlobal(QCursor::pos()) + QPoint(16, 16);
  DrawSwatch(p, QRect(at, QSize(40, 20)), frame_->PreviewColor(), Qt::black);
}

void TScreenPicker::mouseMoveEvent(QMouseEvent* event) {
  frame_->SetPreviewColor(ColorAt(event->position().toPoint()));
  update();
}

void TScreenPicker::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const std::uint32_t color = ColorAt(event->position().toPoint());
  if (OnPick) OnPick(color);
}

void TScreenPicker::keyPressEvent(QKeyEvent* event) {
  if (IsAltF4(event)) return;
  // Escape only asks to cancel. OnCancel unchecks the picker button, whose toggled(false) makes
  // StartPicker close this window.
  if (event->key() == Qt::Key_Escape && OnCancel) OnCancel();
}

// ---- The button.

TColorButtonEx::TColorButtonEx(QWidget* parent) : QWidget(parent) {
  // Strong focus lets Space, Return and Down open the drop-down from the keyboard.
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  frame_ = new TColorButtonExFrame(this);
  // The frame's preview starts equal to the selected colour.
  frame_->SetPreviewColor(selected_);
}

TColorButtonEx::~TColorButtonEx() {
  // Closing the frame while the button goes must not call back into it.
  destroying_ = true;
  ClosePicker();
  // Hiding triggers DropDownClosed, which returns at once because destroying_ is set.
  frame_->hide();
}

void TColorButtonEx::SetSelectedColor(std::uint32_t color) {
  selected_ = color;
  frame_->SetPreviewColor(color);
  update();
}

void TColorButtonEx::SetStyle(TColorButtonExStyle style) {
  style_ = style;
  update();
}

void TColorButtonEx::SetAllowTransparent(bool allow) {
  allow_transparent_ = allow;
  frame_->btNone->setVisible(allow);
}

QPoint TColorButtonEx::DropDownPosition(const QRect& button, const QSize& size, const QRect& screen) {
  int x = button.left();
  // If the frame would pass the screen's right edge, its right edge is lined up with the button's
  // instead.
  if (x + size.width() > screen.left() + screen.width()) x = button.left() + button.width() - size.width();
  int y = button.top() + button.height();
  // The frame flips above the button when it would come within 40 pixels of the bottom. For
  // example, a button at y 700 that is 22 high, with a frame 300 high on a screen 768 high, gives
  // 722 + 300 > 728, so y = 700 - 300 - 1 = 399.
  if (y + size.height() > screen.top() + screen.height() - 40) y = button.top() - size.height() - 1;
  return {x, y};
}

void TColorButtonEx::SetParentTag(int tag) {
  // Nothing happens when the button has no parent.
  if (parentWidget()) parentWidget()->setProperty("Tag", tag);
}

void TColorButtonEx::Press() {
  // A second press closes an open frame. If the frame is already gone, it only raises the button.
  if (down_) {
    if (frame_->isVisible()) {
      CloseDropDown();
    } else {
      down_ = false;
      update();
    }
    return;
  }
  SetParentTag(1);
  down_ = true;
  update();
  // The frame's size must be final before DropDownPosition uses it.
  frame_->adjustSize();
  const QRect button(mapToGlobal(QPoint(0, 0)), size());
  QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  frame_->move(DropDownPosition(button, frame_->size(), s->availableGeometry()));
  // Each opening starts with the picker off and the preview on the selected colour.
  frame_->btPick->setChecked(false);
  frame_->SetPreviewColor(selected_);
  frame_->show();
}

void TColorButtonEx::DropDownShown() {
  // The tag set to 1 in Press drops back to 0 once the frame is on screen, unless the picker is
  // running.
  if (!picker_) SetParentTag(0);
}

void TColorButtonEx::DropDownClosed() {
  // While the picker or the system dialog is running, hiding the frame is not a close; the code
  // that started them finishes the close itself.
  if (picker_ || custom_dialog_ || destroying_) return;
  down_ = false;
  update();
  // The callback runs on every close, including Escape, whether or not the colour changed.
  if (OnColorSelected) OnColorSelected();
  if (parentWidget() && parentWidget()->focusPolicy() != Qt::NoFocus) parentWidget()->setFocus();
}

void TColorButtonEx::CloseDropDown() {
  if (frame_->isVisible()) {
    // Closing the frame reaches DropDownClosed through hideEvent. When the frame is already
    // hidden, it is called directly, so the close is always finished once.
    frame_->close();
  } else {
    DropDownClosed();
  }
}

void TColorButtonEx::SelectPreviewColor() {
  SetSelectedColor(frame_->PreviewColor());
  // The picker is dropped before the frame closes, so DropDownClosed no longer sees picker_ and
  // does its work.
  ClosePicker();
  CloseDropDown();
}

// The picker frees itself once closed; from here on it no longer counts as running.
void TColorButtonEx::ClosePicker() {
  if (!picker_) return;
  picker_->close();
  picker_ = nullptr;
}

void TColorButtonEx::StartPicker(bool on) {
  if (!on) {
    ClosePicker();
    // Stopping the picker without a pick puts the preview back to the selected colour.
    frame_->SetPreviewColor(selected_);
    return;
  }
  if (picker_) return;
  QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  // The whole screen is grabbed once; the picker then reads colours from this still image.
  const QPixmap shot = s ? s->grabWindow(0) : QPixmap();
  // Some window systems do not hand the screen's contents to programs: there is nothing to pick.
  if (shot.isNull()) {
    // The blocker keeps the unchecking from re-entering StartPicker through toggled.
    QSignalBlocker block(frame_->btPick);
    frame_->btPick->setChecked(false);
    return;
  }
  // The picker is a popup child of the frame, laid over the whole screen's geometry.
  picker_ = new TScreenPicker(shot.toImage(), s->geometry(), frame_);
  picker_->OnPick = [this](std::uint32_t color) {
    SetSelectedColor(color);
    ClosePicker();
    CloseDropDown();
  };
  // Escape in the picker unchecks the button; the toggled signal then closes the picker and
  // restores the preview.
  picker_->OnCancel = [this] { frame_->btPick->setChecked(false); };
  picker_->show();
}

void TColorButtonEx::ChooseCustom() {
  // The flag is set before hiding the frame, so that hide does not count as a close.
  // DropDownClosed is called explicitly once the dialog returns.
  custom_dialog_ = true;
  ClosePicker();
  frame_->hide();
  const QColor chosen =
      QColorDialog::getColor(selected_ == kColorNone ? QColor(Qt::white) : ToQColor(selected_), window(), tr("Color"));
  custom_dialog_ = false;
  // An invalid colour means the dialog was cancelled, and the selection stays as it was.
  if (chosen.isValid()) SetSelectedColor(BgrFromColor(chosen));
  DropDownClosed();
}

// A style glyph adds 16 pixels of glyph and room around it, widening the button from 40 to 56.
QSize TColorButtonEx::sizeHint() const { return {style_ == csNone ? 40 : 56, 22}; }

void TColorButtonEx::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Press();
}

void TColorButtonEx::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Down) {
    Press();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TColorButtonEx::enterEvent(QEnterEvent* event) {
  hot_ = true;
  update();
  QWidget::enterEvent(event);
}

void TColorButtonEx::leaveEvent(QEvent* event) {
  hot_ = false;
  update();
  QWidget::leaveEvent(event);
}

void TColorButtonEx::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  p.fillRect(rect(), pal.color(QPalette::Button));
  // The raised panel shows on hover or focus; it is sunken while down.
  if (down_ || hot_ || hasFocus()) qDrawShadePanel(&p, rect(), pal, down_, 1);
  // While down, the face shifts one pixel right and down, so it looks pressed.
  const int offset = down_ ? 1 : 0;
  const QRect face(2 + offset, 2 + offset, width() - 4, height() - 4);
  if (down_) p.fillRect(face, QBrush(pal.color(QPalette::Light), Qt::Dense4Pattern));
  int right = face.left() + face.width() - 8;
  DrawArrow(p, right, face.top() + (face.height() - 4) / 2);
  if (style_ != csNone) {
    // The glyph takes 16 pixels plus a 6-pixel gap to the left of the arrow.
    right -= 6 + 16;
    DrawStyleGlyph(p, style_, QRect(right, face.top() + (face.height() - 16) / 2, 16, 16));
  }
  // The colour bar fills what is left of the arrow and glyph. At width 56 with a glyph, right = 2
  // + 52 - 8 - 22 = 24, so the bar starts at x 4 and is 24 - 2 - 4 = 18 wide.
  const QRect bar(face.left() + 2, face.top() + 1, right - 2 - (face.left() + 2), face.height() - 5);
  DrawSwatch(p, bar, selected_, QColor(0x80, 0x80, 0x80));
}

}  // namespace zv
