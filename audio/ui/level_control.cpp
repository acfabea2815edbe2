/*
 * A segmented level meter. Each setter stores a value and repaints at once. paintEvent draws a
 * grey outline and, while active, fills the blocks that the static Segments computes from its
 * arguments alone.
 */
#include "audio/ui/level_control.h"

#include <QPainter>

namespace zv {

KLevelControl::KLevelControl(QWidget* parent) : QWidget(parent) { setMinimumSize(40, 10); }

void KLevelControl::SetActive(bool on) {
  active_ = on;
  repaint();
}
void KLevelControl::SetMaxLevel(int level) {
  max_level_ = level > 0 ? level : 1;
  repaint();
}
void KLevelControl::SetLevel(int level) {
  level_ = level;
  repaint();
}

std::vector<KLevelControl::Segment> KLevelControl::Segments(int left, int right, int level, int max_level) {
  std::vector<Segment> segments;
  if (max_level <= 0) return segments;
  const int w = right - left;
  const int t2 = static_cast<int>(2.0 * w / 3 + left);
  const int t3 = static_cast<int>(5.0 * w / 6 + left);
  // Example: left 3, right 38 and a full level give end 37, t2 26 and t3 32. The blocks at 3 to 27
  // are green and the one at 33 is yellow, so no red fits.
  const int end = static_cast<int>(static_cast<double>(level) * w / max_level + left) - 1;
  QColor color(0, 128, 0);
  for (int x = left; x <= end; ++x) {
    if ((x - left) % 6 != 0) continue;
    segments.push_back({x, color});
    color = x > t3 ? QColor(255, 0, 0) : x > t2 ? QColor(255, 255, 0) : QColor(0, 128, 0);
  }
  return segments;
}

void KLevelControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The segments fill the inner rectangle from one pixel inside its top to one pixel inside its
  // bottom, and each is five pixels wide.
  QRect r = rect().adjusted(2, 2, -3, -3);
  p.fillRect(rect(), palette().window());
  p.setPen(QColor(128, 128, 128));
  p.drawRect(r.adjusted(-2, -2, 2, 2));
  if (!active_) return;
  for (const Segment& s : Segments(r.left(), r.right() + 1, level_, max_level_))
    p.fillRect(QRect(QPoint(s.X, r.top() + 1), QPoint(s.X + 4, r.bottom() - 1)), s.Color);
}

}  // namespace zv
