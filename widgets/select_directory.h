#pragma once
// TSelectDirectory: asks for a folder. Only an existing folder can be accepted; the hooks may veto
// a selection or move the window.

#include <QObject>
#include <QString>
#include <functional>

class QFileDialog;

namespace zv {

class TSelectDirectory : public QObject {
  Q_OBJECT

 public:
  explicit TSelectDirectory(QObject* parent = nullptr) : QObject(parent) {}
  ~TSelectDirectory() override;

  QString Path;  // the folder selected at the start, and the result
  QString StatusText;
  QString Title;
  bool NewDialogStyle = false;
  bool EditBox = false;

  std::function<void(TSelectDirectory* sender, const QString& path, bool& can_accept)> OnSelChanged;
  std::function<void(TSelectDirectory* sender, int& left, int& top, int height, int width)> OnSetPosition;

  // True when a folder was chosen; Path then holds it.
  bool Execute();
  // The dialog while Execute runs, else nullptr.
  QFileDialog* Dialog() const { return dialog_; }

 protected:
  virtual void DoSelChanged(const QString& path, bool& can_accept) {
    (void)path;
    (void)can_accept;
  }
  virtual void DoSetPosition(int& left, int& top, int height, int width) {
    (void)left;
    (void)top;
    (void)height;
    (void)width;
  }

 private:
  void SelectionChanged(const QString& path);
  void UpdateOkButton();
  QFileDialog* dialog_ = nullptr;
  bool can_accept_ = false;
};

}  // namespace zv
