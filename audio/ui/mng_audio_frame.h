#pragma once
// TMngAudioFrame: the sound panel of one quiz item. It manages exactly one MP3 file named by its owner:
// records into it, imports a WAV or MP3 file into it, fills it with speech of the item's text, plays it
// with a progress bar that seeks when clicked, opens it in the audio editor and removes it. The item's
// file is only ever replaced by a whole new sound; every failure keeps the old one and says so.

#include <QElapsedTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace zv {

class KAudioPlayer;
class WaveFileRecorder;

// The play progress bar inside its outline; a click seeks.
class TPlayOutline : public QWidget {
  Q_OBJECT

 public:
  explicit TPlayOutline(QWidget* parent);
  std::int64_t Tag = 0;  // the clip's size in the player's units
  int BarWidth = 0;
  std::function<void(int x)> OnClick;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
};

class TMngAudioFrame : public QWidget {
  Q_OBJECT

 public:
  enum Page { kNoAudio = 0, kRecording = 1, kPlay = 2, kPlaying = 3, kConverting = 4 };

  explicit TMngAudioFrame(QWidget* parent = nullptr);
  ~TMngAudioFrame() override;

  // Clears the file, the states and the text provider; shows "No Audio".
  void Initialize();
  // The file this panel manages; shows the page for it.
  void SetAudioFile(const std::filesystem::path& file);
  const std::filesystem::path& AudioFile() const { return file_name_; }
  // Page 2 and the duration when the file exists, else page 0.
  void UpdatePage();
  // Names the item in messages ("Question 3"); the file name when not set.
  void SetItemCaption(const QString& caption) { caption_ = caption; }
  // The folder for the temporary files ("rec.wav", "tts.wav"); the quiz working folder when not set.
  void SetWorkFolder(const std::filesystem::path& folder) { work_folder_ = folder; }

  // Gives the item's speech text (8-bit speech markup (system code page)); left unchanged when there is none.
  std::function<void(std::string& text)> TextProvider;

  int CurrentPage() const;
  bool Recording() const { return recording_; }
  bool Playing() const { return playing_; }
  // The window that holds the recording or playing controls while they run.
  QWidget* FloatingWindow() const { return floating_; }

  QToolButton *btStartRec, *btOpen, *btTTS, *btEndRec, *btPlay, *btRemove, *btEdit, *btStopPlay;
  QLabel *lbTime, *lbTimeElapsed;
  QWidget* shRec;
  TPlayOutline* shPlayOutline;
  QTimer* TimerTime;

  void btStartRecClick();
  void btEndRecClick();
  void btPlayClick();
  void btStopPlayClick();
  void btOpenClick();
  void btTTSClick();
  void btEditClick();
  void btRemoveClick();
  void shPlayOutlineMouseDown(int x);
  void TimerTimeTimer();
  // Brings a sound file into the managed file at the rate; true when it was replaced.
  bool ImportAudioFile(const std::filesystem::path& source, std::uint16_t rate);

 private:
  std::filesystem::path WorkFile(const char* name) const;
  QString ItemName() const;
  void Fail(const QString& text, const QString& text2);
  void ShowPage(Page page);
  void Float(QWidget* panel);
  void Unfloat(QWidget* panel, int page);
  void PumpDevices();
  void OnLevel(int percent);
  void OnPlayProgress(std::int64_t position, std::int64_t total);

  std::filesystem::path file_name_, work_folder_;
  QString caption_;
  QStackedWidget* pages_;
  QWidget *p_recording_, *p_playing_;
  QWidget* floating_ = nullptr;
  QTimer* device_timer_;
  std::unique_ptr<WaveFileRecorder> recorder_;
  std::unique_ptr<KAudioPlayer> player_;
  QElapsedTimer started_;
  bool recording_ = false, playing_ = false;
};

}  // namespace zv
