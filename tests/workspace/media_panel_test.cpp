// The question's media panel over a real quiz: attaching a picture, a Flash movie and a video
// stores them under the question's media names, replaces what was there, and the next save of the
// project carries them; the preview, the buttons and the video options.
#include "workspace/media_panel.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <bit>
#include <filesystem>
#include <fstream>

#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "flv_bytes.h"
#include "platform/atomic_file.h"
#include "qt_test_app.h"
#include "recording_player.h"
#include "tests/document/recording_host.h"
#include "user_input.h"

namespace {

namespace fs = std::filesystem;

// An FLV file whose metadata gives 320 x 180 and 205.2 seconds.
std::string SmallFlv() {
  // Builds one named number entry: the name's length in two big-endian bytes, the name, a zero
  // byte, then the double's bit pattern in eight big-endian bytes.
  auto num = [](const std::string& name, double v) {
    return zv_test::BigEndian(name.size(), 2) + name + std::string(1, '\0') +
           zv_test::BigEndian(std::bit_cast<std::uint64_t>(v), 8);
  };
  // The script data holds the "onMetaData" string (length 10 in two bytes), a header whose
  // four-byte count is 3 for width, height and duration, and three closing bytes.
  const std::string data = std::string("\x02", 1) + zv_test::BigEndian(10, 2) + "onMetaData" + "\x08" +
                           zv_test::BigEndian(3, 4) + num("width", 320) + num("height", 180) + num("duration", 205.2) +
                           std::string("\0\0\x09", 3);
  // The file header is followed by a zero four-byte size, then one tag: a type byte, the data size
  // in three bytes, and seven zero bytes. It ends with the tag's total size, 11 + data size, where
  // 11 = 1 + 3 + 7 header bytes.
  return std::string("FLV\x01\x05", 5) + zv_test::BigEndian(9, 4) + zv_test::BigEndian(0, 4) + "\x12" +
         zv_test::BigEndian(data.size(), 3) + zv_test::BigEndian(0, 7) + data + zv_test::BigEndian(11 + data.size(), 4);
}

class MediaPanel : public zv_test::QuizFixture {
 protected:
  void SetUp() override {
    QuizFixture::SetUp();
    // The picked files live beside the quiz folder, outside it, and the process id keeps parallel
    // runs from sharing the folder.
    outside = quiz->QuizFolder.parent_path() / ("picked_" + std::to_string(::getpid()));
    fs::create_directories(outside);
    category = quiz->AddCategory();
    question = category->AddQuestion();
    panel = std::make_unique<zv::TMediaPanel>();
    // An opened video starts the preview; no movie plays here.
    panel->CreatePlayer = players.Make();
    panel->ShowQuestion(quiz.get(), question);
    // Adding the category and question may mark the quiz, so the flag is cleared to leave only
    // what each test's own steps change.
    quiz->SetModified(false);
  }
  void TearDown() override {
    panel.reset();
    fs::remove_all(outside);
    QuizFixture::TearDown();
  }

  // The picture is a solid-colour image of the given size; QImage::save picks the format from the
  // name's extension.
  QString Picture(const char* name, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString path = QString::fromStdString((outside / name).string());
    EXPECT_TRUE(image.save(path));
    return path;
  }
  QString File(const char* name, const std::string& bytes) {
    zv::WriteFileAtomic(outside / name, bytes);
    return QString::fromStdString((outside / name).string());
  }
  // A question's stored media are named by its Id plus a suffix inside the quiz folder, e.g. Id 1
  // gives "1.jpg".
  fs::path Named(const std::string& suffix) { return quiz->QuizFolder / (std::to_string(question->Id) + suffix); }

  fs::path outside;
  zv::TCategory* category = nullptr;
  zv::TQuestion* question = nullptr;
  zv_test::RecordingPlayers players;
  std::unique_ptr<zv::TMediaPanel> panel;
};

TEST_F(MediaPanel, AttachedMediaGoUnderTheQuestionsNamesAndTheNextSaveCarriesThem) {
  // The source is a PNG with an upper-case extension, yet it is stored as the question's ".jpg" at
  // its own 100 x 80 size.
  panel->OpenMediaFile(Picture("photo.PNG", 100, 80));
  EXPECT_EQ(question->MediaType, zv::TMediaType::Picture);
  EXPECT_EQ(QImage(QString::fromStdString(Named(".jpg").string())).size(), QSize(100, 80));
  EXPECT_TRUE(quiz->Modified);
  // A picture that fits the 140 x 128 preview keeps its size and sits at the 4-pixel margin (see
  // PreviewImageRect below).
  EXPECT_EQ(panel->imgQImage->geometry(), QRect(4, 4, 100, 80));

  // A new medium replaces the old one.
  panel->OpenMediaFile(File("intro.SWF", "FWS\x06 movie"));
  EXPECT_EQ(question->MediaType, zv::TMediaType::FlashMovie);
  // Attaching the movie deletes the earlier picture file, so only the newest medium stays under
  // the question's names.
  EXPECT_FALSE(fs::exists(Named(".jpg")));
  EXPECT_EQ(zv::ReadFileBytes(Named(".swf")), "FWS\x06 movie");

  zv::TQuestion* second = category->AddQuestion();
  panel->ShowQuestion(quiz.get(), second);
  panel->OpenMediaFile(File("clip.flv", SmallFlv()));
  EXPECT_EQ(second->MediaType, zv::TMediaType::Video);
  EXPECT_EQ(second->MediaWidth, 320);
  EXPECT_EQ(second->MediaHeight, 180);
  // The metadata duration of 205.2 seconds is stored as 205, shown as 3:25 because 205 = 3 * 60 +
  // 25.
  EXPECT_EQ(second->MediaDuration, 205);
  EXPECT_EQ(panel->lbQFLVInfo->text(), "320x180  3:25");
  EXPECT_TRUE(fs::exists(second->GetMediaFileName()));

  // The project is saved to the picked folder and reopened through a second quiz with its own
  // host, so the checks read only what the save wrote.
  quiz->Folder = outside.string() + "/";
  quiz->FileTitle = "media";
  quiz->SaveProject();
  zv_test::RecordingHost other_host;
  zv::TQuiz reopened(&other_host);
  reopened.Folder = quiz->Folder;
  reopened.FileTitle = "media";
  reopened.OpenProject();
  ASSERT_EQ(reopened.Categories.size(), 1u);
  const auto& questions = reopened.Categories[0]->Questions;
  ASSERT_EQ(questions.size(), 2u);
  // The first question's picture was replaced by the movie, so it reopens as a Flash movie.
  EXPECT_EQ(questions[0]->MediaType, zv::TMediaType::FlashMovie);
  EXPECT_EQ(zv::ReadFileBytes(questions[0]->GetMediaFileName()), "FWS\x06 movie");
  EXPECT_EQ(questions[1]->MediaType, zv::TMediaType::Video);
  EXPECT_EQ(questions[1]->MediaDuration, 205);
  EXPECT_EQ(zv::ReadFileBytes(questions[1]->GetMediaFileName()), SmallFlv());
}

TEST_F(MediaPanel, OpeningAVideoReplacesItsThumbnailToo) {
  panel->OpenMediaFile(File("clip.flv", SmallFlv()));
  // A thumbnail is written by hand under the question's "_thumb.jpg" name, as the video preview
  // would leave one.
  zv::WriteFileAtomic(Named("_thumb.jpg"), "old thumbnail");
  panel->OpenMediaFile(Picture("photo.bmp", 500, 400));
  EXPECT_FALSE(fs::exists(Named(".flv")));
  EXPECT_FALSE(fs::exists(Named("_thumb.jpg")));
  EXPECT_EQ(question->MediaType, zv::TMediaType::Picture);
  // 500 x 400 is too large for the 140 x 128 preview, so it gets the whole area inside the 4-pixel
  // margins: 140 - 8 = 132 by 128 - 8 = 120.
  EXPECT_EQ(panel->imgQImage->geometry(), QRect(4, 4, 132, 120));
}

TEST_F(MediaPanel, ClickMapQuestionsTakePicturesOnlyAndStartWithAnEmptyArea) {
  question->ChangeType(zv::kClickMap);
  question->ClickArea = zv::TClickArea{10, 10, 40, 40, true};
  panel->ShowQuestion(quiz.get(), question);
  // The hotspot button stays hidden while the click map question has no picture.
  EXPECT_FALSE(panel->btQImageHotspot->isVisibleTo(panel.get()));
  panel->OpenMediaFile(Picture("map.png", 120, 90));
  EXPECT_EQ(question->MediaType, zv::TMediaType::Picture);
  // A newly opened picture resets the area's four bounds to zero while the last field stays true.
  EXPECT_EQ(question->ClickArea, (zv::TClickArea{0, 0, 0, 0, true}));
  EXPECT_TRUE(panel->btQImageHotspot->isVisibleTo(panel.get()));
  EXPECT_TRUE(panel->btQImageScale->isChecked());

  // EditClickMap stands in for the area editor: it receives the caption and the picture's path and
  // changes the area through the reference.
  panel->EditClickMap = [](const QString& caption, const fs::path&, zv::TClickArea& area) {
    EXPECT_EQ(caption, "Question 1 - Click map");
    area.Left = 5, area.Top = 6, area.Right = 50, area.Bottom = 60;
  };
  quiz->SetModified(false);
  // A double-click on the preview runs the editor; the area it leaves is written to the question
  // and marks the quiz modified.
  panel->imgQImageDblClick();
  EXPECT_EQ(question->ClickArea, (zv::TClickArea{5, 6, 50, 60, true}));
  EXPECT_TRUE(quiz->Modified);

  // A video chosen anyway is not taken as a video.
  panel->OpenMediaFile(File("clip.flv", SmallFlv()));
  EXPECT_EQ(question->MediaType, zv::TMediaType::Picture);
  // For a click map question the video is refused: the type stays Picture and no media file is
  // attached.
  EXPECT_FALSE(question->HasMedia());
}

// A screenshot counts as a change of the question's media whether it was taken or cancelled.
TEST_F(MediaPanel, ScreenshotMarksTheQuizModifiedTakenOrCancelled) {
  // The panel is shown so that QTest's mouse click reaches the shot button.
  panel->show();
  for (const bool taken : {false, true}) {
    quiz->SetModified(false);
    // TakeShot fills the image and reports whether the shot was taken. Only a taken shot attaches
    // media, yet both outcomes set Modified.
    panel->TakeShot = [taken](QImage& shot) {
      shot = QImage(32, 24, QImage::Format_RGB32);
      shot.fill(Qt::gray);
      return taken;
    };
    QTest::mouseClick(panel->btQImageShot, Qt::LeftButton);
    EXPECT_TRUE(quiz->Modified) << taken;
    EXPECT_EQ(question->HasMedia(), taken);
  }
}

TEST_F(MediaPanel, RemoveAsksFirstAndVideoOptionsAreKept) {
  panel->OpenMediaFile(File("clip.flv", SmallFlv()));
  // Page 1 of the media stack holds the video options.
  EXPECT_EQ(panel->pgcQMedia->currentIndex(), 1);
  EXPECT_TRUE(panel->btQMediaRemove->isVisibleTo(panel.get()));
  // With a medium attached, Remove replaces Load in the same place.
  EXPECT_FALSE(panel->btQMediaLoad->isVisibleTo(panel.get()));

  quiz->SetModified(false);
  panel->ckQFLVMute->setChecked(true);
  // The mute option is stored on the question as the integer 1, not as a bool.
  EXPECT_EQ(question->MediaMute, 1);
  // The volume slider is disabled while the video is muted.
  EXPECT_FALSE(panel->tkQFLVVolume->isEnabled());
  EXPECT_TRUE(quiz->Modified);
  panel->ckQFLVAutoPlay->setChecked(false);
  panel->tkQFLVVolume->setValue(40);
  EXPECT_FALSE(question->MediaAutoPlay);
  EXPECT_EQ(question->MediaVolume, 40);

  // Showing another question and back writes nothing.
  zv::TQuestion* other = category->AddQuestion();
  quiz->SetModified(false);
  panel->ShowQuestion(quiz.get(), other);
  panel->ShowQuestion(quiz.get(), question);
  // Loading the controls for a question does not feed back into it as a change, so Modified stays
  // false and the stored options survive.
  EXPECT_FALSE(quiz->Modified);
  EXPECT_TRUE(panel->ckQFLVMute->isChecked());
  EXPECT_EQ(question->MediaVolume, 40);

  // Ask stands in for the confirmation; the prompt names the medium as 'media'.
  panel->Ask = [](const QString& text) {
    EXPECT_EQ(text, "Do you want to remove 'media' ?");
    return false;
  };
  panel->show();
  zv_test::Click(panel->btQMediaRemove);
  // A refused confirmation keeps the medium.
  EXPECT_TRUE(question->HasMedia());
  panel->Ask = [](const QString&) { return true; };
  zv_test::Click(panel->btQMediaRemove);
  EXPECT_FALSE(question->HasMedia());
  // After removal the type falls back to Picture and Remove hides again.
  EXPECT_EQ(question->MediaType, zv::TMediaType::Picture);
  EXPECT_FALSE(panel->btQMediaRemove->isVisibleTo(panel.get()));
}

TEST(MediaPanelRules, VideoInfoAndPreviewPlace) {
  EXPECT_EQ(zv::TMediaPanel::VideoInfoText(320, 240, 205), "320x240  3:25");
  // A zero duration leaves out the time part altogether.
  EXPECT_EQ(zv::TMediaPanel::VideoInfoText(640, 480, 0), "640x480");
  // The time is padded to five characters after one space: " 3:25" gives two spaces and "59:59"
  // gives one, from 3599 = 59 * 60 + 59.
  EXPECT_EQ(zv::TMediaPanel::VideoInfoText(1, 2, 3599), "1x2 59:59");
  EXPECT_EQ(zv::TMediaPanel::PreviewImageRect({100, 80}, {140, 128}), QRect(4, 4, 100, 80));
  // A width of 133 is one pixel over the 132 inner width, and that alone makes the rectangle fill
  // the whole 132 x 120 area.
  EXPECT_EQ(zv::TMediaPanel::PreviewImageRect({133, 20}, {140, 128}), QRect(4, 4, 132, 120));
  // The type comes from the last extension only, compared without regard to case.
  EXPECT_EQ(zv::TMediaPanel::MediaTypeForFile("a/b.FLV"), zv::TMediaType::Video);
  EXPECT_EQ(zv::TMediaPanel::MediaTypeForFile("b.swf"), zv::TMediaType::FlashMovie);
  EXPECT_EQ(zv::TMediaPanel::MediaTypeForFile("b.flv.jpg"), zv::TMediaType::Picture);
}

}  // namespace
