/*
 * Builds the property notebook with its category, question and answer pages, each a row of latched
 * buttons, track bars and an "Apply to all" menu. The question page also holds a tab notebook with
 * the media panel and the feedback texts, and the answer page has its own feedback text. Every
 * feedback text and the media tab have a sound panel beside them. The icons are painted in code.
 * Pages are built before the outer layout and ConnectHandlers, and the whole panel starts hidden.
 */
#include "workspace/property_panels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "audio/ui/mng_audio_frame.h"
#include "audio/ui/speech_commands.h"
#include "widgets/combo_box_light.h"
#include "workspace/media_panel.h"
#include "widgets/new_notebook.h"
#include "widgets/new_tab_set.h"
#include "widgets/tool_btn.h"

namespace zv {

namespace {

// One value per painted icon. MustInclude and MustIncludeOn are the off and on pictures of the
// same button.
enum class Glyph {
  Randomize,
  Include,
  Score,
  MustInclude,
  MustIncludeOn,
  Shuffle,
  ScoreByAnswer,
  ByQuestion,
  ByAnswer,
  Unlimited,
  TimeLimit
};

// The panel's glyphs, drawn here: simple figures in 16 x 16.
QPixmap DrawGlyph(Glyph glyph) {
  // Each icon is painted antialiased on a transparent 16 x 16 pixmap with one ink pen 1.3 wide.
  // Half-pixel coordinates such as 2.5 keep thin strokes centred on pixels.
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(0x1F, 0x3F, 0x7F);
  p.setPen(QPen(ink, 1.3));
  switch (glyph) {
    case Glyph::Randomize:
      p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
      // The brush is set only after the frame is drawn, so only the dots are filled.
      p.setBrush(ink);
      for (QPointF dot : {QPointF(5.5, 5.5), QPointF(8, 8), QPointF(10.5, 10.5)}) p.drawEllipse(dot, 1, 1);
      break;
    case Glyph::Include:
      for (int y : {4, 8, 12}) p.drawLine(6, y, 14, y);
      p.setBrush(ink);
      for (int y : {4, 8, 12}) p.drawEllipse(QPointF(3, y), 1, 1);
      break;
    case Glyph::Score:
      p.drawEllipse(QPointF(4.5, 4.5), 2, 2);
      p.drawEllipse(QPointF(11.5, 11.5), 2, 2);
      p.drawLine(3, 13, 13, 3);
      break;
    case Glyph::MustInclude:
    case Glyph::MustIncludeOn:
      // The on picture differs only by the red fill of the pin's head.
      if (glyph == Glyph::MustIncludeOn) p.setBrush(QColor(0xD0, 0x30, 0x30));
      p.drawEllipse(QPointF(8, 5.5), 3.5, 3.5);
      p.drawLine(QPointF(8, 9), QPointF(8, 15));
      break;
    case Glyph::Shuffle:
      p.drawLine(2, 4, 14, 12);
      p.drawLine(2, 12, 14, 4);
      p.drawLine(14, 12, 11, 12);
      p.drawLine(14, 12, 14, 9);
      p.drawLine(14, 4, 11, 4);
      p.drawLine(14, 4, 14, 7);
      break;
    case Glyph::ScoreByAnswer:
      p.drawLine(2, 8, 5, 11);
      p.drawLine(5, 11, 9, 4);
      p.drawLine(10, 8, 15, 8);
      p.drawLine(12, 6, 12, 10);
      break;
    case Glyph::ByQuestion:
    case Glyph::ByAnswer: {
      QPainterPath bubble;
      bubble.addRoundedRect(QRectF(1.5, 1.5, 13, 10), 3, 3);
      p.drawPath(bubble);
      p.drawLine(QPointF(4, 11.5), QPointF(3, 15));
      QFont f = p.font();
      f.setPixelSize(8);
      f.setBold(true);
      p.setFont(f);
      // Both feedback icons are the same bubble; only the letter, Q or A, tells them apart.
      p.drawText(QRectF(1.5, 1.5, 13, 10), Qt::AlignCenter, glyph == Glyph::ByQuestion ? "Q" : "A");
      break;
    }
    case Glyph::Unlimited:
      p.drawEllipse(QPointF(5, 8), 3, 2.5);
      p.drawEllipse(QPointF(11, 8), 3, 2.5);
      break;
    case Glyph::TimeLimit:
      p.drawEllipse(QPointF(8, 8), 6, 6);
      p.drawLine(8, 8, 8, 4);
      p.drawLine(8, 8, 11, 9);
      break;
  }
  return pixmap;
}

// A latched button in a cell of its own: latched buttons that share a parent form a radio group,
// and each of these settings is on or off by itself.
TToolBtn* LatchedButton(QWidget* parent, QHBoxLayout* row, Glyph glyph, const QString& hint,
                        const QString& caption = QString(), QHBoxLayout** cell_layout = nullptr) {
  auto* cell = new QWidget(parent);
  auto* layout = new QHBoxLayout(cell);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  auto* button = new TToolBtn(cell);
  button->SetGlyph(DrawGlyph(glyph));
  button->setToolTip(hint);
  if (!caption.isEmpty()) button->SetCaption(caption);
  // All latched buttons get at least 24 pixels of height, so rows with and without captions line
  // up.
  button->setMinimumHeight(24);
  layout->addWidget(button);
  row->addWidget(cell);
  // Through cell_layout a caller can add more widgets to the button's cell, and these then share
  // the button's parent.
  if (cell_layout) *cell_layout = layout;
  return button;
}

QToolButton* MenuButton(QWidget* parent, QMenu** menu) {
  auto* button = new QToolButton(parent);
  button->setText(QObject::tr("Apply to all"));
  button->setToolTip(QObject::tr("Apply this setting to all"));
  button->setAutoRaise(true);
  // InstantPopup opens the menu on press, with no separate button action. The menu is owned by the
  // button and handed back through `menu`.
  button->setPopupMode(QToolButton::InstantPopup);
  *menu = new QMenu(button);
  button->setMenu(*menu);
  return button;
}

QPlainTextEdit* FeedbackEdit(QWidget* parent, const QString& hint) {
  auto* edit = new QPlainTextEdit(parent);
  edit->setToolTip(hint);
  // Tab moves the focus instead of typing a tab into the feedback.
  edit->setTabChangesFocus(true);
  edit->setMinimumHeight(60);
  return edit;
}

// A feedback text with the sound panel of the same item to its right, at the top.
QHBoxLayout* TextWithSound(QWidget* text, QWidget* sound) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(text, 1);
  // The sound panel keeps its own size at the top, and the text takes the rest of the width.
  row->addWidget(sound, 0, Qt::AlignTop);
  return row;
}

QSlider* TrackBar(QWidget* parent, int low, int high) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setRange(low, high);
  slider->setMinimumWidth(50);
  slider->setMaximumWidth(110);
  return slider;
}

// Creates the page's vertical column with this row first. The page builders later add their lower
// panels to page->layout() cast to QVBoxLayout, which depends on this column.
QHBoxLayout* Row(QWidget* page) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(6);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(row);
  return row;
}

}  // namespace

TPropertyPanels::TPropertyPanels(QWidget* parent, std::function<void()> updateEditButtons)
    : QWidget(parent), update_edit_buttons_(std::move(updateEditButtons)) {
  NotebookProperties = new TNewNotebook(this);
  NotebookPageCategory = new TNewNotebookPage(NotebookProperties);
  NotebookPageQuestion = new TNewNotebookPage(NotebookProperties);
  NotebookPageAnswer = new TNewNotebookPage(NotebookProperties);
  BuildCategoryPage();
  BuildQuestionPage();
  BuildAnswerPage();
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->addWidget(NotebookProperties);
  // A Maximum vertical policy keeps the panel from growing past its size hint; FitHeight sets the
  // hint.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  ConnectHandlers();
  hide();
}

TPropertyPanels::~TPropertyPanels() = default;

QWidget* TPropertyPanels::MediaPage() const { return media_page_; }

void TPropertyPanels::BuildCategoryPage() {
  QWidget* page = NotebookPageCategory;
  // The include and score cells each hold a track bar with a label, shown only while their button
  // is down (LayoutCategoryPanel).
  QHBoxLayout* row = Row(page);
  btCRandomize = LatchedButton(page, row, Glyph::Randomize, tr("Randomize Questions"), tr("Randomize Questions"));
  QHBoxLayout* include_cell = nullptr;
  btCIncludeNo =
      LatchedButton(page, row, Glyph::Include, tr("Include Questions"), tr("Include Questions"), &include_cell);
  pCIncludeNo = new QWidget(page);
  auto* include_row = new QHBoxLayout(pCIncludeNo);
  include_row->setContentsMargins(0, 0, 0, 0);
  tkCIncludeNo = TrackBar(pCIncludeNo, 0, 0);
  lbCIncludeNo = new QLabel(pCIncludeNo);
  // The label's width is reserved for its longest text, so the row does not shift as the count
  // changes.
  lbCIncludeNo->setMinimumWidth(fontMetrics().horizontalAdvance("99 questions"));
  include_row->addWidget(tkCIncludeNo);
  include_row->addWidget(lbCIncludeNo);
  include_cell->addWidget(pCIncludeNo);
  QHBoxLayout* score_cell = nullptr;
  btCScore = LatchedButton(page, row, Glyph::Score, tr("Passing Score"), tr("Passing Score"), &score_cell);
  pCScore = new QWidget(page);
  auto* score_row = new QHBoxLayout(pCScore);
  score_row->setContentsMargins(0, 0, 0, 0);
  tkCScore = TrackBar(pCScore, 0, 100);
  lbCScore = new QLabel(pCScore);
  lbCScore->setMinimumWidth(fontMetrics().horizontalAdvance("100 %"));
  score_row->addWidget(tkCScore);
  score_row->addWidget(lbCScore);
  score_cell->addWidget(pCScore);
  // Each button's minimum width is fixed at its hint, so captions are not squeezed when the row
  // narrows.
  for (TToolBtn* b : {btCRandomize, btCIncludeNo, btCScore}) b->setMinimumWidth(b->sizeHint().width());
  row->addStretch(1);
  btApplyToAllCategories = MenuButton(page, &ppmCategories);
  row->addWidget(btApplyToAllCategories);
  // Each action's data is its 1-based place in the list: Randomize 1, Include 2, Passing Score 3.
  int tag = 1;
  for (const QString& caption : {tr("Randomize"), tr("Include"), tr("Passing Score")}) {
    ppmCategories->addAction(caption)->setData(tag++);
  }
}

void TPropertyPanels::BuildQuestionPage() {
  QWidget* page = NotebookPageQuestion;
  QHBoxLayout* row = Row(page);
  // Index 0 holds the off picture and index 1 the on picture of the must-include button.
  include_glyphs_[0] = DrawGlyph(Glyph::MustInclude);
  include_glyphs_[1] = DrawGlyph(Glyph::MustIncludeOn);
  btQInclude = LatchedButton(page, row, Glyph::MustInclude, tr("Must be included when randomizing questions"));
  btQShuffle = LatchedButton(page, row, Glyph::Shuffle, tr("Shuffle Answers"));
  btQScoreByAnswer = LatchedButton(page, row, Glyph::ScoreByAnswer, tr("Score by Answer"));
  // The two feedback buttons share a cell: one group in which both may be up.
  QHBoxLayout* feedback_cell = nullptr;
  btQFeedbackByQuestion =
      LatchedButton(page, row, Glyph::ByQuestion, tr("Feedback by Question"), QString(), &feedback_cell);
  // Made by hand in the first button's cell, because LatchedButton would give it a cell of its
  // own. Sharing the parent puts both in one group.
  btQFeedbackByAnswer = new TToolBtn(btQFeedbackByQuestion->parentWidget());
  btQFeedbackByAnswer->SetGlyph(DrawGlyph(Glyph::ByAnswer));
  btQFeedbackByAnswer->setToolTip(tr("Feedback by Answer"));
  btQFeedbackByAnswer->setMinimumHeight(24);
  feedback_cell->addWidget(btQFeedbackByAnswer);
  btQUnlimitedAttempts = LatchedButton(page, row, Glyph::Unlimited, tr("Unlimited attempts"));
  pQAttempts = new QWidget(page);
  auto* attempts_row = new QHBoxLayout(pQAttempts);
  attempts_row->setContentsMargins(0, 0, 0, 0);
  tkQAttempts = TrackBar(pQAttempts, 1, 10);
  lbQAttempts = new QLabel(pQAttempts);
  lbQAttempts->setMinimumWidth(fontMetrics().horizontalAdvance("10 attemps"));
  attempts_row->addWidget(tkQAttempts);
  attempts_row->addWidget(lbQAttempts);
  // The attempts bar has no cell of its own and goes straight into the row after the unlimited
  // button.
  row->addWidget(pQAttempts);
  QHBoxLayout* time_cell = nullptr;
  btQTimeLimit = LatchedButton(page, row, Glyph::TimeLimit, tr("Time Limit"), QString(), &time_cell);
  edQTime = new QLineEdit(page);
  edQTime->setToolTip(tr("hh:mm:ss"));
  // Optional digits with blanks, so "%2d" texts such as " 0: 5: 0" stay as they are.
  edQTime->setInputMask(QStringLiteral("00:00:00; "));
  // The box is fixed to the width of "00:00:00" plus 16 pixels.
  edQTime->setFixedWidth(edQTime->fontMetrics().horizontalAdvance("00:00:00") + 16);
  time_cell->addWidget(edQTime);
  row->addStretch(1);
  tsQProperties = new TNewTabSet(page);
  tsQProperties->SetFeedbackStyle(true);
  // The tab set is one text line plus 10 pixels high and sits at the row's bottom.
  tsQProperties->setFixedHeight(tsQProperties->fontMetrics().height() + 10);
  row->addWidget(tsQProperties, 0, Qt::AlignBottom);
  btApplyToAllQuestions = MenuButton(page, &ppmQuestions);
  row->addWidget(btApplyToAllQuestions);
  int tag = 1;
  for (const QString& caption : {tr("Shuffle"), tr("Score By Answer"), tr("Feedback By Question"),
                                 tr("Feedback By Answer"), tr("Attempts"), tr("Time Limit")}) {
    // The data numbers the six settings 1 to 6 in caption order.
    ppmQuestions->addAction(caption)->setData(tag++);
  }

  // The tab pages below the row.
  pPropQuestion = new QWidget(page);
  auto* tabs_layout = new QVBoxLayout(pPropQuestion);
  tabs_layout->setContentsMargins(4, 0, 4, 4);
  NotebookPropertiesEx = new TNewNotebook(pPropQuestion);
  tabs_layout->addWidget(NotebookPropertiesEx);
  auto* media = new TNewNotebookPage(NotebookPropertiesEx);
  // The media page is the first tab, and media_page_ remembers it for MediaPage().
  media_page_ = media;
  // The question's medium, and beside it the question's sound.
  auto* media_layout = new QHBoxLayout(media);
  media_layout->setContentsMargins(0, 0, 0, 0);
  media_panel_ = new TMediaPanel(media);
  // The media panel stretches, and the question's sound panel stays right, top-aligned.
  media_layout->addWidget(media_panel_, 1, Qt::AlignTop);
  pSound = AddSoundPanel(media, GetQuestionSpeechText);
  media_layout->addWidget(pSound, 0, Qt::AlignRight | Qt::AlignTop);
  auto* correct = new TNewNotebookPage(NotebookPropertiesEx);
  auto* wrong = new TNewNotebookPage(NotebookPropertiesEx);
  auto* review = new TNewNotebookPage(NotebookPropertiesEx);
  const QString hint = tr("Plain Text or HTML Code");
  rchQFeedbackCorrect = FeedbackEdit(correct, hint);
  cbQActionCorrect = new TComboBoxLight(correct);
  rchQFeedbackIncorrect = FeedbackEdit(wrong, hint);
  cbQActionIncorrect = new TComboBoxLight(wrong);
  pCorrectSound = AddSoundPanel(correct, GetCorrectFeedbackText);
  pIncorrectSound = AddSoundPanel(wrong, GetWrongFeedbackText);
  // The correct and wrong pages get the same layout: the feedback text with its sound panel above
  // an "Action" row whose list takes the spare width.
  for (auto [holder, edit, list, sound] :
       {std::tuple{correct, rchQFeedbackCorrect, cbQActionCorrect, pCorrectSound},
        std::tuple{wrong, rchQFeedbackIncorrect, cbQActionIncorrect, pIncorrectSound}}) {
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(TextWithSound(edit, sound), 1);
    auto* action_row = new QHBoxLayout;
    action_row->addWidget(new QLabel(tr("Action"), holder));
    action_row->addWidget(list, 1);
    layout->addLayout(action_row);
  }
  rchQReview = FeedbackEdit(review, QString());
  pReviewSound = AddSoundPanel(review, GetReviewText);
  auto* review_layout = new QVBoxLayout(review);
  review_layout->setContentsMargins(0, 0, 0, 0);
  review_layout->addLayout(TextWithSound(rchQReview, pReviewSound));
  // The tab area goes under the button row in the column that Row created, and starts hidden.
  static_cast<QVBoxLayout*>(page->layout())->addWidget(pPropQuestion);
  pPropQuestion->hide();
}

void TPropertyPanels::BuildAnswerPage() {
  QWidget* page = NotebookPageAnswer;
  QHBoxLayout* row = Row(page);
  row->addWidget(new QLabel(tr("Action"), page));
  cbAAction = new TComboBoxLight(page);
  cbAAction->setMinimumWidth(200);
  row->addWidget(cbAAction);
  row->addStretch(1);
  tsAFeedback = new TNewTabSet(page);
  tsAFeedback->SetFeedbackStyle(true);
  tsAFeedback->SetTabs({tr("Feedback")});
  // The width is fixed to fit its single tab plus 4 pixels.
  tsAFeedback->setFixedWidth(tsAFeedback->minimumSizeHint().width() + 4);
  tsAFeedback->setFixedHeight(tsAFeedback->fontMetrics().height() + 10);
  row->addWidget(tsAFeedback, 0, Qt::AlignBottom);
  btApplyToAllAnswers = MenuButton(page, &ppmAnswers);
  row->addWidget(btApplyToAllAnswers);
  // The answer page's menu has one setting, tagged 1.
  ppmAnswers->addAction(tr("Action"))->setData(1);

  pPropAnswer = new QWidget(page);
  auto* layout = new QVBoxLayout(pPropAnswer);
  layout->setContentsMargins(4, 0, 4, 4);
  rchAFeedback = FeedbackEdit(pPropAnswer, tr("Plain Text or HTML Code"));
  pAnswerSound = AddSoundPanel(pPropAnswer, GetAnswerFeedbackText);
  layout->addLayout(TextWithSound(rchAFeedback, pAnswerSound));
  static_cast<QVBoxLayout*>(page->layout())->addWidget(pPropAnswer);
  pPropAnswer->hide();
}

void TPropertyPanels::LayoutCategoryPanel() {
  // Each track bar panel is visible exactly while its latched button is down.
  pCIncludeNo->setVisible(btCIncludeNo->Down());
  pCScore->setVisible(btCScore->Down());
}

void TPropertyPanels::FitHeight() {
  if (QWidget* page = NotebookProperties->currentWidget()) {
    // The outer notebook is fixed to the full height its current page asks for. With no current
    // page the height stays as it was; updateGeometry makes the parent layout pick up the change.
    NotebookProperties->setFixedHeight(page->layout()->totalSizeHint().height());
  }
  updateGeometry();
}

}  // namespace zv
