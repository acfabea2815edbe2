/*
 * Runs the quiz properties dialog: five tabbed pages whose controls show and edit a TQuiz's
 * settings, grades, introduction picture and sound clips. A table of TSettingBinding rows copies
 * plain settings between TQuizSettings and their controls (Load/Store), while the rule handlers
 * keep each control's enabled, visible and page state in step with the controls it depends on.
 * Grades, the picture, the clips and the dialogs behind some buttons write into the quiz at once;
 * the plain settings are written only by SaveToQuiz on OK. Execute ties it together: it snapshots
 * the quiz, builds the form, calls LoadFromQuiz, runs its own modal loop, then saves on OK or
 * restores the snapshot on Cancel.
 */
#include "workspace/quiz_properties_form.h"

// In this file, in order: text conversions and the setting bindings (TSettingBinding's Load and
// Store); building the window; then, each under its "----" line: the rules between controls, load
// and save, the speech texts, the grades, the introduction picture, and the entry point Execute.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <system_error>

#include "audio/ui/mng_audio_frame.h"
#include "audio/ui/speech_commands.h"
#include "document/environment/help_topic.h"
#include "document/model/properties_snapshot.h"
#include "document/model/quiz.h"
#include "document/model/quiz_settings.h"
#include "document/text/text_helpers.h"
#include "platform/error.h"
#include "platform/shell_open.h"
#include "platform/strings.h"
#include "publish/course_files.h"
#include "publish/ui/script_editor_form.h"
#include "widgets/dialog_parts.h"
#include "widgets/msg_form.h"
#include "widgets/new_notebook.h"
#include "widgets/new_tab_set.h"
#include "widgets/qt_text.h"
#include "workspace/grade_form.h"
#include "workspace/image_viewer_form.h"
#include "workspace/picture_files.h"
#include "workspace/screenshot_form.h"
#include "workspace/user_accounts_form.h"

namespace zv {

// The page the next dialog opens on; Execute sets it from the active page on close, and SelectTab
// clamps it to 0..4.
int TPropertiesForm::RememberedTab = 0;

namespace {

const char* const kHelpTopics[] = {"quiz_general.html", "quiz_security.html", "quiz_introduction.html",
                                   "quiz_results.html", "quiz_reporting.html"};

// Two-digit fields with leading zeros, e.g. (1, 5, 9) gives "01:05:09"; a value over 99 just
// widens its field.
QString TimeText(int h, int m, int s) { return QString::asprintf("%02d:%02d:%02d", h, m, s); }

// Pointers into one finish action's kind and its three parameter strings in the quiz settings;
// Param maps combo index 0 to swf, 1 to url, 2 to exe, and any other index (the no-parameter kind
// 3, or -1) to null.
struct FinishAction {
  TFinishAction* kind;
  std::string* swf;
  std::string* url;
  std::string* exe;
  std::string* Param(int k) const { return k == 0 ? swf : k == 1 ? url : k == 2 ? exe : nullptr; }
};

// 0 is the info action, 1 the pass action, any other value the fail action; the pointers are valid
// as long as q is.
FinishAction QuizAction(TQuiz& q, int which) {
  switch (which) {
    case 0:
      return {&q.Settings.InfoAction, &q.Settings.InfoSwf, &q.Settings.InfoUrl, &q.Settings.InfoExe};
    case 1:
      return {&q.Settings.PassAction, &q.Settings.PassSwf, &q.Settings.PassUrl, &q.Settings.PassExe};
    default:
      return {&q.Settings.FailAction, &q.Settings.FailSwf, &q.Settings.FailUrl, &q.Settings.FailExe};
  }
}

// Same index-to-parameter mapping as FinishAction::Param, for a grade's action; null means the
// kind has no parameter.
std::string* GradeParam(TGrade& g, int kind) {
  return kind == 0 ? &g.Swf : kind == 1 ? &g.Url : kind == 2 ? &g.Exe : nullptr;
}

// The sound clips of a working folder with their size and change time.
std::map<std::string, std::pair<std::uintmax_t, long long>> ClipStates(const std::filesystem::path& folder) {
  // Only ".mp3" files count, keyed by file name, with size and raw write-time count, so
  // NoteSoundChanges sees an added, removed, resized or rewritten clip as a difference.
  std::map<std::string, std::pair<std::uintmax_t, long long>> states;
  // The error_code overload means a missing or unreadable folder yields an empty map instead of
  // throwing.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() != ".mp3") continue;
    // Per-file errors do not throw either; an entry whose size or time cannot be read is still
    // listed, with the values the library returns on error.
    std::error_code e2;
    const auto size = entry.file_size(e2);
    const auto time = entry.last_write_time(e2).time_since_epoch().count();
    states[entry.path().filename().string()] = {size, static_cast<long long>(time)};
  }
  return states;
}

// A binding for the member's row; the control's type says how it shows the value.
template <auto Member>
TSettingBinding Bind(QCheckBox* box) {
  // The overload picked by the control's type fixes the binding's kind; the radio list stays empty
  // for every kind but Radios.
  return {TSettingBinding::TKind::Check, &QuizSettingOf<Member>(), box, {}};
}
template <auto Member>
TSettingBinding Bind(QLineEdit* edit) {
  return {TSettingBinding::TKind::Edit, &QuizSettingOf<Member>(), edit, {}};
}
template <auto Member>
TSettingBinding Bind(QPlainTextEdit* edit) {
  return {TSettingBinding::TKind::Memo, &QuizSettingOf<Member>(), edit, {}};
}
template <auto Member>
TSettingBinding Bind(QComboBox* combo) {
  return {TSettingBinding::TKind::Combo, &QuizSettingOf<Member>(), combo, {}};
}
template <auto Member>
TSettingBinding Bind(std::vector<QRadioButton*> radios) {
  // The radio list's order is the stored number: button i stands for value i, e.g.
  // {rbPassingScore, rbGradeLevel} makes 0 the passing score and 1 the grade level. The list must
  // not be empty, since front() becomes the Control.
  return {TSettingBinding::TKind::Radios, &QuizSettingOf<Member>(), radios.front(), std::move(radios)};
}

}  // namespace

// The setting's coding decides whether texts are converted from the ANSI code page or from UTF-8;
// numbers ignore it.
void TSettingBinding::Load(const TQuizSettings& settings) const {
  const bool ansi = Setting->Coding == TSettingCoding::Ansi;
  switch (Kind) {
    case TKind::Check:
      // Any non-zero number ticks the box.
      static_cast<QCheckBox*>(Control)->setChecked(Setting->GetNumber(settings) != 0);
      return;
    case TKind::Edit: {
      const std::string& text = settings.*Setting->Text;
      static_cast<QLineEdit*>(Control)->setText(ansi ? QtFromAnsi(text) : QtFromUtf8(text));
      return;
    }
    case TKind::Memo: {
      const std::string& text = settings.*Setting->Text;
      static_cast<QPlainTextEdit*>(Control)->setPlainText(ansi ? EditFromAnsi(text) : EditFromUtf8(text));
      return;
    }
    case TKind::Combo: {
      auto* combo = static_cast<QComboBox*>(Control);
      // Values above the last item are capped, e.g. 7 in a four-item combo shows item 3; an empty
      // combo gets -1, which leaves no item chosen.
      combo->setCurrentIndex(
          static_cast<int>(std::min<std::int64_t>(Setting->GetNumber(settings), combo->count() - 1)));
      return;
    }
    case TKind::Radios: {
      // A code without a button of its own shows as the first.
      const std::int64_t value = Setting->GetNumber(settings);
      // E.g. a value of 5 with two buttons checks the first button.
      const std::size_t index =
          value >= 0 && value < static_cast<std::int64_t>(Radios.size()) ? static_cast<std::size_t>(value) : 0;
      Radios[index]->setChecked(true);
      return;
    }
  }
}

// The mirror of Load: the same coding choice and the same index-as-value rule, so a Load then
// Store keeps a value the controls can show.
void TSettingBinding::Store(TQuizSettings& settings) const {
  const bool ansi = Setting->Coding == TSettingCoding::Ansi;
  switch (Kind) {
    case TKind::Check:
      // A tick is stored as 1, no tick as 0.
      Setting->SetNumber(settings, static_cast<QCheckBox*>(Control)->isChecked());
      return;
    case TKind::Edit: {
      const QString text = static_cast<QLineEdit*>(Control)->text();
      settings.*Setting->Text = ansi ? AnsiFromQt(text) : Utf8FromQt(text);
      return;
    }
    case TKind::Memo: {
      const QString text = static_cast<QPlainTextEdit*>(Control)->toPlainText();
      settings.*Setting->Text = ansi ? AnsiFromEdit(text) : Utf8FromEdit(text);
      return;
    }
    case TKind::Combo:
      // A combo with no current item (-1) stores 0.
      Setting->SetNumber(settings, std::max(0, static_cast<QComboBox*>(Control)->currentIndex()));
      return;
    case TKind::Radios: {
      // The last checked button wins; with none checked the value stays 0.
      std::int64_t value = 0;
      for (std::size_t i = 0; i < Radios.size(); ++i) {
        if (Radios[i]->isChecked()) value = static_cast<std::int64_t>(i);
      }
      Setting->SetNumber(settings, value);
      return;
    }
  }
}

// One instance shared by every dialog in the process; its optional hooks decide in ConnectRules
// whether the certificate and manifest buttons are shown, so they must be set before a dialog is
// built.
PropertiesServices& TPropertiesForm::Services() {
  static PropertiesServices services;
  return services;
}

// The pages are built before ConnectRules, BindSettings and the sound panels, which all use their
// controls.
TPropertiesForm::TPropertiesForm(TQuiz& quiz, QWidget* parent) : QDialog(parent), quiz_(quiz) {
  setWindowTitle(QStringLiteral(" Properties"));
  TabSet = new TNewTabSet(this);
  TabSet->SetTabs({tr("General"), tr("Security"), tr("Introduction"), tr("Results"), tr("Reporting")});
  Notebook = new TNewNotebook(this);
  // Same order as the tab labels and kHelpTopics, so a tab index is also the notebook page index.
  for (QWidget* page :
       {BuildGeneralPage(), BuildSecurityPage(), BuildIntroductionPage(), BuildResultsPage(), BuildReportingPage()}) {
    auto* holder = new TNewNotebookPage(Notebook);
    auto* l = new QVBoxLayout(holder);
    l->addWidget(page);
  }
  btHelp = new QToolButton(this);
  btHelp->setText(tr("Help"));
  btHelp->setToolTip(tr("Help"));
  btOK = new QPushButton(tr("OK"), this);
  btCancel = new QPushButton(tr("Cancel"), this);
  btOK->setDefault(true);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(btHelp);
  bottom->addStretch(1);
  bottom->addWidget(btOK);
  bottom->addWidget(btCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TabSet);
  layout->addWidget(Notebook, 1);
  layout->addLayout(bottom);

  // The grade, picture and remove handlers reach their dialogs only through these three function
  // members, never through the forms directly.
  EditGrade = [this](QString& status, int& from, int& to) { return TGradeForm::Execute(status, from, to, this); };
  ChooseFile = [this](const QString& filter) {
    return QFileDialog::getOpenFileName(this, tr("Open"), QString(), filter);
  };
  // Only the message form's answer 1 counts as yes.
  Ask = [](const QString& text) { return TMsgForm::ShowMsg(TMsgForm::kQuestion, text, QString()) == 1; };

  // Each holder must already have a layout, since SoundPanel adds the panel to it; the lambdas
  // read the editors when the panel asks, so speech uses the text as it is then, not as it was at
  // load.
  intro_sound_ = SoundPanel(pIntroductionSound, Text(Msg::SndIntroduction), [this] { return GetIntroSpeechText(); });
  info_sound_ = SoundPanel(pResultsInfoSound, Text(Msg::SndInfo), [this] { return GetInfoSpeechText(); });
  pass_sound_ = SoundPanel(pResultsOnPassSound, Text(Msg::SndOnPass), [this] { return GetPassSpeechText(); });
  fail_sound_ = SoundPanel(pResultsOnFailSound, Text(Msg::SndOnFail), [this] { return GetFailSpeechText(); });
  grade_sound_ = SoundPanel(pGradeSound, tr("Grade"), [this] { return GetGradeSpeechText(); });

  // Rules are connected before LoadFromQuiz, so loading fires them; LoadFromQuiz guards against
  // that with loading_ and runs them again at its end.
  ConnectRules();
  BindSettings();
  TabSet->OnClick = [this] { SelectTab(TabSet->TabIndex()); };
  connect(btHelp, &QToolButton::clicked, this,
          [this] { ShowHelpTopic(kHelpTopics[std::clamp(Notebook->ActivePageIndex(), 0, 4)]); });
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Run through SelectTab so the tab set and the notebook show the same, clamped page.
  SelectTab(RememberedTab);
  // Baseline for NoteSoundChanges, taken before any panel can record or delete a clip.
  clips_at_open_ = ClipStates(quiz_.QuizFolder);
  resize(780, 564);
}

TPropertiesForm::~TPropertiesForm() = default;

// Creates a sound panel inside holder for the quiz folder; text supplies the words the panel can
// speak.
TMngAudioFrame* TPropertiesForm::SoundPanel(QWidget* holder, const QString& caption,
                                            std::function<std::string()> text) {
  auto* panel = new TMngAudioFrame(holder);
  panel->Initialize();
  // Set after Initialize, which clears it.
  panel->TextProvider = [text = std::move(text)](std::string& t) { t = text(); };
  panel->SetItemCaption(caption);
  panel->SetWorkFolder(quiz_.QuizFolder);
  holder->layout()->addWidget(panel);
  return panel;
}

// Any change made at once to the quiz marks the project modified; Cancel's restore does not clear
// it.
void TPropertiesForm::Touched() { quiz_.SetModified(true); }

// E.g. an index of 7 opens page 4 and -1 opens page 0.
void TPropertiesForm::SelectTab(int index) {
  index = std::clamp(index, 0, 4);
  TabSet->SetTabIndex(index);
  Notebook->SetActivePageIndex(index);
}

// ---- Rules.

void TPropertiesForm::ConnectRules() {
  // Switching the result type toggles both buttons, so ResultTypeChanged runs for each; it reads
  // only the checked states, so the final state is the same.
  connect(rbPassingScore, &QRadioButton::toggled, this, &TPropertiesForm::ResultTypeChanged);
  connect(rbGradeLevel, &QRadioButton::toggled, this, &TPropertiesForm::ResultTypeChanged);
  connect(btGradeLevel, &QToolButton::clicked, this, [this] { SelectTab(3); });
  // textEdited fires only for the author's typing, not for setText. The blocker keeps the slider's
  // valueChanged from rewriting the text while typing, e.g. "150" moves the slider to 100 but the
  // edit keeps "150"; text that is no number moves it to 0.
  connect(edPassingScore, &QLineEdit::textEdited, this, [this](const QString& text) {
    const QSignalBlocker block(tkPassingScore);
    tkPassingScore->setValue(std::clamp(SafeStrToInt(text.toStdString(), 0), 0, 100));
  });
  // Dragging the slider rewrites the edit only when it differs; setText does not emit textEdited,
  // so the two handlers never loop.
  connect(tkPassingScore, &QSlider::valueChanged, this, [this](int value) {
    if (edPassingScore->text() != QString::number(value)) edPassingScore->setText(QString::number(value));
  });
  connect(rbSubmitOneQuestion, &QRadioButton::toggled, this, &TPropertiesForm::NavigationChanged);
  connect(ckTimeLimited, &QCheckBox::toggled, this, &TPropertiesForm::TimeLimitChanged);
  connect(ckDomainLock, &QCheckBox::toggled, this, &TPropertiesForm::DomainChanged);
  connect(cbDomainAction, &QComboBox::currentIndexChanged, this, &TPropertiesForm::DomainChanged);
  connect(ckExpiration, &QCheckBox::toggled, this, &TPropertiesForm::ExpirationChanged);
  connect(cbExpirationAction, &QComboBox::currentIndexChanged, this, &TPropertiesForm::ExpirationChanged);
  connect(ckAskPassword, &QCheckBox::toggled, this, &TPropertiesForm::PasswordChanged);
  connect(cbPassword, &QComboBox::currentIndexChanged, this, &TPropertiesForm::PasswordChanged);
  connect(ckAskUserID, &QCheckBox::toggled, this, &TPropertiesForm::UserIdChanged);
  connect(ckAskCustomField, &QCheckBox::toggled, this, &TPropertiesForm::CustomFieldChanged);
  connect(btUserAccounts, &QPushButton::clicked, this, &TPropertiesForm::UserAccountsClick);
  connect(ckIntroduction, &QCheckBox::toggled, this, &TPropertiesForm::IntroductionChanged);
  connect(btIntroductionLoad, &QToolButton::clicked, this, &TPropertiesForm::IntroPictureOpenClick);
  connect(btIntroductionTakeShot, &QToolButton::clicked, this, &TPropertiesForm::IntroPictureShotClick);
  connect(btIntroductionRemove, &QToolButton::clicked, this, &TPropertiesForm::IntroPictureRemoveClick);
  connect(ckShowResults, &QCheckBox::toggled, this, &TPropertiesForm::SelectResultsPage);
  connect(cbActionOnInfo, &QComboBox::currentIndexChanged, this,
          [this] { FinishActionChanged(cbActionOnInfo, edActionOnInfo, 0); });
  connect(cbActionOnPass, &QComboBox::currentIndexChanged, this,
          [this] { FinishActionChanged(cbActionOnPass, edActionOnPass, 1); });
  connect(cbActionOnFail, &QComboBox::currentIndexChanged, this,
          [this] { FinishActionChanged(cbActionOnFail, edActionOnFail, 2); });
  // The certificate button is usable only while the certificate box is ticked.
  connect(ckCertificate, &QCheckBox::toggled, btCertificate, &QPushButton::setEnabled);
  connect(btCertificate, &QPushButton::clicked, this, [this] {
    // The hook returns true when it changed the quiz, which then counts as modified.
    if (Services().editCertificate && Services().editCertificate(quiz_, this)) Touched();
  });
  btCertificate->setVisible(static_cast<bool>(Services().editCertificate));

  // Selection changes made by FillGradeList or SelectGrade set filling_grade_ and are ignored
  // here; an empty selection selects no grade (-1).
  connect(ListView, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (filling_grade_) return;
    const auto rows = ListView->selectionModel()->selectedRows();
    SelectGrade(rows.isEmpty() ? -1 : rows.first().row());
  });
  connect(ListView, &QTreeWidget::itemDoubleClicked, this, [this] { EditGradeClick(); });
  connect(btGradeAdd, &QToolButton::clicked, this, &TPropertiesForm::AddGradeClick);
  connect(btGradeRemove, &QToolButton::clicked, this, &TPropertiesForm::RemoveGradeClick);
  // Feedback and parameter edits are written into the selected grade on every change, not on OK.
  connect(rchGradeFeedback, &QPlainTextEdit::textChanged, this, &TPropertiesForm::StoreSelectedGrade);
  connect(edActionGrade, &QLineEdit::textChanged, this, &TPropertiesForm::StoreSelectedGrade);
  connect(cbActionGrade, &QComboBox::currentIndexChanged, this, &TPropertiesForm::GradeActionChanged);

  // Each of the five method radios switches the reporting page.
  for (QRadioButton* b : {rbNoReporting, rbScorevault, rbSendEmail, rbServerScript, rbLMS}) {
    connect(b, &QRadioButton::toggled, this, &TPropertiesForm::ReportingChanged);
  }
  for (QRadioButton* b :
       {rbScorevaultKorvane, rbScorevaultCustom, rbSendEmailPreset, rbSendEmailCustom, rbAICC, rbSCORM}) {
    connect(b, &QRadioButton::toggled, this, &TPropertiesForm::PresetChanged);
  }
  connect(lbScorevaultInfo, &QLabel::linkActivated, this, [] { OpenWithShell(Services().scorevaultInfoUrl); });
  connect(btManifest, &QPushButton::clicked, this, [this] {
    if (Services().editManifest && Services().editManifest(quiz_, this)) Touched();
  });
  btManifest->setVisible(static_cast<bool>(Services().editManifest));
  // Each button opens the editor for the named server script of this quiz.
  const std::pair<QToolButton*, const char*> script_buttons[] = {
      {btPasswordCode, "login.php"}, {btSendEmail, "sendemail.php"}, {btServerScript, "reportscore.php"}};
  for (const auto& [button, script] : script_buttons) {
    connect(button, &QToolButton::clicked, this,
            [this, name = std::string(script)] { TCodeEditorForm::EditScript(quiz_, name, this); });
  }
}

// The passing-score controls work only for a passing score; the button that jumps to the Results
// page shows only for grade levels.
void TPropertiesForm::ResultTypeChanged() {
  const bool score = rbPassingScore->isChecked();
  SetEditEnabled(edPassingScore, score);
  tkPassingScore->setEnabled(score);
  btGradeLevel->setVisible(rbGradeLevel->isChecked());
  SelectResultsPage();
}

// Stack page 0 when results are not shown, 2 for grade levels, 1 for a passing score.
void TPropertiesForm::SelectResultsPage() {
  pgcResults->setCurrentIndex(!ckShowResults->isChecked() ? 0 : rbGradeLevel->isChecked() ? 2 : 1);
}

// A pause fits only one-question-at-a-time, finishing without answering only all-at-once.
void TPropertiesForm::NavigationChanged() {
  ckTakePause->setEnabled(rbSubmitOneQuestion->isChecked());
  ckFinishWhAnswer->setEnabled(rbSubmitAllQuestions->isChecked());
}

// The limit edit is both read-only and disabled without the tick.
void TPropertiesForm::TimeLimitChanged() {
  const bool on = ckTimeLimited->isChecked();
  edTimeLimited->setReadOnly(!on);
  SetEditEnabled(edTimeLimited, on);
}

// Domain action 0 shows the display-text edit, 1 the redirect edit; any other index shows neither.
void TPropertiesForm::DomainChanged() {
  const bool on = ckDomainLock->isChecked();
  SetEditEnabled(edDomain, on);
  cbDomainAction->setVisible(on);
  edDomainDisplayText->setVisible(on && cbDomainAction->currentIndex() == 0);
  edDomainRedirect->setVisible(on && cbDomainAction->currentIndex() == 1);
}

void TPropertiesForm::ExpirationChanged() {
  const bool on = ckExpiration->isChecked();
  edExpirationDate->setEnabled(on);
  cbExpirationAction->setVisible(on);
  edExpirationDisplayText->setVisible(on && cbExpirationAction->currentIndex() == 0);
  edExpirationRedirect->setVisible(on && cbExpirationAction->currentIndex() == 1);
}

// A method index of -1 shows password page 0; UserIdChanged runs last, since method 1 (user
// accounts) decides the user-id box.
void TPropertiesForm::PasswordChanged() {
  const bool ask = ckAskPassword->isChecked();
  pgcPassword->setCurrentIndex(std::max(0, cbPassword->currentIndex()));
  cbPassword->setEnabled(ask);
  pgcPassword->setVisible(ask);
  UserIdChanged();
}

void TPropertiesForm::UserIdChanged() {
  // With user accounts the player always asks for the user id: the box shows it ticked and cannot be changed;
  // without them again it shows what the author had chosen, which is also what the quiz keeps.
  const bool accounts = ckAskPassword->isChecked() && cbPassword->currentIndex() == 1;
  // The saved tick exists exactly while accounts are on, and is taken or given back only when that
  // state flips, so repeated calls never overwrite it with the forced tick. E.g. unticked, then
  // accounts on: saved false, box ticked and disabled; accounts off: box unticked, saved value
  // cleared.
  if (accounts != user_id_before_accounts_.has_value()) {
    // Stops the box's toggled signal from running UserIdChanged again while it is set here.
    const QSignalBlocker quiet(ckAskUserID);
    if (accounts) {
      user_id_before_accounts_ = ckAskUserID->isChecked();
      ckAskUserID->setChecked(true);
    } else {
      ckAskUserID->setChecked(*user_id_before_accounts_);
      user_id_before_accounts_.reset();
    }
  }
  ckAskUserID->setEnabled(!accounts);
  // The caption edit follows the box as shown, so it is usable while accounts force the tick.
  SetEditEnabled(edUserIDCaption, ckAskUserID->isChecked());
}

void TPropertiesForm::CustomFieldChanged() {
  SetEditEnabled(edCustomFieldCaption, ckAskCustomField->isChecked());
  ckAskCustomFieldRequired->setEnabled(ckAskCustomField->isChecked());
}

void TPropertiesForm::IntroductionChanged() {
  const bool on = ckIntroduction->isChecked();
  rchIntroduction->setVisible(on);
  pIntroductionSound->setVisible(on);
  pIntroductionMedia->setVisible(on);
}

// The parameter edit shows only for kinds 0 to 2 and is refilled with the quiz's stored parameter
// of the chosen kind, e.g. switching to kind 1 shows the saved URL.
void TPropertiesForm::FinishActionChanged(QComboBox* combo, QLineEdit* edit, int which) {
  const int kind = combo->currentIndex();
  edit->setVisible(kind >= 0 && kind <= 2);
  const std::string* param = QuizAction(quiz_, which).Param(kind);
  edit->setText(param ? QtFromUtf8(*param) : QString());
}

// While ShowSelectedGrade fills the controls this runs with filling_grade_ already set; keeping
// and putting back the earlier flag leaves it set, so StoreSelectedGrade then returns early. On
// the author's own change the flag is false and the new kind and its parameter are stored.
void TPropertiesForm::GradeActionChanged() {
  const int kind = cbActionGrade->currentIndex();
  edActionGrade->setVisible(kind >= 0 && kind <= 2);
  // With no grade selected only the edit's visibility changes.
  TGrade* g = quiz_.Grades.GetItem(quiz_.Grades.Selected);
  if (!g) return;
  // The flag also stops the setText below from storing through edActionGrade's textChanged before
  // the kind is stored.
  const bool was_filling = filling_grade_;
  filling_grade_ = true;
  const std::string* param = GradeParam(*g, kind);
  edActionGrade->setText(param ? QtFromUtf8(*param) : QString());
  filling_grade_ = was_filling;
  StoreSelectedGrade();
}

// The page is the index of the checked method radio (0 when none is); the continue option shows
// only for methods 1 to 3, not for no reporting or the LMS page.
void TPropertiesForm::ReportingChanged() {
  int page = 0;
  const QRadioButton* radios[] = {rbNoReporting, rbScorevault, rbSendEmail, rbServerScript, rbLMS};
  for (int i = 0; i < 5; ++i) {
    if (radios[i]->isChecked()) page = i;
  }
  pgcReporting->setCurrentIndex(page);
  pAllowContinue->setVisible(page >= 1 && page <= 3);
}

// Each URL edit works only with its custom radio, and the script button and info link show only
// then; the manifest button works only for SCORM.
void TPropertiesForm::PresetChanged() {
  edScorevaultURL->setEnabled(rbScorevaultCustom->isChecked());
  lbScorevaultInfo->setVisible(rbScorevaultCustom->isChecked());
  edSendEmailURL->setEnabled(rbSendEmailCustom->isChecked());
  btSendEmail->setVisible(rbSendEmailCustom->isChecked());
  btManifest->setEnabled(rbSCORM->isChecked());
  // An AICC course is told the score alone (its run-time carries no interactions), so the level is SCORM's.
  cbLMSLevel->setEnabled(rbSCORM->isChecked());
}

// ---- Load and save.

void TPropertiesForm::BindSettings() {
  using Q = TQuizSettings;
  // Load and Store walk this table in order. AskUserId comes before the password rows, so loading
  // them, which fires PasswordChanged, already sees the stored user-id tick when it saves it
  // aside. The preset radio groups list the custom button first, so 0 means custom and 1 the
  // preset.
  Bindings = {
      // General.
      Bind<&Q::ResultType>({rbPassingScore, rbGradeLevel}),
      Bind<&Q::SubmitOneAtATime>({rbSubmitAllQuestions, rbSubmitOneQuestion}),
      Bind<&Q::AllowBreak>(ckTakePause),
      Bind<&Q::AllowFinishWithoutAnswering>(ckFinishWhAnswer),
      Bind<&Q::TimeLimited>(ckTimeLimited),
      // Security.
      Bind<&Q::DomainLock>(ckDomainLock),
      Bind<&Q::Domain>(edDomain),
      Bind<&Q::DomainAction>(cbDomainAction),
      Bind<&Q::DomainText>(edDomainDisplayText),
      Bind<&Q::DomainUrl>(edDomainRedirect),
      Bind<&Q::Expires>(ckExpiration),
      Bind<&Q::ExpirationAction>(cbExpirationAction),
      Bind<&Q::ExpirationText>(edExpirationDisplayText),
      Bind<&Q::ExpirationUrl>(edExpirationRedirect),
      Bind<&Q::AskUserId>(ckAskUserID),
      Bind<&Q::PasswordMethod>(cbPassword),
      Bind<&Q::AskPassword>(ckAskPassword),
      Bind<&Q::PasswordValue>(edPasswordValue),
      Bind<&Q::PasswordUrl>(edPasswordURL),
      Bind<&Q::PasswordGetMethod>({rbPasswordPost, rbPasswordGet}),
      Bind<&Q::AskCustomField>(ckAskCustomField),
      Bind<&Q::CustomFieldRequired>(ckAskCustomFieldRequired),
      // Introduction.
      Bind<&Q::ShowIntroduction>(ckIntroduction),
      Bind<&Q::IntroductionText>(rchIntroduction),
      // Results.
      Bind<&Q::ShowResult>(ckShowResults),
      Bind<&Q::InfoMessage>(rchResultsInfo),
      Bind<&Q::PassMessage>(rchOnPassFeedback),
      Bind<&Q::Certificate>(ckCertificate),
      Bind<&Q::FailMessage>(rchOnFailureFeedback),
      // Reporting.
      Bind<&Q::AllowContinue>(ckAllowContinue),
      Bind<&Q::ScorevaultPreset>({rbScorevaultCustom, rbScorevaultKorvane}),
      Bind<&Q::ScorevaultUrl>(edScorevaultURL),
      Bind<&Q::Emails>(edEmails),
      Bind<&Q::SendEmailPreset>({rbSendEmailCustom, rbSendEmailPreset}),
      Bind<&Q::SendEmailUrl>(edSendEmailURL),
      Bind<&Q::ScriptScoreUrl>(edServerScriptURL),
      Bind<&Q::ReportingLevel>(cbLMSLevel),
  };
}

// The combo and parameter edit of finish action which, with the same 0/1/other meaning as
// QuizAction.
std::pair<QComboBox*, QLineEdit*> TPropertiesForm::FinishControls(int which) const {
  return which == 0   ? std::pair{cbActionOnInfo, edActionOnInfo}
         : which == 1 ? std::pair{cbActionOnPass, edActionOnPass}
                      : std::pair{cbActionOnFail, edActionOnFail};
}

// loading_ keeps SaveToQuiz and StoreSelectedGrade from writing back while the controls are filled
// and their signals fire.
void TPropertiesForm::LoadFromQuiz() {
  loading_ = true;
  TQuiz& q = quiz_;
  for (const TSettingBinding& binding : Bindings) binding.Load(q.Settings);

  edTitle->setText(QtFromUtf8(q.Settings.Title));
  edID->setText(QtFromUtf8(q.Settings.QuizId));
  // The slider caps a stored score at 100 and the edit copies the slider, so a stored 150 shows as
  // 100.
  tkPassingScore->setValue(std::min<int>(q.Settings.PassingScore, 100));
  edPassingScore->setText(QString::number(tkPassingScore->value()));
  edTimeLimited->setText(TimeText(q.Settings.TimeHours, q.Settings.TimeMinutes, q.Settings.TimeSeconds));
  int y = 0, m = 0, d = 0;
  // The stored date is split into year, month and day for the date edit; SaveToQuiz compares the
  // edit with the same split.
  DecodeDate(q.Settings.ExpirationDate, y, m, d);
  edExpirationDate->setDate(QDate(y, m, d));
  // Both login captions are ANSI texts, unlike the title and id.
  edUserIDCaption->setText(QtFromAnsi(q.GetCaption("login", "loginlabel")));
  edCustomFieldCaption->setText(QtFromAnsi(q.GetCaption("login", "customfieldlabel")));
  intro_sound_->SetAudioFile(q.GetIntroAudioFileName());
  UpdateIntroPicture();
  info_sound_->SetAudioFile(q.GetInfoAudioFileName());
  pass_sound_->SetAudioFile(q.GetPassAudioFileName());
  fail_sound_->SetAudioFile(q.GetFailAudioFileName());
  // Each finish action shows the parameter of its kind.
  for (int which = 0; which < 3; ++which) {
    const auto [combo, edit] = FinishControls(which);
    // Kinds above 3 show as kind 3, the one without a parameter.
    combo->setCurrentIndex(std::min(static_cast<int>(*QuizAction(q, which).kind), 3));
    FinishActionChanged(combo, edit, which);
  }
  btCertificate->setEnabled(q.Settings.Certificate);
  // With no grades the selection is left as it was.
  if (q.Grades.Count() > 0) q.Grades.Selected = 0;  // the dialog opens on the first grade
  FillGradeList();

  // Reporting off, or the page of its method.
  QRadioButton* method_radio = rbNoReporting;
  // Reporting off shows the no-reporting radio; AICC and SCORM share the LMS page, and any other
  // method shows the method radio at index 1.
  if (q.Settings.ReportingEnabled) {
    switch (q.Settings.ReportingMethod) {
      case TReportingMethod::Aicc:
      case TReportingMethod::Scorm:
        method_radio = rbLMS;
        break;
      case TReportingMethod::ServerScript:
        method_radio = rbServerScript;
        break;
      case TReportingMethod::SendEmail:
        method_radio = rbSendEmail;
        break;
      default:
        method_radio = rbScorevault;
        break;
    }
  }
  method_radio->setChecked(true);
  (q.Settings.ReportingMethod == TReportingMethod::Aicc ? rbAICC : rbSCORM)->setChecked(true);

  // The rules between the controls, for the values just shown.
  ResultTypeChanged();
  NavigationChanged();
  TimeLimitChanged();
  DomainChanged();
  ExpirationChanged();
  PasswordChanged();
  CustomFieldChanged();
  IntroductionChanged();
  SelectResultsPage();
  ReportingChanged();
  PresetChanged();
  loading_ = false;
}

// Does nothing while loading_, so a stray call during LoadFromQuiz cannot store half-filled
// controls.
void TPropertiesForm::SaveToQuiz() {
  if (loading_) return;
  TQuiz& q = quiz_;
  // The course package's title and identifiers that still follow the title change with it.
  SetTitle(q, Utf8FromQt(edTitle->text()));
  // The bindings store AskUserId as shown, forced tick included; the author's own tick is put back
  // below.
  for (const TSettingBinding& binding : Bindings) binding.Store(q.Settings);

  // Clamped to 0..100; text that is no number is stored as 0.
  q.Settings.PassingScore =
      static_cast<std::uint8_t>(std::clamp(SafeStrToInt(edPassingScore->text().toStdString(), 0), 0, 100));
  // Hours are kept as parsed while minutes and seconds are capped, e.g. 75 minutes and 80 seconds
  // are stored as 59 and 59.
  const TimeParts time = ParseTimeText(edTimeLimited->displayText().toStdString());
  q.Settings.TimeHours = time.hours;
  q.Settings.TimeMinutes = std::min<std::uint8_t>(time.minutes, 59);
  q.Settings.TimeSeconds = std::min<std::uint8_t>(time.seconds, 59);
  int y = 0, m = 0, d = 0;
  DecodeDate(q.Settings.ExpirationDate, y, m, d);
  const QDate date = edExpirationDate->date();
  // The time of day of a stored date stays unless the date itself was changed.
  if (date != QDate(y, m, d)) q.Settings.ExpirationDate = EncodeDate(date.year(), date.month(), date.day());
  // The tick user accounts put into "Ask User ID" is theirs, not the author's: the quiz keeps the author's own
  // (the player asks for the user id with accounts either way).
  if (user_id_before_accounts_) q.Settings.AskUserId = *user_id_before_accounts_;
  q.SetCaption("login", "loginlabel", AnsiFromQt(edUserIDCaption->text()));
  q.SetCaption("login", "customfieldlabel", AnsiFromQt(edCustomFieldCaption->text()));
  // Each finish action keeps its kind and the parameter of that kind.
  for (int which = 0; which < 3; ++which) {
    const auto [combo, edit] = FinishControls(which);
    const FinishAction action = QuizAction(q, which);
    // No current kind (-1) stores kind 0; only the parameter of the chosen kind is written, and
    // the other kinds keep their stored parameters.
    const int kind = std::max(0, combo->currentIndex());
    *action.kind = static_cast<TFinishAction>(kind);
    if (std::string* param = action.Param(kind)) *param = Utf8FromQt(edit->text());
  }

  // The method is written only for a checked method radio, so with reporting off the stored method
  // stays as it was.
  q.Settings.ReportingEnabled = !rbNoReporting->isChecked();
  if (rbLMS->isChecked())
    q.Settings.ReportingMethod = rbSCORM->isChecked() ? TReportingMethod::Scorm : TReportingMethod::Aicc;
  if (rbServerScript->isChecked()) q.Settings.ReportingMethod = TReportingMethod::ServerScript;
  if (rbSendEmail->isChecked()) q.Settings.ReportingMethod = TReportingMethod::SendEmail;
  if (rbScorevault->isChecked()) q.Settings.ReportingMethod = TReportingMethod::Scorevault;
}

// Marks the project modified when any clip in the quiz folder was added, removed, resized or
// rewritten since the dialog opened.
void TPropertiesForm::NoteSoundChanges() {
  if (ClipStates(quiz_.QuizFolder) != clips_at_open_) Touched();
}

// ---- Speech texts.

std::string TPropertiesForm::GetIntroSpeechText() const {
  // Speech is built from the editor's current text, before it is saved.
  return WideSpeechText(Utf8FromEdit(rchIntroduction->toPlainText()));
}
std::string TPropertiesForm::GetInfoSpeechText() const {
  return WideSpeechText(Utf8FromEdit(rchResultsInfo->toPlainText()));
}
std::string TPropertiesForm::GetPassSpeechText() const {
  return WideSpeechText(Utf8FromEdit(rchOnPassFeedback->toPlainText()));
}
std::string TPropertiesForm::GetFailSpeechText() const {
  return WideSpeechText(Utf8FromEdit(rchOnFailureFeedback->toPlainText()));
}
std::string TPropertiesForm::GetGradeSpeechText() const {
  // Empty when no grade is selected.
  return quiz_.Grades.GetItem(quiz_.Grades.Selected) ? WideSpeechText(Utf8FromEdit(rchGradeFeedback->toPlainText()))
                                                     : std::string();
}

// ---- Grades.

void TPropertiesForm::FillGradeList() {
  // The flag keeps setCurrentItem and the list's selection signal from running SelectGrade while
  // the list is rebuilt from the quiz's rows.
  filling_grade_ = true;
  ListView->clear();
  for (const TGradeRow& row : quiz_.Grades.ListRows()) {
    auto* item = new QTreeWidgetItem(ListView, {QtFromAnsi(row.Caption), QtFromUtf8(row.From), QtFromUtf8(row.To)});
    if (row.Selected) ListView->setCurrentItem(item);
  }
  filling_grade_ = false;
  // The last grade cannot be removed, matching RemoveGradeClick's check.
  btGradeRemove->setEnabled(quiz_.Grades.Count() > 1);
  ShowSelectedGrade();
}

// An index with no grade selects none (-1); when the call did not come from the list, the list's
// current item is moved to match, under the flag so it does not call back here.
void TPropertiesForm::SelectGrade(int index) {
  quiz_.Grades.Selected = quiz_.Grades.GetItem(index) ? index : -1;
  if (!filling_grade_ && ListView->topLevelItem(index) && ListView->currentItem() != ListView->topLevelItem(index)) {
    filling_grade_ = true;
    ListView->setCurrentItem(ListView->topLevelItem(index));
    filling_grade_ = false;
  }
  ShowSelectedGrade();
}

// The flag keeps the setters below from storing into the grade through their change signals.
void TPropertiesForm::ShowSelectedGrade() {
  TGrade* g = quiz_.Grades.GetItem(quiz_.Grades.Selected);
  filling_grade_ = true;
  rchGradeFeedback->setEnabled(g != nullptr);
  cbActionGrade->setEnabled(g != nullptr);
  edActionGrade->setEnabled(g != nullptr);
  rchGradeFeedback->setPlainText(g ? EditFromAnsi(g->Message) : QString());
  if (g) grade_sound_->SetAudioFile(g->GetAudioFileName(quiz_.QuizFolder));
  grade_sound_->setEnabled(g != nullptr);
  // The combo shows the kind clamped to 0..3, and kind 3 with the edit hidden when no grade is
  // selected; the parameter comes from the grade's own kind, so a kind outside 0..2 shows an empty
  // edit.
  cbActionGrade->setCurrentIndex(g ? std::clamp(g->ActionKind, 0, 3) : 3);
  const std::string* param = g ? GradeParam(*g, g->ActionKind) : nullptr;
  edActionGrade->setText(param ? QtFromUtf8(*param) : QString());
  edActionGrade->setVisible(cbActionGrade->currentIndex() <= 2);
  filling_grade_ = false;
}

// Writes straight into the selected grade; a Cancel puts it back through the snapshot taken in
// Execute.
void TPropertiesForm::StoreSelectedGrade() {
  if (filling_grade_ || loading_) return;
  TGrade* g = quiz_.Grades.GetItem(quiz_.Grades.Selected);
  if (!g) return;
  g->Message = AnsiFromEdit(rchGradeFeedback->toPlainText());
  g->ActionKind = std::max(0, cbActionGrade->currentIndex());
  if (std::string* param = GradeParam(*g, g->ActionKind)) *param = Utf8FromQt(edActionGrade->text());
  Touched();
}

void TPropertiesForm::AddGradeClick() {
  QString status;
  // -1 is what the grade form gets for a new grade's range; the grade is added only when the form
  // returns true.
  int from = -1, to = -1;
  if (!EditGrade(status, from, to)) return;
  quiz_.Grades.AddGrade(from, to, AnsiFromQt(status), std::string());
  Touched();
  FillGradeList();
}

void TPropertiesForm::EditGradeClick() {
  TGrade* g = quiz_.Grades.GetItem(quiz_.Grades.Selected);
  if (!g) return;
  QString status = QtFromAnsi(g->Status);
  int from = g->From, to = g->To;
  if (!EditGrade(status, from, to)) return;
  // The grade keeps its index, so the rebuilt list shows it selected again.
  quiz_.Grades.EditGrade(quiz_.Grades.Selected, AnsiFromQt(status), from, to);
  Touched();
  FillGradeList();
}

// Refuses the last grade; the selection moves to the previous grade, e.g. removing index 2 selects
// 1, while removing 0 selects the grade that moved up to 0.
void TPropertiesForm::RemoveGradeClick() {
  const int index = quiz_.Grades.Selected;
  if (!quiz_.Grades.GetItem(index) || quiz_.Grades.Count() <= 1) return;
  quiz_.Grades.DeleteGrade(index);
  quiz_.Grades.Selected = index > 0 ? index - 1 : 0;
  Touched();
  FillGradeList();
}

// ---- Introduction picture.

void TPropertiesForm::UpdateIntroPicture() {
  // The thumbnail is scaled to the label's size less 8 pixels; a picture that fails to load shows
  // "no media", yet the remove button still shows while the quiz has one.
  const bool has = quiz_.HasIntroImage();
  QImage image = has ? LoadPicture(quiz_.GetIntroImageFileName()) : QImage();
  if (!image.isNull()) {
    pIntroductionThumb->setPixmap(QPixmap::fromImage(
        image.scaled(pIntroductionThumb->size() - QSize(8, 8), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  } else {
    pIntroductionThumb->setPixmap(QPixmap());
    pIntroductionThumb->setText(tr("no media"));
  }
  btIntroductionRemove->setVisible(has);
}

// The old picture is deleted first, then the chosen file is converted to JPEG at the quiz's intro
// picture path.
void TPropertiesForm::LoadIntroPicture(const QString& file) {
  quiz_.DeleteIntroImage();
  ConvertPictureToJpeg(file.toStdString(), quiz_.GetIntroImageFileName());
  UpdateIntroPicture();
  Touched();
}

void TPropertiesForm::IntroPictureOpenClick() {
  // Cancelling the file dialog returns an empty name and changes nothing.
  const QString file = ChooseFile(tr("All (*.jpg *.gif *.png *.bmp *.JPG *.GIF *.PNG *.BMP)"));
  if (!file.isEmpty()) LoadIntroPicture(file);
}

// The shot form hides this dialog and the main window while shooting; the picture is saved only
// when a shot was taken, yet the project is marked modified either way, and the dialog takes back
// focus.
void TPropertiesForm::IntroPictureShotClick() {
  QImage shot;
  std::vector<QWidget*> windows{this};
  if (parentWidget()) windows.push_back(parentWidget()->window());
  if (TTakeShotForm::ExecuteHiding(windows, shot)) SaveImageAsJpeg(shot, quiz_.GetIntroImageFileName());
  UpdateIntroPicture();
  Touched();
  activateWindow();
}

void TPropertiesForm::IntroPictureRemoveClick() {
  // Nothing happens unless the author answers yes.
  if (!Ask(tr("Do you want to remove 'media' ?"))) return;
  quiz_.DeleteIntroImage();
  UpdateIntroPicture();
  Touched();
}

void TPropertiesForm::UserAccountsClick() {
  // The accounts file lives in the quiz folder; the form's true result marks the project modified.
  if (TUserAccountsForm::Execute(quiz_.QuizFolder / "ua.txt", this)) Touched();
}

bool TPropertiesForm::eventFilter(QObject* watched, QEvent* event) {
  // Double-clicking the thumbnail opens the viewer only while the quiz has a picture; returning
  // true keeps the event from going further.
  if (watched == pIntroductionThumb && event->type() == QEvent::MouseButtonDblClick && quiz_.HasIntroImage()) {
    TImgViewForm::Execute(QtFromUtf8(quiz_.Settings.Title), quiz_.GetIntroImageFileName(), this);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// ---- The entry.

void TPropertiesForm::Execute(TQuiz& quiz, QWidget* parent) {
  // The grades, picture, clips and the dialogs behind the buttons change the quiz at once; Cancel
  // puts all of it back.
  const TPropertiesSnapshot before(quiz);
  // The form lives on the stack for this call; LoadFromQuiz must run before it is shown, so the
  // rules start from the quiz's values.
  TPropertiesForm form(quiz, parent);
  form.LoadFromQuiz();
  // An own loop instead of exec(): the screenshot hides the dialog, which would end exec().
  form.setModal(true);
  // finished comes from both accept and reject, so either button ends the loop.
  QEventLoop loop;
  QObject::connect(&form, &QDialog::finished, &loop, &QEventLoop::quit);
  form.show();
  loop.exec();
  // OK writes the controls into the settings and always marks the project modified; the clip check
  // then compares with the folder as it was at open.
  if (form.result() == QDialog::Accepted) {
    form.SaveToQuiz();
    quiz.SetModified(true);
    form.NoteSoundChanges();
  } else {
    // Cancel restores everything the snapshot holds, including grades, picture and clips changed
    // at once.
    try {
      before.RestoreTo(quiz);
    } catch (const Error& e) {
      // What could not be put back stays as the dialog left it, and the project keeps it.
      quiz.SetModified(true);
      // The error text from the restore is shown with the message.
      TMsgForm::ShowMsg(TMsgForm::kError, tr("Cannot undo the changes."), QtFromUtf8(e.what()));
    }
  }
  // Kept for the next dialog, whichever button closed this one.
  RememberedTab = form.Notebook->ActivePageIndex();
}

}  // namespace zv
