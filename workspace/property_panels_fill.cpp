// The property panels' rules, their filling from the focused item and the handlers that write an
// author's changes back into the quiz.
//
// In this file, in order (each part under its "----" line): the rules (pages, tabs, menu captions),
// showing and filling the panels from the focused item, and the handlers of the author's changes.
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QTextCursor>
#include <QToolButton>
#include <algorithm>

#include "audio/ui/mng_audio_frame.h"
#include "document/model/answers.h"
#include "document/model/category.h"
#include "document/model/question.h"
#include "document/model/quiz.h"
#include "document/outline/outline_editor.h"
#include "document/text/text_helpers.h"
#include "platform/text_codec.h"
#include "widgets/combo_box_light.h"
#include "widgets/msg_form.h"
#include "widgets/new_notebook.h"
#include "widgets/new_tab_set.h"
#include "widgets/qt_text.h"
#include "widgets/tool_btn.h"
#include "workspace/code_page_field.h"
#include "workspace/media_panel.h"
#include "workspace/property_panels.h"
#include "workspace/quiz_frame_widget.h"

namespace zv {

namespace {

// The pages of NotebookPropertiesEx. The Correct and Wrong pages stay in the notebook for every
// question, so the Review page keeps index 3 even when only two tabs are listed.
enum QuestionPage { kMediaPage = 0, kCorrectPage = 1, kWrongPage = 2, kReviewPage = 3 };

// The 8-bit text of an edit the author types into. Letters the code page cannot hold are taken out of the edit
// (the caret stays after the same letters) and named in `lost`, so none becomes "?" without a word.
std::string Edit8Bit(QPlainTextEdit* edit, std::string& lost) {
  // When the code page holds every letter, `lost` comes back empty and the edit is left exactly as
  // typed.
  const QString text = edit->toPlainText();
  lost = LettersOutside(text.toStdString(), SystemCodePage());
  if (lost.empty()) return AnsiFromEdit(text);
  QTextCursor cursor = edit->textCursor();
  // The caret goes to WithoutLetters with the text, so that after the refused letters are dropped
  // it can sit after the same letters as before.
  int caret = cursor.position();
  const QString clean = WithoutLetters(text, lost, caret);
  {
    // Without the blocker, setPlainText would fire textChanged again and re-enter the handler that
    // called this, writing the text twice.
    const QSignalBlocker quiet(edit);
    edit->setPlainText(clean);
    cursor = edit->textCursor();
    cursor.setPosition(caret);
    edit->setTextCursor(cursor);
  }
  // The cleaned text is what the edit now holds, so converting it gives the same result as reading
  // the edit again.
  return AnsiFromEdit(clean);
}

// Used by the apply-to-all captions, for example "Shuffle (On)".
QString OnOff(bool on) { return on ? QObject::tr("On") : QObject::tr("Off"); }

// Sets a widget without running the author-change handlers of Qt's own signals.
template <typename W, typename F>
void Quietly(W* widget, F&& set) {
  // QSignalBlocker restores the widget's previous blocking state when `block` leaves scope, right
  // after `set` returns.
  const QSignalBlocker block(widget);
  set();
}

// The filling flag stays set until the fill ends, however it ends.
class FillingScope {
 public:
  // Handlers that listen to Qt's own value signals test the flag and write nothing while it is
  // set. The destructor clears it even when a fill returns early or throws.
  explicit FillingScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FillingScope() { flag_ = false; }
  FillingScope(const FillingScope&) = delete;
  FillingScope& operator=(const FillingScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

// ---- Rules.

int TPropertyPanels::ChoosePage(const TQuiz& quiz) {
  // Example: a category focused with no question gives 0, the category page.
  if (!quiz.GetCurrentCategory()) return -1;
  const TQuestion* q = quiz.GetCurrentQuestion();
  if (!q) return 0;
  // All three conditions must hold. A focused answer whose question gives feedback by question, or
  // whose type does not allow feedback by answer, still shows page 1, the question panel.
  if (quiz.GetCurrentAnswer() && q->AllowsFeedbackByAnswer() && q->FeedbackMode == TFeedbackMode::ByAnswer) return 2;
  return 1;
}

std::vector<std::pair<QString, int>> TPropertyPanels::ActionEntries(const TQuiz& quiz, const TQuestion* current) {
  // The action values stored in the model are 0 for the default, -1 to finish the quiz, or a
  // question's Id.
  std::vector<std::pair<QString, int>> entries = {{tr("(default)"), 0}, {tr("Finish quiz"), -1}};
  for (const auto& category : quiz.Categories) {
    const QString name = QtFromAnsi(category->GetName());
    for (std::size_t i = 0; i < category->Questions.size(); ++i) {
      const TQuestion* q = category->Questions[i].get();
      // Skipping the current question still advances `i`, so the others keep their positions. In a
      // category "A" of three questions with the second current, the entries are "A / Q1" and "A /
      // Q3".
      if (q == current) continue;
      entries.emplace_back(name + QStringLiteral(" / Q") + QString::number(i + 1), q->Id);
    }
  }
  return entries;
}

QStringList TPropertyPanels::QuestionTabs(TFeedbackMode feedback_mode) {
  QStringList tabs = {tr("Media")};
  // Both ByAnswer and None give just Media and Review.
  if (feedback_mode == TFeedbackMode::ByQuestion) tabs << tr("Correct") << tr("Wrong");
  tabs << tr("Review");
  return tabs;
}

int TPropertyPanels::TabPage(const QStringList& tabs, int index) {
  // With two tabs, index 1 is Review, which is notebook page 3. With four tabs the index is the
  // page.
  if (tabs.size() == 2 && index == 1) return kReviewPage;
  return index;
}

QString TPropertyPanels::TimeText(int hours, int minutes, int seconds) {
  // Nothing is clamped: 100 hours prints as "100:00:00".
  return QString::asprintf("%02d:%02d:%02d", hours, minutes, seconds);
}

QStringList TPropertyPanels::CategoryMenuCaptions(const TCategory& c) {
  // UpdateCategoryMenu sets these by position, so their order must match the menu's actions.
  // Example: IncludeAll off with IncludeCount 5 gives "Include (5)".
  return {tr("Randomize questions (%1)").arg(OnOff(c.Randomize)),
          tr("Include (%1)").arg(c.IncludeAll ? tr("All") : QString::number(c.IncludeCount)),
          tr("Passing Score (%1)").arg(c.CheckScore ? QString::number(c.PassingScore) + "%" : tr("Off"))};
}

// The two "By Answer" captions read On only when the question type allows that mode. Attempts of
// -1 reads "Unlimited".
QStringList TPropertyPanels::QuestionMenuCaptions(const TQuestion& q) {
  return {
      tr("Shuffle (%1)").arg(OnOff(q.Shuffle)),
      tr("Score By Answer (%1)").arg(OnOff(q.AllowsScoreByAnswer() && q.ScoreMode == TScoreMode::ByAnswer)),
      tr("Feedback By Question (%1)").arg(OnOff(q.FeedbackMode == TFeedbackMode::ByQuestion)),
      tr("Feedback By Answer (%1)").arg(OnOff(q.AllowsFeedbackByAnswer() && q.FeedbackMode == TFeedbackMode::ByAnswer)),
      tr("Attempts (%1)").arg(q.Attempts == -1 ? tr("Unlimited") : QString::number(q.Attempts)),
      tr("Time Limit (%1)").arg(q.TimeLimited ? TimeText(q.TimeHours, q.TimeMinutes, q.TimeSeconds) : tr("Off"))};
}

// ---- Showing and filling.

void TPropertyPanels::ResetWorkspace() {
  // With every shown id at -1, the next ShowPropertyPanel fills whichever page it chooses, even
  // when the new quiz reuses the same ids.
  shown_category_ = shown_question_ = shown_answer_ = -1;
  open_question_tab_.clear();
  answer_feedback_open_ = false;
  // The files of the quiz that was open are gone with its working folder.
  for (TMngAudioFrame* panel : SoundPanels()) SetSoundFile(panel, {});
  media_panel_->ShowQuestion(nullptr, nullptr);
}

void TPropertyPanels::ShowPropertyPanel(TQuiz* quiz) {
  // Stored even on the hiding path, because every handler reaches the model through quiz_ via
  // CurrentCategory, CurrentQuestion and CurrentAnswer.
  quiz_ = quiz;
  const int page = quiz ? ChoosePage(*quiz) : -1;
  if (page < 0) {
    media_panel_->ShowQuestion(quiz, nullptr);
    hide();
    return;
  }
  // Set before any control is touched, so the valueChanged signals from the fills' setMaximum and
  // setValue calls do not write back into the quiz.
  FillingScope filling(filling_);
  show();
  // The callback runs at every showing, not only when a panel is filled.
  NotebookProperties->SetActivePageIndex(page);
  if (update_edit_buttons_) update_edit_buttons_();
  TCategory* category = quiz->GetCurrentCategory();
  TQuestion* question = quiz->GetCurrentQuestion();
  TAnswer* answer = quiz->GetCurrentAnswer();
  // The category page refills whenever a question or answer was shown last, even for the same
  // category. Example: returning from question 7 to its category 3 finds shown_category_ 3 but
  // shown_question_ 7, so it fills. The answer page compares both ids, so an answer with an equal
  // Id under another question still refills.
  if (page == 0 && (category->Id != shown_category_ || shown_question_ != -1 || shown_answer_ != -1)) {
    FillCategoryPanel(*category);
  } else if (page == 1 && (question->Id != shown_question_ || shown_answer_ != -1)) {
    FillQuestionPanel(*question);
  } else if (page == 2 && (question->Id != shown_question_ || answer->Id != shown_answer_)) {
    FillAnswerPanel(*answer);
  }
  // Moving an item renames it without a new fill.
  if (page > 0) NameSoundPanels(question, page == 2 ? answer : nullptr);
  FitHeight();
}

void TPropertyPanels::FillCategoryPanel(TCategory& c) {
  // Only the top row of the category page is set here. The question and answer sub-panels hide,
  // since they belong to the other pages.
  pPropQuestion->hide();
  // The media panel lets go of a question that may be deleted while it does not show.
  media_panel_->ShowQuestion(quiz_, nullptr);
  pPropAnswer->hide();
  btCRandomize->SetDown(c.Randomize);
  btCIncludeNo->SetDown(!c.IncludeAll);
  btCScore->SetDown(c.CheckScore);
  // The one value a fill stores: the include count cannot exceed the category's questions. It is
  // brought into range again at every showing, so the quiz is not marked modified for it.
  const int count = static_cast<int>(c.Questions.size());
  // Example: an IncludeCount of 8 in a category of 5 questions is stored as 5, and the slider's
  // maximum becomes 5.
  if (c.IncludeCount > count) c.IncludeCount = count;
  tkCIncludeNo->setMaximum(count);
  tkCIncludeNo->setValue(c.IncludeCount);
  // The label reads the slider rather than IncludeCount, so it shows the value the slider
  // accepted.
  lbCIncludeNo->setText(tr("%1 questions").arg(tkCIncludeNo->value()));
  tkCScore->setValue(c.PassingScore);
  lbCScore->setText(QString::number(tkCScore->value()));
  LayoutCategoryPanel();
  shown_category_ = c.Id;
  shown_question_ = -1;
  shown_answer_ = -1;
}

void TPropertyPanels::FillQuestionPanel(TQuestion& q) {
  pPropAnswer->hide();
  // Must-include can only be pressed when the category randomizes its questions.
  btQInclude->setEnabled(q.Category->Randomize);
  btQInclude->SetDown(q.MustInclude);
  btQInclude->SetGlyph(include_glyphs_[q.MustInclude ? 1 : 0]);
  btQShuffle->setEnabled(q.AllowsShuffle());
  btQShuffle->SetDown(q.Shuffle);
  btQScoreByAnswer->setEnabled(q.AllowsScoreByAnswer());
  btQScoreByAnswer->SetDown(q.ScoreMode == TScoreMode::ByAnswer);
  btQFeedbackByAnswer->setEnabled(q.AllowsFeedbackByAnswer());
  btQFeedbackByQuestion->SetDown(q.FeedbackMode == TFeedbackMode::ByQuestion);
  btQFeedbackByAnswer->SetDown(q.FeedbackMode == TFeedbackMode::ByAnswer);
  btQUnlimitedAttempts->SetDown(q.Attempts == -1);
  // Unlimited (-1) puts the slider at 10 so it shows a usable value. Attempts stays -1 because
  // filling_ stops the slider's handler.
  tkQAttempts->setValue(q.Attempts == -1 ? 10 : q.Attempts);
  lbQAttempts->setText(tr("%1 attemps").arg(tkQAttempts->value()));
  btQTimeLimit->SetDown(q.TimeLimited);
  edQTime->setText(TimeText(q.TimeHours, q.TimeMinutes, q.TimeSeconds));
  FillActionList(cbQActionCorrect, q.CorrectAction, &q);
  FillActionList(cbQActionIncorrect, q.WrongAction, &q);
  // Correct and wrong feedback are kept as UTF-8. Review text and answer feedback are 8-bit
  // code-page text, which is why only their handlers go through Edit8Bit.
  rchQFeedbackCorrect->setPlainText(EditFromUtf8(q.CorrectFeedback));
  rchQFeedbackIncorrect->setPlainText(EditFromUtf8(q.WrongFeedback));
  rchQReview->setPlainText(EditFromAnsi(q.ReviewText));
  // Each call records the file's present stamp, the base that SoundCommandDone compares against
  // later.
  SetSoundFile(pSound, q.GetAudioFileName());
  SetSoundFile(pCorrectSound, q.GetCorrectAudioFileName());
  SetSoundFile(pIncorrectSound, q.GetWrongAudioFileName());
  SetSoundFile(pReviewSound, q.GetReviewAudioFileName());
  media_panel_->ShowQuestion(quiz_, &q);
  // It runs after the feedback buttons are set, because it reads the feedback mode from the
  // buttons rather than from the question.
  BuildQuestionTabs();
  shown_question_ = q.Id;
  // Resetting the answer id makes a later visit to the answer page refill it.
  shown_answer_ = -1;
}

void TPropertyPanels::FillAnswerPanel(TAnswer& a) {
  pPropQuestion->hide();
  media_panel_->ShowQuestion(quiz_, nullptr);
  // The feedback tab opens again for every answer while the author left it open, since
  // answer_feedback_open_ survives moving between answers.
  tsAFeedback->SetTabIndex(-1);
  if (answer_feedback_open_) {
    pPropAnswer->show();
    tsAFeedback->SetTabIndex(0);
  } else {
    pPropAnswer->hide();
  }
  // The answer's own question is the one left out of the jump targets.
  FillActionList(cbAAction, a.Action, a.Question);
  rchAFeedback->setPlainText(EditFromAnsi(a.Feedback));
  SetSoundFile(pAnswerSound, a.GetAudioFileName());
  shown_answer_ = a.Id;
}

int TPropertyPanels::FillActionList(TComboBoxLight* list, int action, const TQuestion* current) {
  int index = 0;
  // Blocking keeps clear, addItem and setCurrentIndex from reaching listeners of the list's index
  // signals. The handlers here use activated, which only the author's choice fires.
  Quietly(list, [&] {
    list->clear();
    const auto entries = ActionEntries(*quiz_, current);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      list->addItem(entries[i].first, entries[i].second);
      // The first match is kept, and no match leaves entry 0, "(default)". Example: an action of
      // 42 that names no listed question shows "(default)", while the stored action stays 42 until
      // the author picks an entry.
      if (index == 0 && entries[i].second == action) index = static_cast<int>(i);
    }
    list->setCurrentIndex(index);
  });
  return index;
}

TFeedbackMode TPropertyPanels::ButtonFeedbackMode() const {
  if (btQFeedbackByQuestion->Down()) return TFeedbackMode::ByQuestion;
  if (btQFeedbackByAnswer->Down()) return TFeedbackMode::ByAnswer;
  return TFeedbackMode::None;
}

void TPropertyPanels::BuildQuestionTabs() {
  const QStringList tabs = QuestionTabs(ButtonFeedbackMode());
  tsQProperties->SetTabs(tabs);
  tsQProperties->SetTabIndex(-1);
  // 190 and 100 pixels hold the tabs in the small interface font; a larger font widens them.
  tsQProperties->setFixedWidth(std::max(tabs.size() == 4 ? 190 : 100, tsQProperties->minimumSizeHint().width()));
  // The open tab is remembered by caption. A "Correct" tab stays closed for a question with
  // feedback by answer, but stays remembered and opens again for the next question with feedback
  // by question.
  const int open = tabs.indexOf(open_question_tab_);
  if (!open_question_tab_.isEmpty() && open >= 0) {
    tsQProperties->SetTabIndex(open);
    ShowQuestionPage(TabPage(tabs, open));
  } else {
    pPropQuestion->hide();
  }
  // The attempt controls show only with some feedback mode, and the slider also hides while
  // attempts are unlimited.
  btQUnlimitedAttempts->setVisible(ButtonFeedbackMode() != TFeedbackMode::None);
  pQAttempts->setVisible(ButtonFeedbackMode() != TFeedbackMode::None && !btQUnlimitedAttempts->Down());
  edQTime->setVisible(btQTimeLimit->Down());
  FitHeight();
}

void TPropertyPanels::ShowQuestionPage(int page) {
  // The tab area takes the height of the page it shows, so a short page leaves the outline its room.
  for (int i = 0; i < NotebookPropertiesEx->count(); ++i) {
    const QSizePolicy::Policy policy = i == page ? QSizePolicy::Preferred : QSizePolicy::Ignored;
    NotebookPropertiesEx->widget(i)->setSizePolicy(policy, policy);
  }
  NotebookPropertiesEx->SetActivePageIndex(page);
  pPropQuestion->show();
}

void TPropertyPanels::QuestionTabClicked() {
  const QStringList& tabs = tsQProperties->Tabs();
  const int index = tsQProperties->TabIndex();
  if (index < 0) return;
  // Painting stops while pages hide and show and the height changes, so no half-laid-out state is
  // drawn.
  setUpdatesEnabled(false);
  // Clicking the open tab again closes it and forgets it. Clicking another tab opens that one and
  // remembers it.
  if (tabs[index] == open_question_tab_) {
    tsQProperties->SetTabIndex(-1);
    pPropQuestion->hide();
    open_question_tab_.clear();
  } else {
    ShowQuestionPage(TabPage(tabs, index));
    open_question_tab_ = tabs[index];
  }
  FitHeight();
  setUpdatesEnabled(true);
}

void TPropertyPanels::AnswerTabClicked() {
  setUpdatesEnabled(false);
  // The single feedback tab toggles: index 0 when open, -1 when closed.
  answer_feedback_open_ = !answer_feedback_open_;
  tsAFeedback->SetTabIndex(answer_feedback_open_ ? 0 : -1);
  pPropAnswer->setVisible(answer_feedback_open_);
  FitHeight();
  setUpdatesEnabled(true);
}

// ---- Changes made by the author.

TCategory* TPropertyPanels::CurrentCategory() const { return quiz_ ? quiz_->GetCurrentCategory() : nullptr; }
TQuestion* TPropertyPanels::CurrentQuestion() const { return quiz_ ? quiz_->GetCurrentQuestion() : nullptr; }
TAnswer* TPropertyPanels::CurrentAnswer() const { return quiz_ ? quiz_->GetCurrentAnswer() : nullptr; }

void TPropertyPanels::Changed(bool redraw) {
  // Callers pass true for settings the outline draws and false for the rest. quiz_ must be set,
  // which every caller ensures by first finding a current item.
  if (redraw) Outline(*quiz_).Redraw();
  quiz_->SetModified(true);
}

void TPropertyPanels::ConnectHandlers() {
  // Category.
  connect(btCRandomize, &QAbstractButton::clicked, this, [this] {
    if (TCategory* c = CurrentCategory()) {
      c->Randomize = btCRandomize->Down();
      Changed(true);
    }
  });
  connect(btCIncludeNo, &QAbstractButton::clicked, this, [this] {
    if (TCategory* c = CurrentCategory()) {
      // Pressing the include button means a fixed count, so IncludeAll is its opposite.
      c->IncludeAll = !btCIncludeNo->Down();
      LayoutCategoryPanel();
      FitHeight();
      Changed(true);
    }
  });
  connect(tkCIncludeNo, &QSlider::valueChanged, this, [this](int value) {
    // The label follows the slider even during a fill; only the model write waits for the fill to
    // end.
    lbCIncludeNo->setText(tr("%1 questions").arg(value));
    TCategory* c = CurrentCategory();
    if (filling_ || !c) return;
    c->IncludeCount = value;
    Changed(true);
  });
  connect(btCScore, &QAbstractButton::clicked, this, [this] {
    if (TCategory* c = CurrentCategory()) {
      c->CheckScore = btCScore->Down();
      LayoutCategoryPanel();
      FitHeight();
      Changed(true);
    }
  });
  connect(tkCScore, &QSlider::valueChanged, this, [this](int value) {
    lbCScore->setText(QString::number(value));
    TCategory* c = CurrentCategory();
    if (filling_ || !c) return;
    c->PassingScore = value;
    Changed(true);
  });

  // Question.
  connect(btQInclude, &QAbstractButton::clicked, this, [this] {
    if (TQuestion* q = CurrentQuestion()) {
      q->MustInclude = btQInclude->Down();
      btQInclude->SetGlyph(include_glyphs_[q->MustInclude ? 1 : 0]);
      Changed(true);
    }
  });
  connect(btQShuffle, &QAbstractButton::clicked, this, [this] {
    if (TQuestion* q = CurrentQuestion()) {
      q->SetShuffle(btQShuffle->Down());
      Changed(false);
    }
  });
  connect(btQScoreByAnswer, &QAbstractButton::clicked, this, [this] {
    if (TQuestion* q = CurrentQuestion()) {
      q->ScoreMode =
          btQScoreByAnswer->isEnabled() && btQScoreByAnswer->Down() ? TScoreMode::ByAnswer : TScoreMode::ByQuestion;
      Changed(true);
    }
  });
  for (TToolBtn* button : {btQFeedbackByQuestion, btQFeedbackByAnswer}) {
    connect(button, &QAbstractButton::clicked, this, [this] {
      TQuestion* q = CurrentQuestion();
      if (!q) return;
      // The tabs are rebuilt from the buttons before the mode is stored, because BuildQuestionTabs
      // reads the buttons and not the question.
      BuildQuestionTabs();
      q->FeedbackMode = ButtonFeedbackMode();
      Changed(true);
      // Feedback by answer may bring up the answer panel for a focused answer.
      if (q->FeedbackMode == TFeedbackMode::ByAnswer) ShowPropertyPanel(quiz_);
    });
  }
  connect(btQUnlimitedAttempts, &QAbstractButton::clicked, this, [this] {
    if (TQuestion* q = CurrentQuestion()) {
      // The rebuild shows or hides the attempts slider for the new state of the unlimited button.
      BuildQuestionTabs();
      q->Attempts = btQUnlimitedAttempts->Down() ? -1 : tkQAttempts->value();
      Changed(false);
    }
  });
  connect(tkQAttempts, &QSlider::valueChanged, this, [this](int value) {
    lbQAttempts->setText(tr("%1 attemps").arg(value));
    TQuestion* q = CurrentQuestion();
    // While unlimited is down, moving the slider leaves Attempts at -1.
    if (filling_ || !q || btQUnlimitedAttempts->Down()) return;
    q->Attempts = value;
    Changed(false);
  });
  connect(btQTimeLimit, &QAbstractButton::clicked, this, [this] {
    if (TQuestion* q = CurrentQuestion()) {
      BuildQuestionTabs();
      q->TimeLimited = btQTimeLimit->Down();
      Changed(false);
    }
  });
  // Typed text only: a fill's setText does not count as the author's change.
  connect(edQTime, &QLineEdit::textEdited, this, [this] {
    TQuestion* q = CurrentQuestion();
    if (filling_ || !q) return;
    // The text is parsed whole at each edit, and the three fields take whatever ParseTimeText
    // returns.
    const TimeParts t = ParseTimeText(edQTime->displayText().toStdString());
    q->TimeHours = t.hours;
    q->TimeMinutes = t.minutes;
    q->TimeSeconds = t.seconds;
    Changed(false);
  });
  // TNewTabSet reports clicks through its OnClick callback rather than a Qt signal.
  tsQProperties->OnClick = [this] { QuestionTabClicked(); };
  connect(cbQActionCorrect, &QComboBox::activated, this, [this](int index) {
    if (TQuestion* q = CurrentQuestion()) {
      // The item data is the value ActionEntries paired with the entry: 0, -1 or a question Id.
      q->CorrectAction = cbQActionCorrect->itemData(index).toInt();
      Changed(false);
    }
  });
  connect(cbQActionIncorrect, &QComboBox::activated, this, [this](int index) {
    if (TQuestion* q = CurrentQuestion()) {
      q->WrongAction = cbQActionIncorrect->itemData(index).toInt();
      Changed(false);
    }
  });
  connect(rchQFeedbackCorrect, &QPlainTextEdit::textChanged, this, [this] {
    TQuestion* q = CurrentQuestion();
    if (filling_ || !q) return;
    q->CorrectFeedback = Utf8FromEdit(rchQFeedbackCorrect->toPlainText());
    Changed(false);
  });
  connect(rchQFeedbackIncorrect, &QPlainTextEdit::textChanged, this, [this] {
    TQuestion* q = CurrentQuestion();
    if (filling_ || !q) return;
    q->WrongFeedback = Utf8FromEdit(rchQFeedbackIncorrect->toPlainText());
    Changed(false);
  });
  connect(rchQReview, &QPlainTextEdit::textChanged, this, [this] {
    TQuestion* q = CurrentQuestion();
    if (filling_ || !q) return;
    std::string lost;
    q->ReviewText = Edit8Bit(rchQReview, lost);
    if (!lost.empty()) emit LettersRefused(LettersNotTypedText(lost));
    Changed(false);
  });

  // Answer.
  connect(cbAAction, &QComboBox::activated, this, [this](int index) {
    if (TAnswer* a = CurrentAnswer()) {
      a->Action = cbAAction->itemData(index).toInt();
      Changed(false);
    }
  });
  tsAFeedback->OnClick = [this] { AnswerTabClicked(); };
  connect(rchAFeedback, &QPlainTextEdit::textChanged, this, [this] {
    TAnswer* a = CurrentAnswer();
    if (filling_ || !a) return;
    std::string lost;
    a->Feedback = Edit8Bit(rchAFeedback, lost);
    if (!lost.empty()) emit LettersRefused(LettersNotTypedText(lost));
    Changed(false);
  });

  // Apply-to-all menus.
  connect(ppmCategories, &QMenu::aboutToShow, this, [this] { UpdateCategoryMenu(); });
  // Each menu action's data is a setting code that is cast to TCategorySetting.
  connect(ppmCategories, &QMenu::triggered, this, [this](QAction* item) {
    if (!CurrentCategory()) return;
    ApplyToAll(tr("Do you want to apply this setting to all categories ?"),
               [this, item] { quiz_->ApplyCategorySettingToAll(static_cast<TCategorySetting>(item->data().toInt())); });
  });
  connect(ppmQuestions, &QMenu::aboutToShow, this, [this] { UpdateQuestionMenu(); });
  connect(ppmQuestions, &QMenu::triggered, this, [this](QAction* item) {
    TQuestion* q = CurrentQuestion();
    if (!q) return;
    ApplyToAll(tr("Do you want to apply this setting to all questions ?"),
               [q, item] { q->ApplySettingToCategory(static_cast<TQuestionSetting>(item->data().toInt())); });
  });
  connect(ppmAnswers, &QMenu::triggered, this, [this](QAction* item) {
    TAnswer* a = CurrentAnswer();
    if (!a) return;
    ApplyToAll(tr("Do you want to apply this setting to all answers ?"),
               [a, item] { a->ApplySettingToSiblings(item->data().toInt()); });
  });
}

void TPropertyPanels::UpdateCategoryMenu() {
  TCategory* c = CurrentCategory();
  if (!c) return;
  const QStringList captions = CategoryMenuCaptions(*c);
  const QList<QAction*> items = ppmCategories->actions();
  // Captions go to actions by position, up to the shorter of the two lists.
  for (int i = 0; i < items.size() && i < captions.size(); ++i) items[i]->setText(captions[i]);
}

void TPropertyPanels::UpdateQuestionMenu() {
  TQuestion* q = CurrentQuestion();
  if (!q) return;
  const QStringList captions = QuestionMenuCaptions(*q);
  const QList<QAction*> items = ppmQuestions->actions();
  for (int i = 0; i < items.size() && i < captions.size(); ++i) items[i]->setText(captions[i]);
  // Actions 1 and 3 are Score By Answer and Feedback By Answer, in the order of
  // QuestionMenuCaptions.
  items[1]->setEnabled(q->AllowsScoreByAnswer());
  items[3]->setEnabled(q->AllowsFeedbackByAnswer());
}

void TPropertyPanels::ApplyToAll(const QString& question, const std::function<void()>& apply) {
  // A result of 1 is taken as Yes. Any other answer leaves the quiz untouched and unmarked.
  if (TMsgForm::ShowMsg(TMsgForm::kQuestion, question, QString()) != 1) return;
  apply();
  Changed(true);
}

}  // namespace zv
