/*
 * Holds the SCORM manifest dialog. The constructor builds two pages, Course and SCO, and the tab
 * set switches between them. Execute loads the quiz's settings into the controls and runs the
 * dialog modally. Only when OK has set Tag to 1 does it store the controls back and mark the quiz
 * modified. UpdateEnabling runs after loading and on every toggle of the version, subject, SCO
 * version and mastery buttons, so the enabled states always follow those buttons.
 */
#include "workspace/manifest_form.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "document/environment/help_topic.h"
#include "document/model/quiz.h"
#include "widgets/dialog_parts.h"
#include "widgets/new_notebook.h"
#include "widgets/new_tab_set.h"
#include "widgets/qt_text.h"
#include "widgets/tool_btn.h"

namespace zv {

namespace {

// This is the cap on every single-line edit and on the course description.
constexpr int kMaxLength = 255;

// Creates an unparented single-line edit capped at kMaxLength; addRow later places it on its page.
QLineEdit* Edit() {
  auto* e = new QLineEdit;
  e->setMaxLength(kMaxLength);
  return e;
}

}  // namespace

TManifestForm::TManifestForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("  Manifest"));
  resize(368, 369);
  auto* layout = new QVBoxLayout(this);
  TabSet = new TNewTabSet(this);
  TabSet->SetTabs({tr("Course"), tr("SCO")});
  Notebook = new TNewNotebook(this);
  layout->addWidget(TabSet);
  layout->addWidget(Notebook, 1);

  auto* course = new TNewNotebookPage(Notebook);
  auto* cf = new QFormLayout(course);
  edCourseIdentifier = Edit();
  edCourseTitle = Edit();
  memoCourseDescription = new QPlainTextEdit;
  ckCourseVersion = new QCheckBox(tr("Version"));
  edCourseVersion = Edit();
  ckCourseSubject = new QCheckBox(tr("Subject"));
  edCourseSubject = Edit();
  cf->addRow(tr("Identifier"), edCourseIdentifier);
  cf->addRow(tr("Title"), edCourseTitle);
  cf->addRow(tr("Description"), memoCourseDescription);
  cf->addRow(ckCourseVersion, edCourseVersion);
  cf->addRow(ckCourseSubject, edCourseSubject);
  // The description takes at most as many characters as the edits.
  connect(memoCourseDescription, &QPlainTextEdit::textChanged, this, [this] {
    // The cap is applied after the change. A 300-character paste is cut to its first 255
    // characters and the cursor is put at the end. That fires textChanged once more, which returns
    // early because the size is then 255.
    const QString text = memoCourseDescription->toPlainText();
    if (text.size() <= kMaxLength) return;
    memoCourseDescription->setPlainText(text.left(kMaxLength));
    memoCourseDescription->moveCursor(QTextCursor::End);
  });

  auto* sco = new TNewNotebookPage(Notebook);
  auto* sf = new QFormLayout(sco);
  rbSCO12 = new QRadioButton(QStringLiteral("1.2"));
  rbSCO2004 = new QRadioButton(QStringLiteral("2004"));
  auto* versions = new QWidget;
  auto* vl = new QHBoxLayout(versions);
  vl->setContentsMargins(0, 0, 0, 0);
  vl->addWidget(rbSCO12);
  vl->addWidget(rbSCO2004);
  vl->addStretch(1);
  edSCOIdentifier = Edit();
  edSCOTitle = Edit();
  ckSCOMasterScore = new QCheckBox(tr("Master score"));
  lbSCOMasterScore = new QLabel;
  sf->addRow(tr("Version"), versions);
  sf->addRow(tr("Identifier"), edSCOIdentifier);
  sf->addRow(tr("Title"), edSCOTitle);
  sf->addRow(ckSCOMasterScore, lbSCOMasterScore);

  // Both start on page 0, and a tab click shows the notebook page with the same index, so tab i
  // always shows page i.
  TabSet->SetTabIndex(0);
  Notebook->setCurrentIndex(0);
  TabSet->OnClick = [this] { Notebook->setCurrentIndex(TabSet->TabIndex()); };

  auto* buttons = new QHBoxLayout;
  btHelp = new TToolBtn(this);
  btHelp->SetGrouped(false);
  btHelp->SetCaption(tr("Help"));
  btHelp->setText(tr("Help"));
  btHelp->setToolButtonStyle(Qt::ToolButtonTextOnly);
  btOK = new QPushButton(tr("OK"), this);
  btCancel = new QPushButton(tr("Cancel"), this);
  btOK->setDefault(true);
  buttons->addWidget(btHelp);
  buttons->addStretch(1);
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  layout->addLayout(buttons);
  connect(btHelp, &QToolButton::clicked, this, [] { ShowHelpTopic("manifest.htm"); });
  connect(btOK, &QPushButton::clicked, this, [this] {
    // Tag marks an OK close; Execute reads it rather than exec's result.
    Tag = 1;
    accept();
  });
  // Cancel, like closing the window, leaves Tag at 0.
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{ckCourseVersion, ckCourseSubject, rbSCO12,
                                                                    rbSCO2004, ckSCOMasterScore}) {
    connect(b, &QAbstractButton::toggled, this, &TManifestForm::UpdateEnabling);
  }
}

void TManifestForm::LoadFrom(const TQuiz& quiz) {
  edCourseIdentifier->setText(QtFromUtf8(quiz.Settings.CourseIdentifier));
  edCourseTitle->setText(QtFromUtf8(quiz.Settings.CourseTitle));
  memoCourseDescription->setPlainText(EditFromUtf8(quiz.Settings.CourseDescription));
  ckCourseVersion->setChecked(quiz.Settings.CourseVersionIncluded);
  edCourseVersion->setText(QtFromUtf8(quiz.Settings.CourseVersion));
  ckCourseSubject->setChecked(quiz.Settings.CourseSubjectIncluded);
  edCourseSubject->setText(QtFromUtf8(quiz.Settings.CourseSubject));
  (quiz.Settings.ScoVersion == TScoVersion::Scorm12 ? rbSCO12 : rbSCO2004)->setChecked(true);
  edSCOIdentifier->setText(QtFromUtf8(quiz.Settings.ScoIdentifier));
  edSCOTitle->setText(QtFromUtf8(quiz.Settings.ScoTitle));
  ckSCOMasterScore->setChecked(quiz.Settings.MasteryScoreIncluded);
  // The passing score is only displayed here: 80 shows as "80 %". StoreInto writes back the
  // mastery checkbox but never the score.
  lbSCOMasterScore->setText(QString::number(quiz.Settings.PassingScore) + QStringLiteral(" %"));
  UpdateEnabling();
}

void TManifestForm::StoreInto(TQuiz& quiz) const {
  quiz.Settings.CourseIdentifier = Utf8FromQt(edCourseIdentifier->text());
  quiz.Settings.CourseTitle = Utf8FromQt(edCourseTitle->text());
  // The description is cut to kMaxLength again as it is stored.
  quiz.Settings.CourseDescription = Utf8FromEdit(memoCourseDescription->toPlainText().left(kMaxLength));
  quiz.Settings.CourseVersionIncluded = ckCourseVersion->isChecked();
  quiz.Settings.CourseVersion = Utf8FromQt(edCourseVersion->text());
  quiz.Settings.CourseSubjectIncluded = ckCourseSubject->isChecked();
  quiz.Settings.CourseSubject = Utf8FromQt(edCourseSubject->text());
  // The stored version follows the 1.2 radio; any other state stores 2004.
  quiz.Settings.ScoVersion = rbSCO12->isChecked() ? TScoVersion::Scorm12 : TScoVersion::Scorm2004;
  quiz.Settings.ScoIdentifier = Utf8FromQt(edSCOIdentifier->text());
  quiz.Settings.ScoTitle = Utf8FromQt(edSCOTitle->text());
  quiz.Settings.MasteryScoreIncluded = ckSCOMasterScore->isChecked();
}

void TManifestForm::UpdateEnabling() {
  // The version and subject edits follow their checkboxes. The mastery box is enabled only for
  // SCORM 1.2, and its label only when the box is both enabled and checked. Switching to 2004
  // therefore greys both, even though the box stays checked.
  SetEditEnabled(edCourseVersion, ckCourseVersion->isChecked());
  SetEditEnabled(edCourseSubject, ckCourseSubject->isChecked());
  ckSCOMasterScore->setEnabled(rbSCO12->isChecked());
  lbSCOMasterScore->setEnabled(ckSCOMasterScore->isEnabled() && ckSCOMasterScore->isChecked());
}

bool TManifestForm::Execute(TQuiz& quiz, QWidget* parent) {
  // The form lives on the stack, so the dialog and its widgets are freed when Execute returns.
  TManifestForm form(parent);
  form.LoadFrom(quiz);
  form.exec();
  // Tag is still 0 after Cancel or closing the window, so the quiz is left untouched and false is
  // returned.
  if (form.Tag != 1) return false;
  form.StoreInto(quiz);
  // Marked here too, so the settings are saved even when the dialog that opened this one is cancelled.
  quiz.SetModified(true);
  return true;
}

}  // namespace zv
