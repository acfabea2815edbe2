// The Design page's preview over the real player movie in the real emulator, driven in the program's own
// order: Refresh builds the movie, the preview loads it and only then sets "previewoneq"; no further call
// reaches the movie. A click at an answer must then name the element to the page (its tabs follow) instead of
// answering the question, and the same after another Refresh. At rest, the mouse wakes the preview.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QThread>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "document/environment/folders.h"
#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "platform/data_tree.h"
#include "publish/ui/design_preview_link.h"
#include "publish_ui/preview_fakes.h"
#include "widgets/flash/flash_runtime.h"
#include "widgets/flash/shockwave_flash_ex.h"
#include "widgets/new_tab_set.h"
#include "workspace/design_frame.h"
#include "workspace/player_test_kit.h"

namespace {

namespace fs = std::filesystem;

// The main window's part: element codes from the movie choose the Design page's tabs.
class PageHost : public zv_test::RecordingPreviewHost {
 public:
  void BuildDesignTabs(const std::string& element) override {
    RecordingPreviewHost::BuildDesignTabs(element);
    if (frame) frame->BuildDesignTabs(element);
  }
  zv::TDesignFrame* frame = nullptr;
};

class DesignPreviewPicking : public ::testing::Test {
 protected:
  void SetUp() override {
    QString missing;
    if (!zv_test::EmulatorInstalled(&missing)) {
      GTEST_SKIP() << "the SWF emulator is not installed: " << missing.toStdString();
    }
    zv::InitCommonFolders();
    zv_test::UseBuildDepotFolders();
    overlay_ = fs::path(zv::AppFolders().TempRootFolder) /
               ("design-picking-" + std::to_string(QCoreApplication::applicationPid()));
    fs::create_directories(overlay_);
    zv::SetDataTreeRoots(zv_test::BuildDepot(), overlay_.string() + "/");

    quiz_ = std::make_unique<zv::TQuiz>();
    quiz_->Settings.ShowIntroduction = false;
    quiz_->Design.EmbedFont = false;
    zv::TCategory* category = quiz_->AddCategory();
    question_ = category->AddQuestion();
    question_->SetType(1);  // multiple choice
    question_->SetQuestionText("Pick one.");
    question_->SetShuffle(false);
    for (const char* text : {"first", "second"}) {
      zv::TAnswer* a = question_->AddAnswer();
      if (auto* ex = dynamic_cast<zv::TAnswerEx*>(a)) ex->AnswerText.SetText(text);
    }
    dynamic_cast<zv::TAnswerChoice*>(question_->Answers[0].get())->SetCorrect(true);

    auto* mng = new zv::TMngPrev(nullptr, host_, zv::DefaultFlashControlFactory());
    link_ = std::make_unique<zv::DesignPageLink>(host_);
    frame_ = std::make_unique<zv::TDesignFrame>(nullptr, *link_, std::make_unique<zv::TMngPrevLink>(mng));
    host_.frame = frame_.get();
    frame_->resize(1200, 800);
    frame_->show();
    frame_->ResetWorkspace();
    frame_->SetQuiz(quiz_.get());
    player_ = qobject_cast<zv::TShockwaveFlashEx*>(mng->Player());
    ASSERT_NE(player_, nullptr);
    QObject::connect(player_, &zv::TShockwaveFlashEx::Trace, [this](const QString& t) { traces_ << t; });
  }

  void TearDown() override {
    frame_.reset();
    link_.reset();
    quiz_.reset();
    std::error_code ec;
    fs::remove_all(overlay_, ec);
    zv::FinalizeCommonFolders();
  }

  // Where the first answer lies on the stage, once the question page reported its elements after the
  // trace at `from`.
  QPoint AnswerPosition(qsizetype from) {
    const QString prefix = QStringLiteral("zvplayer:at answer:%1 ").arg(question_->Answers[0]->Id);
    QPoint at(-1, -1);
    zv_test::PumpUntil(
        [&] {
          for (qsizetype i = from; i < traces_.size(); ++i) {
            if (traces_[i].startsWith(prefix)) {
              const QStringList p = traces_[i].split(u' ');
              at = QPoint(p.value(2).toInt(), p.value(3).toInt());
              return true;
            }
          }
          return false;
        },
        120000, "the answer's position on the page");
    // The page settles (panels sliding in) before it takes clicks where it reported them.
    zv_test::PumpUntil([&] { return traces_.mid(from).contains(QStringLiteral("zvplayer:settled")); }, 120000,
                       "the question page to settle");
    return at;
  }

  // Refreshes the preview by mouse and waits until it has come to rest: gives the answer's position, the page
  // and the picture that stands in for the page at rest.
  void RefreshAndRest(QPoint& at, QWebEnginePage*& page, QLabel*& picture) {
    Click(frame_->btRefresh, frame_->btRefresh->rect().center());
    at = AnswerPosition(0);
    ASSERT_GE(at.x(), 0) << traces_.join(u'\n').toStdString();
    page = player_->Page();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(zv_test::PumpUntil([&] { return page->lifecycleState() == QWebEnginePage::LifecycleState::Frozen; },
                                   120000, "the preview to come to rest"));
    picture = player_->findChild<QLabel*>();
    ASSERT_NE(picture, nullptr);
  }

  // A click through real input events on the surface the view draws on, at stage pixels.
  void ClickStage(QPoint at) {
    QWidget* surface = player_->findChild<QWebEngineView*>()->focusProxy();
    ASSERT_NE(surface, nullptr);
    Click(surface, at);
  }
  static void Click(QWidget* surface, QPoint at) {
    const QPointF p(at);
    const QPointF global = surface->mapToGlobal(p);
    QMouseEvent move(QEvent::MouseMove, p, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent press(QEvent::MouseButtonPress, p, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, p, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &move);
    QApplication::sendEvent(surface, &press);
    QApplication::sendEvent(surface, &release);
  }

  PageHost host_;
  std::unique_ptr<zv::DesignPageLink> link_;
  std::unique_ptr<zv::TDesignFrame> frame_;
  std::unique_ptr<zv::TQuiz> quiz_;
  zv::TQuestion* question_ = nullptr;
  zv::TShockwaveFlashEx* player_ = nullptr;
  QStringList traces_;
  fs::path overlay_;
};

TEST_F(DesignPreviewPicking, AClickOnAnAnswerNamesItAfterEveryRefresh) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first build" : "after a refresh");
    const qsizetype from = traces_.size();
    host_.elements.clear();
    frame_->BuildDesignTabs("");
    Click(frame_->btRefresh, frame_->btRefresh->rect().center());
    const QPoint at = AnswerPosition(from);
    ASSERT_GE(at.x(), 0) << traces_.join(u'\n').toStdString();
    ClickStage(at);
    // The multiple-choice answer's code, and the tabs of that kind of element.
    ASSERT_TRUE(zv_test::PumpUntil([&] { return !host_.elements.empty(); }, 120000, "the clicked element's name"))
        << traces_.join(u'\n').toStdString();
    EXPECT_EQ(host_.elements.front(), "mc");
    EXPECT_TRUE(frame_->TabSetQuestionsDesign->Tabs().contains(QStringLiteral("Radio Button Style")));
    // A picture of the page for a person to look at, when asked for.
    if (const char* shot = std::getenv("ZV_DESIGN_PICKING_SHOT"); shot && round == 1) frame_->grab().save(shot);
    // Design mode only names elements: nothing was answered. A second click is named only after the movie has
    // handled the first one in full, so by then any answer it gave would have been traced.
    ClickStage(at);
    ASSERT_TRUE(zv_test::PumpUntil([&] { return host_.elements.size() > 1; }, 120000, "the second click's name"));
    for (const QString& t : traces_) EXPECT_FALSE(t.startsWith(QStringLiteral("zvplayer:answered"))) << t.toStdString();
  }
}

// Starting the emulator and taking the movie in can take long on a busy machine: from Refresh until the stage
// shows its first picture a loading sign stands in the middle of the preview, and then it goes. Before, the
// preview stayed blank with no sign of what was happening.
TEST_F(DesignPreviewPicking, ThePreviewSaysItIsLoadingUntilItsFirstPicture) {
  Click(frame_->btRefresh, frame_->btRefresh->rect().center());
  const QWidget* sign = player_->findChild<QWidget*>(QStringLiteral("flashLoading"));
  ASSERT_NE(sign, nullptr) << "no loading sign";
  EXPECT_TRUE(sign->isVisible());
  EXPECT_TRUE(player_->rect().contains(sign->geometry()));
  EXPECT_LT(std::abs(sign->geometry().center().x() - player_->width() / 2), 2);
  if (const char* shot = std::getenv("ZV_DESIGN_LOADING_SHOT")) frame_->grab().save(shot);
  ASSERT_TRUE(zv_test::PumpUntil([&] { return !sign->isVisible(); }, 120000, "the loading sign to go"));
  // It went with the movie's first picture, which reaches the window's surface with the next frames drawn.
  QWidget* surface = player_->findChild<QWebEngineView*>()->focusProxy();
  ASSERT_NE(surface, nullptr);
  const auto drawn = [&] {
    const QImage stage = surface->grab().toImage();
    for (int y = 0; y < stage.height(); y += 2) {
      for (int x = 0; x < stage.width(); x += 2) {
        if (stage.pixel(x, y) != stage.pixel(0, 0)) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(zv_test::PumpUntil(drawn, 2000, "the stage's first picture on the window"));
  if (const char* shot = std::getenv("ZV_DESIGN_LOADED_SHOT")) frame_->grab().save(shot);
  EXPECT_GE(AnswerPosition(0).x(), 0);
}

// The author clicks where the answer stood the moment Refresh was pressed: the preview is being rebuilt, and the
// click waits for the new page instead of being lost, in every round.
TEST_F(DesignPreviewPicking, AClickRightAfterARefreshIsNotLost) {
  Click(frame_->btRefresh, frame_->btRefresh->rect().center());
  const QPoint at = AnswerPosition(0);
  ASSERT_GE(at.x(), 0) << traces_.join(u'\n').toStdString();
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const qsizetype from = traces_.size();
    host_.elements.clear();
    Click(frame_->btRefresh, frame_->btRefresh->rect().center());
    ClickStage(at);
    ASSERT_TRUE(zv_test::PumpUntil([&] { return !host_.elements.empty(); }, 120000, "the clicked element's name"))
        << traces_.mid(from).join(u'\n').toStdString();
    EXPECT_EQ(host_.elements.front(), "mc");
    // The name came from the rebuilt page, after it had settled.
    EXPECT_TRUE(traces_.mid(from).contains(QStringLiteral("zvplayer:settled")));
  }
  for (const QString& t : traces_) EXPECT_FALSE(t.startsWith(QStringLiteral("zvplayer:answered"))) << t.toStdString();
}

// Nothing moves in design mode: the preview comes to rest (its page frozen behind a picture of the stage),
// and the mouse over it brings the movie back, which still names what is clicked.
TEST_F(DesignPreviewPicking, APreviewAtRestWakesUnderTheMouse) {
  QPoint at;
  QWebEnginePage* page = nullptr;
  QLabel* picture = nullptr;
  ASSERT_NO_FATAL_FAILURE(RefreshAndRest(at, page, picture));
  EXPECT_TRUE(picture->isVisible());

  QMouseEvent move(QEvent::MouseMove, QPointF(at), picture->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(picture, &move);
  EXPECT_EQ(page->lifecycleState(), QWebEnginePage::LifecycleState::Active);
  EXPECT_FALSE(picture->isVisible());
  host_.elements.clear();
  // The author's hand between pointing and clicking: time itself is what this step stands for.
  zv_test::PumpUntil([] { return false; }, 300);
  ClickStage(at);
  ASSERT_TRUE(zv_test::PumpUntil([&] { return !host_.elements.empty(); }, 120000, "the clicked element's name"));
  EXPECT_EQ(host_.elements.front(), "mc");
}

// A click that lands on the resting picture (the hand faster than the page waking up) reaches the movie once it
// is awake, at the same place.
TEST_F(DesignPreviewPicking, AClickOnTheRestingPictureReachesTheMovie) {
  QPoint at;
  QWebEnginePage* page = nullptr;
  QLabel* picture = nullptr;
  ASSERT_NO_FATAL_FAILURE(RefreshAndRest(at, page, picture));
  host_.elements.clear();
  Click(picture, at);
  ASSERT_TRUE(zv_test::PumpUntil([&] { return !host_.elements.empty(); }, 120000, "the clicked element's name"));
  EXPECT_EQ(host_.elements.front(), "mc");
}

}  // namespace
