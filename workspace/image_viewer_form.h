#pragma once
// TImgViewForm: a picture at full size in a sizeable window; the author pans it by dragging, or with
// the scroll bars and keys.

#include <QDialog>
#include <QPoint>
#include <filesystem>

class QLabel;
class QScrollArea;

namespace zv {

class TImgViewForm : public QDialog {
  Q_OBJECT

 public:
  TImgViewForm(const QString& title, const std::filesystem::path& file, QWidget* parent = nullptr);

  // Shows the picture of `file` captioned " " + title.
  static void Execute(const QString& title, const std::filesystem::path& file, QWidget* parent = nullptr);

  QScrollArea* View = nullptr;
  QLabel* Image = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool dragging_ = false;
  QPoint press_;
  int press_h_ = 0, press_v_ = 0;
};

}  // namespace zv
