/*
 * The audio editor's dialog owns an AudioEditor and connects it both ways. Buttons, popups and
 * keys call editor methods. The editor's callbacks re-render the wave view, sync the scroll bar,
 * refresh control states and show progress and messages. Six timers drive deferred redraws, the
 * play marker, the status line, scrolling while selecting, deferred opening and device pumping,
 * and AfterStateChange starts or stops them from the editor's State. EditFile makes a modal form
 * per call, opens the file once the window shows, saves only through OK and keeps the window's
 * place for the next call.
 */
#include "audio/ui/ae_form.h"

// In this file, in order: helpers for the window's controls; building the window (Build) and wiring
// its controls to the editor (Wire); progress, scroll bar, control states and the status line; keys;
// the Import and OK buttons and opening a file; the window's events; EditFile, the entry point.

#include <QApplication>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "audio/ui/audio_icons.h"
#include "audio/ui/d_radio_button.h"
#include "audio/ui/effect_frames.h"
#include "audio/ui/g32_progress_bar.h"
#include "audio/ui/gauge_pick.h"
#include "audio/ui/level_control.h"
#include "audio/ui/popup_form.h"
#include "audio/ui/sound_services.h"
#include "audio/ui/wave_view.h"
#include "document/environment/folders.h"
#include "platform/rounding.h"
#include "widgets/msg_form.h"
#include "widgets/tool_btn.h"

namespace zv {

namespace {

// The editor's last place on the screen, for the program's run.
QPoint g_lastPosition(-1, -1);

// Buttons are 32 by 24 unless a size is given.
QToolButton* ToolButton(QWidget* parent, AudioIcon icon, const QString& hint, int w = 32, int h = 24) {
  return AudioToolButton(parent, icon, hint, w, h);
}

QLabel* TimeLabel(QWidget* parent) {
  auto* l = new QLabel(QStringLiteral("00:00:000"), parent);
  // The minimum width is measured on a wider pattern than the initial text, so longer times do not
  // shift the layout.
  l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("000:00:0000")));
  return l;
}

QLabel* Bold(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  return l;
}

}  // namespace

// The order matters. Build must create the widgets before Wire connects them, and Wire must set
// the editor's callbacks before ResetEditor, so that anything it reports reaches the built
// controls.
TAEForm::TAEForm(std::filesystem::path work_folder, std::unique_ptr<WaveOutput> output,
                 std::unique_ptr<WaveInput> input, QWidget* parent)
    : QDialog(parent),
      editor_(std::make_unique<AudioEditor>(std::move(work_folder), std::move(output), std::move(input))) {
  // Wire's error and message callbacks call these members when a message arrives, so replacing
  // them after construction takes effect.
  ShowError = [](const QString& text) { TMsgForm::ShowMsg(TMsgForm::kError, text, QString()); };
  ShowMessage = [](const QString& text) { TMsgForm::ShowMsg(TMsgForm::kNotice, text, QString()); };
  Build();
  Wire();
  editor_->ResetEditor();
  StatusUpdateTimer->start();
  UpdateControls();
  UpdateStatus();
}

TAEForm::~TAEForm() {
  // Timers are stopped and every editor callback is cleared before Close, so nothing Close
  // triggers can reach widgets that are being destroyed.
  closing_ = true;
  for (QTimer* t : {DrawTimer, MarkerInPlayModeTimer, StatusUpdateTimer, SelScrollTimer, OpenTimer, DeviceTimer})
    t->stop();
  editor_->OnRedraw = editor_->OnOverlay = editor_->OnControls = nullptr;
  editor_->OnProgress = nullptr;
  editor_->OnError = editor_->OnMessage = nullptr;
  editor_->Close();
}

void TAEForm::Build() {
  setWindowTitle(tr("  Edit Audio"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  resize(770, 507);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 6);
  root->setSpacing(0);

  // A thin dark strip across the top of the window.
  auto* p_bar = new QFrame(this);
  p_bar->setFixedHeight(13);
  p_bar->setFrameShape(QFrame::Panel);
  p_bar->setFrameShadow(QFrame::Sunken);
  p_bar->setStyleSheet("background: rgb(81, 81, 81)");
  root->addWidget(p_bar);

  auto* p_tool_edit = new QHBoxLayout;
  p_tool_edit->setContentsMargins(4, 2, 4, 2);
  p_tool_edit->setSpacing(1);
  btnCut = ToolButton(this, AudioIcon::Cut, tr("Cut (CTRL-X)"));
  btnCopy = ToolButton(this, AudioIcon::Copy, tr("Copy (CTRL-C)"));
  btnPaste = ToolButton(this, AudioIcon::Paste, tr("Paste (CTRL-V)"));
  btnDelete = ToolButton(this, AudioIcon::Delete, tr("Delete (Del)"));
  btnUndo = ToolButton(this, AudioIcon::Undo, tr("Undo (CTRL-Z)"));
  btnRedo = ToolButton(this, AudioIcon::Redo, tr("Redo (CTRL-Y)"));
  btnZoomIn = ToolButton(this, AudioIcon::ZoomIn, tr("Zoom In (CTRL +)"));
  btnZoomOut = ToolButton(this, AudioIcon::ZoomOut, tr("Zoom Out (CTRL -)"));
  btnMaxZoom = ToolButton(this, AudioIcon::MaxZoom, tr("Max Zoom"));
  btnResetZoom = ToolButton(this, AudioIcon::ResetZoom, tr("Reset Zoom"));
  btnFadeIn = ToolButton(this, AudioIcon::FadeIn, tr("Fade In"));
  btnFadeOut = ToolButton(this, AudioIcon::FadeOut, tr("Fade Out"));
  pfVolume = new TPopupForm(tr("Volume"), this);
  pfVolume->setToolTip(tr("Volume"));
  pfSilence = new TPopupForm(tr("Silence"), this);
  pfSilence->setToolTip(tr("Silence"));
  for (QWidget* w : std::initializer_list<QWidget*>{btnCut, btnCopy, btnPaste, btnDelete}) p_tool_edit->addWidget(w);
  p_tool_edit->addSpacing(8);
  p_tool_edit->addWidget(btnUndo);
  p_tool_edit->addWidget(btnRedo);
  p_tool_edit->addSpacing(8);
  for (QWidget* w : std::initializer_list<QWidget*>{btnZoomIn, btnZoomOut, btnMaxZoom, btnResetZoom})
    p_tool_edit->addWidget(w);
  p_tool_edit->addSpacing(8);
  p_tool_edit->addWidget(btnFadeIn);
  p_tool_edit->addWidget(btnFadeOut);
  p_tool_edit->addSpacing(8);
  p_tool_edit->addWidget(pfVolume);
  p_tool_edit->addWidget(pfSilence);
  p_tool_edit->addStretch();
  root->addLayout(p_tool_edit);

  ScopeImage = new TWaveView(*editor_, this);
  root->addWidget(ScopeImage, 1);
  FilePosScrollBar = new QScrollBar(Qt::Horizontal, this);
  FilePosScrollBar->setFocusPolicy(Qt::NoFocus);
  root->addWidget(FilePosScrollBar);

  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(6, 6, 6, 0);
  auto* p_tool_play = new QHBoxLayout;
  p_tool_play->setSpacing(1);
  btnStartPlay = ToolButton(this, AudioIcon::Play, tr("Play (Enter)"), 32, 34);
  btnStop = ToolButton(this, AudioIcon::Stop, tr("Stop (Break)"), 27, 24);
  btnFirst = ToolButton(this, AudioIcon::First, tr("First"), 27, 24);
  btnLast = ToolButton(this, AudioIcon::Last, tr("Last"), 27, 24);
  btnStartRecord = ToolButton(this, AudioIcon::Record, tr("Record (CTRL-R)"), 27, 24);
  btnImport = ToolButton(this, AudioIcon::Import, tr("Import (CTRL-I)"), 27, 24);
  for (QWidget* w :
       std::initializer_list<QWidget*>{btnStartPlay, btnStop, btnFirst, btnLast, btnStartRecord, btnImport})
    p_tool_play->addWidget(w);
  bottom->addLayout(p_tool_play);
  bottom->addSpacing(12);

  auto* status = new QGridLayout;
  status->setHorizontalSpacing(6);
  status->setVerticalSpacing(1);
  lbCursor = TimeLabel(this);
  lbZoom = new QLabel(QStringLiteral("100%"), this);
  lbAudioDuration = TimeLabel(this);
  lbSelStart = TimeLabel(this);
  lbSelEnd = TimeLabel(this);
  lbSelDuration = TimeLabel(this);
  status->addWidget(Bold(tr("Audio"), this), 0, 0, 1, 2);
  status->addWidget(new QLabel(tr("Cursor"), this), 1, 0);
  status->addWidget(lbCursor, 1, 1);
  status->addWidget(new QLabel(tr("Zoom"), this), 2, 0);
  status->addWidget(lbZoom, 2, 1);
  status->addWidget(new QLabel(tr("Duration"), this), 3, 0);
  status->addWidget(lbAudioDuration, 3, 1);
  status->addWidget(Bold(tr("Selection"), this), 0, 2, 1, 2);
  status->addWidget(new QLabel(tr("Start"), this), 1, 2);
  status->addWidget(lbSelStart, 1, 3);
  status->addWidget(new QLabel(tr("End"), this), 2, 2);
  status->addWidget(lbSelEnd, 2, 3);
  status->addWidget(new QLabel(tr("Duration"), this), 3, 2);
  status->addWidget(lbSelDuration, 3, 3);
  bottom->addLayout(status);
  bottom->addSpacing(12);

  auto* right = new QVBoxLayout;
  PageControl = new QStackedWidget(this);
  // PageControl's first page is the progress bar and its second is the recording panel.
  // UpdateControls relies on index 1 meaning recording.
  ProgressBar = new TG32_ProgressBar(PageControl);
  ProgressBar->BackColor = palette().color(QPalette::Button);
  ProgressBar->Framed = false;
  ProgressBar->setFixedHeight(16);
  auto* progress_page = new QWidget(PageControl);
  auto* pl = new QVBoxLayout(progress_page);
  pl->setContentsMargins(0, 0, 0, 0);
  pl->addStretch();
  pl->addWidget(ProgressBar);
  PageControl->addWidget(progress_page);
  auto* record_page = new QWidget(PageControl);
  auto* rl = new QGridLayout(record_page);
  rl->setContentsMargins(0, 0, 0, 0);
  rl->addWidget(Bold(tr("Recording"), record_page), 0, 0, 1, 2);
  rl->addWidget(new QLabel(tr("Time"), record_page), 1, 0);
  lblRecordTime = TimeLabel(record_page);
  lblRecordTime->hide();
  rl->addWidget(lblRecordTime, 1, 1);
  rl->addWidget(new QLabel(tr("VUMeter"), record_page), 2, 0);
  RecordLevel = new KLevelControl(record_page);
  RecordLevel->setFixedSize(113, 14);
  // The meter is scaled to 32767, the largest 16-bit sample value.
  RecordLevel->SetMaxLevel(32767);
  rl->addWidget(RecordLevel, 2, 1);
  PageControl->addWidget(record_page);
  right->addWidget(PageControl);
  auto* buttons = new QHBoxLayout;
  btnOK = new QPushButton(tr("Save"), this);
  btnCancel = new QPushButton(tr("Cancel"), this);
  for (QPushButton* b : {btnOK, btnCancel}) {
    b->setMinimumSize(90, 26);
    // Without auto-default and focus, Enter is not taken by Save or Cancel and reaches the wave
    // view, where it plays.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(b);
  }
  right->addLayout(buttons);
  bottom->addLayout(right, 1);
  root->addLayout(bottom);

  // DrawTimer and OpenTimer fire once per start. The others repeat until they are stopped.
  const auto timer = [this](int ms, bool single) {
    auto* t = new QTimer(this);
    t->setInterval(ms);
    t->setSingleShot(single);
    return t;
  };
  DrawTimer = timer(10, true);
  MarkerInPlayModeTimer = timer(30, false);
  StatusUpdateTimer = timer(100, false);
  SelScrollTimer = timer(100, false);
  OpenTimer = timer(100, true);
  DeviceTimer = timer(10, false);
  // Focus goes to the wave view so that keys reach HandleKey through its OnKey.
  ScopeImage->setFocus();
}

void TAEForm::Wire() {
  AudioEditor& e = *editor_;
  e.OnError = [this](const std::string& text) { ShowError(QString::fromStdString(text)); };
  e.OnMessage = [this](const std::string& text) { ShowMessage(QString::fromStdString(text)); };
  e.OnProgress = [this](std::int32_t done, std::int32_t total) { ShowProgress(done, total); };
  // A full redraw re-renders the wave and then brings the scroll bar to the editor's new range and
  // position.
  e.OnRedraw = [this] {
    ScopeImage->RenderWave();
    SyncScrollBar();
  };
  e.OnOverlay = [this] { ScopeImage->update(); };
  e.OnControls = [this] { AfterStateChange(); };

  // These lambdas capture the editor by reference. That is sound because editor_ lives as long as
  // this form, which owns the connections.
  connect(btnCut, &QToolButton::clicked, this, [&e] { e.Cut(); });
  connect(btnCopy, &QToolButton::clicked, this, [&e] { e.Copy(); });
  connect(btnPaste, &QToolButton::clicked, this, [&e] { e.Paste(); });
  connect(btnDelete, &QToolButton::clicked, this, [&e] { e.Delete(); });
  connect(btnUndo, &QToolButton::clicked, this, [&e] { e.Undo(); });
  connect(btnRedo, &QToolButton::clicked, this, [&e] { e.Redo(); });
  connect(btnZoomIn, &QToolButton::clicked, this, [&e] { e.ZoomIn(); });
  connect(btnZoomOut, &QToolButton::clicked, this, [&e] { e.ZoomOut(); });
  connect(btnMaxZoom, &QToolButton::clicked, this, [&e] { e.MaxZoom(); });
  connect(btnResetZoom, &QToolButton::clicked, this, [&e] { e.ResetZoom(); });
  connect(btnFadeIn, &QToolButton::clicked, this, [&e] { e.FadeIn(); });
  connect(btnFadeOut, &QToolButton::clicked, this, [&e] { e.FadeOut(); });
  connect(btnStartPlay, &QToolButton::clicked, this, [&e] { e.Play(); });
  connect(btnStop, &QToolButton::clicked, this, [&e] { e.Stop(); });
  connect(btnFirst, &QToolButton::clicked, this, [&e] { e.First(); });
  connect(btnLast, &QToolButton::clicked, this, [&e] { e.Last(); });
  connect(btnStartRecord, &QToolButton::clicked, this, [&e] { e.Record(); });
  connect(btnImport, &QToolButton::clicked, this, [this] { btnImportClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });

  // The silence frame exists only while the popup is open. It is created on activation and read
  // and discarded on deactivation.
  pfSilence->OnFormPopupActivate = [this](QWidget*) {
    silence_frame_ = TSilenceFrame::ShowIn(pfSilence, editor_->HasSelection());
  };
  pfSilence->OnFormPopupDeactivate = [this](QWidget*) {
    // The member is cleared first, so a repeated deactivation finds nothing and returns.
    TSilenceFrame* f = std::exchange(silence_frame_, nullptr);
    if (!f) return;
    const bool apply = f->Tag == 2;
    const bool insert = f->rbInsert->Checked();
    const bool null_signal = f->rbOverwrite->Checked();
    const double seconds = f->edTime->value();
    // Every value is read before the frame is handed to deleteLater, and the frame is not touched
    // after that.
    f->deleteLater();
    if (!apply) return;
    // Seconds become milliseconds with half-to-even rounding: 1.5 s gives 1500, and 0.0025 s,
    // which is 2.5 ms, gives 2. A zero length inserts nothing.
    if (insert && seconds > 0) editor_->InsertSilence(static_cast<std::int32_t>(RoundHalfEven(seconds * 1000)));
    if (null_signal) editor_->SilenceSelection();
  };
  pfVolume->OnFormPopupActivate = [this](QWidget*) { volume_frame_ = TVolumeFrame::ShowIn(pfVolume); };
  pfVolume->OnFormPopupDeactivate = [this](QWidget*) {
    TVolumeFrame* f = std::exchange(volume_frame_, nullptr);
    if (!f) return;
    const bool apply = f->Tag == 2;
    const bool adjust = f->rbAdjust->Checked();
    const bool normalize = f->rbNormalize->Checked();
    const int percent = f->gpPercent->Position();
    f->deleteLater();
    if (!apply) return;
    // At 100 percent the volume would not change, so the editor is not called.
    if (adjust && percent != 100) editor_->AdjustVolume(percent);
    if (normalize) editor_->Normalize();
  };

  connect(FilePosScrollBar, &QScrollBar::valueChanged, this, [this](int v) {
    // SyncScrollBar's setRange and setValue emit valueChanged. Without this guard the editor would
    // be sent back its own position and schedule another redraw.
    if (syncing_) return;
    editor_->SetScrollPosition(v);
    // Restarting the single-shot timer merges quick scroll moves into one redraw, 10 ms after the
    // last move.
    DrawTimer->start();
  });
  connect(DrawTimer, &QTimer::timeout, this, [this] {
    // Once closing has begun, a pending timeout no longer redraws.
    if (!closing_) editor_->Redraw();
  });
  connect(MarkerInPlayModeTimer, &QTimer::timeout, this, [this] { editor_->MarkerTick(); });
  connect(StatusUpdateTimer, &QTimer::timeout, this, [this] { UpdateStatus(); });
  connect(SelScrollTimer, &QTimer::timeout, this, [this] {
    editor_->SelScrollTick();
    // While the editor reports fast selection scrolling, the tick drops from 100 ms to 1 ms.
    SelScrollTimer->setInterval(editor_->SelScrollFast() ? 1 : 100);
  });
  // Opening is deferred by OpenTimer, so the window is on screen before the file loads.
  connect(OpenTimer, &QTimer::timeout, this, [this] { OpenFile(file_name_); });
  connect(DeviceTimer, &QTimer::timeout, this, [this] { editor_->Pump(); });
  ScopeImage->OnKey = [this](QKeyEvent* k) { return HandleKey(k); };
}

void TAEForm::ShowProgress(std::int32_t done, std::int32_t total) {
  // The maximum is at least 1, so a total of 0 still gives a valid range. Events are pumped for
  // each report except done == 0, which keeps the bar and the window alive during long operations.
  ProgressBar->SetRange(0, std::max(1, total));
  ProgressBar->SetPosition(done);
  if (done != 0) QApplication::processEvents();
}

void TAEForm::SyncScrollBar() {
  syncing_ = true;
  // The scroll range leaves out one view width: a range of 5000 and a width of 700 give values 0
  // to 4300, a page step of 700 and a single step of 35.
  const int max = static_cast<int>(std::max<std::int64_t>(0, editor_->ScrollRange() - editor_->Width()));
  FilePosScrollBar->setRange(0, max);
  FilePosScrollBar->setPageStep(editor_->Width());
  FilePosScrollBar->setSingleStep(std::max(1, editor_->Width() / 20));
  FilePosScrollBar->setValue(static_cast<int>(editor_->ScrollPosition()));
  syncing_ = false;
}

void TAEForm::AfterStateChange() {
  UpdateControls();
  UpdateStatus();
  // When idle, the marker and device timers stop. Any other state runs the device pump, and only
  // playing runs the marker.
  if (editor_->State == AudioEditor::kIdle) {
    MarkerInPlayModeTimer->stop();
    DeviceTimer->stop();
  } else {
    if (editor_->State == AudioEditor::kPlaying) MarkerInPlayModeTimer->start();
    DeviceTimer->start();
  }
  if (editor_->Selecting)
    SelScrollTimer->start();
  else
    SelScrollTimer->stop();
  ScopeImage->update();
}

void TAEForm::UpdateControls() {
  // One snapshot of the editor's enable flags sets every control.
  const AudioEditorControls c = editor_->Controls();
  btnCut->setEnabled(c.Cut);
  btnCopy->setEnabled(c.Copy);
  btnPaste->setEnabled(c.Paste);
  btnDelete->setEnabled(c.Del);
  btnUndo->setEnabled(c.Undo);
  btnRedo->setEnabled(c.Redo);
  btnZoomIn->setEnabled(c.ZoomIn);
  btnZoomOut->setEnabled(c.ZoomOut);
  btnMaxZoom->setEnabled(c.MaxZoom);
  btnResetZoom->setEnabled(c.ResetZoom);
  btnFadeIn->setEnabled(c.FadeIn);
  btnFadeOut->setEnabled(c.FadeOut);
  pfVolume->SetOwnEnabled(c.Volume);
  pfSilence->SetOwnEnabled(c.Silence);
  btnStartPlay->setEnabled(c.Play);
  btnStop->setEnabled(c.Stop);
  btnFirst->setEnabled(c.First);
  btnLast->setEnabled(c.Last);
  btnStartRecord->setEnabled(c.Record);
  btnImport->setEnabled(c.Import);
  FilePosScrollBar->setEnabled(c.View);
  btnOK->setEnabled(c.Save);
  const bool recording = editor_->State == AudioEditor::kRecording;
  // Index 1 is the recording page, added second in Build.
  PageControl->setCurrentIndex(recording ? 1 : 0);
  RecordLevel->SetActive(recording);
}

void TAEForm::UpdateStatus() {
  const AudioEditorStatus s = editor_->Status();
  lbCursor->setText(QString::fromStdString(s.Cursor));
  lbAudioDuration->setText(QString::fromStdString(s.Duration));
  lbZoom->setText(QString::fromStdString(s.Zoom));
  // An empty selection greys the three selection labels. An empty style sheet brings back the
  // normal colour.
  const QString grey = s.SelectionEmpty ? "color: rgb(128, 128, 128)" : "";
  for (auto [label, text] :
       {std::pair{lbSelStart, &s.SelStart}, {lbSelEnd, &s.SelEnd}, {lbSelDuration, &s.SelDuration}}) {
    label->setText(QString::fromStdString(*text));
    label->setStyleSheet(grey);
  }
  lblRecordTime->setVisible(s.Recording);
  lblRecordTime->setText(QString::fromStdString(s.RecordTime));
  // The level is read from the editor only while recording.
  if (s.Recording) RecordLevel->SetLevel(editor_->RecordLevel());
}

bool TAEForm::HandleKey(QKeyEvent* k) {
  const bool ctrl = k->modifiers() & Qt::ControlModifier;
  EditorKey key = EditorKey::Other;
  switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      key = EditorKey::Enter;
      break;
    case Qt::Key_Space:
      key = EditorKey::Space;
      break;
    case Qt::Key_Left:
      key = EditorKey::Left;
      break;
    case Qt::Key_Right:
      key = EditorKey::Right;
      break;
    case Qt::Key_Delete:
      key = EditorKey::Delete;
      break;
    case Qt::Key_Control:
      key = EditorKey::Control;
      break;
    case Qt::Key_C:
      key = EditorKey::C;
      break;
    case Qt::Key_X:
      key = EditorKey::X;
      break;
    case Qt::Key_V:
      key = EditorKey::V;
      break;
    case Qt::Key_Z:
      key = EditorKey::Z;
      break;
    case Qt::Key_Y:
      key = EditorKey::Y;
      break;
    case Qt::Key_R:
      key = EditorKey::R;
      break;
    case Qt::Key_Plus:
    // Equal is treated as Plus, so Ctrl with the unshifted "=" key also zooms in.
    case Qt::Key_Equal:
      key = EditorKey::Plus;
      break;
    case Qt::Key_Minus:
      key = EditorKey::Minus;
      break;
    case Qt::Key_I:
      if (ctrl) {
        // The key works only when the Import button is enabled, so it cannot do more than the
        // button could.
        if (btnImport->isEnabled()) btnImportClick();
        return true;
      }
      break;
    case Qt::Key_Pause:
      if (btnStop->isEnabled()) editor_->Stop();
      // Pause is consumed even when Stop is disabled.
      return true;
    default:
      break;
  }
  return editor_->KeyDown(key, ctrl);
}

void TAEForm::btnImportClick() {
  // Import is refused while the editor is busy.
  if (editor_->Busy != 0) return;
  const QString file = AudioServices().ChooseFile(
      this, tr("All (*.wav;*.mp3) (*.wav *.mp3);;Wave Files (*.wav) (*.wav);;MP3 Files (*.mp3) (*.mp3)"));
  // An empty name means the chooser was cancelled.
  if (!file.isEmpty()) editor_->ImportFile(file.toStdString());
}

void TAEForm::btnOKClick() {
  // While the editor reports progress or is busy, saving is ignored.
  if (editor_->ProgressPosition != 0 || editor_->Busy != 0) return;
  // Disabling OK blocks a second click during the save. After a failure, UpdateControls enables it
  // again from the editor's flags.
  btnOK->setEnabled(false);
  // Playback or recording is stopped before the clip is saved.
  editor_->Stop();
  // A failed save keeps the window and its clip, so nothing is lost.
  if (!editor_->SaveClip(file_name_)) {
    UpdateControls();
    return;
  }
  // saved_ is what EditFile returns after exec.
  saved_ = true;
  accept();
}

void TAEForm::OpenFile(const std::filesystem::path& file) {
  file_name_ = file;
  // Progress reports pump events during OpenClip, so the status timer is stopped to keep
  // UpdateStatus from running on a half-loaded clip.
  StatusUpdateTimer->stop();
  editor_->OpenClip(file);
  StatusUpdateTimer->start();
  UpdateControls();
  UpdateStatus();
}

void TAEForm::keyPressEvent(QKeyEvent* e) {
  // Escape skips HandleKey and goes to QDialog, which calls reject. reject in turn refuses to
  // close while the editor is busy.
  if (e->key() != Qt::Key_Escape && HandleKey(e)) return;
  QDialog::keyPressEvent(e);
}

void TAEForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The deferred open runs only when a file is set and no clip has been loaded, so showing the
  // window again does not reload.
  if (!file_name_.empty() && editor_->Clip.Count == 0) OpenTimer->start();
}

void TAEForm::closeEvent(QCloseEvent* e) {
  // Never while an engine operation is under way.
  if (editor_->ProgressPosition != 0 || editor_->Busy != 0) {
    e->ignore();
    return;
  }
  // Same shutdown order as in reject: redraws are blocked, timers stopped, then the editor is
  // closed.
  closing_ = true;
  for (QTimer* t : {DrawTimer, MarkerInPlayModeTimer, StatusUpdateTimer, SelScrollTimer, OpenTimer, DeviceTimer})
    t->stop();
  editor_->Close();
  QDialog::closeEvent(e);
}

void TAEForm::reject() {
  // Cancel and Escape have no effect while an operation is running.
  if (editor_->ProgressPosition != 0 || editor_->Busy != 0) return;
  closing_ = true;
  for (QTimer* t : {DrawTimer, MarkerInPlayModeTimer, StatusUpdateTimer, SelScrollTimer, OpenTimer, DeviceTimer})
    t->stop();
  editor_->Close();
  QDialog::reject();
}

bool TAEForm::EditFile(const std::filesystem::path& file) {
  std::error_code ec;
  // A path that is not a regular file returns false without showing the window.
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  SoundServices& s = AudioServices();
  QWidget* main = QApplication::activeWindow();
  const std::string& quiz_folder = AppFolders().OpenQuizFolder;
  // The work folder is the open quiz folder, or the file's own folder when none is set.
  TAEForm form(quiz_folder.empty() ? file.parent_path() : std::filesystem::path(quiz_folder), s.MakeOutput(),
               s.MakeInput(), main);
  form.file_name_ = file;
  if (g_lastPosition == QPoint(-1, -1)) {
    const QRect around = main ? main->frameGeometry() : form.screen()->availableGeometry();
    // On the first call the form is centred over the active window, or over the screen when there
    // is none. With a frame centre of (800, 500), a 770 by 507 form moves to (415, 247).
    form.move(around.center() - QPoint(form.width() / 2, form.height() / 2));
  } else {
    form.move(g_lastPosition);
  }
  form.exec();
  // The position is kept for this run of the program, so the next editor opens where this one
  // closed.
  g_lastPosition = form.pos();
  return form.saved_;
}

}  // namespace zv
