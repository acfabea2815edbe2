// The message box, the conversion notice and the About box answered through their real buttons,
// and the wait and progress windows around jobs that end, get cancelled or throw.
#include "widgets/msg_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <stdexcept>

#include "platform/quiz_id.h"
#include "platform/strings.h"
#include "qt_test_app.h"
#include "widgets/wait_form.h"
#include "widgets/worker_form.h"
#include "workspace/about_form.h"
#include "workspace/compatibility_form.h"
#include "workspace/main_form_dialogs.h"

namespace {


// Runs `answer` on the modal window once its event loop runs.
template <typename Form>
void AnswerModal(std::function<void(Form*)> answer) {
  // The zero-delay timer fires inside the modal loop of whatever blocking call follows, so
  // AnswerModal must come just before that call. answer is captured by value because AnswerModal
  // returns before the timer fires.
  QTimer::singleShot(0, [answer] {
    auto* form = qobject_cast<Form*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    answer(form);
  });
}

// One message box case: its kind, the button to press and what ShowMsg must return.
struct MsgCase {
  zv::TMsgForm::Kind kind;
  // "no" is also used, for the three-button question.
  const char* press;  // "ok", "cancel" or "close"
  int result;
};

TEST(MsgForm, ButtonsCaptionsAndResults) {
  // Yes or OK returns 1, No in the three-button question returns 2, and Cancel, No in the
  // two-button question, or the close box returns 0.
  const MsgCase cases[] = {
      {zv::TMsgForm::kNotice, "ok", 1},
      {zv::TMsgForm::kError, "ok", 1},
      {zv::TMsgForm::kNotice, "close", 0},
      {zv::TMsgForm::kQuestion, "ok", 1},
      {zv::TMsgForm::kQuestion, "cancel", 0},
      {zv::TMsgForm::kQuestion, "close", 0},
      {zv::TMsgForm::kQuestionCancel, "ok", 1},
      {zv::TMsgForm::kQuestionCancel, "no", 2},
      {zv::TMsgForm::kQuestionCancel, "cancel", 0},
      {zv::TMsgForm::kQuestionCancel, "close", 0},
  };
  for (const MsgCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " " << c.press);
    bool checked = false;
    AnswerModal<zv::TMsgForm>([&](zv::TMsgForm* form) {
      EXPECT_EQ(form, zv::TMsgForm::Current());
      EXPECT_EQ(form->windowTitle(), QStringLiteral("  Korvane Zentrova"));
      EXPECT_EQ(form->lbInfo1->text(), QStringLiteral("Cannot preview quiz."));
      EXPECT_EQ(form->lbInfo2->text(), QStringLiteral("detail"));
      if (c.kind == zv::TMsgForm::kQuestion) {
        EXPECT_EQ(form->btOK->text(), QStringLiteral("Yes"));
        EXPECT_EQ(form->btCancel->text(), QStringLiteral("No"));
        EXPECT_TRUE(form->btCancel->isVisible());
      } else if (c.kind == zv::TMsgForm::kQuestionCancel) {
        EXPECT_EQ(form->btOK->text(), QStringLiteral("Yes"));
        EXPECT_EQ(form->btNo->text(), QStringLiteral("No"));
        EXPECT_EQ(form->btCancel->text(), QStringLiteral("Cancel"));
      } else {
        // One "OK", standing where "No" would be: at the right-hand end of the row.
        EXPECT_EQ(form->btOK->text(), QStringLiteral("OK"));
        EXPECT_FALSE(form->btCancel->isVisible());
        // The single button's left edge lies past half the form's width, so it sits at the right
        // of the row.
        EXPECT_GT(form->btOK->mapTo(form, QPoint(0, 0)).x(), form->width() / 2);
      }
      // checked proves the answer actually ran inside the modal loop.
      checked = true;
      if (std::string(c.press) == "ok") form->btOK->click();
      if (std::string(c.press) == "cancel") form->btCancel->click();
      if (std::string(c.press) == "no") form->btNo->click();
      if (std::string(c.press) == "close") form->close();
    });
    EXPECT_EQ(zv::TMsgForm::ShowMsg(c.kind, "Cannot preview quiz.", "detail"), c.result);
    EXPECT_TRUE(checked);
    EXPECT_EQ(zv::TMsgForm::Current(), nullptr);
  }
}

// The detail stands right under the text, short or long, and nothing of either is cut off.
TEST(MsgForm, DetailFollowsTheTextWithoutAGap) {
  // Repeated four times, the sentence is long enough to wrap over several lines.
  const QString long_text = QStringLiteral("The quiz could not be published to the folder you chose. ").repeated(4);
  // All four pairings of short and long text and detail are tried.
  for (const QString& text : {QStringLiteral("Cannot preview quiz."), long_text}) {
    for (const QString& detail : {QStringLiteral("Disk full."), long_text}) {
      SCOPED_TRACE(testing::Message() << text.size() << " " << detail.size());
      AnswerModal<zv::TMsgForm>([](zv::TMsgForm* form) {
        QLabel* info1 = form->lbInfo1;
        QLabel* info2 = form->lbInfo2;
        // The end of the text comes from heightForWidth, the height the wrapped text needs at the
        // label's width, not from the label's own height.
        const int text_end = info1->y() + info1->heightForWidth(info1->width());
        const int detail_height = info2->heightForWidth(info2->width());
        // A bottom-aligned detail label draws its text at its bottom edge, so its text starts at
        // the bottom minus the height it needs.
        const int detail_top =
            (info2->alignment() & Qt::AlignBottom) ? info2->y() + info2->height() - detail_height : info2->y();
        // The gap between text and detail may be at most one line of the text's font.
        EXPECT_LE(detail_top - text_end, info1->fontMetrics().height());
        EXPECT_GE(info1->height(), info1->heightForWidth(info1->width()));
        EXPECT_GE(info2->height(), detail_height);
        // The detail must end above the widget holding the buttons.
        EXPECT_LE(info2->y() + detail_height, form->btOK->parentWidget()->y());
        form->btOK->click();
      });
      EXPECT_EQ(zv::TMsgForm::ShowMsg(zv::TMsgForm::kNotice, text, detail), 1);
    }
  }
}

// Every message box the program raises, measured as the author sees it: the texts are whole, and below
// the last of them (or the picture) there is only the margin before the buttons' rule, never an
// empty band; a question with Cancel offers its three answers.
TEST(MsgForm, EveryBoxIsAsTallAsItsTexts) {
  zv::MainFormDialogs dialogs;
  const std::string package = "/home/author/My Quizzes/Capitals_scorm2004";
  struct Box {
    const char* name;
    std::function<void()> raise;
    QStringList buttons;
  };
  // msg wraps a ShowMsg call into a function, so every box is raised later in the same way as the
  // program's own dialogs.
  const auto msg = [](zv::TMsgForm::Kind kind, const QString& a, const QString& b) {
    return [=] { zv::TMsgForm::ShowMsg(kind, a, b); };
  };
  const Box boxes[] = {
      {"lock refusal",
       msg(zv::TMsgForm::kError, "The quiz has already been opened by another instance of Zentrova.",
           "It is open for ann on the computer lab-12 (process 4242)."),
       {"OK"}},
      {"package question",
       msg(zv::TMsgForm::kQuestion, QString::fromStdString(zv::TextF(zv::Msg::ReplacePackage, {package})), ""),
       {"Yes", "No"}},
      {"one-line notice", msg(zv::TMsgForm::kNotice, "Cannot preview quiz.", ""), {"OK"}},
      {"replace question", [&] { dialogs.ConfirmOverwrite(nullptr, "/home/author/gamma.pzv"); }, {"Yes", "No"}},
      {"save changes", [&] { dialogs.AskSaveChanges(nullptr, "gamma"); }, {"Yes", "No", "Cancel"}},
      {"system error", [&] { dialogs.ShowSystemError(nullptr, "The file could not be read."); }, {"OK"}},
  };
  for (const Box& box : boxes) {
    SCOPED_TRACE(box.name);
    bool measured = false;
    QTimer::singleShot(0, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      auto* form = qobject_cast<zv::TMsgForm*>(modal);
      // A modal window that is not the program's message box is reported and, if it is a dialog,
      // rejected, so the raising call returns and the loop goes on.
      if (!form) {
        ADD_FAILURE() << "not the program's message box: " << (modal ? modal->metaObject()->className() : "none");
        if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
        return;
      }
      measured = true;
      QStringList shown;
      for (QPushButton* b : {form->btOK, form->btNo, form->btCancel}) {
        if (b->isVisible()) shown << b->text();
      }
      EXPECT_EQ(shown, box.buttons);
      // The measurement starts at the picture's bottom, so a short text beside a taller picture
      // does not count as an empty band.
      int bottom = form->Image32->geometry().bottom();
      for (QLabel* label : {form->lbInfo1, form->lbInfo2}) {
        if (!label->isVisible()) continue;
        const int needed = label->heightForWidth(label->width());
        EXPECT_GE(label->height(), needed) << label->text().toStdString();
        bottom = std::max(bottom, label->y() + needed);
      }
      const int rule = form->btOK->parentWidget()->y();
      // At most 24 pixels may separate the lowest text or picture from the buttons' widget.
      EXPECT_LE(rule - bottom, 24) << "empty band under the texts in a box " << form->width() << "x" << form->height();
      EXPECT_GE(form->width(), 377);
      // Reject closes every box; what it returns is not checked here.
      form->reject();
    });
    box.raise();
    EXPECT_TRUE(measured);
  }
}

TEST(CompatibilityForm, ButtonsGiveTheirValuesAndTheCloseBoxCancels) {
  // Save gives 1, Save As gives 2, and Cancel or the close box gives 0.
  const std::pair<int, int> cases[] = {{0, 1}, {1, 2}, {2, 0}, {3, 0}};  // button (3 = close box), result
  for (auto [button, result] : cases) {
    SCOPED_TRACE(button);
    AnswerModal<zv::TCompatibilityForm>([button](zv::TCompatibilityForm* form) {
      // The version string sits between the two sentences, with two spaces before "format".
      EXPECT_EQ(form->lbInfo->text(), QStringLiteral("This file will be converted from an older format to Zentrova ") +
                                          QString::fromStdString(zv::ProgramVersionString()) +
                                          QStringLiteral("  format. You will not be able to open it in a previous "
                                                         "version of Zentrova."));
      if (button == 0) form->btSave->click();
      if (button == 1) form->btSaveAs->click();
      if (button == 2) form->btCancel->click();
      if (button == 3) form->close();
    });
    EXPECT_EQ(zv::TCompatibilityForm::Execute(), result);
  }
}

TEST(AboutForm, ShowsTheVersionAndClosesOnOk) {
  AnswerModal<zv::TAboutForm>([](zv::TAboutForm* form) {
    EXPECT_EQ(form->lbVersion->text(),
              QStringLiteral("Version : ") + QString::fromStdString(zv::ProgramVersionString()));
    EXPECT_TRUE(form->lbHomePage->Address.startsWith("https://"));
    form->btOK->click();
  });
  zv::TAboutForm::ShowAbout();
  // After ShowAbout returns, no modal window is left open.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(WorkerForm, CancelCountsOnlyWhileShownAndOnlyOnce) {
  zv::TWorkerForm form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("  Progress"));
  EXPECT_TRUE(form.Info->isHidden());
  EXPECT_EQ(form.ProgressBar->maximum(), 100);
  EXPECT_FALSE(form.IsCancelled());
  // One click cancels, disables the button and sets CancelTag to 1.
  form.btCancel->click();
  EXPECT_TRUE(form.IsCancelled());
  EXPECT_FALSE(form.btCancel->isEnabled());
  EXPECT_EQ(form.CancelTag, 1);
  // A hidden Cancel never reports a cancel, whatever its tag says.
  form.btCancel->hide();
  EXPECT_FALSE(form.IsCancelled());
  // StepProgress still moves the bar to 40 and returns false, meaning not cancelled.
  EXPECT_FALSE(form.StepProgress(40));
  EXPECT_EQ(form.ProgressBar->value(), 40);
}

// Three top-level windows stand around each job: the main window, another window, and one that is
// already disabled.
class TaskWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    main_.resize(400, 300);
    main_.show();
    other_.show();
    off_.show();
    // off_ is disabled after it is shown, so the job has to find it disabled beforehand.
    off_.setEnabled(false);
  }
  // The class is matched with inherits, which takes the namespaced class name such as
  // "zv::TWaitForm".
  int OpenWindowsOf(const char* class_name) {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += w->inherits(class_name) ? 1 : 0;
    return n;
  }
  QMainWindow main_;
  QWidget other_;
  QWidget off_;  // disabled before the job: must stay disabled after it
};

TEST_F(TaskWindows, WaitWindowDisablesEverythingAndRecoversFromAThrowingJob) {
  bool ran = false;
  EXPECT_THROW(zv::RunWithWaitForm(&main_, "Building...",
                                   [&] {
                                     ran = true;
                                     // While the job runs, both enabled windows are disabled and
                                     // exactly one wait form is visible, enabled and showing the
                                     // caption.
                                     EXPECT_FALSE(main_.isEnabled());
                                     EXPECT_FALSE(other_.isEnabled());
                                     int shown = 0;
                                     for (QWidget* w : QApplication::topLevelWidgets()) {
                                       auto* wait = qobject_cast<zv::TWaitForm*>(w);
                                       if (!wait) continue;
                                       ++shown;
                                       EXPECT_TRUE(wait->isVisible());
                                       EXPECT_TRUE(wait->isEnabled());
                                       EXPECT_EQ(wait->Info->text(), QStringLiteral("Building..."));
                                     }
                                     EXPECT_EQ(shown, 1);
                                     // The throw shows that RunWithWaitForm passes the exception
                                     // on, as EXPECT_THROW requires.
                                     throw std::runtime_error("job failed");
                                   }),
               std::runtime_error);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(main_.isEnabled());
  EXPECT_TRUE(other_.isEnabled());
  // Only the windows the job disabled are enabled again; off_ keeps the state it had before.
  EXPECT_FALSE(off_.isEnabled());
  EXPECT_EQ(OpenWindowsOf("zv::TWaitForm"), 0);
}

TEST_F(TaskWindows, ProgressScopeLeavesOnlyCancelReachableAndRestoresOnThrow) {
  try {
    zv::TWorkerScope scope(&main_, true);
    EXPECT_FALSE(main_.isEnabled());
    EXPECT_TRUE(scope.Form()->isEnabled());
    EXPECT_TRUE(scope.Form()->isVisible());
    EXPECT_FALSE(scope.Form()->Info->isHidden());
    int steps = 0;
    // Positions 0, 10 and 20 count as steps. At 30, Cancel is clicked before StepProgress, which
    // then returns true and breaks the loop, so steps ends at 3.
    for (int position = 0; position <= 100; position += 10) {
      if (position == 30) scope.Form()->btCancel->click();
      if (scope.Form()->StepProgress(position)) break;
      ++steps;
    }
    EXPECT_EQ(steps, 3);
    // Throwing leaves the scope through its destructor, which must restore the windows and close
    // the form.
    throw std::runtime_error("conversion failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(main_.isEnabled());
  EXPECT_TRUE(other_.isEnabled());
  EXPECT_FALSE(off_.isEnabled());
  EXPECT_EQ(OpenWindowsOf("zv::TWorkerForm"), 0);
}

}  // namespace
