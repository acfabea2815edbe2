#pragma once
// TMediaPanel: the Media tab of the question panel. It attaches one medium to the current question
// (a picture, an FLV video or a Flash movie) under the question's media file name, previews it,
// reads a video's size and length, takes a screenshot as the picture, opens the picture enlarged
// and edits the click area of a click-map question. Every change marks the quiz modified.
//
// The video preview plays the question's FLV file in "flvplayer.swf" of the data tree's Misc folder,
// on a player control created for as long as it plays. The movie asks for the file's address and
// the starting volume and reports the end of the stream through the external interface; the file
// is made reachable to it alone, and only while it plays.

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

#include "document/model/question.h"
#include "widgets/flash/flash_control.h"

class QCheckBox;
class QLabel;
class QSlider;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace zv {

class TQuiz;

class TMediaPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TMediaPanel(QWidget* parent = nullptr);
  ~TMediaPanel() override;

  // The question panel shows `question` of `quiz` (either may be null): the video options, the
  // video's size, the preview and the buttons follow it. Writes nothing.
  void ShowQuestion(TQuiz* quiz, TQuestion* question);

  // Attaches the file as the question's medium: the old one goes first, then by the extension a
  // video (copied, its size and length read), a Flash movie (copied) or a picture (kept as JPEG).
  void OpenMediaFile(const QString& file);
  void btQMediaLoadClick();
  void btQMediaRemoveClick();
  void btQImageShotClick();
  void btQImageHotspotClick();
  void btQImageScaleClick();
  void imgQImageDblClick();

  void ShowMediaPreview();
  void UpdateMediaButtons();
  void ShowVideoInfo();

  // The video preview on or off; nothing happens when it already is in the state asked for.
  void SetVideoPlaying(bool on);
  bool IsVideoPlaying() const { return player_ != nullptr; }
  void btQMediaPlayClick();
  // A call of the preview movie to the host (an external-interface <invoke>): answers it.
  void VideoPlayerCall(const QString& request);
  // Pauses or goes on with the preview (a click on it).
  void PlayVideo();
  // Sends the volume (0..100) to the preview.
  void SetVideoVolume(int volume);
  // Saves what the preview shows as the video's thumbnail, then shows the preview picture again.
  void TimerFLVThumbTimer();
  // The preview's control while it plays, else null.
  FlashControl* VideoPlayer() const { return player_; }

  // "320x240" with " %2d:%2d" (minutes, seconds) appended for a positive duration.
  static QString VideoInfoText(int width, int height, int duration);
  // Where the preview picture goes in a preview panel of `panel`: at (4, 4), its own size when it
  // fits the panel less 8 pixels, else the panel less 8 pixels (the picture then scaled into it).
  static QRect PreviewImageRect(QSize picture, QSize panel);
  // 1 for ".flv", 2 for ".swf" (any letter case), else 0 (a picture).
  static TMediaType MediaTypeForFile(const QString& file);
  // The picture with the click area drawn on it: translucent green inside a stippled red frame.
  static QImage DrawClickArea(QImage picture, const TClickArea& area);

  // Replaceable for tests: the file chooser (empty when cancelled), the yes/no question, the
  // screenshot and the dialogs opened from the preview.
  std::function<QString(const QString& filter)> ChooseFile;
  std::function<bool(const QString& text)> Ask;
  std::function<bool(QImage& shot)> TakeShot;
  std::function<void(const QString& caption, const std::filesystem::path& file, TClickArea& area)> EditClickMap;
  std::function<void(const QString& caption, const std::filesystem::path& file)> ViewImage;
  // Creates the preview's player control; the program's control unless a test hands in another.
  FlashControlFactory CreatePlayer;

  QLabel* pQMediaPrev = nullptr;
  QLabel* imgQImage = nullptr;
  QToolButton* btQMediaLoad = nullptr;
  QToolButton* btQImageShot = nullptr;
  QToolButton* btQMediaRemove = nullptr;
  QToolButton* btQImageScale = nullptr;
  QToolButton* btQImageHotspot = nullptr;
  QToolButton* btQMediaPlay = nullptr;
  // One-shot, 1200 ms after a video was opened: the thumbnail is taken.
  QTimer* TimerFLVThumb = nullptr;
  QStackedWidget* pgcQMedia = nullptr;
  QLabel* lbQFLVInfo = nullptr;
  QCheckBox* ckQFLVAutoPlay = nullptr;
  QCheckBox* ckQFLVShowControls = nullptr;
  QCheckBox* ckQFLVMute = nullptr;
  QSlider* tkQFLVVolume = nullptr;
  QCheckBox* ckQFLVNewWindow = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ResetClickArea();
  void Changed();
  QString QuestionCaption(const char* what) const;
  int VideoVolume() const;
  void OfferPlayerAnswers();
  std::filesystem::path ThumbFileName() const;

  TQuiz* quiz_ = nullptr;
  TQuestion* question_ = nullptr;
  bool filling_ = false;
  FlashControl* player_ = nullptr;
  QString video_url_;  // the address the preview movie reaches the video file at, while it plays
};

}  // namespace zv
