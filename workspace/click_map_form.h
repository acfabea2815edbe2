#pragma once
// THotspotForm: a question's picture with the one rectangle a test-taker must click; the author
// draws it, moves it and resizes it by its edges and corners.

#include <QDialog>
#include <QImage>
#include <filesystem>

#include "document/model/question.h"
#include "document/outline/outline_painter.h"
#include "document/page_logic/click_map_geometry.h"

class QDialogButtonBox;
class QScrollArea;
class QStatusBar;

namespace zv {

// The picture with the hotspot drawn on it; mouse positions are taken in picture pixels.
class THotspotView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMargin = 5;

  THotspotView(QImage picture, const TRect& hotspot, QWidget* parent = nullptr);

  // The picture's size (an empty picture when the file is missing).
  int PictureWidth() const { return picture_.width(); }
  int PictureHeight() const { return picture_.height(); }
  bool HotspotVisible() const { return visible_; }
  const TRect& Hotspot() const { return hotspot_; }
  bool Drawing() const { return drawing_; }

  // The editing steps, in picture pixels.
  void PressAt(int x, int y);
  void MoveTo(int x, int y);
  void Release();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void UpdateCursor(int x, int y);

  QImage picture_;
  TRect hotspot_;
  bool visible_ = false;
  bool drawing_ = false;
  bool moving_ = false;
  int start_x_ = -1, start_y_ = -1;
  HotspotHandle handle_ = HotspotHandle::None;
  int press_x_ = 0, press_y_ = 0;
  TRect at_press_;
};

class THotspotForm : public QDialog {
  Q_OBJECT

 public:
  THotspotForm(const QString& caption, const std::filesystem::path& picture, const TClickArea& area,
               QWidget* parent = nullptr);

  // Edits the click area in place: after OK it is the hotspot drawn, or (0, 0, 0, 0) when there
  // is none; after Cancel or Escape it is unchanged. The scaled flag is left alone.
  static void Execute(const QString& caption, const std::filesystem::path& picture, TClickArea& area,
                      QWidget* parent = nullptr);

  // The hotspot as the dialog hands it back.
  TClickArea Result(const TClickArea& area) const;

  THotspotView* View = nullptr;
  QScrollArea* Scroller = nullptr;
  QStatusBar* StatusBar = nullptr;
  QDialogButtonBox* Buttons = nullptr;
};

}  // namespace zv
