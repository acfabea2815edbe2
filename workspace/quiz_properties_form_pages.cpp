// The five pages of the quiz properties dialog and their controls.
//
// In this file, in order: the time validator and row helpers; then one builder per page: General,
// Security, Introduction, Results, Reporting.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "document/text/text_helpers.h"
#include "widgets/dialog_parts.h"
#include "workspace/code_page_field.h"
#include "workspace/quiz_properties_form.h"

namespace zv {

namespace {
// "hh:mm:ss" as the time box shows it; minutes and seconds above 59 are refused as they are typed.
class TimeValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // The whole text is parsed again on every keystroke. Only minutes or seconds above 59 are
  // refused, so hours have no limit here. Intermediate is never returned, so every other text
  // counts as Acceptable. For example, typing "01:75:00" gives 75 minutes and the keystroke is
  // rejected.
  State validate(QString& input, int&) const override {
    const TimeParts t = ParseTimeText(input.toStdString());
    return t.minutes > 59 || t.seconds > 59 ? Invalid : Acceptable;
  }
};

// The finish actions are stored by combo index, so the order of the items is the meaning: 0 Load
// SWF, 1 Go To URL, 2 Run EXE, 3 Close. All four finish-action combos on the results pages are
// built here, so an index means the same action in each of them.
QComboBox* ActionCombo(QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->addItems({QObject::tr("Load SWF"), QObject::tr("Go To URL"), QObject::tr("Run EXE"), QObject::tr("Close")});
  return combo;
}

// The text and the tooltip are set apart, though every caller in this file passes the same string
// for both.
QToolButton* ToolButton(const QString& text, const QString& hint, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(hint);
  return b;
}

// Zero margins keep the row flush with the layout cell around it. The trailing stretch pushes the
// widgets to the left. Callers pass false when the last widget should take the spare width
// instead, as the slider does in the passing score row.
QWidget* Row(QWidget* parent, std::initializer_list<QWidget*> widgets, bool stretch = true) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  for (QWidget* w : widgets) layout->addWidget(w);
  if (stretch) layout->addStretch(1);
  return row;
}

}  // namespace

// ---- Pages.

QWidget* TPropertiesForm::BuildGeneralPage() {
  // The page is returned without a parent, so it is owned only once the caller places it in a
  // container.
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  edTitle = new QLineEdit(page);
  edTitle->setToolTip(tr("Plain Text or HTML Code"));
  edID = new QLineEdit(page);
  // edID is a child of the page but is in no layout. Left visible, it would be drawn at the page's
  // top-left corner, so it is hidden.
  edID->hide();
  form->addRow(tr("Title"), edTitle);

  auto* result = new QGroupBox(page);
  auto* rl = new QGridLayout(result);
  rbPassingScore = new QRadioButton(tr("Passing Score"), result);
  rbGradeLevel = new QRadioButton(tr("Grade level"), result);
  edPassingScore = DigitsEdit(result, 3, 50);
  edPassingScore->setToolTip(tr("Score"));
  tkPassingScore = new QSlider(Qt::Horizontal, result);
  // The slider's range is 0 to 100, matching the percent label shown beside the score edit.
  tkPassingScore->setRange(0, 100);
  btGradeLevel = ToolButton(tr("Define"), tr("Define"), result);
  rl->addWidget(rbPassingScore, 0, 0);
  // No trailing stretch here, so the slider takes whatever width the edit and the "%" label leave.
  rl->addWidget(Row(result, {edPassingScore, new QLabel(QStringLiteral("%"), result), tkPassingScore}, false), 0, 1);
  rl->addWidget(rbGradeLevel, 1, 0);
  rl->addWidget(Row(result, {btGradeLevel}), 1, 1);
  rl->setColumnStretch(1, 1);
  // An empty label keeps the group box in the field column, lined up with the title edit.
  form->addRow(QString(), result);

  auto* nav = new QGroupBox(tr("Navigation"), page);
  auto* nl = new QGridLayout(nav);
  // The two submit radio buttons are the only radio buttons whose parent is nav, so Qt's
  // auto-exclusivity ties them only to each other. In the same way, the passing score and grade
  // level buttons share only the result box.
  rbSubmitOneQuestion = new QRadioButton(tr("Submit one question at a time"), nav);
  rbSubmitAllQuestions = new QRadioButton(tr("Submit all questions at once"), nav);
  ckTakePause = new QCheckBox(tr("Allow 15 minutes break"), nav);
  ckFinishWhAnswer = new QCheckBox(tr("Allow finish without answering to all questions"), nav);
  // Each submit mode stands over the check box that goes with it: break in column 0, finish
  // without answering in column 1.
  nl->addWidget(rbSubmitOneQuestion, 0, 0);
  nl->addWidget(ckTakePause, 1, 0);
  nl->addWidget(rbSubmitAllQuestions, 0, 1);
  nl->addWidget(ckFinishWhAnswer, 1, 1);
  // The 20-pixel left margin indents the box. The minimum width of column 0 keeps the second
  // column in place whatever the label lengths.
  nl->setContentsMargins(20, 8, 8, 8);
  nl->setColumnMinimumWidth(0, 260);
  form->addRow(QString(), nav);

  ckTimeLimited = new QCheckBox(tr("Time Limit"), page);
  edTimeLimited = new QLineEdit(page);
  // The mask fixes the two colons and allows only digits in the six places. The validator below
  // then judges the minutes and seconds.
  edTimeLimited->setInputMask(QStringLiteral("00:00:00"));
  // The validator is parented to the edit, so it is deleted together with it.
  edTimeLimited->setValidator(new TimeValidator(edTimeLimited));
  edTimeLimited->setToolTip(QStringLiteral("hh:mm:ss"));
  edTimeLimited->setMaximumWidth(90);
  // The check box itself serves as the row's label, so the time box sits directly beside it.
  form->addRow(ckTimeLimited, Row(page, {edTimeLimited, new QLabel(QStringLiteral("hh:mm:ss"), page)}));
  return page;
}

QWidget* TPropertiesForm::BuildSecurityPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  int row = 0;
  ckDomainLock = new QCheckBox(tr("Domain Lock"), page);
  edDomain = new QLineEdit(page);
  GuardCodePageField(edDomain);
  cbDomainAction = new QComboBox(page);
  cbDomainAction->addItems({tr("Display Text"), tr("Redirect")});
  edDomainDisplayText = new QLineEdit(page);
  edDomainRedirect = new QLineEdit(page);
  grid->addWidget(ckDomainLock, row, 0);
  grid->addWidget(edDomain, row, 1);
  grid->addWidget(cbDomainAction, row, 2);
  // The display-text edit and the redirect edit share one grid cell. While both are visible they
  // are drawn over each other.
  grid->addWidget(edDomainDisplayText, row, 3);
  // The row counter is advanced only with the last widget, so all five controls above land on the
  // same row.
  grid->addWidget(edDomainRedirect, row++, 3);

  ckExpiration = new QCheckBox(tr("Expiration Date"), page);
  edExpirationDate = new QDateEdit(page);
  // The date shows as month/day/year without leading zeros.
  edExpirationDate->setDisplayFormat(QStringLiteral("M/d/yyyy"));
  edExpirationDate->setCalendarPopup(true);
  cbExpirationAction = new QComboBox(page);
  cbExpirationAction->addItems({tr("Display Text"), tr("Redirect")});
  edExpirationDisplayText = new QLineEdit(page);
  edExpirationRedirect = new QLineEdit(page);
  grid->addWidget(ckExpiration, row, 0);
  grid->addWidget(edExpirationDate, row, 1);
  grid->addWidget(cbExpirationAction, row, 2);
  grid->addWidget(edExpirationDisplayText, row, 3);
  grid->addWidget(edExpirationRedirect, row++, 3);

  auto* login = new QGroupBox(page);
  auto* ll = new QGridLayout(login);
  ckAskUserID = new QCheckBox(tr("Ask User ID"), login);
  edUserIDCaption = new QLineEdit(login);
  GuardCodePageField(edUserIDCaption);
  edUserIDCaption->setToolTip(tr("User ID Label"));
  edUserIDCaption->setPlaceholderText(tr("User ID Label"));
  ckAskPassword = new QCheckBox(tr("Ask Password"), login);
  cbPassword = new QComboBox(login);
  // The three items follow the order of the pages added to pgcPassword below: preset, user
  // accounts, online check. An index can therefore pick the page.
  cbPassword->addItems({tr("Pre-set"), tr("User Accounts"), tr("Online Check ")});
  pgcPassword = new QStackedWidget(login);
  // The page widgets are created without a parent. QStackedWidget::addWidget takes them over.
  auto* preset = new QWidget;
  edPasswordValue = new QLineEdit(preset);
  // Password echo mode only masks the text on screen. The notice below says how the value is
  // published.
  edPasswordValue->setEchoMode(QLineEdit::Password);
  GuardCodePageField(edPasswordValue);
  auto* lbPassword = new QLabel(tr("Password"), preset);
  lbPassword->setBuddy(edPasswordValue);
  auto* pl = new QHBoxLayout(preset);
  pl->setContentsMargins(0, 0, 0, 0);
  pl->addWidget(lbPassword);
  pl->addWidget(edPasswordValue, 1);
  pgcPassword->addWidget(preset);
  auto* accounts = new QWidget;
  btUserAccounts = new QPushButton(tr("Define..."), accounts);
  auto* al = new QHBoxLayout(accounts);
  al->setContentsMargins(0, 0, 0, 0);
  al->addWidget(btUserAccounts);
  al->addStretch(1);
  pgcPassword->addWidget(accounts);
  auto* online = new QWidget;
  edPasswordURL = new QLineEdit(online);
  btPasswordCode = ToolButton(tr("Code"), tr("Code"), online);
  // Get and Post are the only radio buttons whose parent is online, so they exclude each other and
  // nothing else.
  rbPasswordGet = new QRadioButton(tr("Get"), online);
  rbPasswordPost = new QRadioButton(tr("Post"), online);
  auto* ol = new QHBoxLayout(online);
  ol->setContentsMargins(0, 0, 0, 0);
  auto* lbUrl = new QLabel(tr("URL"), online);
  lbUrl->setBuddy(edPasswordURL);
  ol->addWidget(lbUrl);
  ol->addWidget(edPasswordURL, 1);
  ol->addWidget(btPasswordCode);
  ol->addWidget(rbPasswordGet);
  ol->addWidget(rbPasswordPost);
  pgcPassword->addWidget(online);
  ckAskCustomField = new QCheckBox(tr("Custom Field"), login);
  edCustomFieldCaption = new QLineEdit(login);
  GuardCodePageField(edCustomFieldCaption);
  edCustomFieldCaption->setToolTip(tr("Custom Field Label"));
  edCustomFieldCaption->setPlaceholderText(tr("Custom Field Label"));
  ckAskCustomFieldRequired = new QCheckBox(tr("Requested"), login);
  // The notice spans all three columns of the login box, on its own row under the custom field.
  lbPasswordNotice =
      new QLabel(tr("Pre-set passwords and user account passwords are published with the quiz: anyone who has the "
                    "published quiz can read them. The online check keeps them on your server."),
                 login);
  lbPasswordNotice->setWordWrap(true);
  ll->addWidget(ckAskUserID, 0, 0);
  ll->addWidget(edUserIDCaption, 0, 1);
  ll->addWidget(ckAskPassword, 1, 0);
  ll->addWidget(cbPassword, 1, 1);
  ll->addWidget(pgcPassword, 2, 1, 1, 2);
  ll->addWidget(ckAskCustomField, 3, 0);
  ll->addWidget(edCustomFieldCaption, 3, 1);
  ll->addWidget(ckAskCustomFieldRequired, 3, 2);
  ll->addWidget(lbPasswordNotice, 4, 0, 1, 3);
  ll->setColumnStretch(2, 1);
  // The login box spans the four grid columns. The stretch on the next row keeps all rows at the
  // top, and column 3 absorbs spare width.
  grid->addWidget(login, row++, 0, 1, 4);
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(3, 1);
  return page;
}

QWidget* TPropertiesForm::BuildIntroductionPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  ckIntroduction = new QCheckBox(tr("Show intro page before quiz starts"), page);
  rchIntroduction = new QPlainTextEdit(page);
  rchIntroduction->setToolTip(tr("Plain Text or HTML Code"));
  pIntroductionSound = new QWidget(page);
  // The holder is left empty here. Its vertical layout, made without margins, takes whatever is
  // added to it later.
  new QVBoxLayout(pIntroductionSound);
  pIntroductionSound->layout()->setContentsMargins(0, 0, 0, 0);
  pIntroductionMedia = new QWidget(page);
  auto* ml = new QHBoxLayout(pIntroductionMedia);
  ml->setContentsMargins(0, 0, 0, 0);
  pIntroductionThumb = new QLabel(tr("no media"), pIntroductionMedia);
  pIntroductionThumb->setAlignment(Qt::AlignCenter);
  pIntroductionThumb->setFixedSize(140, 128);
  pIntroductionThumb->setStyleSheet(QStringLiteral("background: white; border: 1px solid #a0a0a0;"));
  pIntroductionThumb->setToolTip(tr("Double click to enlarge"));
  // Events of the thumbnail go to this dialog's eventFilter, which is where the double click
  // promised by the tooltip can be caught.
  pIntroductionThumb->installEventFilter(this);
  btIntroductionLoad = ToolButton(tr("Open"), tr("Open"), pIntroductionMedia);
  btIntroductionTakeShot = ToolButton(tr("Take Screenshot"), tr("Take Screenshot"), pIntroductionMedia);
  btIntroductionRemove = ToolButton(tr("Remove"), tr("Remove"), pIntroductionMedia);
  auto* buttons = new QVBoxLayout;
  // A fixed vertical policy keeps each button at its own height. The stretch below then gathers
  // the spare room under them.
  for (QToolButton* b : {btIntroductionLoad, btIntroductionTakeShot, btIntroductionRemove}) {
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  ml->addWidget(pIntroductionThumb);
  ml->addLayout(buttons);
  ml->addStretch(1);
  layout->addWidget(ckIntroduction);
  // Stretch factor 1 gives the text edit all spare height; the sound holder and media row keep
  // their natural sizes.
  layout->addWidget(rchIntroduction, 1);
  layout->addWidget(pIntroductionSound);
  layout->addWidget(pIntroductionMedia);
  return page;
}

QWidget* TPropertiesForm::BuildResultsPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  ckShowResults = new QCheckBox(tr("Allow the test-taker to see the result"), page);
  pgcResults = new QStackedWidget(page);
  layout->addWidget(ckShowResults);
  layout->addWidget(pgcResults, 1);

  // Each results page gets an empty, margin-free holder of the same kind as the introduction's,
  // with its layout ready.
  auto sound_holder = [](QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    return w;
  };
  // The "On press Finish button" label is added only on the info and grade pages. The pass and
  // fail boxes place their combo and edit without it.
  auto action_row = [](QWidget* parent, QComboBox* combo, QLineEdit* edit) {
    edit->setMinimumWidth(260);
    return Row(parent, {new QLabel(QObject::tr("On press Finish button :"), parent), combo, edit});
  };

  // Page 0: the result stays hidden.
  auto* info = new QWidget;
  auto* il = new QVBoxLayout(info);
  rchResultsInfo = new QPlainTextEdit(info);
  pResultsInfoSound = sound_holder(info);
  cbActionOnInfo = ActionCombo(info);
  edActionOnInfo = new QLineEdit(info);
  il->addWidget(rchResultsInfo, 1);
  il->addWidget(pResultsInfoSound);
  il->addWidget(action_row(info, cbActionOnInfo, edActionOnInfo));
  pgcResults->addWidget(info);

  // Page 1: passing score.
  auto* passfail = new QWidget;
  auto* pfl = new QHBoxLayout(passfail);
  auto* pass = new QGroupBox(tr("  On Pass"), passfail);
  auto* pl = new QVBoxLayout(pass);
  rchOnPassFeedback = new QPlainTextEdit(pass);
  pResultsOnPassSound = sound_holder(pass);
  cbActionOnPass = ActionCombo(pass);
  edActionOnPass = new QLineEdit(pass);
  // The certificate controls exist only in the pass box.
  ckCertificate = new QCheckBox(tr("Allow the user to print the certificate"), pass);
  btCertificate = new QPushButton(tr("Edit certificate..."), pass);
  pl->addWidget(rchOnPassFeedback, 1);
  pl->addWidget(pResultsOnPassSound);
  pl->addWidget(Row(pass, {cbActionOnPass, edActionOnPass}, false));
  pl->addWidget(Row(pass, {ckCertificate, btCertificate}));
  auto* fail = new QGroupBox(tr("  On Fail"), passfail);
  auto* fl = new QVBoxLayout(fail);
  rchOnFailureFeedback = new QPlainTextEdit(fail);
  pResultsOnFailSound = sound_holder(fail);
  cbActionOnFail = ActionCombo(fail);
  edActionOnFail = new QLineEdit(fail);
  fl->addWidget(rchOnFailureFeedback, 1);
  fl->addWidget(pResultsOnFailSound);
  fl->addWidget(Row(fail, {cbActionOnFail, edActionOnFail}, false));
  // An empty row on the fail side takes the place of the pass side's certificate row, so both
  // boxes keep the same rows.
  fl->addWidget(Row(fail, {}));
  pfl->addWidget(pass);
  pfl->addWidget(fail);
  pgcResults->addWidget(passfail);

  // Page 2: grades.
  auto* grades = new QWidget;
  auto* gl = new QGridLayout(grades);
  // The list is flat, selects whole rows and allows no in-place editing. A grade changes only
  // through the dialog's add, edit and remove actions.
  ListView = new QTreeWidget(grades);
  ListView->setHeaderLabels({tr("Grade"), tr("From"), tr("To")});
  ListView->setRootIsDecorated(false);
  ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView->header()->resizeSection(0, 120);
  ListView->header()->resizeSection(1, 60);
  ListView->header()->resizeSection(2, 60);
  ListView->setMinimumWidth(250);
  // The three columns total 120 + 60 + 60 = 240 pixels, which fits the 250-pixel minimum width, so
  // the horizontal scroll bar can stay off.
  ListView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  btGradeAdd = ToolButton(tr("Add"), tr("Add"), grades);
  btGradeRemove = ToolButton(tr("Remove"), tr("Remove"), grades);
  rchGradeFeedback = new QPlainTextEdit(grades);
  GuardCodePageField(rchGradeFeedback);
  rchGradeFeedback->setToolTip(tr("Feedback") + QStringLiteral("\n") + tr("Plain Text or HTML Code"));
  pGradeSound = sound_holder(grades);
  cbActionGrade = ActionCombo(grades);
  edActionGrade = new QLineEdit(grades);
  // The list spans rows 0 to 2 of column 0, level with the feedback, sound and action. Its buttons
  // sit on row 3.
  gl->addWidget(ListView, 0, 0, 3, 1);
  gl->addWidget(Row(grades, {btGradeAdd, btGradeRemove}), 3, 0);
  gl->addWidget(rchGradeFeedback, 0, 1);
  gl->addWidget(pGradeSound, 1, 1);
  gl->addWidget(action_row(grades, cbActionGrade, edActionGrade), 2, 1);
  gl->setColumnStretch(1, 1);
  // Row 0 takes the spare height, so the feedback edit grows and the sound and action rows keep
  // their size.
  gl->setRowStretch(0, 1);
  pgcResults->addWidget(grades);
  return page;
}

QWidget* TPropertiesForm::BuildReportingPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  rbNoReporting = new QRadioButton(tr("No Reporting"), page);
  rbScorevault = new QRadioButton(tr("Send results to Scorevault - Get instant reports !"), page);
  rbSendEmail = new QRadioButton(tr("Send results to e-mail"), page);
  rbServerScript = new QRadioButton(tr("Send results to server script"), page);
  rbLMS = new QRadioButton(tr("Integrate quiz into a LMS"), page);
  auto* group = new QButtonGroup(page);
  int tag = 0;
  // The ids 0 to 4 follow the order of the pages added to pgcReporting below. For example,
  // rbSendEmail has id 2, the e-mail page. The group is exclusive, so exactly these five exclude
  // one another.
  for (QRadioButton* b : {rbNoReporting, rbScorevault, rbSendEmail, rbServerScript, rbLMS}) {
    group->addButton(b, tag++);
    layout->addWidget(b);
  }
  pgcReporting = new QStackedWidget(page);
  // This empty page stands for No Reporting, so the page indices line up with the button ids.
  pgcReporting->addWidget(new QWidget);

  auto* service = new QWidget;
  auto* sl = new QGridLayout(service);
  rbScorevaultKorvane = new QRadioButton(tr("Let Korvane server handle this job"), service);
  rbScorevaultCustom = new QRadioButton(tr("Use my own server"), service);
  edScorevaultURL = new QLineEdit(service);
  // The link target is the word "info". External links are not opened by the label, which only
  // emits linkActivated with that text.
  lbScorevaultInfo = new QLabel(QStringLiteral("<a href=\"info\">%1</a>").arg(tr("Learn more ...")), service);
  lbScorevaultInfo->setCursor(Qt::PointingHandCursor);
  sl->addWidget(rbScorevaultKorvane, 0, 0, 1, 3);
  sl->addWidget(rbScorevaultCustom, 1, 0, 1, 3);
  sl->addWidget(new QLabel(tr("URL"), service), 2, 0);
  sl->addWidget(edScorevaultURL, 2, 1);
  sl->addWidget(lbScorevaultInfo, 2, 2);
  sl->setColumnStretch(1, 1);
  sl->setRowStretch(3, 1);
  pgcReporting->addWidget(service);

  auto* email = new QWidget;
  auto* el = new QGridLayout(email);
  edEmails = new QLineEdit(email);
  edEmails->setToolTip(tr("For example: teacher@example.com;office@example.com;me@example.com"));
  // These two choices share only the e-mail page as parent. They are exclusive with each other,
  // not with the reporting choices above.
  rbSendEmailPreset = new QRadioButton(tr("Let Korvane server handle this job"), email);
  rbSendEmailCustom = new QRadioButton(tr("Use my own server"), email);
  edSendEmailURL = new QLineEdit(email);
  btSendEmail = ToolButton(tr("Code"), tr("Code"), email);
  el->addWidget(new QLabel(tr("E-Mails"), email), 0, 0);
  el->addWidget(edEmails, 0, 1, 1, 2);
  el->addWidget(rbSendEmailPreset, 1, 0, 1, 3);
  el->addWidget(rbSendEmailCustom, 2, 0, 1, 3);
  el->addWidget(new QLabel(tr("URL"), email), 3, 0);
  el->addWidget(edSendEmailURL, 3, 1);
  el->addWidget(btSendEmail, 3, 2);
  el->setColumnStretch(1, 1);
  el->setRowStretch(4, 1);
  pgcReporting->addWidget(email);

  auto* script = new QWidget;
  auto* scl = new QGridLayout(script);
  edServerScriptURL = new QLineEdit(script);
  btServerScript = ToolButton(tr("Code"), tr("Code"), script);
  scl->addWidget(new QLabel(tr("URL"), script), 0, 0);
  scl->addWidget(edServerScriptURL, 0, 1);
  scl->addWidget(btServerScript, 0, 2);
  scl->setColumnStretch(1, 1);
  scl->setRowStretch(1, 1);
  pgcReporting->addWidget(script);

  auto* lms = new QWidget;
  auto* lml = new QGridLayout(lms);
  cbLMSLevel = new QComboBox(lms);
  // Index 0 reports only the score; index 1 adds the interactions.
  cbLMSLevel->addItems({tr("Only report the score"), tr("Report interactions and the score")});
  rbAICC = new QRadioButton(tr("AICC"), lms);
  rbSCORM = new QRadioButton(tr("SCORM"), lms);
  btManifest = new QPushButton(tr("Manifest..."), lms);
  lml->addWidget(new QLabel(tr("Level"), lms), 0, 0);
  lml->addWidget(cbLMSLevel, 0, 1, 1, 3);
  lml->addWidget(new QLabel(tr("Method"), lms), 1, 0);
  lml->addWidget(rbAICC, 1, 1);
  lml->addWidget(rbSCORM, 1, 2);
  lml->addWidget(btManifest, 1, 3);
  // Column 4 holds no widget. Its stretch pushes the level, method and manifest controls to the
  // left.
  lml->setColumnStretch(4, 1);
  lml->setRowStretch(2, 1);
  pgcReporting->addWidget(lms);

  layout->addWidget(pgcReporting, 1);
  // The check box sits below the stack rather than on one of its pages, so switching the reporting
  // page leaves it in place.
  pAllowContinue = new QWidget(page);
  auto* acl = new QHBoxLayout(pAllowContinue);
  acl->setContentsMargins(0, 0, 0, 0);
  ckAllowContinue = new QCheckBox(tr("Allow continuing if the score could not be submitted"), pAllowContinue);
  acl->addWidget(ckAllowContinue);
  layout->addWidget(pAllowContinue);
  return page;
}

}  // namespace zv
