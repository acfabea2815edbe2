/*
 * Edits a question's media in a panel: a preview box with the picture or a video thumbnail,
 * buttons to open, capture, remove, scale and edit the click map, and a stacked page of video
 * options written straight into the question. ShowQuestion binds a quiz and a question and
 * refreshes everything. Each edit writes the question, redraws the preview and buttons, and marks
 * the quiz modified through Changed. The video preview puts a Flash player over the preview box
 * and answers its path and volume calls; a single-shot timer grabs the player's image as a
 * thumbnail. Dialogs and the player are reached through function members set in the constructor.
 */
#include "workspace/media_panel.h"

// In this file, in order: building the panel; the question's media shown; loading, removing and
// capturing media; the picture's click area and scale; the preview and the buttons' states; the
// video: its info, the player movie's answers, playing and volume, the thumbnail timer.

#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <system_error>
#include <utility>

#include "document/environment/folders.h"
#include "document/media/flv_probe.h"
#include "document/model/quiz.h"
#include "platform/atomic_file.h"
#include "platform/data_tree.h"
#include "widgets/flash/external_interface.h"
#include "widgets/flash/flash_runtime.h"
#include "widgets/flash/shockwave_flash_ex.h"
#include "widgets/msg_form.h"
#include "workspace/click_map_form.h"
#include "workspace/image_viewer_form.h"
#include "workspace/picture_files.h"
#include "workspace/screenshot_form.h"

namespace zv {

namespace {

// This is the size of the preview box. Pictures are fitted inside it, less a 4-pixel margin on
// each side.
constexpr QSize kPreviewSize(140, 128);
// This is the size of the video player, and of the white placeholder shown while a video has no
// thumbnail file.
constexpr QSize kVideoSize(131, 117);
// This is the delay after a video starts playing before its image is grabbed as the thumbnail.
constexpr int kThumbDelayMs = 1200;
// The player movie, loaded from the misc data folder, plays .flv videos.
constexpr char kVideoPlayerMovie[] = "flvplayer.swf";

QToolButton* MediaButton(const QString& text, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(text);
  // The fixed vertical policy keeps each button at its natural height in the button column.
  b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return b;
}

}  // namespace

TMediaPanel::TMediaPanel(QWidget* parent) : QWidget(parent) {
  pQMediaPrev = new QLabel(tr("no media"), this);
  pQMediaPrev->setFixedSize(kPreviewSize);
  pQMediaPrev->setAlignment(Qt::AlignCenter);
  pQMediaPrev->setStyleSheet(QStringLiteral("QLabel { background: white; border: 1px solid #a0a0a0; }"));
  // The picture label is a child of the preview box and is placed inside it by hand. The event
  // filter catches its double clicks.
  imgQImage = new QLabel(pQMediaPrev);
  imgQImage->setToolTip(tr("Double click to enlarge"));
  imgQImage->setAlignment(Qt::AlignCenter);
  imgQImage->setStyleSheet(QStringLiteral("QLabel { border: 0; }"));
  imgQImage->installEventFilter(this);
  imgQImage->hide();

  btQMediaLoad = MediaButton(tr("Open"), this);
  btQImageShot = MediaButton(tr("Take Screenshot"), this);
  btQMediaRemove = MediaButton(tr("Remove"), this);
  btQImageScale = MediaButton(tr("Scale"), this);
  btQImageScale->setCheckable(true);
  btQImageHotspot = MediaButton(tr("Edit Click Map"), this);
  btQMediaPlay = MediaButton(tr("Play/Stop"), this);
  btQMediaPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  btQMediaPlay->setToolButtonStyle(Qt::ToolButtonIconOnly);
  TimerFLVThumb = new QTimer(this);
  TimerFLVThumb->setSingleShot(true);
  TimerFLVThumb->setInterval(kThumbDelayMs);

  // The pages are, in order, empty, video options, empty. UpdateMediaButtons picks the page by the
  // media type's integer value, clamped to 0..2, so this order must follow TMediaType's values.
  pgcQMedia = new QStackedWidget(this);
  pgcQMedia->addWidget(new QWidget);
  auto* video = new QWidget;
  lbQFLVInfo = new QLabel(video);
  ckQFLVAutoPlay = new QCheckBox(tr("Auto-Play"), video);
  ckQFLVShowControls = new QCheckBox(tr("Show movie controls"), video);
  ckQFLVMute = new QCheckBox(tr("Mute"), video);
  tkQFLVVolume = new QSlider(Qt::Horizontal, video);
  tkQFLVVolume->setRange(0, 100);
  tkQFLVVolume->setValue(100);
  ckQFLVNewWindow = new QCheckBox(tr("Display in a new browser window"), video);
  // The new-window option is loaded and stored with the question, but its checkbox is hidden.
  ckQFLVNewWindow->hide();
  auto* vl = new QGridLayout(video);
  vl->setContentsMargins(0, 0, 0, 0);
  vl->addWidget(lbQFLVInfo, 0, 0, 1, 2);
  vl->addWidget(ckQFLVAutoPlay, 1, 0, 1, 2);
  vl->addWidget(ckQFLVShowControls, 2, 0, 1, 2);
  vl->addWidget(ckQFLVMute, 3, 0, 1, 2);
  auto* lbVolume = new QLabel(tr("Volume"), video);
  lbVolume->setBuddy(tkQFLVVolume);
  vl->addWidget(lbVolume, 4, 0);
  vl->addWidget(tkQFLVVolume, 4, 1);
  vl->addWidget(ckQFLVNewWindow, 5, 0, 1, 2);
  vl->setRowStretch(6, 1);
  pgcQMedia->addWidget(video);
  pgcQMedia->addWidget(new QWidget);

  auto* buttons = new QVBoxLayout;
  for (QToolButton* b : {btQMediaLoad, btQImageShot, btQMediaPlay, btQMediaRemove, btQImageHotspot, btQImageScale}) {
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(pQMediaPrev, 0, Qt::AlignTop);
  layout->addLayout(buttons);
  layout->addWidget(pgcQMedia, 10);
  // Keeps the buttons at their own width while the options page is hidden.
  layout->addStretch(1);

  // The dialogs, the confirmation and the player are reached through these replaceable members
  // rather than called directly.
  ChooseFile = [this](const QString& filter) {
    return QFileDialog::getOpenFileName(this, tr("Open"), QString(), filter);
  };
  // A reply of 1 from the message form counts as yes.
  Ask = [](const QString& text) { return TMsgForm::ShowMsg(TMsgForm::kQuestion, text, QString()) == 1; };
  TakeShot = [this](QImage& shot) { return TTakeShotForm::ExecuteHiding({window()}, shot); };
  EditClickMap = [this](const QString& caption, const std::filesystem::path& file, TClickArea& area) {
    THotspotForm::Execute(caption, file, area, this);
  };
  ViewImage = [this](const QString& caption, const std::filesystem::path& file) {
    TImgViewForm::Execute(caption, file, this);
  };
  CreatePlayer = [](QWidget* parent) -> FlashControl* { return new TShockwaveFlashEx(parent); };

  connect(btQMediaLoad, &QToolButton::clicked, this, &TMediaPanel::btQMediaLoadClick);
  connect(btQMediaRemove, &QToolButton::clicked, this, &TMediaPanel::btQMediaRemoveClick);
  connect(btQImageShot, &QToolButton::clicked, this, &TMediaPanel::btQImageShotClick);
  connect(btQImageHotspot, &QToolButton::clicked, this, &TMediaPanel::btQImageHotspotClick);
  connect(btQImageScale, &QToolButton::clicked, this, &TMediaPanel::btQImageScaleClick);
  connect(btQMediaPlay, &QToolButton::clicked, this, &TMediaPanel::btQMediaPlayClick);
  connect(TimerFLVThumb, &QTimer::timeout, this, &TMediaPanel::TimerFLVThumbTimer);
  // The video options are the question's settings, kept with the project like any other.
  connect(ckQFLVAutoPlay, &QCheckBox::toggled, this, [this](bool on) {
    // While ShowQuestion fills in a question's values, filling_ stops these toggles from writing
    // back or marking the quiz modified.
    if (filling_ || !question_) return;
    question_->MediaAutoPlay = on;
    Changed();
  });
  connect(ckQFLVShowControls, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_ || !question_) return;
    question_->MediaShowControls = on;
    Changed();
  });
  connect(ckQFLVNewWindow, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_ || !question_) return;
    question_->MediaNewWindow = on;
    Changed();
  });
  connect(ckQFLVMute, &QCheckBox::toggled, this, [this](bool on) {
    // The slider's enabling follows the mute box even while filling, before the early return.
    tkQFLVVolume->setEnabled(!on);
    if (filling_ || !question_) return;
    question_->MediaMute = on ? 1 : 0;
    Changed();
    // Muting changes the effective volume to 0, or back to the slider's value, and a running
    // player is sent the new level.
    SetVideoVolume(VideoVolume());
  });
  connect(tkQFLVVolume, &QSlider::valueChanged, this, [this](int value) {
    if (filling_ || !question_) return;
    question_->MediaVolume = value;
    Changed();
    SetVideoVolume(VideoVolume());
  });
  // The panel starts with no question: it is disabled and shows no preview or media buttons.
  ShowQuestion(nullptr, nullptr);
}

// The control goes with its parent; the video's address must not outlive it.
TMediaPanel::~TMediaPanel() {
  if (!video_url_.isEmpty()) UnmountFlashFile(MountedFileToken(video_url_));
}

void TMediaPanel::Changed() {
  if (quiz_) quiz_->SetModified(true);
}

QString TMediaPanel::QuestionCaption(const char* what) const {
  // Captions number questions from 1; with no question the number shows 0.
  return tr("Question %1 - %2").arg(question_ ? question_->GetIndex() + 1 : 0).arg(tr(what));
}

void TMediaPanel::ShowQuestion(TQuiz* quiz, TQuestion* question) {
  // Any playing preview is stopped before switching, so the player never keeps playing a former
  // question's media.
  SetVideoPlaying(false);
  quiz_ = quiz;
  // A question passed without a quiz is treated as no question.
  question_ = quiz ? question : nullptr;
  filling_ = true;
  if (question_) {
    ckQFLVAutoPlay->setChecked(question_->MediaAutoPlay);
    ckQFLVShowControls->setChecked(question_->MediaShowControls);
    ckQFLVNewWindow->setChecked(question_->MediaNewWindow);
    ckQFLVMute->setChecked(question_->MediaMute != 0);
    // A stored volume outside 0..100 is clamped for the slider. Because filling_ is set, the
    // question keeps its stored value until the slider is moved.
    tkQFLVVolume->setValue(std::clamp(question_->MediaVolume, 0, 100));
    tkQFLVVolume->setEnabled(question_->MediaMute == 0);
  }
  filling_ = false;
  setEnabled(question_ != nullptr);
  ShowVideoInfo();
  ShowMediaPreview();
  UpdateMediaButtons();
}

// Only the extension decides, in any case: "clip.FLV" gives Video, "a.swf" gives FlashMovie, and
// anything else, including no extension, gives Picture.
TMediaType TMediaPanel::MediaTypeForFile(const QString& file) {
  const QString ext = QFileInfo(file).suffix().toLower();
  return ext == QStringLiteral("flv")   ? TMediaType::Video
         : ext == QStringLiteral("swf") ? TMediaType::FlashMovie
                                        : TMediaType::Picture;
}

void TMediaPanel::ResetClickArea() {
  if (!question_ || question_->Type != kClickMap) return;
  TClickArea area = question_->ClickArea.value_or(TClickArea{});
  // New media zeroes the rectangle but keeps the Scaled flag. A question with no area yet gets a
  // default one.
  area.Left = area.Top = area.Right = area.Bottom = 0;
  question_->ClickArea = area;
}

void TMediaPanel::OpenMediaFile(const QString& file) {
  // An empty name is what a cancelled file dialog returns; the current media is then kept.
  if (!question_ || file.isEmpty()) return;
  // The preview may be playing the file about to be deleted.
  SetVideoPlaying(false);
  question_->DeleteMedia();
  const std::filesystem::path source = file.toStdString();
  // Click-map questions always take a picture, whatever the file's extension.
  const TMediaType type = question_->Type == kClickMap ? TMediaType::Picture : MediaTypeForFile(file);
  question_->MediaType = type;
  // The target name is read after the new type is set.
  const std::filesystem::path target = question_->GetMediaFileName();
  bool opened_video = false;
  if (type == TMediaType::Picture) {
    // A picture is converted to JPEG at the target name. A video or movie is copied as it is,
    // replacing any file already there.
    ConvertPictureToJpeg(source, target);
  } else {
    std::error_code ec;
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec && type == TMediaType::Video) {
      // These defaults are what gets stored if QueryVideo leaves the values unchanged.
      int width = 320, height = 240, duration = 0;
      QueryVideo(target.string(), width, height, duration);
      question_->MediaWidth = width;
      question_->MediaHeight = height;
      question_->MediaDuration = duration;
      ShowVideoInfo();
      opened_video = true;
    }
  }
  ResetClickArea();
  ShowMediaPreview();
  UpdateMediaButtons();
  Changed();
  // A freshly opened video starts playing, so the timer can grab its thumbnail 1.2 seconds later.
  if (opened_video) {
    SetVideoPlaying(true);
    TimerFLVThumb->start();
  }
}

void TMediaPanel::btQMediaLoadClick() {
  if (!question_) return;
  // The filters list upper-case patterns as well, so matching does not depend on case.
  const QString pictures = tr("All (*.jpg *.gif *.png *.bmp *.JPG *.GIF *.PNG *.BMP)");
  const QString filter =
      question_->Type == kClickMap
          ? pictures
          : tr("All (*.jpg *.gif *.png *.bmp *.flv *.swf *.JPG *.GIF *.PNG *.BMP *.FLV *.SWF);;"
               "Image Files (*.jpg *.gif *.bmp *.png *.JPG *.GIF *.BMP *.PNG);;Flash Video Files (*.flv *.FLV);;"
               "Flash Files (*.swf *.SWF)");
  OpenMediaFile(ChooseFile(filter));
}

void TMediaPanel::btQMediaRemoveClick() {
  // Nothing is removed unless the user answers yes.
  if (!question_ || !Ask(tr("Do you want to remove 'media' ?"))) return;
  SetVideoPlaying(false);
  question_->DeleteMedia();
  ResetClickArea();
  ShowMediaPreview();
  UpdateMediaButtons();
  Changed();
}

void TMediaPanel::btQImageShotClick() {
  if (!question_) return;
  QImage shot;
  // The old media is deleted only once a shot has actually been taken.
  if (TakeShot(shot)) {
    question_->DeleteMedia();
    question_->MediaType = TMediaType::Picture;
    SaveImageAsJpeg(shot, question_->GetMediaFileName());
    ResetClickArea();
  }
  ShowMediaPreview();
  UpdateMediaButtons();
  // Taken or cancelled, the screenshot counts as a change of the question's media.
  Changed();
}

void TMediaPanel::btQImageHotspotClick() {
  // Only a click-map question with picture media has a click map to edit.
  if (!question_ || question_->Type != kClickMap || question_->MediaType != TMediaType::Picture) return;
  TClickArea area = question_->ClickArea.value_or(TClickArea{});
  const TClickArea before = area;
  EditClickMap(QuestionCaption("Click map"), question_->GetMediaFileName(), area);
  question_->ClickArea = area;
  ShowMediaPreview();
  // The edited area is always written back, but the quiz is marked modified only when the area
  // changed.
  if (!(area == before)) Changed();
}

void TMediaPanel::btQImageScaleClick() {
  if (!question_ || question_->Type != kClickMap) return;
  TClickArea area = question_->ClickArea.value_or(TClickArea{});
  // Only Scaled changes, following the checkable button; the rectangle is kept.
  area.Scaled = btQImageScale->isChecked();
  question_->ClickArea = area;
  Changed();
}

void TMediaPanel::imgQImageDblClick() {
  // A double click needs existing picture media. Click-map questions open the click-map editor;
  // other questions open the image viewer.
  if (!question_ || question_->MediaType != TMediaType::Picture || !question_->HasMedia()) return;
  if (question_->Type == kClickMap) {
    btQImageHotspotClick();
  } else {
    ViewImage(QuestionCaption("Image"), question_->GetMediaFileName());
  }
}

// Fits a picture into the box less 4 pixels on each side. With a 140x128 box the room is 132x120.
// A 100x80 picture keeps its size at (4,4). A 300x100 picture gets the whole room, and the caller
// scales it to 132x44 inside that room.
QRect TMediaPanel::PreviewImageRect(QSize picture, QSize panel) {
  const QSize room = panel - QSize(8, 8);
  if (picture.width() > room.width() || picture.height() > room.height()) return QRect(QPoint(4, 4), room);
  return QRect(QPoint(4, 4), picture);
}

QImage TMediaPanel::DrawClickArea(QImage picture, const TClickArea& area) {
  // An empty or inverted rectangle is not drawn, and the picture comes back unchanged.
  if (area.Right <= area.Left || area.Bottom <= area.Top) return picture;
  // The picture is converted to ARGB32 because QPainter cannot paint into some formats, such as
  // indexed ones.
  picture = picture.convertToFormat(QImage::Format_ARGB32);
  QPainter p(&picture);
  const QRect r(area.Left, area.Top, area.Right - area.Left, area.Bottom - area.Top);
  // A translucent green fill goes inside the border. A white line then lies under a red dash of 3
  // on and 2 off, so the border shows on light and dark pictures alike.
  p.fillRect(r.adjusted(1, 1, -1, -1), QColor(0x00, 0x7F, 0x00, 0x32));
  p.setPen(QPen(Qt::white, 1));
  p.drawRect(r.adjusted(0, 0, -1, -1));
  QPen red(Qt::red, 1, Qt::CustomDashLine);
  red.setDashPattern({3, 2});
  p.setPen(red);
  p.drawRect(r.adjusted(0, 0, -1, -1));
  return picture;
}

void TMediaPanel::ShowMediaPreview() {
  // The label is hidden first, so a missing or unreadable file leaves the "no media" text showing.
  imgQImage->hide();
  if (!question_) return;
  const std::filesystem::path file = question_->GetMediaFileName();
  if (!RegularFileExists(file)) return;
  if (question_->MediaType == TMediaType::Picture) {
    QImage picture = LoadPicture(file);
    if (picture.isNull()) return;
    // The click area is drawn on the preview copy only; the media file is not changed.
    if (question_->Type == kClickMap && question_->ClickArea) picture = DrawClickArea(picture, *question_->ClickArea);
    const QRect place = PreviewImageRect(picture.size(), pQMediaPrev->size());
    imgQImage->setGeometry(place);
    // A picture that fits is shown at its own size; a larger one is scaled smoothly, keeping its
    // aspect ratio.
    imgQImage->setPixmap(QPixmap::fromImage(
        place.size() == picture.size() ? picture
                                       : picture.scaled(place.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    imgQImage->show();
  } else if (question_->MediaType == TMediaType::Video) {
    const std::filesystem::path thumb = ThumbFileName();
    // Until the timer has grabbed a thumbnail, a white 131x117 placeholder stands in for it.
    QImage picture = RegularFileExists(thumb) ? LoadPicture(thumb) : QImage();
    if (picture.isNull()) {
      picture = QImage(kVideoSize, QImage::Format_RGB32);
      picture.fill(Qt::white);
    }
    // The thumbnail is centred and limited to the box's size.
    const QSize shown = picture.size().boundedTo(pQMediaPrev->size());
    imgQImage->setGeometry(
        QRect(QPoint((pQMediaPrev->width() - shown.width()) / 2, (pQMediaPrev->height() - shown.height()) / 2), shown));
    imgQImage->setPixmap(QPixmap::fromImage(picture.scaled(shown, Qt::KeepAspectRatio)));
    imgQImage->show();
  }
}

void TMediaPanel::UpdateMediaButtons() {
  const bool has = question_ && question_->HasMedia();
  // With no question the type defaults to Picture, but each visibility below also needs a
  // question, so nothing shows.
  const TMediaType type = question_ ? question_->MediaType : TMediaType::Picture;
  const bool picture = question_ && type == TMediaType::Picture;
  // Open and Take Screenshot are shown only while the media type is Picture.
  btQMediaLoad->setVisible(picture);
  btQImageShot->setVisible(picture);
  // The click-map and scale buttons show only for a click-map question that has a picture.
  const bool click_map = picture && question_->Type == kClickMap && has;
  btQImageHotspot->setVisible(click_map);
  btQImageScale->setVisible(click_map);
  btQImageScale->setChecked(click_map && question_->ClickArea && question_->ClickArea->Scaled);
  btQMediaPlay->setVisible(question_ && (type == TMediaType::Video || type == TMediaType::FlashMovie));
  btQMediaRemove->setVisible(has);
  pgcQMedia->setVisible(has);
  // The options page is chosen by the type's integer value, clamped to the three pages.
  pgcQMedia->setCurrentIndex(std::clamp(static_cast<int>(type), 0, 2));
}

QString TMediaPanel::VideoInfoText(int width, int height, int duration) {
  QString text = QStringLiteral("%1x%2").arg(width).arg(height);
  // The duration in seconds shows as minutes:seconds, each padded to two places with spaces. With
  // a 320x240 size, 125 seconds gives "320x240  2: 5". A zero or negative duration shows the size
  // only.
  if (duration > 0) text += QStringLiteral(" ") + QString::asprintf("%2d:%2d", duration / 60, duration % 60);
  return text;
}

void TMediaPanel::ShowVideoInfo() {
  lbQFLVInfo->setText(question_ ? VideoInfoText(question_->MediaWidth, question_->MediaHeight, question_->MediaDuration)
                                : QString());
}

std::filesystem::path TMediaPanel::ThumbFileName() const {
  // The thumbnail is named after the question's Id in the quiz folder. Both quiz_ and question_
  // must be set; callers check question_, which ShowQuestion keeps null without a quiz.
  return quiz_->QuizFolder / (std::to_string(question_->Id) + "_thumb.jpg");
}

// When muted, the volume is 0 whatever the slider shows.
int TMediaPanel::VideoVolume() const { return ckQFLVMute->isChecked() ? 0 : tkQFLVVolume->value(); }

// The page answers the movie's calls at once from the replies offered beforehand, so they are kept
// current: the movie may ask before the host hears of the call.
void TMediaPanel::OfferPlayerAnswers() {
  // Only the real Flash control takes offered replies. A player made by a replaced CreatePlayer is
  // answered only through VideoPlayerCall.
  auto* real = qobject_cast<TShockwaveFlashEx*>(player_);
  if (!real) return;
  real->OfferFunction(QStringLiteral("getFLVPath"), ValueToXml(video_url_));
  real->OfferFunction(QStringLiteral("getFLVInitialSoundLevel"), ValueToXml(double(VideoVolume())));
  real->OfferFunction(QStringLiteral("setEndofStream"), ValueToXml(0.0));
}

void TMediaPanel::SetVideoPlaying(bool on) {
  // A call asking for the current state does nothing, so a stop with no player never touches a
  // null player.
  if (on == IsVideoPlaying()) return;
  if (on) {
    if (!question_) return;
    const std::filesystem::path media = question_->GetMediaFileName();
    // A Flash movie question plays its movie itself; the video player could not play it.
    const bool own_movie = question_->MediaType == TMediaType::FlashMovie;
    // The video player lives in the data tree and the video in the quiz's folder: the video alone is
    // made reachable to it, by an address of its own.
    video_url_ = !own_movie && RegularFileExists(media) ? MountFlashFile(media) : QString();
    // The player is a child of the preview box, centred over it.
    player_ = CreatePlayer(pQMediaPrev);
    player_->setFixedSize(kVideoSize);
    player_->move((pQMediaPrev->width() - kVideoSize.width()) / 2, (pQMediaPrev->height() - kVideoSize.height()) / 2);
    // The signals are connected and the replies offered before the movie is set, so the movie's
    // first calls are heard.
    connect(player_, &FlashControl::OnFlashCall, this, &TMediaPanel::VideoPlayerCall);
    connect(player_, &FlashControl::OnClick, this, &TMediaPanel::PlayVideo);
    OfferPlayerAnswers();
    // A Flash movie plays the question's own file. A video plays through the player movie, which
    // asks for the video's address through getFLVPath.
    player_->SetMovie(own_movie ? QString::fromStdString(media.string())
                                : QString::fromStdString(ResolveDataPath(AppFolders().MiscFolder + kVideoPlayerMovie)));
    player_->show();
    player_->raise();
    btQMediaPlay->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
  } else {
    // The call that ends the preview may come from the control itself, so it goes once that is over.
    FlashControl* player = std::exchange(player_, nullptr);
    // Once disconnected, the player can send no more calls or clicks to this panel. deleteLater
    // frees it after control returns to the event loop.
    player->disconnect(this);
    player->Stop();
    player->hide();
    player->deleteLater();
    if (!video_url_.isEmpty()) UnmountFlashFile(MountedFileToken(video_url_));
    video_url_.clear();
    btQMediaPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  }
}

void TMediaPanel::btQMediaPlayClick() { SetVideoPlaying(!IsVideoPlaying()); }

void TMediaPanel::VideoPlayerCall(const QString& request) {
  InvokeCall call;
  if (!player_ || !ParseInvokeRequest(request, call)) return;
  // At end of stream, 0 is returned and the preview is stopped.
  if (call.Function == u"setEndofStream") {
    player_->SetReturnValue(ValueToXml(0.0));
    SetVideoPlaying(false);
  } else if (call.Function == u"getFLVInitialSoundLevel") {
    player_->SetReturnValue(ValueToXml(double(VideoVolume())));
  } else if (call.Function == u"getFLVPath") {
    player_->SetReturnValue(ValueToXml(video_url_));
  }
}

void TMediaPanel::PlayVideo() {
  // A click on the player starts the video; the call's result is ignored.
  if (player_) player_->CallFunction(InvokeRequest(QStringLiteral("playFLV")), [](bool, const QString&) {});
}

void TMediaPanel::SetVideoVolume(int volume) {
  if (!player_) return;
  // The offered replies are refreshed first, so a later volume query gets the same level as this
  // call.
  OfferPlayerAnswers();
  player_->CallFunction(InvokeRequest(QStringLiteral("setVolume"), {double(volume)}), [](bool, const QString&) {});
}

void TMediaPanel::TimerFLVThumbTimer() {
  TimerFLVThumb->stop();
  // A preview stopped before the delay leaves no player to grab.
  if (!question_ || !player_) return;
  // The view inside the control draws the movie; a grab of the control itself may miss it.
  QWidget* surface = player_->focusProxy() ? player_->focusProxy() : player_;
  QImage shot = surface->grab().toImage();
  // The grab is scaled to the player's size, so a grab with a different pixel ratio still gives a
  // 131x117 thumbnail.
  if (shot.size() != player_->size()) shot = shot.scaled(player_->size());
  SaveImageAsJpeg(shot, ThumbFileName());
  // The preview is redrawn behind the player so the new thumbnail shows once playing stops.
  ShowMediaPreview();
}

bool TMediaPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == imgQImage && event->type() == QEvent::MouseButtonDblClick) {
    imgQImageDblClick();
    // The double click is consumed here; every other event passes on.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zv
