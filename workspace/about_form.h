#pragma once
// TAboutForm: the About box with the program name, version, legal notice and the maker's web
// addresses as links.

#include <QDialog>
#include <QLabel>

class QPushButton;

namespace zv {

// A label that underlines itself (and takes `hot_color`) while the mouse is over it and opens its
// address in the desktop's browser when clicked.
class TLinkLabel : public QLabel {
  Q_OBJECT

 public:
  TLinkLabel(const QString& text, const QString& address, const QColor& hot_color, QWidget* parent);
  QString Address;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QColor hot_color_;
  void SetHot(bool hot);
};

class TAboutForm : public QDialog {
  Q_OBJECT

 public:
  static void ShowAbout();

  explicit TAboutForm(QWidget* parent = nullptr);

  QLabel* Banner = nullptr;
  QLabel* lbVersion = nullptr;
  TLinkLabel* lbHomePage = nullptr;
  TLinkLabel* lbSupport = nullptr;
  TLinkLabel* lbForum = nullptr;
  QPushButton* btOK = nullptr;
};

}  // namespace zv
