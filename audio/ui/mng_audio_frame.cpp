/*
 * Shows one of five stacked pages for a single managed audio file and runs the work behind their
 * buttons. While recording or playing, the running page's panel moves into a frameless,
 * application-modal window over the frame. A 10 ms timer pumps the recorder or player, whose
 * callbacks redraw the level bar or the play outline. Imports, recordings and speech all end in
 * UpdatePage, which picks the page by whether the file exists and starts the single-shot TimerTime
 * that writes the MP3 duration into the time labels. Each start handler returns early while
 * recording_ or playing_ is set.
 */
#include "audio/ui/mng_audio_frame.h"

// In this file, in order: panel helpers and the level bar; the play outline; building the frame,
// its pages and the floating window of running controls; then, each under its "----" line:
// recording, bringing a file in (import, open, text to speech), playing, and edit, remove, duration.

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include "audio/audio_file.h"
#include "audio/audio_player.h"
#include "audio/audio_status.h"
#include "audio/mp3_decoder.h"
#include "audio/sample_engine.h"
#include "audio/sound_import.h"
#include "audio/speech_batch.h"
#include "audio/ui/audio_icons.h"
#include "audio/ui/sound_services.h"
#include "audio/wave_recorder.h"
#include "document/environment/folders.h"
#include "platform/strings.h"
#include "widgets/tool_btn.h"

namespace zv {

namespace {

constexpr int kPanelWidth = 175, kPanelHeight = 22, kLevelWidth = 93, kOutlineWidth = 141;

QString Str(Msg id, std::initializer_list<std::string_view> args = {}) {
  return QString::fromStdString(args.size() == 0 ? std::string(Text(id)) : TextF(id, args));
}

QToolButton* PanelButton(QWidget* parent, AudioIcon icon, const QString& hint) {
  return AudioToolButton(parent, icon, hint, 22, 20);
}

// A white lowered panel with its controls in a row.
QWidget* WhitePanel(QWidget* parent, QHBoxLayout*& row) {
  // row is set to the new panel's layout. Each call overwrites it, so the caller must fill one
  // panel before making the next.
  auto* panel = new QFrame(parent);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);
  panel->setAutoFillBackground(true);
  QPalette pal = panel->palette();
  pal.setColor(QPalette::Window, Qt::white);
  panel->setPalette(pal);
  panel->setFixedSize(kPanelWidth, kPanelHeight + 2);
  row = new QHBoxLayout(panel);
  row->setContentsMargins(1, 0, 4, 0);
  row->setSpacing(1);
  return panel;
}

QWidget* AddPage(QStackedWidget* pages, QWidget* panel) {
  // Page indices follow the order of AddPage calls, so the constructor must add the pages in the
  // order of the Page enum.
  auto* page = new QWidget(pages);
  auto* lay = new QHBoxLayout(page);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(panel, 0, Qt::AlignLeft | Qt::AlignTop);
  pages->addWidget(page);
  return page;
}

// A colour bar inside a one-pixel outline.
class LevelBar final : public QWidget {
 public:
  LevelBar(QWidget* parent, QColor color) : QWidget(parent), color_(color) { setFixedSize(kLevelWidth + 2, 10); }
  int level = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // level is a pixel width from 0 to kLevelWidth, set by OnLevel; the fill starts inside the
    // one-pixel outline.
    p.fillRect(QRect(1, 1, level, height() - 2), color_);
  }

 private:
  QColor color_;
};

}  // namespace

TPlayOutline::TPlayOutline(QWidget* parent) : QWidget(parent) {
  setFixedSize(kOutlineWidth, 10);
  setCursor(Qt::PointingHandCursor);
}

void TPlayOutline::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(QColor(128, 128, 128));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.fillRect(QRect(1, 1, BarWidth, height() - 2), QColor(0, 64, 128));
}

// Passes x in the outline's own coordinates; shPlayOutlineMouseDown turns it into a player
// position.
void TPlayOutline::mousePressEvent(QMouseEvent* e) {
  if (OnClick) OnClick(e->position().toPoint().x());
}

TMngAudioFrame::TMngAudioFrame(QWidget* parent) : QWidget(parent) {
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  lay->addWidget(pages_);
  QHBoxLayout* row;

  QWidget* p0 = WhitePanel(this, row);
  btStartRec = PanelButton(p0, AudioIcon::Record, tr("Record"));
  btOpen = PanelButton(p0, AudioIcon::Import, tr("Import"));
  btTTS = PanelButton(p0, AudioIcon::Speech, tr("Text-to-Speech"));
  row->addWidget(btStartRec);
  row->addWidget(btOpen);
  row->addWidget(btTTS);
  row->addSpacing(6);
  row->addWidget(new QLabel(tr("No Audio"), p0));
  row->addStretch();
  AddPage(pages_, p0);

  // The recording and playing panels are kept as members because Float moves them out of their
  // pages.
  p_recording_ = WhitePanel(this, row);
  btEndRec = PanelButton(p_recording_, AudioIcon::Stop, tr("Stop"));
  shRec = new LevelBar(p_recording_, QColor(0, 128, 64));
  lbTimeElapsed = new QLabel(QStringLiteral("00:00:000"), p_recording_);
  row->addWidget(btEndRec);
  row->addWidget(shRec);
  row->addWidget(lbTimeElapsed);
  row->addStretch();
  AddPage(pages_, p_recording_);

  QWidget* p2 = WhitePanel(this, row);
  btPlay = PanelButton(p2, AudioIcon::Play, tr("Play"));
  btRemove = PanelButton(p2, AudioIcon::Remove, tr("Remove"));
  btEdit = PanelButton(p2, AudioIcon::Edit, tr("Edit"));
  lbTime = new QLabel(QStringLiteral("00:00:000"), p2);
  row->addWidget(btPlay);
  row->addWidget(btRemove);
  row->addWidget(btEdit);
  row->addSpacing(6);
  row->addWidget(lbTime);
  row->addStretch();
  AddPage(pages_, p2);

  p_playing_ = WhitePanel(this, row);
  btStopPlay = PanelButton(p_playing_, AudioIcon::Stop, tr("Stop"));
  shPlayOutline = new TPlayOutline(p_playing_);
  row->addWidget(btStopPlay);
  row->addWidget(shPlayOutline);
  row->addStretch();
  AddPage(pages_, p_playing_);

  QWidget* p4 = WhitePanel(this, row);
  row->addSpacing(6);
  row->addWidget(new QLabel(tr("Converting ..."), p4));
  row->addStretch();
  AddPage(pages_, p4);
  setFixedHeight(kPanelHeight + 2);
  setMinimumWidth(kPanelWidth);

  // TimerTime fires once, 10 ms after each start; device_timer_ repeats every 10 ms until it is
  // stopped.
  TimerTime = new QTimer(this);
  TimerTime->setInterval(10);
  TimerTime->setSingleShot(true);
  device_timer_ = new QTimer(this);
  device_timer_->setInterval(10);
  connect(TimerTime, &QTimer::timeout, this, [this] { TimerTimeTimer(); });
  connect(device_timer_, &QTimer::timeout, this, [this] { PumpDevices(); });
  connect(btStartRec, &QToolButton::clicked, this, [this] { btStartRecClick(); });
  connect(btEndRec, &QToolButton::clicked, this, [this] { btEndRecClick(); });
  connect(btPlay, &QToolButton::clicked, this, [this] { btPlayClick(); });
  connect(btStopPlay, &QToolButton::clicked, this, [this] { btStopPlayClick(); });
  connect(btOpen, &QToolButton::clicked, this, [this] { btOpenClick(); });
  connect(btTTS, &QToolButton::clicked, this, [this] { btTTSClick(); });
  connect(btEdit, &QToolButton::clicked, this, [this] { btEditClick(); });
  connect(btRemove, &QToolButton::clicked, this, [this] { btRemoveClick(); });
  shPlayOutline->OnClick = [this](int x) { shPlayOutlineMouseDown(x); };
  Initialize();
}

TMngAudioFrame::~TMngAudioFrame() {
  // Playback stops through the normal path. A recording is dropped by resetting the recorder
  // instead of going through btEndRecClick, so nothing is imported. floating_ has no parent, so it
  // must be deleted here.
  if (playing_) btStopPlayClick();
  if (recording_) {
    recording_ = false;
    recorder_.reset();
  }
  delete floating_;
}

void TMngAudioFrame::Initialize() {
  file_name_.clear();
  recording_ = playing_ = false;
  recorder_.reset();
  player_.reset();
  TextProvider = nullptr;
  ShowPage(kNoAudio);
}

void TMngAudioFrame::SetAudioFile(const std::filesystem::path& file) {
  file_name_ = file;
  UpdatePage();
}

void TMngAudioFrame::UpdatePage() {
  // A running recording or playing page is left alone. The error_code overload makes a missing or
  // unreadable path show page 0 instead of throwing.
  if (recording_ || playing_) return;
  std::error_code ec;
  if (!file_name_.empty() && std::filesystem::is_regular_file(file_name_, ec)) {
    ShowPage(kPlay);
    TimerTime->start();
  } else {
    ShowPage(kNoAudio);
  }
}

int TMngAudioFrame::CurrentPage() const { return pages_->currentIndex(); }

void TMngAudioFrame::ShowPage(Page page) {
  pages_->setCurrentIndex(page);
  // repaint paints at once. btTTSClick relies on this to show the converting page before its
  // conversion runs inside the same call.
  pages_->repaint();
}

std::filesystem::path TMngAudioFrame::WorkFile(const char* name) const {
  // The folders are tried in order: the set work folder, then the open quiz folder when it is
  // non-empty, then the managed file's folder. With neither of the first two set, the file
  // /q/a.mp3 gives /q/rec.wav.
  if (!work_folder_.empty()) return work_folder_ / name;
  if (const std::string& quiz_folder = AppFolders().OpenQuizFolder; !quiz_folder.empty()) {
    return std::filesystem::path(quiz_folder) / name;
  }
  return file_name_.parent_path() / name;
}

QString TMngAudioFrame::ItemName() const {
  return caption_.isEmpty() ? QString::fromStdString(file_name_.filename().string()) : caption_;
}

void TMngAudioFrame::Fail(const QString& text, const QString& text2) {
  AudioServices().ShowMsg(kMsgError, text, text2);
}

// The running controls move into a small window of their own over the panel; the other windows wait.
void TMngAudioFrame::Float(QWidget* panel) {
  delete floating_;
  // Any earlier floating window is deleted first. Having no parent makes the new one a top-level
  // window, and application modality blocks input to the other windows while it is open.
  floating_ = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  floating_->setWindowModality(Qt::ApplicationModal);
  floating_->setAutoFillBackground(true);
  QPalette pal = floating_->palette();
  pal.setColor(QPalette::Window, Qt::white);
  floating_->setPalette(pal);
  // The position is read before the panel moves, so the window opens where the panel stood.
  const QPoint at = pages_->mapToGlobal(QPoint(0, 0));
  panel->setParent(floating_);
  panel->move(0, 0);
  panel->show();
  floating_->setGeometry(QRect(at, panel->size()));
  floating_->show();
  floating_->repaint();
}

void TMngAudioFrame::Unfloat(QWidget* panel, int page) {
  // The panel goes back into its own page's layout before the window goes away, so it is not
  // deleted with the window.
  if (QWidget* host = pages_->widget(page)) {
    panel->setParent(host);
    host->layout()->addWidget(panel);
    panel->show();
  }
  if (floating_) {
    floating_->close();
    // deleteLater is used rather than delete because Unfloat runs from the clicked signal of a
    // stop button that lives inside this window.
    floating_->deleteLater();
    floating_ = nullptr;
  }
}

void TMngAudioFrame::PumpDevices() {
  if (recorder_) recorder_->Pump();
  if (player_) player_->Pump();
}

// ---- Recording.

void TMngAudioFrame::btStartRecClick() {
  if (recording_ || playing_ || file_name_.empty()) return;
  // A managed file is required because the recording is imported into it. With no input, or an
  // unavailable one, the message carries the input's error text, or nothing when there is no
  // input.
  std::unique_ptr<WaveInput> input = AudioServices().MakeInput();
  if (!input || !input->Available()) {
    Fail(Str(Msg::SndCannotRecord, {ItemName().toStdString()}),
         Str(Msg::SndNoDevice, {input ? input->ErrorText() : std::string()}));
    return;
  }
  recorder_ = std::make_unique<WaveFileRecorder>(std::move(input));
  recorder_->OnLevel = [this](int percent) { OnLevel(percent); };
  const std::filesystem::path wav = WorkFile("rec.wav");
  std::error_code ec;
  // Any earlier rec.wav is removed first; the error_code form ignores its absence.
  std::filesystem::remove(wav, ec);
  if (!recorder_->Start(wav)) {
    // The error text is read before reset destroys the recorder.
    const std::string why = recorder_->ErrorText();
    recorder_.reset();
    Fail(Str(Msg::SndCannotRecord, {ItemName().toStdString()}), Str(Msg::SndNoDevice, {why}));
    return;
  }
  // recording_ is set only once Start has succeeded, so a failed start leaves the frame idle.
  recording_ = true;
  static_cast<LevelBar*>(shRec)->level = 0;
  started_.start();
  lbTimeElapsed->setText(QStringLiteral("00:00:000"));
  ShowPage(kRecording);
  Float(p_recording_);
  device_timer_->start();
}

void TMngAudioFrame::OnLevel(int percent) {
  // Example: 50 percent fills 50*93/100 = 46 pixels. Both time labels get the elapsed time.
  static_cast<LevelBar*>(shRec)->level = percent * kLevelWidth / 100;
  shRec->update();
  const QString t = QString::fromStdString(FormatTime(started_.elapsed()));
  lbTimeElapsed->setText(t);
  lbTime->setText(t);
}

void TMngAudioFrame::btEndRecClick() {
  if (!recording_) return;
  recording_ = false;
  device_timer_->stop();
  const bool written = recorder_->Stop();
  const std::string why = recorder_->ErrorText();
  recorder_.reset();
  // The panel is put back first, so the application-modal floating window is gone before the
  // import opens its progress window.
  Unfloat(p_recording_, kRecording);
  const std::filesystem::path wav = WorkFile("rec.wav");
  if (written)
    ImportAudioFile(wav, kImportRate);
  else
    Fail(Str(Msg::SndCannotRecord, {ItemName().toStdString()}), QString::fromStdString(why));
  std::error_code ec;
  // rec.wav is removed whether or not the import succeeded.
  std::filesystem::remove(wav, ec);
  UpdatePage();
}

// ---- Bringing a file in.

bool TMngAudioFrame::ImportAudioFile(const std::filesystem::path& source, std::uint16_t rate) {
  SoundImport r;
  {
    // The progress window lives only inside these braces, so it is closed before any message
    // shows. Each callback passes the percent on and reports the window's cancel state back.
    std::unique_ptr<SoundProgressWindow> progress = AudioServices().MakeProgress();
    r = ImportSoundFile(source, file_name_, rate, [&progress](std::uint16_t percent, bool& cancel) {
      progress->SetPosition(percent);
      cancel = progress->IsCancelled();
    });
  }
  const QString title = Str(Msg::SndCannotImport, {ItemName().toStdString()});
  switch (r.Result) {
    case SoundImportResult::Done:
      break;
    case SoundImportResult::Missing:
      // Missing returns with no message and no UpdatePage; every other result falls through to
      // UpdatePage.
      return false;
    case SoundImportResult::Unsupported:
      Fail(title, Str(Msg::SndUnsupportedFile));
      break;
    case SoundImportResult::TooLong:
      Fail(title, QString::fromStdString(ClipTooLongText(rate)));
      break;
    case SoundImportResult::Failed:
      // A WAV of a kind the converter does not read (24- or 32-bit, float, compressed) is common:
      // say which ones can be brought in rather than give a bare status number.
      if (r.Status == kWavNotSupported &&
          QString::fromStdString(source.extension().string()).compare(".wav", Qt::CaseInsensitive) == 0)
        Fail(title, Str(Msg::SndWavNotSupported));
      else
        Fail(title, Str(Msg::SndConvertFailed, {std::to_string(r.Status)}));
      break;
  }
  UpdatePage();
  return r.Result == SoundImportResult::Done;
}

void TMngAudioFrame::btOpenClick() {
  // A managed file name is required as the import target; an empty choice does nothing.
  if (recording_ || playing_ || file_name_.empty()) return;
  const QString file = AudioServices().ChooseFile(
      this, tr("Sound Files(*.wav;*.mp3) (*.wav *.mp3);;MP3 Audio File(*.mp3) (*.mp3);;Windows Audio File(*.wav) "
               "(*.wav)"));
  if (file.isEmpty()) return;
  if (ImportAudioFile(file.toStdString(), kImportRate)) TimerTime->start();
}

void TMngAudioFrame::btTTSClick() {
  if (!TextProvider || recording_ || playing_ || file_name_.empty()) return;
  std::string text;
  TextProvider(text);
  // TextProvider may leave text unchanged, so an empty or blank text stops here, before the
  // converting page shows.
  if (QString::fromStdString(text).trimmed().isEmpty()) return;
  ShowPage(kConverting);
  int status = 0;
  SpeakResult r;
  {
    std::unique_ptr<SoundProgressWindow> progress = AudioServices().MakeProgress();
    r = SpeakIntoMp3(
        text, WorkFile("tts.wav"), file_name_, AudioServices().Speak,
        [&progress](std::uint16_t percent, bool& cancel) {
          progress->SetPosition(percent);
          cancel = progress->IsCancelled();
        },
        &status);
  }
  UpdatePage();
  // Only the two failure results raise a message. status, filled through its pointer by
  // SpeakIntoMp3, is shown only for an encoding failure.
  if (r == SpeakResult::SpeechFailed)
    Fail(Str(Msg::SndCannotSpeak, {ItemName().toStdString()}), Str(Msg::SndSpeechFailed));
  else if (r == SpeakResult::EncodeFailed)
    Fail(Str(Msg::SndCannotSpeak, {ItemName().toStdString()}), Str(Msg::SndEncodeFailed, {std::to_string(status)}));
}

// ---- Playing.

void TMngAudioFrame::btPlayClick() {
  std::error_code ec;
  if (playing_ || recording_ || !std::filesystem::is_regular_file(file_name_, ec)) return;
  player_ = std::make_unique<KAudioPlayer>(AudioServices().MakeOutput());
  // A non-zero status from Open is shown as a number and leaves the frame idle.
  if (const int st = player_->Open(file_name_); st != 0) {
    player_.reset();
    Fail(Str(Msg::SndCannotPlay, {ItemName().toStdString()}), Str(Msg::SndConvertFailed, {std::to_string(st)}));
    return;
  }
  // playing_ is set before Play so that the progress callback and btStopPlayClick see the running
  // state. On a Play failure, btStopPlayClick puts the panel back and drops the player after the
  // error text has been read.
  playing_ = true;
  shPlayOutline->BarWidth = 0;
  ShowPage(kPlaying);
  Float(p_playing_);
  if (player_->Play([this](std::int64_t pos, std::int64_t total) { OnPlayProgress(pos, total); }) != 0) {
    const std::string why = player_->Output().ErrorText();
    btStopPlayClick();
    Fail(Str(Msg::SndCannotPlay, {ItemName().toStdString()}), Str(Msg::SndNoDevice, {why}));
    return;
  }
  // The timer starts only if playback was not stopped in the meantime.
  if (playing_) device_timer_->start();
}

void TMngAudioFrame::OnPlayProgress(std::int64_t position, std::int64_t total) {
  if (position == -1 && total == -1) {
    // The end of the file arrives inside the player's own call: stop once it has returned.
    QTimer::singleShot(0, this, [this] { btStopPlayClick(); });
    return;
  }
  if (total <= 0) return;
  // Example: an outline 141 wide has 139 inner pixels, so position 500 of 1000 fills 69. total is
  // kept in Tag for seeking.
  shPlayOutline->BarWidth = static_cast<int>(position * (shPlayOutline->width() - 2) / total);
  shPlayOutline->Tag = total;
  shPlayOutline->update();
}

void TMngAudioFrame::shPlayOutlineMouseDown(int x) {
  if (!playing_ || !player_) return;
  // Scales x+2 by Tag over the outline width. Example: x 69 on width 141 with Tag 1000 gives
  // 71*1000/141 = 503, which is then clamped into Seek's 32-bit range.
  const std::int64_t at = (static_cast<std::int64_t>(x) + 2) * shPlayOutline->Tag / shPlayOutline->width();
  player_->Seek(static_cast<std::uint32_t>(std::clamp<std::int64_t>(at, 0, UINT32_MAX)));
}

void TMngAudioFrame::btStopPlayClick() {
  if (!playing_) return;
  playing_ = false;
  device_timer_->stop();
  if (player_) player_->Stop();
  player_.reset();
  Unfloat(p_playing_, kPlaying);
  // kPlay is shown first, and UpdatePage then moves to page 0 if the file is gone.
  ShowPage(kPlay);
  UpdatePage();
}

// ---- Edit, remove, duration.

void TMngAudioFrame::btEditClick() {
  if (recording_ || playing_) return;
  // EditFile is optional; a true result from it reads the duration again.
  if (AudioServices().EditFile && AudioServices().EditFile(file_name_)) TimerTime->start();
}

void TMngAudioFrame::btRemoveClick() {
  if (recording_ || playing_) return;
  // Only an answer of 1 goes on. A failed remove is ignored, and page 0 shows anyway.
  if (AudioServices().ShowMsg(kMsgQuestion, Str(Msg::SndRemoveQuestion), QString()) != 1) return;
  std::error_code ec;
  std::filesystem::remove(file_name_, ec);
  ShowPage(kNoAudio);
}

void TMngAudioFrame::TimerTimeTimer() {
  TimerTime->stop();
  Mp3Info info;
  // A file that ReadMp3Info cannot read shows a duration of 0.
  const QString t = QString::fromStdString(FormatTime(ReadMp3Info(file_name_, info) ? info.DurationMs : 0));
  lbTime->setText(t);
  lbTimeElapsed->setText(t);
}

}  // namespace zv
