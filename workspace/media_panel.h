#pragma once
// TMediaPanel: the Media tab of the question panel. It attaches one medium to the current question
// (a picture, an FLV video or a Flash movie) under the question's media file name, previews it,
// reads a video's size and length, takes a screenshot as the picture, opens the picture enlarged
// and edits the click area of a click-map question. Every change marks the quiz modified.

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

#include "document/question.h"

class QCheckBox;
class QLabel;
class QSlider;
class QStackedWidget;
class QToolButton;

namespace zv {

class TQuiz;

class TMediaPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TMediaPanel(QWidget* parent = nullptr);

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

  // "320x240" with " %2d:%2d" (minutes, seconds) appended for a positive duration.
  static QString VideoInfoText(int width, int height, int duration);
  // Where the preview picture goes in a preview panel of `panel`: at (4, 4), its own size when it
  // fits the panel less 8 pixels, else the panel less 8 pixels (the picture then scaled into it).
  static QRect PreviewImageRect(QSize picture, QSize panel);
  // 1 for ".flv", 2 for ".swf" (any letter case), else 0 (a picture).
  static int MediaTypeForFile(const QString& file);
  // The picture with the click area drawn on it: translucent green inside a stippled red frame.
  static QImage DrawClickArea(QImage picture, const TClickArea& area);

  // Replaceable for tests: the file chooser (empty when cancelled), the yes/no question, the
  // screenshot and the dialogs opened from the preview.
  std::function<QString(const QString& filter)> ChooseFile;
  std::function<bool(const QString& text)> Ask;
  std::function<bool(QImage& shot)> TakeShot;
  std::function<void(const QString& caption, const std::filesystem::path& file, TClickArea& area)> EditClickMap;
  std::function<void(const QString& caption, const std::filesystem::path& file)> ViewImage;

  QLabel* pQMediaPrev = nullptr;
  QLabel* imgQImage = nullptr;
  QToolButton* btQMediaLoad = nullptr;
  QToolButton* btQImageShot = nullptr;
  QToolButton* btQMediaRemove = nullptr;
  QToolButton* btQImageScale = nullptr;
  QToolButton* btQImageHotspot = nullptr;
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

  TQuiz* quiz_ = nullptr;
  TQuestion* question_ = nullptr;
  bool filling_ = false;
};

}  // namespace zv
