// The Text page's property panels over a small quiz: which panel shows, that showing writes
// nothing, that every change an author makes is written and marks the quiz modified, the tabs,
// the action lists and the apply-to-all menus.
#include "workspace/property_panels.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <memory>
#include <tuple>

#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/outline/outline_editor.h"
#include "qt_test_app.h"
#include "tests/document/recording_host.h"
#include "user_input.h"
#include "widgets/combo_box_light.h"
#include "widgets/msg_form.h"
#include "widgets/new_notebook.h"
#include "widgets/new_tab_set.h"
#include "widgets/tool_btn.h"

namespace {

// Every field a panel shows, to see that showing changes none of them.
using QuestionState = std::tuple<int, zv::TFeedbackMode, zv::TScoreMode, int, bool, bool, int, int, bool, int, int, int,
                                 std::string, std::string, std::string>;
// Packs the shown fields into one tuple in the order of QuestionState, so a single == compares a
// question's whole state before and after the panels show it.
QuestionState StateOf(const zv::TQuestion& q) {
  return {q.Attempts,    q.FeedbackMode,  q.ScoreMode,       q.Type,          q.Shuffle,
          q.MustInclude, q.CorrectAction, q.WrongAction,     q.TimeLimited,   q.TimeHours,
          q.TimeMinutes, q.TimeSeconds,   q.CorrectFeedback, q.WrongFeedback, q.ReviewText};
}

// Sends a press and then a release straight to the widget with sendEvent, so the event is handled
// at once and focus does not matter; the text argument carries the typed character for widgets
// that read it rather than the key code.
void Key(QWidget* w, int key, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &release);
}

// Finds the tab by its caption and clicks the centre of its rectangle, so the click goes through
// the tab set's own mouse handling; a missing caption fails the assertion and returns from this
// helper, naming the caption.
void ClickTab(zv::TNewTabSet* tabs, const QString& caption) {
  const int index = static_cast<int>(tabs->Tabs().indexOf(caption));
  ASSERT_GE(index, 0) << caption.toStdString();
  zv_test::ClickAt(tabs, tabs->TabRect(index).center());
}

// Geography: A single answer (3 attempts, feedback by question), B multiple answers (unlimited,
// time limit 1:02:03), C true/false (no feedback); History: D word bank with feedback by answer.
class PropertyPanels : public zv_test::QuizFixture {
 protected:
  // Builds two categories and four questions with settings that differ on each panel control, then
  // clears Modified so that later checks of the flag see only what the panels do.
  void SetUp() override {
    QuizFixture::SetUp();
    geo = quiz->AddCategory();
    geo->SetName("Geography");
    A = AddQuestion(geo, zv::kSingleAnswer);
    A->Attempts = 3;
    A->FeedbackMode = zv::TFeedbackMode::ByQuestion;
    A->ScoreMode = zv::TScoreMode::ByQuestion;
    B = AddQuestion(geo, zv::kMultipleAnswers);
    B->Attempts = -1;
    B->FeedbackMode = zv::TFeedbackMode::ByQuestion;
    B->TimeLimited = true;
    B->TimeHours = 1;
    B->TimeMinutes = 2;
    B->TimeSeconds = 3;
    C = AddQuestion(geo, zv::kTrueFalse);
    C->Attempts = 2;
    C->FeedbackMode = zv::TFeedbackMode::None;
    history = quiz->AddCategory();
    history->SetName("History");
    D = AddQuestion(history, zv::kWordBank);
    D->FeedbackMode = zv::TFeedbackMode::ByAnswer;
    quiz->Modified = false;
    // The callback only counts its calls; the tests read the count to see how often the panels
    // asked for the edit buttons to be updated.
    panels = std::make_unique<zv::TPropertyPanels>(nullptr, [this] { ++edit_button_updates; });
    panels->resize(820, 200);
    panels->show();
  }
  void TearDown() override {
    panels.reset();
    QuizFixture::TearDown();
  }
  // Each question gets two answers, so that FocusAnswer with index 0 or 1 always has an answer row
  // to reach.
  zv::TQuestion* AddQuestion(zv::TCategory* c, int type) {
    zv::TQuestion* q = c->AddQuestion();
    q->SetType(type);
    for (int i = 0; i < 2; ++i) q->AddAnswer();
    return q;
  }
  // The panels are tested on their own, without an outline to click: the item the outline would make
  // current is set here, and the panel shown as the main window shows it on the outline's report.
  void Focus(zv::TQEdit* edit) {
    // Sets the outline's current editor directly and then asks the panels to show it, standing in
    // for the outline's report of a focus change.
    Outline(*quiz).CurrentEdit = edit;
    panels->ShowPropertyPanel(quiz.get());
  }
  void Focus(zv::TQuestion* q) { Focus(&zv::EditorOf(q->QuestionText)); }
  void FocusAnswer(zv::TQuestion* q, int i) { Focus(&zv::EditorOf(static_cast<zv::TAnswerEx*>(q->Answers[i].get())->AnswerText)); }
  // Gives -1 while the panels are hidden, and otherwise the active notebook page: 0 for a
  // category, 1 for a question, 2 for an answer with feedback by answer.
  int Page() const { return panels->isHidden() ? -1 : panels->NotebookProperties->ActivePageIndex(); }

  zv::TCategory* geo = nullptr;
  zv::TCategory* history = nullptr;
  zv::TQuestion *A = nullptr, *B = nullptr, *C = nullptr, *D = nullptr;
  std::unique_ptr<zv::TPropertyPanels> panels;
  int edit_button_updates = 0;
};

// The empty focus at the start and at the end both hide the panels; the steps in between check
// which of the three pages each kind of item brings up.
TEST_F(PropertyPanels, PanelFollowsTheFocusedItem) {
  Focus(static_cast<zv::TQEdit*>(nullptr));
  EXPECT_EQ(Page(), -1);
  Focus(&zv::EditorOf(geo->NameText));
  EXPECT_EQ(Page(), 0);
  Focus(A);
  EXPECT_EQ(Page(), 1);
  FocusAnswer(A, 0);  // single answer, feedback by question
  EXPECT_EQ(Page(), 1);
  B->FeedbackMode = zv::TFeedbackMode::ByAnswer;  // multiple answers never have feedback by answer
  FocusAnswer(B, 0);
  EXPECT_EQ(Page(), 1);
  FocusAnswer(D, 1);  // word bank, feedback by answer
  EXPECT_EQ(Page(), 2);
  A->FeedbackMode = zv::TFeedbackMode::ByAnswer;
  FocusAnswer(A, 1);
  EXPECT_EQ(Page(), 2);
  // Counts the updates reported through the constructor callback during the focus changes above.
  EXPECT_EQ(edit_button_updates, 6);
  Focus(static_cast<zv::TQEdit*>(nullptr));
  EXPECT_TRUE(panels->isHidden());
}

// Takes a snapshot of every question's fields and then compares after each round of showing;
// SetCaption must never reach the recording host, because a caption change would mean the quiz was
// marked as changed.
TEST_F(PropertyPanels, ShowingItemsWritesNothingAndMarksNothing) {
  const auto a = StateOf(*A), b = StateOf(*B), c = StateOf(*C), d = StateOf(*D);
  const auto check = [&] {
    EXPECT_FALSE(quiz->Modified);
    EXPECT_EQ(StateOf(*A), a);
    EXPECT_EQ(StateOf(*B), b);
    EXPECT_EQ(StateOf(*C), c);
    EXPECT_EQ(StateOf(*D), d);
    EXPECT_EQ(host.Count("SetCaption"), 0);
  };
  Focus(A);
  EXPECT_EQ(panels->tkQAttempts->value(), 3);
  EXPECT_EQ(panels->lbQAttempts->text(), "3 attemps");
  EXPECT_FALSE(panels->btQUnlimitedAttempts->Down());
  check();
  Focus(B);
  EXPECT_TRUE(panels->btQUnlimitedAttempts->Down());
  EXPECT_EQ(panels->tkQAttempts->value(), 10);  // unlimited shows the top of the bar
  EXPECT_TRUE(panels->pQAttempts->isHidden());
  EXPECT_TRUE(panels->btQTimeLimit->Down());
  EXPECT_FALSE(panels->edQTime->isHidden());
  EXPECT_EQ(panels->edQTime->displayText(), "01:02:03");
  check();
  Focus(C);
  EXPECT_TRUE(panels->btQUnlimitedAttempts->isHidden());  // no feedback: no attempts either
  EXPECT_TRUE(panels->edQTime->isHidden());
  check();
  // Many focus changes in a row, across questions, answers and a category, catch a write that
  // happens only when one panel replaces another.
  for (zv::TQuestion* q : {A, B, C}) Focus(q);
  FocusAnswer(D, 0);
  Focus(&zv::EditorOf(geo->NameText));
  Focus(B);
  FocusAnswer(D, 1);
  Focus(A);
  check();
}

// Each row focuses an item, makes one change the way an author would, and checks that the change
// reached the model; the loop below checks Modified for every row.
TEST_F(PropertyPanels, EveryChangeIsWrittenAndMarksTheQuizModified) {
  struct Change {
    const char* name;
    std::function<void()> focus;
    std::function<void()> act;
    std::function<bool()> written;
  };
  // D is a word bank question with feedback by answer, so focusing its first answer brings up the
  // answer page with the action list and the feedback box.
  zv::TAnswer* d0 = D->Answers[0].get();
  const Change changes[] = {
      {"randomize", [&] { Focus(&zv::EditorOf(geo->NameText)); }, [&] { zv_test::Click(panels->btCRandomize); },
       [&] { return geo->Randomize; }},
      {"include some", [&] { Focus(&zv::EditorOf(geo->NameText)); }, [&] { zv_test::Click(panels->btCIncludeNo); },
       [&] { return !geo->IncludeAll && !panels->pCIncludeNo->isHidden(); }},
      {"include count", [&] { Focus(&zv::EditorOf(geo->NameText)); }, [&] { panels->tkCIncludeNo->setValue(2); },
       [&] { return geo->IncludeCount == 2 && panels->lbCIncludeNo->text() == "2 questions"; }},
      {"passing score", [&] { Focus(&zv::EditorOf(geo->NameText)); }, [&] { panels->tkCScore->setValue(70); },
       [&] { return geo->PassingScore == 70; }},
      {"must include", [&] { Focus(A); }, [&] { zv_test::Click(panels->btQInclude); }, [&] { return A->MustInclude; }},
      {"shuffle", [&] { Focus(A); }, [&] { zv_test::Click(panels->btQShuffle); }, [&] { return !A->Shuffle; }},
      {"score by answer", [&] { Focus(A); }, [&] { zv_test::Click(panels->btQScoreByAnswer); },
       [&] { return A->ScoreMode == zv::TScoreMode::ByAnswer; }},
      // Each row starts where the one before left the quiz.
      {"no feedback", [&] { Focus(A); }, [&] { zv_test::Click(panels->btQFeedbackByQuestion); },
       [&] { return A->FeedbackMode == zv::TFeedbackMode::None && panels->btQUnlimitedAttempts->isHidden(); }},
      {"feedback by answer", [&] { Focus(A); }, [&] { zv_test::Click(panels->btQFeedbackByAnswer); },
       [&] { return A->FeedbackMode == zv::TFeedbackMode::ByAnswer && !panels->btQUnlimitedAttempts->isHidden(); }},
      {"attempts", [&] { Focus(A); }, [&] { panels->tkQAttempts->setValue(7); }, [&] { return A->Attempts == 7; }},
      {"unlimited", [&] { Focus(A); }, [&] { zv_test::Click(panels->btQUnlimitedAttempts); },
       [&] { return A->Attempts == -1 && panels->pQAttempts->isHidden(); }},
      {"time limit", [&] { Focus(A); }, [&] { zv_test::Click(panels->btQTimeLimit); },
       [&] { return A->TimeLimited && !panels->edQTime->isHidden(); }},
      {"time typed", [&] { Focus(A); },
       [&] {
         // With the caret at the start, the six digits overwrite the shown "00:00:00" position by
         // position, giving 01:02:03, which is hours 1, minutes 2 and seconds 3.
         panels->edQTime->setCursorPosition(0);
         for (const char* digit : {"0", "1", "0", "2", "0", "3"})
           Key(panels->edQTime, Qt::Key_0 + digit[0] - '0', digit);
       },
       [&] { return A->TimeHours == 1 && A->TimeMinutes == 2 && A->TimeSeconds == 3; }},
      {"correct feedback", [&] { Focus(A); }, [&] { panels->rchQFeedbackCorrect->setPlainText("Well done\nagain"); },
       [&] { return A->CorrectFeedback == "Well done\ragain"; }},
      {"wrong feedback", [&] { Focus(A); },
       [&] { panels->rchQFeedbackIncorrect->setPlainText(QString::fromUtf8("Faux \xCE\xA9")); },
       [&] { return A->WrongFeedback == "Faux \xCE\xA9"; }},  // a wide text keeps every letter
      {"review", [&] { Focus(A); }, [&] { panels->rchQReview->setPlainText(QString::fromUtf8("Caf\xC3\xA9")); },
       [&] { return A->ReviewText == "Caf\xE9"; }},  // an 8-bit text is Windows-1252
      {"correct action", [&] { Focus(A); }, [&] { Key(panels->cbQActionCorrect, Qt::Key_Down); },
       [&] { return A->CorrectAction == -1; }},
      {"wrong action", [&] { Focus(A); },
       [&] {
         // The list starts at "(default)"; one Down gives "Finish quiz" (-1) and a second gives
         // the entry for Geography's Q2, which is B, because A's own entry is left out.
         for (int i = 0; i < 2; ++i) Key(panels->cbQActionIncorrect, Qt::Key_Down);
       },
       [&] { return A->WrongAction == B->Id; }},
      {"answer action", [&] { Focus(&zv::EditorOf(*d0->Texts()[0])); }, [&] { Key(panels->cbAAction, Qt::Key_Down); },
       [&] { return d0->Action == -1; }},
      {"answer feedback", [&] { Focus(&zv::EditorOf(*d0->Texts()[0])); }, [&] { panels->rchAFeedback->setPlainText("Yes"); },
       [&] { return d0->Feedback == "Yes"; }},
  };
  // Each round resets the workspace and focuses its item first, and only then clears Modified, so
  // that any flag set by showing the item is not counted; only the change itself must set it
  // again.
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    panels->ResetWorkspace();
    change.focus();
    quiz->Modified = false;
    change.act();
    EXPECT_TRUE(change.written());
    EXPECT_TRUE(quiz->Modified);
  }
}

// Geography has three questions, so a stored count of 5 is clamped to 3 when the category is
// shown; the count is written back to 3, yet the quiz stays unmodified.
TEST_F(PropertyPanels, IncludeCountIsBroughtIntoTheCategorysRange) {
  geo->IncludeAll = false;
  geo->IncludeCount = 5;
  Focus(&zv::EditorOf(geo->NameText));
  EXPECT_EQ(panels->tkCIncludeNo->maximum(), 3);
  EXPECT_EQ(panels->tkCIncludeNo->value(), 3);
  EXPECT_EQ(panels->lbCIncludeNo->text(), "3 questions");
  EXPECT_FALSE(panels->pCIncludeNo->isHidden());
  EXPECT_EQ(geo->IncludeCount, 3);
  EXPECT_FALSE(quiz->Modified);
}

// The question tabs open and close a shared property area below them; which tabs exist depends on
// the feedback mode, and the open tab is carried over to the next question that has it.
TEST_F(PropertyPanels, QuestionTabsFollowTheFeedbackModeAndRememberTheOpenOne) {
  Focus(A);
  zv::TNewTabSet* tabs = panels->tsQProperties;
  EXPECT_EQ(tabs->Tabs(), QStringList({"Media", "Correct", "Wrong", "Review"}));
  EXPECT_GE(tabs->width(), 190);
  EXPECT_GE(tabs->width(), tabs->TabRect(3).right());  // every tab fits
  const int four_tabs = tabs->width();
  // TabIndex -1 means no tab is open, and in that state the property area is hidden.
  EXPECT_EQ(tabs->TabIndex(), -1);
  EXPECT_TRUE(panels->pPropQuestion->isHidden());
  ClickTab(tabs, "Correct");
  EXPECT_FALSE(panels->pPropQuestion->isHidden());
  EXPECT_EQ(panels->NotebookPropertiesEx->ActivePageIndex(), 1);
  EXPECT_EQ(panels->OpenQuestionTab(), "Correct");
  ClickTab(tabs, "Wrong");
  EXPECT_EQ(panels->NotebookPropertiesEx->ActivePageIndex(), 2);
  // The open tab stays open on the next question that has it.
  Focus(B);
  EXPECT_EQ(tabs->TabIndex(), 2);
  EXPECT_FALSE(panels->pPropQuestion->isHidden());

  // Feedback by answer has no Correct and Wrong: the area closes.
  Focus(A);
  // Switching A to feedback by answer removes Correct and Wrong, and the tab set shrinks to fit
  // the two tabs that are left.
  zv_test::Click(panels->btQFeedbackByAnswer);
  EXPECT_EQ(tabs->Tabs(), QStringList({"Media", "Review"}));
  EXPECT_GE(tabs->width(), 100);
  EXPECT_LT(tabs->width(), four_tabs);
  EXPECT_TRUE(panels->pPropQuestion->isHidden());
  // With Media and Review only, the second tab is the Review page.
  ClickTab(tabs, "Review");
  // Pages keep fixed indexes (Media 0, Correct 1, Wrong 2, Review 3), so Review opens page 3 even
  // though it is only the second tab shown.
  EXPECT_EQ(panels->NotebookPropertiesEx->ActivePageIndex(), 3);
  // A second click on the tab that is already open closes it; B then shows with no tab open,
  // because nothing is remembered.
  ClickTab(tabs, "Review");  // the open tab closes
  EXPECT_TRUE(panels->pPropQuestion->isHidden());
  EXPECT_EQ(panels->OpenQuestionTab(), "");
  Focus(B);
  EXPECT_TRUE(panels->pPropQuestion->isHidden());
  EXPECT_EQ(tabs->TabIndex(), -1);
  EXPECT_NE(panels->MediaPage(), nullptr);
}

// The answer feedback tab behaves in the same way: once opened, it stays open as the focus moves
// from one answer to another, until it is clicked again.
TEST_F(PropertyPanels, AnswerFeedbackTabStaysOpenAcrossAnswers) {
  FocusAnswer(D, 0);
  EXPECT_TRUE(panels->pPropAnswer->isHidden());
  ClickTab(panels->tsAFeedback, "Feedback");
  EXPECT_FALSE(panels->pPropAnswer->isHidden());
  FocusAnswer(D, 1);
  EXPECT_FALSE(panels->pPropAnswer->isHidden());
  EXPECT_EQ(panels->tsAFeedback->TabIndex(), 0);
  ClickTab(panels->tsAFeedback, "Feedback");
  EXPECT_TRUE(panels->pPropAnswer->isHidden());
}

// ActionEntries lists "(default)" as 0 and "Finish quiz" as -1, then every other question labelled
// by its category and position, carrying the question's Id; the question being shown is left out.
TEST_F(PropertyPanels, ActionListOffersEveryQuestionButTheShownOne) {
  const std::vector<std::pair<QString, int>> expected = {{"(default)", 0},
                                                         {"Finish quiz", -1},
                                                         {"Geography / Q2", B->Id},
                                                         {"Geography / Q3", C->Id},
                                                         {"History / Q1", D->Id}};
  EXPECT_EQ(zv::TPropertyPanels::ActionEntries(*quiz, A), expected);
  A->CorrectAction = C->Id;
  A->WrongAction = 9999;  // a question that is gone: shows the first entry, stays stored
  Focus(A);
  zv::TComboBoxLight* list = panels->cbQActionCorrect;
  ASSERT_EQ(list->count(), 5);
  // None of the entries may point back at A itself.
  for (int i = 0; i < list->count(); ++i) EXPECT_NE(list->itemData(i).toInt(), A->Id);
  // Index 3 is C's entry, "Geography / Q3", which matches the stored CorrectAction.
  EXPECT_EQ(list->currentIndex(), 3);
  EXPECT_EQ(panels->cbQActionIncorrect->currentIndex(), 0);
  EXPECT_EQ(A->WrongAction, 9999);
  EXPECT_FALSE(quiz->Modified);
}

// Emitting aboutToShow makes the menus build their captions without opening them on screen; each
// caption shows the current item's setting.
TEST_F(PropertyPanels, ApplyToAllMenusAskFirstAndShowTheSetting) {
  Focus(&zv::EditorOf(geo->NameText));
  emit panels->ppmCategories->aboutToShow();
  QStringList captions;
  for (QAction* a : panels->ppmCategories->actions()) captions << a->text();
  EXPECT_EQ(captions, QStringList({"Randomize questions (Off)", "Include (All)", "Passing Score (Off)"}));

  Focus(B);
  emit panels->ppmQuestions->aboutToShow();
  captions.clear();
  for (QAction* a : panels->ppmQuestions->actions()) captions << a->text();
  EXPECT_EQ(captions, QStringList({"Shuffle (On)", "Score By Answer (Off)", "Feedback By Question (On)",
                                   "Feedback By Answer (Off)", "Attempts (Unlimited)", "Time Limit (01:02:03)"}));
  EXPECT_FALSE(panels->ppmQuestions->actions()[3]->isEnabled());  // not for multiple answers

  QAction* attempts = panels->ppmQuestions->actions()[4];
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    // The single-shot timer runs only once the message box's modal loop, started inside trigger,
    // is processing events; it checks the question the box asks and presses OK or Cancel.
    QTimer::singleShot(0, [yes] {
      zv::TMsgForm* box = zv::TMsgForm::Current();
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->lbInfo1->text(), "Do you want to apply this setting to all questions ?");
      (yes ? box->btOK : box->btCancel)->click();
    });
    attempts->trigger();
    // Cancel leaves A at 3 and C at 2, while OK copies B's unlimited attempts (-1) to both;
    // Modified follows the answer given.
    EXPECT_EQ(A->Attempts, yes ? -1 : 3);
    EXPECT_EQ(C->Attempts, yes ? -1 : 2);
    // D is expected to hold -1 in both rounds, since it belongs to another category.
    EXPECT_EQ(D->Attempts, -1);  // another category
    EXPECT_EQ(quiz->Modified, yes);
  }
}

}  // namespace
