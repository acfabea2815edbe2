#pragma once
// The two frames the audio editor's popup buttons drop down: TSilenceFrame (insert silence, or overwrite
// the selection with silence) and TVolumeFrame (adjust the volume, or normalize). Apply sets Tag to 2 and
// closes the drop-down; Cancel closes it with Tag 0; the editor reads the choice when it closes.

#include <QWidget>

class QDoubleSpinBox;
class QToolButton;

class QLabel;

namespace zv {

class TDRadioButton;
class TGaugePick;
class TPopupForm;

class TSilenceFrame : public QWidget {
  Q_OBJECT

 public:
  TSilenceFrame(TPopupForm* popup, bool selection_exists, QWidget* parent);
  // Builds the frame inside the popup's drop-down window.
  static TSilenceFrame* ShowIn(TPopupForm* popup, bool selection_exists);

  int Tag = 0;
  TDRadioButton* rbInsert;
  TDRadioButton* rbOverwrite;
  QDoubleSpinBox* edTime;
  QToolButton* btOK;
  QToolButton* btCancel;
  // Says the allowed range when the typed seconds lie outside it.
  QLabel* lbRange;

  // The typed seconds, limited to 0..30; a blank field is 0.
  double Seconds() const;
  void Apply();
  void Cancel();

 protected:
  void keyPressEvent(QKeyEvent*) override;

 private:
  TPopupForm* popup_;
};

class TVolumeFrame : public QWidget {
  Q_OBJECT

 public:
  TVolumeFrame(TPopupForm* popup, QWidget* parent);
  static TVolumeFrame* ShowIn(TPopupForm* popup);

  int Tag = 0;
  TDRadioButton* rbAdjust;
  TDRadioButton* rbNormalize;
  TGaugePick* gpPercent;
  QToolButton* ToolBtn2;  // Apply
  QToolButton* ToolBtn1;  // Cancel

  void Apply();
  void Cancel();

 protected:
  void keyPressEvent(QKeyEvent*) override;

 private:
  TPopupForm* popup_;
};

}  // namespace zv
