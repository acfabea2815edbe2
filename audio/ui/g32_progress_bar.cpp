/*
 * Draws a progress bar into an off-screen image, then copies that image onto the widget in one
 * call. paintEvent asks the static BarRight where the filled part ends, draws the background and
 * its edge lines, then draws the bar row by row. Lighten shifts the colours for both the edges and
 * the row shading.
 */
#include "audio/ui/g32_progress_bar.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

namespace zv {

QColor Lighten(const QColor& c, int n) {
  return QColor(std::clamp(c.red() + n, 0, 255), std::clamp(c.green() + n, 0, 255), std::clamp(c.blue() + n, 0, 255),
                c.alpha());
}

// BackColor is copied from the palette here, so later palette changes do not reach it.
TG32_ProgressBar::TG32_ProgressBar(QWidget* parent) : QWidget(parent) {
  BackColor = palette().color(QPalette::Dark);
  resize(150, 16);
  setMinimumHeight(8);
}

void TG32_ProgressBar::SetRange(int min, int max) {
  min_ = min;
  max_ = max;
  update();
}

void TG32_ProgressBar::SetPosition(int position) {
  if (position == position_) return;
  position_ = position;
  repaint();
}

int TG32_ProgressBar::BarRight(int left, int right, int min, int max, int position) {
  if (!(min < position && min < max)) return left;
  // The sum is computed in long long so the product cannot overflow int. Example: left 1, right
  // 149, range 0..100 and position 50 give 1 + 50*148/100 = 75; a position past max is cut back to
  // right.
  const long long r = left + static_cast<long long>(position - min) * (right - left) / (max - min);
  return static_cast<int>(std::min<long long>(r, right));
}

void TG32_ProgressBar::paintEvent(QPaintEvent*) {
  QImage image(size(), QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  QRect r = image.rect();
  if (Framed) {
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    r.adjust(1, 1, -1, -1);
  }
  p.fillRect(r, BackColor);
  const QColor dark = Lighten(BackColor, -32);
  p.setPen(dark);
  p.drawLine(r.left(), r.top(), r.right(), r.top());
  p.drawLine(r.left(), r.top() + 1, r.left(), r.bottom());
  if (!Framed) {
    p.setPen(Lighten(dark, 64));
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top() + 1, r.right(), r.bottom());
  }
  const int right = BarRight(r.left(), r.right() + 1, min_, max_, position_);
  if (right > r.left()) {
    const QRect bar(QPoint(r.left(), r.top()), QPoint(right - 1, r.bottom()));
    // Each row is shifted by Contrast*(mid-y)/h. Example: rows 1..14 give mid 8 and h 14, so with
    // Contrast 64 row 1 is 32 lighter and row 14 is 27 darker.
    const int mid = (bar.top() + bar.bottom() + 1) / 2, h = std::max(1, bar.height());
    for (int y = bar.top(); y <= bar.bottom(); ++y) {
      p.setPen(Contrast != 0 ? Lighten(Color, Contrast * (mid - y) / h) : Color);
      p.drawLine(bar.left(), y, bar.right(), y);
    }
    p.setPen(QColor(255, 255, 255, std::min(255, 32 * 512 / 100)));
    p.drawLine(bar.topLeft(), bar.topRight());
    p.drawLine(bar.left(), bar.top() + 1, bar.left(), bar.bottom() - 1);
    p.setPen(QColor(0, 0, 0, std::min(255, 32 * 255 / 100)));
    p.drawLine(bar.bottomLeft(), bar.bottomRight());
    p.drawLine(bar.right(), bar.top() + 1, bar.right(), bar.bottom() - 1);
  }
  p.end();
  QPainter(this).drawImage(0, 0, image);
}

}  // namespace zv
