// The video preview of the Media tab: the preview movie plays a question's FLV file in the player
// control, asks the panel for the file and the volume, and reports the end of the stream; the
// thumbnail is what the preview shows. One part runs over the real emulator with FLV files written
// here (Screen Video frames of one colour), the other over a recording control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <filesystem>
#include <memory>

#include "document/environment/folders.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "flv_bytes.h"
#include "platform/atomic_file.h"
#include "platform/data_tree.h"
#include "recording_player.h"
#include "tests/document/recording_host.h"
#include "user_input.h"
#include "widgets/flash/external_interface.h"
#include "widgets/flash/flash_runtime.h"
#include "widgets/flash/shockwave_flash_ex.h"
#include "workspace/media_panel.h"
#include "workspace/player_test_kit.h"

namespace {

namespace fs = std::filesystem;

// An FLV file (video only) of 128 x 112 Screen Video key frames (codec 3) in one colour, one frame at
// each time given. A Screen Video frame: block and image sizes, then each block's zlib-compressed BGR
// rows; here one block covers the image.
std::string ScreenVideoFlv(QColor colour, const std::vector<int>& times_ms) {
  constexpr int kW = 128, kH = 112;
  QByteArray pixels;
  for (int i = 0; i < kW * kH; ++i) {
    pixels.append(char(colour.blue())).append(char(colour.green())).append(char(colour.red()));
  }
  const QByteArray packed = qCompress(pixels).mid(4);  // qCompress puts the length before the zlib stream
  const std::string frame = std::string("\x13", 1) + zv_test::BigEndian(((kW / 16 - 1) << 12) | kW, 2) +
                            zv_test::BigEndian(((kH / 16 - 1) << 12) | kH, 2) + zv_test::BigEndian(packed.size(), 2) +
                            std::string(packed.constData(), packed.size());
  std::string flv = std::string("FLV\x01\x01", 5) + zv_test::BigEndian(9, 4) + zv_test::BigEndian(0, 4);
  for (int t : times_ms) {
    flv += "\x09" + zv_test::BigEndian(frame.size(), 3) + zv_test::BigEndian(t & 0xFFFFFF, 3) +
           zv_test::BigEndian(t >> 24, 1) + zv_test::BigEndian(0, 3) + frame;
    flv += zv_test::BigEndian(11 + frame.size(), 4);
  }
  return flv;
}

bool Near(QColor a, QColor b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

bool ShowsPlayGlyph(const zv::TMediaPanel& panel) {
  const QIcon play = panel.style()->standardIcon(QStyle::SP_MediaPlay);
  return panel.btQMediaPlay->icon().pixmap(16).toImage() == play.pixmap(16).toImage();
}

class VideoPreview : public zv_test::QuizFixture {
 protected:
  void SetUp() override {
    QuizFixture::SetUp();
    zv::SetDataTreeRoots(zv_test::BuildDepot(), sandbox.Depot().string() + "-overlay/");
    zv::AppFolders().MiscFolder = zv_test::BuildDepot() + "Misc/";
    outside = quiz->QuizFolder.parent_path() / ("picked_" + std::to_string(::getpid()));
    fs::create_directories(outside);
    category = quiz->AddCategory();
    question = category->AddQuestion();
    panel = std::make_unique<zv::TMediaPanel>();
    panel->CreatePlayer = players.Make();
    panel->resize(600, 200);
    panel->show();
    panel->ShowQuestion(quiz.get(), question);
  }
  void TearDown() override {
    panel.reset();
    fs::remove_all(outside);
    QuizFixture::TearDown();
  }
  QString Video(const char* name, const std::string& bytes) {
    zv::WriteFileAtomic(outside / name, bytes);
    return QString::fromStdString((outside / name).string());
  }
  // What the preview shows at its centre.
  QColor PreviewCentre() {
    zv::FlashControl* player = panel->VideoPlayer();
    if (!player) return {};
    QWidget* surface = player->focusProxy() ? player->focusProxy() : player;
    const QImage shot = surface->grab().toImage();
    return shot.isNull() ? QColor() : shot.pixelColor(shot.width() / 2, shot.height() / 2);
  }
  fs::path Thumb() const { return quiz->QuizFolder / (std::to_string(question->Id) + "_thumb.jpg"); }

  fs::path outside;
  zv::TCategory* category = nullptr;
  zv::TQuestion* question = nullptr;
  zv_test::RecordingPlayers players;
  std::unique_ptr<zv::TMediaPanel> panel;
};

class PlayingVideoPreview : public VideoPreview {
 protected:
  void SetUp() override {
    VideoPreview::SetUp();
    QString missing;
    if (zv::FlashRuntimeFolder(&missing).empty()) {
      GTEST_SKIP() << "the SWF emulator is not installed (run scripts/install-deps.sh, then build): missing "
                   << missing.toStdString();
    }
    panel->CreatePlayer = [](QWidget* parent) { return new zv::TShockwaveFlashEx(parent); };
  }
};

const QColor kColour(0x20, 0x90, 0xE0);

TEST_F(PlayingVideoPreview, AnOpenedVideoPlaysItsFramesAndTheThumbnailIsWhatItShows) {
  panel->OpenMediaFile(Video("clip.flv", ScreenVideoFlv(kColour, {0, 500, 60000})));
  ASSERT_TRUE(panel->IsVideoPlaying());
  EXPECT_FALSE(ShowsPlayGlyph(*panel));
  EXPECT_EQ(panel->VideoPlayer()->geometry(), QRect(4, 5, 131, 117));
  EXPECT_TRUE(panel->TimerFLVThumb->isActive());
  EXPECT_TRUE(panel->TimerFLVThumb->isSingleShot());
  EXPECT_EQ(panel->TimerFLVThumb->interval(), 1200);
  // Starting the browser may take longer than the timer here; the thumbnail is taken once the frames show.
  panel->TimerFLVThumb->stop();

  ASSERT_TRUE(zv_test::PumpUntil([&] { return Near(PreviewCentre(), kColour, 8); }, 120000, "the video's frames"))
      << "the preview shows " << PreviewCentre().name().toStdString();
  panel->TimerFLVThumbTimer();
  const QImage thumb(QString::fromStdString(Thumb().string()));
  ASSERT_FALSE(thumb.isNull());
  EXPECT_EQ(thumb.size(), QSize(131, 117));
  EXPECT_TRUE(Near(thumb.pixelColor(65, 58), kColour, 12)) << thumb.pixelColor(65, 58).name().toStdString();
  EXPECT_TRUE(Near(panel->imgQImage->pixmap().toImage().pixelColor(65, 58), kColour, 12));

  // Showing another question ends the preview.
  panel->ShowQuestion(quiz.get(), category->AddQuestion());
  EXPECT_FALSE(panel->IsVideoPlaying());
  EXPECT_TRUE(ShowsPlayGlyph(*panel));
}

TEST_F(PlayingVideoPreview, TheEndOfTheStreamTurnsThePreviewOff) {
  panel->OpenMediaFile(Video("short.flv", ScreenVideoFlv(kColour, {0, 200, 400})));
  ASSERT_TRUE(panel->IsVideoPlaying());
  ASSERT_TRUE(zv_test::PumpUntil([&] { return !panel->IsVideoPlaying(); }, 120000, "the end of the stream"))
      << "the end of the stream was not reported";
  EXPECT_TRUE(ShowsPlayGlyph(*panel));
  // Play starts it again.
  panel->btQMediaPlay->click();
  EXPECT_TRUE(panel->IsVideoPlaying());
  EXPECT_TRUE(zv_test::PumpUntil([&] { return !panel->IsVideoPlaying(); }, 120000, "the end of the replay"));
}

// The address the movie was given for the video, read from the reply to its getFLVPath call.
QString AskedPath(zv_test::RecordingPlayer& player) {
  player.replies.clear();
  player.MovieCalls(QStringLiteral("<invoke name=\"getFLVPath\" returntype=\"xml\"><arguments></arguments></invoke>"));
  QVariant value;
  EXPECT_EQ(player.replies.size(), 1);
  EXPECT_TRUE(zv::ParseValueXml(player.replies.value(0), value));
  return value.toString();
}

TEST_F(VideoPreview, PlayShowsTheMovieOverTheVideoThatAloneItCanReach) {
  EXPECT_FALSE(panel->btQMediaPlay->isVisibleTo(panel.get()));
  panel->OpenMediaFile(Video("clip.flv", ScreenVideoFlv(kColour, {0})));
  zv::WriteFileAtomic(quiz->QuizFolder / "other.flv", "FLV");
  EXPECT_TRUE(panel->btQMediaPlay->isVisibleTo(panel.get()));
  ASSERT_TRUE(panel->IsVideoPlaying());
  zv_test::RecordingPlayer& player = *players.last;
  EXPECT_EQ(player.movie, QString::fromStdString(zv_test::BuildDepot() + "Misc/flvplayer.swf"));
  EXPECT_EQ(player.parentWidget(), panel->pQMediaPrev);
  EXPECT_EQ(player.geometry(), QRect(4, 5, 131, 117));

  // The movie gets an address that serves the video file and nothing beside it.
  const QUrl url(AskedPath(player));
  EXPECT_EQ(url.scheme(), QStringLiteral("zvflash"));
  const QString path = url.path(QUrl::FullyDecoded);
  EXPECT_EQ(zv::ResolveFlashUrlPath(path), fs::canonical(question->GetMediaFileName()));
  EXPECT_FALSE(zv::ResolveFlashUrlPath(path.left(path.lastIndexOf(u'/') + 1) + QStringLiteral("other.flv")));

  // A click on the preview pauses or goes on.
  player.Click();
  EXPECT_EQ(
      player.calls,
      QStringList{QStringLiteral("<invoke name=\"playFLV\" returntype=\"xml\"><arguments></arguments></invoke>")});

  // Play/Stop ends the preview, and with it the address; pressed again it starts a new one.
  panel->btQMediaPlay->click();
  EXPECT_FALSE(panel->IsVideoPlaying());
  EXPECT_TRUE(ShowsPlayGlyph(*panel));
  EXPECT_EQ(player.stops, 1);
  EXPECT_FALSE(zv::ResolveFlashUrlPath(path));
  panel->btQMediaPlay->click();
  EXPECT_TRUE(panel->IsVideoPlaying());
  EXPECT_FALSE(ShowsPlayGlyph(*panel));
  EXPECT_EQ(players.made, 2);
}

// A Flash movie question's Play shows that movie itself, with nothing mounted for it.
TEST_F(VideoPreview, PlayOnAFlashMovieQuestionShowsThatMovie) {
  panel->OpenMediaFile(Video("anim.swf", "FWS"));
  ASSERT_EQ(question->MediaType, zv::TMediaType::FlashMovie);
  EXPECT_TRUE(panel->btQMediaPlay->isVisibleTo(panel.get()));
  EXPECT_FALSE(panel->IsVideoPlaying());
  panel->btQMediaPlay->click();
  ASSERT_TRUE(panel->IsVideoPlaying());
  EXPECT_EQ(players.last->movie, QString::fromStdString(question->GetMediaFileName().string()));
  // The movie lies among the project's files (accounts, results, the quiz): its page reaches the movie alone.
  EXPECT_FALSE(players.last->ServeMovieFolder());
  EXPECT_EQ(AskedPath(*players.last), QString());
}

TEST_F(VideoPreview, TheMoviesVolumeFollowsMuteAndTheSlider) {
  panel->OpenMediaFile(Video("clip.flv", ScreenVideoFlv(kColour, {0})));
  const QString level =
      QStringLiteral("<invoke name=\"getFLVInitialSoundLevel\" returntype=\"xml\"><arguments></arguments></invoke>");
  struct Case {
    bool mute;
    int volume;
    const char* answer;
  };
  for (const Case& c : {Case{false, 100, "<number>100</number>"}, Case{false, 35, "<number>35</number>"},
                        Case{true, 35, "<number>0</number>"}}) {
    panel->SetVideoPlaying(false);
    panel->ckQFLVMute->setChecked(false);
    panel->tkQFLVVolume->setValue(c.volume);
    panel->ckQFLVMute->setChecked(c.mute);
    panel->SetVideoPlaying(true);
    players.last->MovieCalls(level);
    EXPECT_EQ(players.last->replies, QStringList{QString::fromLatin1(c.answer)}) << c.mute << " " << c.volume;
  }

  // While it plays, Mute and the slider send the volume.
  zv_test::RecordingPlayer& player = *players.last;
  panel->ckQFLVMute->setChecked(false);
  panel->tkQFLVVolume->setValue(60);
  panel->ckQFLVMute->setChecked(true);
  const auto set = [](const char* n) {
    return QStringLiteral(
               "<invoke name=\"setVolume\" returntype=\"xml\"><arguments><number>%1</number></arguments></invoke>")
        .arg(QLatin1String(n));
  };
  EXPECT_EQ(player.calls, (QStringList{set("35"), set("60"), set("0")}));
}

TEST_F(VideoPreview, TheStreamsEndRemoveAndAnotherQuestionEndThePreview) {
  const QString video = Video("clip.flv", ScreenVideoFlv(kColour, {0}));
  panel->OpenMediaFile(video);
  players.last->MovieCalls(
      QStringLiteral("<invoke name=\"setEndofStream\" returntype=\"xml\"><arguments></arguments></invoke>"));
  EXPECT_EQ(players.last->replies, QStringList{QStringLiteral("<number>0</number>")});
  EXPECT_FALSE(panel->IsVideoPlaying());
  EXPECT_TRUE(ShowsPlayGlyph(*panel));
  // The thumbnail is taken only from a preview that still plays.
  panel->TimerFLVThumbTimer();
  EXPECT_FALSE(fs::exists(Thumb()));

  panel->btQMediaPlay->click();
  panel->Ask = [](const QString&) { return true; };
  panel->show();
  zv_test::Click(panel->btQMediaRemove);
  EXPECT_FALSE(panel->IsVideoPlaying());
  EXPECT_FALSE(question->HasMedia());

  panel->OpenMediaFile(video);
  ASSERT_TRUE(panel->IsVideoPlaying());
  panel->ShowQuestion(quiz.get(), category->AddQuestion());
  EXPECT_FALSE(panel->IsVideoPlaying());
  EXPECT_TRUE(ShowsPlayGlyph(*panel));
}

}  // namespace
