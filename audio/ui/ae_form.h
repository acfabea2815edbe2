#pragma once
// TAEForm: the modal waveform editor a sound panel opens on an item's sound. The window holds the
// controls and timers; the clip, view, commands and transport are AudioEditor's.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>

#include "audio/audio_editor.h"

class QLabel;
class QScrollBar;
class QStackedWidget;
class QTimer;
class QToolButton;
class QPushButton;

namespace zv {

class KLevelControl;
class TG32_ProgressBar;
class TPopupForm;
class TSilenceFrame;
class TVolumeFrame;
class TWaveView;

class TAEForm : public QDialog {
  Q_OBJECT

 public:
  // work_folder holds the editor's work files (the quiz working folder); the devices default to the
  // program's sound services.
  TAEForm(std::filesystem::path work_folder, std::unique_ptr<WaveOutput> output, std::unique_ptr<WaveInput> input,
          QWidget* parent = nullptr);
  ~TAEForm() override;

  // Opens the editor on the file and shows it modally; true when the clip was saved. False at once when
  // the file does not exist.
  static bool EditFile(const std::filesystem::path& file);

  // Reads the file into the editor now (the window does this 100 ms after it is shown).
  void OpenFile(const std::filesystem::path& file);
  bool Saved() const { return saved_; }
  AudioEditor& Editor() { return *editor_; }

  // The editor's error box (captioned "DB") and plain messages; tests replace them.
  std::function<void(const QString&)> ShowError;
  std::function<void(const QString&)> ShowMessage;

  // Controls, under the names the window's handlers use.
  QToolButton *btnCut, *btnCopy, *btnPaste, *btnDelete, *btnUndo, *btnRedo;
  QToolButton *btnZoomIn, *btnZoomOut, *btnMaxZoom, *btnResetZoom, *btnFadeIn, *btnFadeOut;
  TPopupForm *pfVolume, *pfSilence;
  TWaveView* ScopeImage;
  QScrollBar* FilePosScrollBar;
  QToolButton *btnStartPlay, *btnStop, *btnFirst, *btnLast, *btnStartRecord, *btnImport;
  QLabel *lbCursor, *lbZoom, *lbAudioDuration, *lbSelStart, *lbSelEnd, *lbSelDuration, *lblRecordTime;
  QStackedWidget* PageControl;
  TG32_ProgressBar* ProgressBar;
  KLevelControl* RecordLevel;
  QPushButton *btnOK, *btnCancel;
  QTimer *DrawTimer, *MarkerInPlayModeTimer, *StatusUpdateTimer, *SelScrollTimer, *OpenTimer, *DeviceTimer;

  void UpdateControls();
  void UpdateStatus();
  bool HandleKey(QKeyEvent* e);
  void btnImportClick();
  void btnOKClick();

 protected:
  void showEvent(QShowEvent*) override;
  // The window sees the keys the focused control leaves, so the shortcuts work wherever the focus is.
  void keyPressEvent(QKeyEvent*) override;
  void closeEvent(QCloseEvent*) override;
  void reject() override;

 private:
  void Build();
  void Wire();
  void SyncScrollBar();
  void AfterStateChange();
  void ShowProgress(std::int32_t done, std::int32_t total);

  std::unique_ptr<AudioEditor> editor_;
  std::filesystem::path file_name_;
  TSilenceFrame* silence_frame_ = nullptr;
  TVolumeFrame* volume_frame_ = nullptr;
  bool saved_ = false;
  bool closing_ = false;
  bool syncing_ = false;
};

}  // namespace zv
