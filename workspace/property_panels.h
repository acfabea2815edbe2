#pragma once
// TPropertyPanels: the settings of the focused outline item below the outline of the Text page —
// the category panel, the question panel with its Media, Correct, Wrong and Review tabs, or the
// answer panel. Every control writes straight into the quiz and marks it modified. Filling a panel
// for the item the outline focuses writes nothing and marks nothing, and only runs when the shown
// item changed. Five sound panels manage the sounds of the question, its correct, wrong and review
// feedback and of the answer; a sound they change marks the quiz modified too.

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "document/model/quiz_codes.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSlider;
class QToolButton;

namespace zv {

class TAnswer;
class TCategory;
class TComboBoxLight;
class TMediaPanel;
class TMngAudioFrame;
class TNewNotebook;
class TNewNotebookPage;
class TNewTabSet;
class TQuestion;
class TQuiz;
class TToolBtn;

// What a sound file is now: whether it exists, its size and its time. Two different stamps of one
// file tell that a command changed it.
using SoundStamp = std::tuple<bool, std::uintmax_t, std::filesystem::file_time_type>;
SoundStamp StampOf(const std::filesystem::path& file);

class TPropertyPanels : public QWidget {
  Q_OBJECT

 public:
  TPropertyPanels(QWidget* parent, std::function<void()> updateEditButtons);
  ~TPropertyPanels() override;

  // Chooses the panel for the quiz's focused item and fills it when the item changed; hides
  // everything without a current category (or without a quiz).
  void ShowPropertyPanel(TQuiz* quiz);
  // Forgets what the panels showed and the remembered open tabs (before a quiz is created).
  void ResetWorkspace();
  // The question panel fills again at the next ShowPropertyPanel (after a type change).
  void InvalidateQuestion() { shown_question_ = -1; }

  // The question's Media tab page, holding the media panel and the question's sound panel.
  QWidget* MediaPage() const;
  TMediaPanel* MediaPanel() const { return media_panel_; }
  // The five sound panels re-read their files (after a command that changed many of them).
  void RefreshSoundPanels();

 signals:
  // Letters typed or pasted into an 8-bit text (review, answer feedback) that the code page cannot hold were taken
  // out again; `reason` says which and why.
  void LettersRefused(const QString& reason);

 public:
  // ---- Rules shared with the tests.
  // Page 0 category, 1 question, 2 answer; -1 when there is no current category.
  static int ChoosePage(const TQuiz& quiz);
  // "(default)" 0, "Finish quiz" -1, then "<category> / Q<n>" with the question id for every
  // question of the quiz except `current`, in outline order.
  static std::vector<std::pair<QString, int>> ActionEntries(const TQuiz& quiz, const TQuestion* current);
  // The question tabs of a feedback mode: Correct and Wrong only for feedback by question.
  static QStringList QuestionTabs(TFeedbackMode feedback_mode);
  // The page a tab opens: its index, except that with only Media and Review the second is Review.
  static int TabPage(const QStringList& tabs, int index);
  // The apply-to-all menu captions, in menu order.
  static QStringList CategoryMenuCaptions(const TCategory& category);
  static QStringList QuestionMenuCaptions(const TQuestion& question);
  // "%02d:%02d:%02d": hours, minutes and seconds, two digits each
  static QString TimeText(int hours, int minutes, int seconds);

  // The remembered open tab of the question panel.
  QString OpenQuestionTab() const { return open_question_tab_; }

  // The controls.
  TNewNotebook* NotebookProperties = nullptr;
  TNewNotebookPage* NotebookPageCategory = nullptr;
  TNewNotebookPage* NotebookPageQuestion = nullptr;
  TNewNotebookPage* NotebookPageAnswer = nullptr;

  TToolBtn* btCRandomize = nullptr;
  TToolBtn* btCIncludeNo = nullptr;
  QWidget* pCIncludeNo = nullptr;
  QSlider* tkCIncludeNo = nullptr;
  QLabel* lbCIncludeNo = nullptr;
  TToolBtn* btCScore = nullptr;
  QWidget* pCScore = nullptr;
  QSlider* tkCScore = nullptr;
  QLabel* lbCScore = nullptr;
  QToolButton* btApplyToAllCategories = nullptr;
  QMenu* ppmCategories = nullptr;

  TToolBtn* btQInclude = nullptr;
  TToolBtn* btQShuffle = nullptr;
  TToolBtn* btQScoreByAnswer = nullptr;
  TToolBtn* btQFeedbackByQuestion = nullptr;
  TToolBtn* btQFeedbackByAnswer = nullptr;
  TToolBtn* btQUnlimitedAttempts = nullptr;
  QWidget* pQAttempts = nullptr;
  QSlider* tkQAttempts = nullptr;
  QLabel* lbQAttempts = nullptr;
  TToolBtn* btQTimeLimit = nullptr;
  QLineEdit* edQTime = nullptr;
  TNewTabSet* tsQProperties = nullptr;
  QToolButton* btApplyToAllQuestions = nullptr;
  QMenu* ppmQuestions = nullptr;
  QWidget* pPropQuestion = nullptr;
  TNewNotebook* NotebookPropertiesEx = nullptr;
  QPlainTextEdit* rchQFeedbackCorrect = nullptr;
  TComboBoxLight* cbQActionCorrect = nullptr;
  QPlainTextEdit* rchQFeedbackIncorrect = nullptr;
  TComboBoxLight* cbQActionIncorrect = nullptr;
  QPlainTextEdit* rchQReview = nullptr;

  TComboBoxLight* cbAAction = nullptr;
  TNewTabSet* tsAFeedback = nullptr;
  QToolButton* btApplyToAllAnswers = nullptr;
  QMenu* ppmAnswers = nullptr;
  QWidget* pPropAnswer = nullptr;
  QPlainTextEdit* rchAFeedback = nullptr;

  // The sound panels: the question's on its Media page, the correct, wrong and review feedback's on
  // their pages, the answer's beside its feedback.
  TMngAudioFrame* pSound = nullptr;
  TMngAudioFrame* pCorrectSound = nullptr;
  TMngAudioFrame* pIncorrectSound = nullptr;
  TMngAudioFrame* pReviewSound = nullptr;
  TMngAudioFrame* pAnswerSound = nullptr;

 private:
  void BuildCategoryPage();
  void BuildQuestionPage();
  void BuildAnswerPage();
  void ConnectHandlers();
  // Makes the sound panel of one item on its page, with the text it speaks.
  TMngAudioFrame* AddSoundPanel(QWidget* page, void (*text)(const TQuiz*, std::string&));
  std::array<TMngAudioFrame*, 5> SoundPanels() const;
  // Points a panel at its item's file; the file's present state is what later changes are measured from.
  void SetSoundFile(TMngAudioFrame* panel, const std::filesystem::path& file);
  // Marks the quiz modified when a panel's command changed its file.
  void SoundCommandDone(TMngAudioFrame* panel);
  // The names of the shown items in the panels' messages ("Category 1/Question 2/Correct").
  void NameSoundPanels(const TQuestion* question, const TAnswer* answer);

  void FillCategoryPanel(TCategory& category);
  void FillQuestionPanel(TQuestion& question);
  void FillAnswerPanel(TAnswer& answer);
  // Fills the list and selects the entry of `action` (the first entry when none matches).
  int FillActionList(TComboBoxLight* list, int action, const TQuestion* current);
  void BuildQuestionTabs();
  void LayoutCategoryPanel();
  void QuestionTabClicked();
  void AnswerTabClicked();
  void ShowQuestionPage(int page);
  TFeedbackMode ButtonFeedbackMode() const;
  // The notebook takes the height of the page it shows, not of its tallest page.
  void FitHeight();

  void UpdateCategoryMenu();
  void UpdateQuestionMenu();
  // Asks first; on Yes the quiz is redrawn and marked modified after `apply`.
  void ApplyToAll(const QString& question, const std::function<void()>& apply);

  TCategory* CurrentCategory() const;
  TQuestion* CurrentQuestion() const;
  TAnswer* CurrentAnswer() const;
  // Every change an author makes ends here.
  void Changed(bool redraw);

  std::function<void()> update_edit_buttons_;
  TQuiz* quiz_ = nullptr;
  bool filling_ = false;
  int shown_category_ = -1;
  int shown_question_ = -1;
  int shown_answer_ = -1;
  QString open_question_tab_;
  bool answer_feedback_open_ = false;
  QWidget* media_page_ = nullptr;
  TMediaPanel* media_panel_ = nullptr;
  QPixmap include_glyphs_[2];                 // must-include up, down
  std::array<SoundStamp, 5> sound_stamps_{};  // in the order of SoundPanels()
};

}  // namespace zv
