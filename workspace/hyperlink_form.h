#pragma once
// TURLWindowForm: how a hyperlink of a formatted text opens in the player: in a new or the current
// browser window, with which browser controls and at which window size.

#include <QDialog>

#include "document/model/formatted_text.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zv {

class TURLWindowForm : public QDialog {
  Q_OBJECT

 public:
  explicit TURLWindowForm(QWidget* parent = nullptr);

  // Shows the link's options; on OK stores them into the link and returns true.
  static bool EditLinkWindow(THyperlinkData& link, QWidget* parent = nullptr);

  void Fill(const THyperlinkData& link);
  // The options as the controls hold them (width 800 and height 600 when a box is not a number).
  void Store(THyperlinkData& link) const;
  // The size and control choices apply only to a new window; width and height only to "Custom".
  void UpdateControls();

  QRadioButton* rbNewWindow = nullptr;
  QRadioButton* rbCurrentWindow = nullptr;
  QRadioButton* rbDefaultBrowserControls = nullptr;
  QRadioButton* rbNoAddressBar = nullptr;
  QRadioButton* rbNoBrowserControls = nullptr;
  QRadioButton* rbDefaultWindowSize = nullptr;
  QRadioButton* rbFullScreen = nullptr;
  QRadioButton* rbCustom = nullptr;
  QLabel* lbWidth = nullptr;
  QLineEdit* edWidth = nullptr;
  QLabel* lbHeight = nullptr;
  QLineEdit* edHeight = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;
};

}  // namespace zv
