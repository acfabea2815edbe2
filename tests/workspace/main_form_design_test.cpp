// The Design page inside the main window, over a recording player: switching to the page builds the
// preview of all questions once, F5 rebuilds it there and only there, a change on the page marks
// the quiz modified and reaches the movie, the movie's element codes and presses reach the page,
// and a design change still waiting when the project closes goes nowhere.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QSlider>
#include <functional>

#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "main_form_fixture.h"
#include "player_templates.h"
#include "qt_test_app.h"
#include "qt_wait.h"
#include "widgets/new_tab_set.h"
#include "widgets/tool_btn.h"
#include "workspace/design_frame.h"

namespace {


using Answer = zv::MainFormDialogs::SaveAnswer;
using zv_test::FakeFlashControl;

// How many movies the player was given, and how many designs.
qsizetype Count(const FakeFlashControl& player, const QString& prefix) {
  qsizetype n = 0;
  for (const QString& entry : player.log) n += entry.startsWith(prefix) ? 1 : 0;
  return n;
}
qsizetype Loads(const FakeFlashControl& player) { return Count(player, QStringLiteral("Movie=")); }
qsizetype Designs(const FakeFlashControl& player) { return Count(player, QStringLiteral("nodedesign=")); }

class DesignFromMainWindow : public zv_test::MainFormFixture {
 protected:
  void SetUp() override {
    MainFormFixture::SetUp();
    zv_test::WritePlayerTemplates(box.path() / "templates");
  }

  // A new quiz whose syntax check comes out clean, so the Design page opens; its player is the
  // fake the window made for it.
  zv::TMainForm& NewCleanQuiz() {
    zv::TMainForm& f = form ? *form : MakeForm();
    f.NewProject();
    Type("What is two and two?");
    zv::TAnswer* answer = Quiz().Categories[0]->Questions[0]->AddAnswer();
    answer->Texts()[0]->SetText("Four");
    dynamic_cast<zv::TAnswerChoice&>(*answer).SetCorrect(true);
    zv_test::UseTemplatePlayer(Quiz());
    f.DesignFrame()->LoadDesignControls();
    player = players.last;
    if (player) player->answer = [](const QString&) { return true; };
    return f;
  }

  // The window's action for a key.
  QAction* KeyAction(const QKeySequence& key) {
    for (QAction* a : form->findChildren<QAction*>()) {
      if (a->shortcut() == key) return a;
    }
    return nullptr;
  }

  QPointer<FakeFlashControl> player;
};

TEST_F(DesignFromMainWindow, SwitchingBuildsThePreviewOnceAndF5RebuildsOnThePage) {
  zv::TMainForm& f = NewCleanQuiz();
  ASSERT_TRUE(player);
  EXPECT_EQ(Loads(*player), 0);

  f.btQuizDesign->trigger();
  ASSERT_TRUE(dialogs->messages.empty()) << dialogs->messages[0].text2.toStdString();
  EXPECT_EQ(f.CurrentPage(), zv::TWorkPage::Design);
  EXPECT_TRUE(f.btQuizDesign->isChecked());
  EXPECT_FALSE(f.TextPage()->EditMenu()->menuAction()->isVisible());
  ASSERT_EQ(Loads(*player), 1);
  EXPECT_TRUE(player->log.contains(QStringLiteral("previewoneq=0")));
  // What the player got is a movie the build wrote.
  QFile movie(player->movie);
  ASSERT_TRUE(movie.open(QIODevice::ReadOnly)) << player->movie.toStdString();
  const QByteArray signature = movie.read(3);
  EXPECT_TRUE(signature == "FWS" || signature == "CWS");

  // The preview holds every question: coming back does not build again.
  f.btQuizCode->trigger();
  f.btQuizDesign->trigger();
  EXPECT_EQ(Loads(*player), 1);

  // F5 rebuilds on the Design page and nowhere else.
  QAction* f5 = KeyAction(QKeySequence(Qt::Key_F5));
  ASSERT_NE(f5, nullptr);
  f5->trigger();
  EXPECT_EQ(Loads(*player), 2);
  f.btQuizCode->trigger();
  f5->trigger();
  EXPECT_EQ(Loads(*player), 2);

  // With "View all questions" up the preview holds one question, so every switch builds it anew.
  f.btQuizDesign->trigger();
  f.DesignFrame()->btViewAllQuestions->click();
  EXPECT_EQ(Loads(*player), 3);
  EXPECT_EQ(player->log.last(), QStringLiteral("previewoneq=1"));
  f.btQuizCode->trigger();
  f.btQuizDesign->trigger();
  EXPECT_EQ(Loads(*player), 4);
  EXPECT_EQ(player->log.last(), QStringLiteral("previewoneq=1"));
  EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(DesignFromMainWindow, AChangeMarksTheQuizAndTheMovieTalksToThePage) {
  zv::TMainForm& f = NewCleanQuiz();
  ASSERT_TRUE(player);
  f.btQuizDesign->trigger();
  zv::TDesignFrame& page = *f.DesignFrame();
  Quiz().SetModified(false);
  player->log.clear();

  page.tkbBackgroundBorderSize->setValue(7);
  EXPECT_TRUE(Quiz().Modified);
  EXPECT_EQ(Quiz().Design.Player.BorderWidth, 7);
  ASSERT_TRUE(zv_test::PumpUntil([&] { return Designs(*player) > 0; }, 10000, "the changed design"));
  EXPECT_EQ(player->log.last(), QStringLiteral("nodedesign=") + QString::fromStdString(Quiz().GetDesignXml()));

  // An element clicked in the movie chooses the page's tabs.
  player->Command(QStringLiteral("odd"), QString());
  EXPECT_TRUE(page.TabSetQuestionsDesign->Tabs().contains(QStringLiteral("Order")));
  player->Command(QStringLiteral("tf"), QString());
  EXPECT_FALSE(page.TabSetQuestionsDesign->Tabs().contains(QStringLiteral("Order")));
  EXPECT_TRUE(page.TabSetQuestionsDesign->Tabs().contains(QStringLiteral("Radio Button Style")));

  // A press in the movie while picking ends the picking.
  page.btSelect->click();
  ASSERT_TRUE(page.btSelect->Down());
  EXPECT_FALSE(player->ProcessMouseMessages());
  emit player->OnMouseDown(Qt::LeftButton, Qt::NoModifier, 10, 10);
  EXPECT_FALSE(page.btSelect->Down());
  EXPECT_TRUE(player->ProcessMouseMessages());
}

TEST_F(DesignFromMainWindow, ADesignStillWaitingWhenTheProjectClosesGoesNowhere) {
  zv::TMainForm& f = NewCleanQuiz();
  ASSERT_TRUE(player);
  f.btQuizDesign->trigger();
  player->log.clear();
  f.DesignFrame()->tkbBackgroundBorderSize->setValue(4);
  ASSERT_EQ(Designs(*player), 0);  // still waiting for the next change

  dialogs->save_answers = {Answer::No};
  ASSERT_TRUE(f.CloseProject());
  EXPECT_EQ(f.DesignFrame()->Quiz(), nullptr);
  EXPECT_FALSE(f.DesignFrame()->isEnabled());
  EXPECT_TRUE(player.isNull());  // the start page keeps no player

  // The next quiz's player hears nothing of the old design. A change made in the new quiz is sent after the same
  // delay, later than the old design would have been: the first design the new player gets is the new one.
  f.NewProject();
  QPointer<FakeFlashControl> next = players.last;
  ASSERT_TRUE(next);
  EXPECT_EQ(f.DesignFrame()->Quiz(), &Quiz());
  f.btQuizDesign->trigger();
  EXPECT_EQ(Designs(*next), 0);
  f.DesignFrame()->tkbBackgroundBorderSize->setValue(9);
  ASSERT_TRUE(zv_test::PumpUntil([&] { return Designs(*next) > 0; }, 10000, "the new quiz's design"));
  EXPECT_EQ(Designs(*next), 1);
  EXPECT_EQ(next->log.last(), QStringLiteral("nodedesign=") + QString::fromStdString(Quiz().GetDesignXml()));
}

}  // namespace
