#pragma once
// TDRadioButton: a light radio button that acts on mouse down. Checking it (or unchecking it) clears
// every other TDRadioButton with the same parent first.

#include <QWidget>

namespace zv {

class TDRadioButton : public QWidget {
  Q_OBJECT

 public:
  explicit TDRadioButton(const QString& caption = QStringLiteral("My radiobutton"), QWidget* parent = nullptr);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  bool Checked() const { return checked_; }
  void SetChecked(bool on);
  QSize sizeHint() const override;

 signals:
  void Clicked();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  QString caption_;
  bool checked_ = false;
};

}  // namespace zv
