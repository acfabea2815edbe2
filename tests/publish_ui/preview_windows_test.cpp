// The preview window and the design preview over a recording player: their size rules, what they
// set on the player, the "action" and "save" commands, and the design retries.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include "publish/ui/preview_design_frame.h"
#include "publish/ui/preview_logic.h"
#include "publish/ui/preview_player_form.h"
#include "publish_ui/preview_fakes.h"
#include "widgets/flash/external_interface.h"

namespace zv {
namespace {

using zv_test::FakeFactory;
using zv_test::RecordingPreviewHost;

// Fifty passes of the event loop deliver the fake's queued answers and the retries they trigger;
// it is a fixed count, not a wait for a condition.
void Drain() {
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
}

// %1 takes the action name and %2 the parameter; lines end in CRLF.
const QString kNotice = QStringLiteral("Action: %1\r\nParameter: %2\r\n\r\nNot available in preview/design mode.");

// With screen 1024x768, movie 650x480, title 30 and bars 17, the movie fits, so the size is 650 by
// 480+30=510; 667=650+17 and 527=480+30+17 is the exact fit.
TEST(PreviewLogic, WindowSizeFollowsTheScreen) {
  // Fits beside the bars: the movie plus the title bar.
  EXPECT_EQ(PreviewClientSize({1024, 768}, 650, 480, 30, 17, 17), QSize(650, 510));
  // Exactly fits.
  EXPECT_EQ(PreviewClientSize({667, 527}, 650, 480, 30, 17, 17), QSize(650, 510));
  // Narrower than the movie plus the bar, or too low: half the screen.
  EXPECT_EQ(PreviewClientSize({666, 768}, 650, 480, 30, 17, 17), QSize(333, 384));
  // One pixel too low (526 < 527) gives half of each screen side: 512x263.
  EXPECT_EQ(PreviewClientSize({1024, 526}, 650, 480, 30, 17, 17), QSize(512, 263));
}

TEST(PreviewLogic, ActionNoticesOfBothHosts) {
  // args is the command's "number,parameter" text; design selects the design preview's rules.
  struct Case {
    const char* args;
    bool design;
    bool close;
    QString notice;
  };
  // In the preview window, "3," and empty text close without a notice, while the design preview
  // turns "3,x" into a Close notice. The design preview also spells "Go to URL" with a lower-case
  // "to".
  const Case cases[] = {
      {"0,intro.swf", false, false, kNotice.arg("Load SWF", "intro.swf")},
      {"1,page.html", false, false, kNotice.arg("Go To URL", "page.html")},
      {"1,page.html", true, false, kNotice.arg("Go to URL", "page.html")},
      {"2,setup.exe", false, false, kNotice.arg("Run EXE", "setup.exe")},
      {"3,", false, true, QString()},
      {"", false, true, QString()},
      {"3,x", true, false, kNotice.arg("Close", "x")},
  };
  for (const Case& c : cases) {
    const PreviewAction a = InterpretAction(QString::fromUtf8(c.args), c.design);
    EXPECT_EQ(a.close, c.close) << c.args;
    EXPECT_EQ(a.notice, c.notice) << c.args;
  }
}

TEST(PreviewLogic, ResultFileNames) {
  // ".qresult" is appended unless the name already ends in it, in any letter case; a name without
  // an extension gets it too.
  EXPECT_EQ(ResultFileName("/d/results.txt"), QStringLiteral("/d/results.txt.qresult"));
  EXPECT_EQ(ResultFileName("/d/X.QRESULT"), QStringLiteral("/d/X.QRESULT"));
  EXPECT_EQ(ResultFileName("/d/report"), QStringLiteral("/d/report.qresult"));
}

class PreviewFormTest : public ::testing::Test {
 protected:
  // The window needs a real movie file, which a normal close later removes; QTemporaryDir deletes
  // what is left when the test ends.
  void SetUp() override {
    movie_ = dir_.filePath(QStringLiteral("Quiz.swf"));
    QFile f(movie_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Three bytes that start the file like a movie.
    f.write("FWS");
  }

  QTemporaryDir dir_;
  QString movie_;
  RecordingPreviewHost host_;
  FakeFactory factory_;
};

TEST_F(PreviewFormTest, OpensOnTheMovieAtItsSize) {
  TFlashPlayerForm form(nullptr, host_, factory_.Make());
  // Page colour 0xRRGGBB 0x102030 arrives in window order.
  form.Setup(movie_, 0x302010, 650, 480, {});
  // The form created its player through the factory, so last is that player.
  auto* p = factory_.last;
  EXPECT_FALSE(p->menu);
  EXPECT_EQ(p->movie, movie_);
  EXPECT_TRUE(p->ServeMovieFolder());  // "data.swf" and the media lie beside the movie
  // The fake records the variable set on the player as "varw=2.00".
  EXPECT_TRUE(p->log.contains(QStringLiteral("varw=2.00")));
  EXPECT_EQ(p->background, 0x102030u);
  const QSize screen = QGuiApplication::primaryScreen()->size();
  // The window takes the size PreviewClientSize gives for this screen, with the form's real title
  // height and scroll bar sizes.
  EXPECT_EQ(form.size(),
            PreviewClientSize(screen, 650, 480, form.TitleHeight(), QScrollBar(Qt::Vertical).sizeHint().width(),
                              QScrollBar(Qt::Horizontal).sizeHint().height()));
  form.show();
  Drain();
  // On a small screen the window gets half the screen, so the player's placement is checked only
  // when the full movie height fits below the title.
  if (form.height() >= 480 + form.TitleHeight()) {
    EXPECT_EQ(p->geometry(), QRect(0, form.TitleHeight(), 650, 480));
  }
  // The form is closed explicitly at the end of the test.
  form.CloseNormally();
}

TEST_F(PreviewFormTest, ActionsSaveAndClose) {
  TFlashPlayerForm form(nullptr, host_, factory_.Make());
  form.Setup(movie_, 0xFFFFFF, 200, 100, {});
  form.show();
  auto* p = factory_.last;
  // Commands are emitted synchronously, so the host has its calls before the assertions; the
  // "other" command yields neither a notice nor a result.
  p->Command(QStringLiteral("action"), QStringLiteral("1,page.html"));
  p->Command(QStringLiteral("save"), QString::fromUtf8("<quiz><user>J\xC3\xB6rg</user></quiz>"));
  p->Command(QStringLiteral("other"), QStringLiteral("x"));
  ASSERT_EQ(host_.notices.size(), 1);
  EXPECT_EQ(host_.notices[0], kNotice.arg("Go To URL", "page.html"));
  ASSERT_EQ(host_.results.size(), 1u);
  EXPECT_EQ(host_.results[0], "<quiz><user>J\xC3\xB6rg</user></quiz>");  // UTF-8 kept
  EXPECT_TRUE(form.isVisible());

  // Action 3 closes the window with Tag 1, stops the player and deletes the movie file.
  p->Command(QStringLiteral("action"), QStringLiteral("3,"));
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.Tag(), 1);
  EXPECT_TRUE(p->log.contains(QStringLiteral("Stop")));
  EXPECT_FALSE(QFile::exists(movie_));  // a normal close removes the preview's movie
}

TEST_F(PreviewFormTest, BrowserPreviewKeepsTheMovieAndAFailedPageKeepsTheWindow) {
  bool page_written = false;
  TFlashPlayerForm form(nullptr, host_, factory_.Make());
  // The fourth argument reports whether the browser page was written; F12 is found by its shortcut
  // among the form's actions.
  form.Setup(movie_, 0xFFFFFF, 200, 100, [&] { return page_written; });
  form.show();
  QAction* f12 = nullptr;
  for (QAction* a : form.actions()) {
    if (a->shortcut() == QKeySequence(Qt::Key_F12)) f12 = a;
  }
  ASSERT_NE(f12, nullptr);
  // While the page callback answers false, F12 leaves the window open.
  f12->trigger();
  EXPECT_TRUE(form.isVisible());
  page_written = true;
  // Once the page is written, the window closes with Tag 2 and keeps the movie for the browser.
  f12->trigger();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.Tag(), 2);
  EXPECT_TRUE(QFile::exists(movie_));
}

TEST_F(PreviewFormTest, EscapeAlsoRemovesTheMovie) {
  TFlashPlayerForm form(nullptr, host_, factory_.Make());
  form.Setup(movie_, 0xFFFFFF, 200, 100, {});
  form.show();
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // sendEvent delivers the key synchronously.
  QApplication::sendEvent(&form, &esc);
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(QFile::exists(movie_));
}

TEST_F(PreviewFormTest, ScrollBarsOnlyWhenTheWindowIsSmallerThanTheMovie) {
  TFlashPlayerForm form(nullptr, host_, factory_.Make());
  form.Setup(movie_, 0xFFFFFF, 650, 480, {});
  form.show();
  // A window of 400x300, smaller than the 650x480 movie, needs both bars.
  form.resize(400, 300);
  Drain();
  auto bars = form.findChildren<QScrollBar*>();
  ASSERT_EQ(bars.size(), 2);
  for (QScrollBar* b : bars) EXPECT_TRUE(b->isVisible());
  for (QScrollBar* b : bars) b->setValue(b->maximum());
  // Scrolled to the end, the movie's bottom-right corner meets the bars.
  QScrollBar* h = bars[0]->orientation() == Qt::Horizontal ? bars[0] : bars[1];
  QScrollBar* v = bars[0]->orientation() == Qt::Vertical ? bars[0] : bars[1];
  // Even when scrolled, the player keeps the movie's full size.
  const QRect g = factory_.last->geometry();
  EXPECT_EQ(g.size(), QSize(650, 480));
  // QRect::right() is left + width - 1, hence the + 1 to reach the first pixel of the bar.
  EXPECT_EQ(g.right() + 1, v->x());
  EXPECT_EQ(g.bottom() + 1, h->y());
  // A 900x700 window holds the movie and title band, so both bars hide.
  form.resize(900, 700);
  Drain();
  for (QScrollBar* b : bars) EXPECT_FALSE(b->isVisible());
  form.CloseNormally();
}

// A file that starts like a movie, for the fake player to load.
bool WriteMovieStub(const QString& path) {
  QFile f(path);
  // It succeeds only if the file opens and all three bytes are written.
  return f.open(QIODevice::WriteOnly) && f.write("FWS") == 3;
}

class DesignPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = std::make_unique<TMngPrev>(nullptr, host_, factory_.Make());
    // An interval of 0 lets retries run on the next turns of the event loop, inside Drain.
    frame_->SetRetryInterval(0);
    // The frame reads time from now_ (milliseconds), so tests decide how much time passes.
    frame_->SetClock([this] { return now_; });
    frame_->Initialize();
    // After CreatePlayer, factory_.last is the frame's player.
    frame_->CreatePlayer();
    player_ = factory_.last;
  }

  RecordingPreviewHost host_;
  FakeFactory factory_;
  zv_test::FakeFlashControl* player_ = nullptr;
  std::unique_ptr<TMngPrev> frame_;
  qint64 now_ = 0;
};

TEST_F(DesignPreviewTest, DesignIsRetriedUntilTheMovieTakesItAndTheNewestWins) {
  int failures = 2;
  // The check before the decrement fails at 2 and 1 and succeeds at 0, so the third call is
  // accepted.
  player_->answer = [&](const QString&) { return failures-- <= 0; };
  frame_->ApplyDesign(QStringLiteral("<design a=\"1\"/>"));
  // The second design arrives before any answer; only one chain of calls runs, and it applies the
  // newest design.
  frame_->ApplyDesign(QStringLiteral("<design a=\"2\"/>"));
  // Pending is set at once, before the event loop has turned.
  EXPECT_TRUE(frame_->DesignPending());
  Drain();
  EXPECT_FALSE(frame_->DesignPending());
  EXPECT_EQ(player_->calls.size(), 3);
  // The first call invokes "customize" with no arguments; the design itself is then set as the
  // "nodedesign" variable.
  EXPECT_EQ(player_->calls[0],
            QStringLiteral("<invoke name=\"customize\" returntype=\"xml\"><arguments></arguments></invoke>"));
  EXPECT_EQ(player_->log.last(), QStringLiteral("nodedesign=<design a=\"2\"/>"));
}

TEST_F(DesignPreviewTest, DesignGivesUpAfterTenSecondsWithoutAMessage) {
  // Each failing answer moves the clock on 3000 ms.
  player_->answer = [&](const QString&) {
    now_ += 3000;
    return false;
  };
  frame_->ApplyDesign(QStringLiteral("<design/>"));
  Drain();
  EXPECT_FALSE(frame_->DesignPending());
  // Failures at 3, 6 and 9 s are retried; the one at 12 s is past the ten seconds.
  EXPECT_EQ(player_->calls.size(), 4);
  // Giving up shows the author no notice.
  EXPECT_TRUE(host_.notices.isEmpty());
}

TEST_F(DesignPreviewTest, DestroyingThePlayerCancelsAWaitingDesign) {
  frame_->ApplyDesign(QStringLiteral("<design/>"));
  // Destroying the player clears the pending design at once, and no later answer revives it.
  frame_->DestroyPlayer();
  EXPECT_FALSE(frame_->DesignPending());
  Drain();
  EXPECT_EQ(frame_->Player(), nullptr);
}

TEST_F(DesignPreviewTest, EachLoadIsAFreshCopyAndThePreviousOneGoes) {
  QTemporaryDir dir;
  const QString source = dir.filePath(QStringLiteral("Quiz.swf"));
  ASSERT_TRUE(WriteMovieStub(source));
  // The movie loaded is a copy beside the source, named by a number with ".swf".
  frame_->LoadMovie(source, 300, 200);
  const QString first = player_->movie;
  EXPECT_NE(first, source);
  EXPECT_TRUE(QFileInfo(first).fileName().contains(QRegularExpression(QStringLiteral("^[0-9]+\\.swf$"))));
  EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(source).absolutePath());
  EXPECT_TRUE(QFile::exists(first));
  EXPECT_TRUE(player_->log.contains(QStringLiteral("varw=2.00")));
  // The player window is recreated last, after the movie and variables are set, and takes the
  // 300x200 size asked for.
  EXPECT_EQ(player_->log.last(), QStringLiteral("Recreate"));
  EXPECT_EQ(player_->size(), QSize(300, 200));
  // The short pause separates the two loads, so the second copy gets its own numbered name.
  QThread::msleep(2);
  frame_->LoadMovie(source, 300, 200);
  // The next load deletes the previous copy and leaves the source alone.
  EXPECT_FALSE(QFile::exists(first));
  EXPECT_TRUE(QFile::exists(player_->movie));
  EXPECT_TRUE(QFile::exists(source));
}

// A loaded movie that never shows its quiz is loaded once more, and then the preview says what
// failed; a movie that reports its quiz shown is left alone, and the next load starts afresh.
TEST_F(DesignPreviewTest, MovieThatDoesNotStartIsReloadedOnceThenNamed) {
  QTemporaryDir dir;
  const QString source = dir.filePath(QStringLiteral("Quiz.swf"));
  ASSERT_TRUE(WriteMovieStub(source));
  // With a timeout of 0, the start check runs on the next turn of the event loop.
  frame_->SetStartTimeout(0);
  // Each load or reload logs one "Recreate".
  auto reloads = [this] { return player_->log.count(QStringLiteral("Recreate")); };

  frame_->LoadMovie(source, 300, 200);
  EXPECT_EQ(reloads(), 1);
  // The movie's "zvplayer:ready 1" trace reports the quiz shown, so no reload follows and no
  // failure text is set.
  emit player_->Trace(QStringLiteral("zvplayer:ready 1"));
  Drain();
  EXPECT_EQ(reloads(), 1);
  EXPECT_TRUE(frame_->FailureText().isEmpty());

  frame_->LoadMovie(source, 300, 200);
  Drain();
  // Without the trace: one Recreate for the load and one for the single reload, 1 + 2 = 3.
  EXPECT_EQ(reloads(), 3);  // the load and one more
  EXPECT_EQ(frame_->FailureText(), QStringLiteral("The preview could not be shown: the quiz did not start within 0 "
                                                  "seconds.\nPress Refresh (F5) to try again."));

  // A page that reports its load failed goes the same way, with its reason.
  frame_->LoadMovie(source, 300, 200);
  // A new load clears the earlier failure text.
  EXPECT_TRUE(frame_->FailureText().isEmpty());
  emit player_->LoadFailed(QStringLiteral("the SWF emulator is missing"));
  // The first failure reloads (5 Recreates); the second sets the failure text with the page's
  // reason.
  EXPECT_EQ(reloads(), 5);
  emit player_->LoadFailed(QStringLiteral("the SWF emulator is missing"));
  EXPECT_TRUE(frame_->FailureText().contains(QStringLiteral("shown: the SWF emulator is missing.")));
}

TEST_F(DesignPreviewTest, CommandsAndPicking) {
  // In the design preview, action 3 only gives a Close notice with an empty parameter. A command
  // with any other name, here "mc", goes to BuildDesignTabs as the element, and "save" to
  // SaveResultFile.
  player_->Command(QStringLiteral("action"), QStringLiteral("3,"));
  player_->Command(QStringLiteral("mc"), QString());
  player_->Command(QStringLiteral("save"), QStringLiteral("<quiz/>"));
  ASSERT_EQ(host_.notices.size(), 1);
  EXPECT_EQ(host_.notices[0], kNotice.arg("Close", ""));
  EXPECT_EQ(host_.elements, std::vector<std::string>{"mc"});
  EXPECT_EQ(host_.results, std::vector<std::string>{"<quiz/>"});

  // Picking: a move asks the movie for the element under the mouse, a press ends picking.
  player_->answer = [](const QString&) { return true; };
  player_->variables_answer = [](const QString& name) { return name == u"currentobject" ? "question" : ""; };
  frame_->SetPicking(true);
  // While picking is on, the player's ProcessMouseMessages answers false.
  EXPECT_FALSE(player_->ProcessMouseMessages());
  emit player_->OnMouseMove(Qt::NoModifier, 12, 34);
  // Drain delivers the queued call result and the variable answer; the frame then holds the
  // element name read from "currentobject".
  Drain();
  EXPECT_EQ(player_->calls.last(), InvokeRequest(QStringLiteral("getcurrentobject"), {12, 34}));
  EXPECT_EQ(frame_->CurrentObject(), QStringLiteral("question"));
  // A press while picking ends picking once; after SetPicking(false), a press changes nothing.
  emit player_->OnMouseDown(Qt::LeftButton, Qt::NoModifier, 12, 34);
  EXPECT_EQ(host_.picking_ended, 1);
  frame_->SetPicking(false);
  emit player_->OnMouseDown(Qt::LeftButton, Qt::NoModifier, 12, 34);
  EXPECT_EQ(host_.picking_ended, 1);
}

TEST_F(DesignPreviewTest, SmallMoviesAreCentredLargeOnesScroll) {
  frame_->resize(400, 300);
  player_->resize(200, 100);
  frame_->UpdateLayout();
  // The 200x100 player in the 400x300 frame sits at ((400-200)/2, (300-100)/2) = (100, 100).
  EXPECT_EQ(player_->pos(), QPoint(100, 100));
  // 800 wide but only 100 high, so only the horizontal bar is needed.
  player_->resize(800, 100);
  frame_->UpdateLayout();
  auto bars = frame_->findChildren<QScrollBar*>();
  int visible = 0;
  for (QScrollBar* b : bars) {
    // The frame is never shown, so isVisible is false for every bar; isHidden tells which bars the
    // layout hid.
    if (!b->isHidden()) {
      ++visible;
      EXPECT_EQ(b->orientation(), Qt::Horizontal);
      b->setValue(b->maximum());
      // The range is 800 - 400 = 400, and at the maximum the player is moved to x = -400.
      EXPECT_EQ(b->maximum(), 400);
    }
  }
  EXPECT_EQ(visible, 1);
  EXPECT_EQ(player_->pos().x(), -400);
}

}  // namespace
}  // namespace zv
