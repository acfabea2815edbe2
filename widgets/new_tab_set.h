#pragma once
// TNewTabSet: a row of text tabs, drawn flat on a grey strip (plain style) or on the window colour
// with "correct" and "wrong" captions in green and red (feedback style). The tab index may be -1 for
// no tab; every press on a tab, the selected one included, selects it and calls OnClick.

#include <QStringList>
#include <QWidget>
#include <functional>

namespace zv {

class TNewTabSet : public QWidget {
  Q_OBJECT

 public:
  explicit TNewTabSet(QWidget* parent = nullptr);

  const QStringList& Tabs() const { return tabs_; }
  void SetTabs(const QStringList& tabs);
  int TabIndex() const { return tab_index_; }
  // Repaints the old and the new tab only.
  void SetTabIndex(int index);
  void SetTabTop(bool top);
  void SetFeedbackStyle(bool on);

  std::function<void()> OnClick;

  // Tab i follows tab i - 1, the first at x = 4; its width is the caption's width + 13 and its
  // height the text height + 8; after SetTabTop(true) it stands on the bottom edge.
  QRect TabRect(int index) const;
  // The tab whose horizontal span holds x, or -1.
  int TabAt(int x) const;
  // Caption colour of an unselected tab in the feedback style: green for "correct", red for
  // "wrong" (any letter case), else black.
  static QColor FeedbackCaptionColor(const QString& caption);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QStringList tabs_;
  int tab_index_ = 0;
  bool tab_top_ = true;
  bool feedback_style_ = false;
};

}  // namespace zv
