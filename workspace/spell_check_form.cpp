/*
 * Runs the interactive spelling check over a quiz. CheckQuiz loads the saved options and the
 * Hunspell dictionary, builds a parser that starts at the first category's name, wraps them in a
 * SpellSession and shows TSpellingForm modally. The form asks the session for a word (Start, then
 * Advance after each answer), shows it through ShowPrompt, and passes the author's choice back
 * through the session's Ignore, Change, Add and related calls. When Next finds no further word the
 * dialog accepts itself. UpdateButtons keeps the controls in step with the prompt type, the
 * replacement text and whether this window is active.
 */
#include "workspace/spell_check_form.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "document/model/quiz.h"
#include "document/outline/outline_editor.h"
#include "document/spelling/hunspell_dictionary.h"
#include "document/spelling/quiz_parser.h"
#include "document/spelling/spell_checker.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "widgets/msg_form.h"
#include "widgets/qt_text.h"
#include "workspace/code_page_field.h"
#include "workspace/spell_options_form.h"

namespace zv {

bool TSpellingForm::CheckQuiz(TQuiz& quiz, Registry& registry, QWidget* parent) {
  // With no question or no category nothing is shown and false is returned; the parser needs the
  // first category's name edit to start from.
  if (quiz.GetQuestionCount() == 0 || quiz.Categories.empty()) return false;
  SpellOptions options;
  options.Load(registry);
  std::unique_ptr<HunspellDictionary> dictionary;
  try {
    // The dictionary throws Error when the chosen language cannot be loaded; that is reported and
    // no check runs.
    dictionary = std::make_unique<HunspellDictionary>(options.Language, SpellDictionaryFolders());
  } catch (const Error& e) {
    TMsgForm::ShowMsg(TMsgForm::kError, QString::fromStdString(e.what()),
                      tr("Choose an installed language under Edit > Options > Spelling..."));
    return false;
  }
  // The user's data from its default folder, loaded before the session is built on it.
  SpellUserData user(SpellUserData::DefaultFolder());
  user.Load();
  TQuizParser parser(quiz);
  parser.Initialize(&Outline(quiz).Row(*quiz.Categories.front()).NameEdit);
  // The session refers to the parser, dictionary and user data, all locals here, so the form must
  // finish before this function returns.
  SpellSession session(parser, *dictionary, user, options);
  TSpellingForm form(session, registry, parent);
  // Start returns false when no word is flagged at all; the check is then complete without showing
  // the dialog.
  bool complete = !form.Start();
  if (!complete) {
    // The dialog comes back where the author last left it during this run.
    static std::optional<QPoint> last_position;
    if (last_position) form.move(*last_position);
    form.exec();
    last_position = form.pos();
    // After Cancel, Completed is false and no completion message follows, yet true is still
    // returned because a check ran.
    complete = form.Completed();
  }
  if (complete) TMsgForm::ShowMsg(TMsgForm::kNotice, tr("The spelling check is complete."), QString());
  return true;
}

TSpellingForm::TSpellingForm(SpellSession& session, Registry& registry, QWidget* parent)
    : QDialog(parent, Qt::Tool), session_(session), registry_(registry) {
  setWindowTitle(QStringLiteral("  ") + tr("Spelling"));
  resize(295, 281);

  NotFoundText = new QLabel(tr("Not Found:"), this);
  NotFoundEdit = new QLineEdit(this);
  NotFoundEdit->setReadOnly(true);
  auto* replace_label = new QLabel(tr("Replace With:"), this);
  ReplaceWithEdit = new QLineEdit(this);
  GuardCodePageField(ReplaceWithEdit);
  replace_label->setBuddy(ReplaceWithEdit);
  auto* suggestions_label = new QLabel(tr("Suggestions:"), this);
  SuggestionsListbox = new QListWidget(this);
  suggestions_label->setBuddy(SuggestionsListbox);

  btUndo = new QPushButton(tr("&Undo"), this);
  btOptions = new QPushButton(tr("&Options"), this);
  btIgnoreAll = new QPushButton(tr("I&gnore All"), this);
  btIgnore = new QPushButton(tr("&Ignore"), this);
  btChangeAll = new QPushButton(tr("Change A&ll"), this);
  btChange = new QPushButton(tr("&Change"), this);
  btAdd = new QPushButton(tr("&Add"), this);
  btAutoCorrect = new QPushButton(tr("Auto-Co&rrect"), this);
  btCancel = new QPushButton(tr("Cancel"), this);
  for (QPushButton* b :
       {btUndo, btOptions, btIgnoreAll, btIgnore, btChangeAll, btChange, btAdd, btAutoCorrect, btCancel}) {
    // With no auto-default button, Enter always goes to the default Change button, whichever
    // button has the focus.
    b->setAutoDefault(false);
  }
  btChange->setDefault(true);

  auto* words = new QVBoxLayout;
  words->addWidget(NotFoundText);
  words->addWidget(NotFoundEdit);
  words->addWidget(replace_label);
  words->addWidget(ReplaceWithEdit);
  words->addWidget(suggestions_label);
  words->addWidget(SuggestionsListbox, 1);
  words->addWidget(btUndo, 0, Qt::AlignLeft);
  auto* buttons = new QGridLayout;
  buttons->addWidget(btIgnore, 0, 0);
  buttons->addWidget(btIgnoreAll, 1, 0);
  buttons->setRowMinimumHeight(2, 8);
  buttons->addWidget(btChange, 3, 0);
  buttons->addWidget(btChangeAll, 4, 0);
  buttons->setRowMinimumHeight(5, 8);
  buttons->addWidget(btAdd, 6, 0);
  buttons->addWidget(btAutoCorrect, 7, 0);
  buttons->setRowStretch(8, 1);
  buttons->addWidget(btOptions, 9, 0);
  buttons->addWidget(btCancel, 10, 0);
  auto* main = new QHBoxLayout(this);
  main->addLayout(words, 1);
  main->addLayout(buttons);

  // Each answer button tells the session, then Advance moves to the next word or accepts the
  // dialog.
  connect(btIgnore, &QPushButton::clicked, this, [this] {
    session_.Ignore();
    Advance();
  });
  connect(btIgnoreAll, &QPushButton::clicked, this, [this] {
    session_.IgnoreAll();
    Advance();
  });
  connect(btChange, &QPushButton::clicked, this, [this] {
    session_.Change(Replacement());
    Advance();
  });
  connect(btChangeAll, &QPushButton::clicked, this, [this] {
    session_.ChangeAll(Replacement());
    Advance();
  });
  connect(btAdd, &QPushButton::clicked, this, [this] {
    session_.Add();
    Advance();
  });
  connect(btAutoCorrect, &QPushButton::clicked, this, [this] {
    session_.AddAutoCorrect(Replacement());
    Advance();
  });
  connect(btUndo, &QPushButton::clicked, this, [this] {
    session_.Undo();
    Advance();
  });
  connect(btOptions, &QPushButton::clicked, this, [this] {
    SpellOptions options;
    // The options form saves the settings itself; only on OK does the session take the new
    // options, and the current word stays shown.
    if (TSpellOptionsForm::Execute(registry_, this, &options)) session_.SetOptions(options);
  });
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ReplaceWithEdit, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(SuggestionsListbox, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    // The disabled "(no suggestions)" line never fills the replacement.
    if (item->flags() & Qt::ItemIsEnabled) ReplaceWithEdit->setText(item->text());
  });
  connect(SuggestionsListbox, &QListWidget::currentTextChanged, this, [this](const QString& text) {
    QListWidgetItem* item = SuggestionsListbox->currentItem();
    // Keyboard moves in the list also copy the chosen suggestion, but not onto the disabled
    // placeholder.
    if (item && (item->flags() & Qt::ItemIsEnabled)) ReplaceWithEdit->setText(text);
  });
  connect(SuggestionsListbox, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    if (!(item->flags() & Qt::ItemIsEnabled)) return;
    ReplaceWithEdit->setText(item->text());
    session_.Change(Replacement());
    Advance();
  });
}

TSpellingForm::~TSpellingForm() = default;

bool TSpellingForm::Start() {
  if (!session_.Next()) return false;
  ShowPrompt();
  return true;
}

bool TSpellingForm::Completed() const { return session_.Finished(); }

// The edit's text converted to the 8-bit text the session works in.
std::string TSpellingForm::Replacement() const { return AnsiFromQt(ReplaceWithEdit->text()); }

void TSpellingForm::Advance() {
  if (!session_.Next()) {
    accept();
    return;
  }
  ShowPrompt();
}

void TSpellingForm::ShowPrompt() {
  const SpellPrompt& prompt = session_.Prompt();
  repeated_ = prompt.Repeated;
  NotFoundText->setText(repeated_ ? tr("Repeated Word") : tr("Not Found"));
  NotFoundEdit->setText(QtFromAnsi(prompt.Word));
  SuggestionsListbox->clear();
  if (repeated_) {
    // The replacement is the word once: the first half of the two.
    const std::size_t blank = prompt.Word.find_first_of(" \r\n\t\xA0");
    ReplaceWithEdit->setText(QtFromAnsi(prompt.Word.substr(0, blank)));
  } else {
    const std::vector<std::string> suggestions = session_.Suggestions();
    for (const std::string& s : suggestions) SuggestionsListbox->addItem(QtFromAnsi(s));
    if (suggestions.empty()) {
      ReplaceWithEdit->clear();
      // A disabled placeholder keeps the list from looking empty; UpdateButtons sees item 0
      // disabled and turns the list off.
      auto* none = new QListWidgetItem(tr("(no suggestions)"), SuggestionsListbox);
      none->setFlags(Qt::NoItemFlags);
    } else {
      // The first suggestion is selected and prefilled, so Change takes it at once.
      SuggestionsListbox->setCurrentRow(0);
      ReplaceWithEdit->setText(SuggestionsListbox->item(0)->text());
    }
  }
  UpdateButtons();
}

void TSpellingForm::UpdateButtons() {
  // Word-level actions (Ignore All, Change All, Add, Auto-Correct, the edit and the list) apply
  // only to unknown words, not repeated ones, and none is enabled while another window is active.
  const bool words = active_ && !repeated_;
  const bool has_text = !ReplaceWithEdit->text().isEmpty();
  btOptions->setEnabled(active_);
  btIgnore->setEnabled(active_);
  // For a repeated word Change is allowed even with an empty edit; for an unknown word it needs a
  // replacement.
  btChange->setEnabled(active_ && (repeated_ || has_text));
  btIgnoreAll->setEnabled(words);
  btChangeAll->setEnabled(words && has_text);
  ReplaceWithEdit->setEnabled(words);
  SuggestionsListbox->setEnabled(words && SuggestionsListbox->count() > 0 &&
                                 (SuggestionsListbox->item(0)->flags() & Qt::ItemIsEnabled));
  // The custom dictionary is always there: the user's own file.
  btAdd->setEnabled(words);
  btAutoCorrect->setEnabled(words && has_text);
  btUndo->setEnabled(active_ && session_.CanUndo());
}

// While another window of the program is active (the options, a message) the word controls rest.
void TSpellingForm::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) {
    QWidget* active = QApplication::activeWindow();
    // Active when no window is active, when this one is, or while the form is hidden; any other
    // active window disables the controls until activation returns.
    active_ = !active || active == this || !isVisible();
    UpdateButtons();
  }
  QDialog::changeEvent(event);
}

}  // namespace zv
