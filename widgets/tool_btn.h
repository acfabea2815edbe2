#pragma once
// TToolBtn: a flat tool button with a normal, a hot and a disabled glyph and an optional caption.
// Grouped buttons latch: pressing one puts every other TToolBtn of the same parent up, so a row of
// them acts as radio buttons (AllowAllUp lets the pressed one go up again). An ungrouped button is
// a plain action button, down only while pressed. New buttons are grouped with AllowAllUp set;
// action buttons switch Grouped off.

#include <QPixmap>
#include <QToolButton>
#include <functional>

namespace zv {

class TToolBtn : public QToolButton {
  Q_OBJECT

 public:
  explicit TToolBtn(QWidget* parent = nullptr);

  const QPixmap& Glyph() const { return glyph_; }
  void SetGlyph(const QPixmap& glyph);
  void SetHotGlyph(const QPixmap& glyph);
  void SetDisableGlyph(const QPixmap& glyph);

  bool Down() const { return grouped_ ? isChecked() : isDown(); }
  // A grouped button going down puts the others of its parent up.
  void SetDown(bool down);
  void SetGrouped(bool grouped);
  void SetAllowAllUp(bool allow) { allow_all_up_ = allow; }
  void SetUltraFlat(bool flat);
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  bool Hot() const { return hot_; }

  // The caption as drawn: whole when it fits the room beside the glyph, else cut from its end
  // with "..." appended so that it does.
  QString ShownCaption() const;
  // Drops characters from the end of `caption` until it plus "..." is at most `room` wide.
  static QString ShortenCaption(const QString& caption, int room, const std::function<int(const QString&)>& width);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void nextCheckState() override;
  void changeEvent(QEvent* event) override;

 private:
  void LiftSiblings();
  const QPixmap& CurrentGlyph() const;
  int CaptionRoom() const;

  QPixmap glyph_, hot_glyph_, disable_glyph_, greyed_glyph_;
  QString caption_;
  bool grouped_ = true;
  bool allow_all_up_ = true;
  bool ultra_flat_ = false;
  bool hot_ = false;
};

}  // namespace zv
