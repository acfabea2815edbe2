// The manifest dialog: every setting shown and written back on OK only, the enabling rules of
// version, subject and mastery score, and the mastery label from the passing score.
#include "workspace/manifest_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "document/model/quiz.h"
#include "qt_test_app.h"
#include "tests/document/recording_host.h"

namespace {


using zv::TManifestForm;

class ManifestFormTest : public zv_test::QuizFixture {
 protected:
  // Run queues a zero-delay timer that fires only once Execute's modal loop is running. It then
  // finds the dialog as the active modal widget, lets act change it and clicks OK or Cancel. Run
  // returns Execute's result, which the tests expect to be true after OK and false after Cancel.
  // Capturing by reference is sound because Execute blocks until the dialog closes.
  bool Run(const std::function<void(TManifestForm&)>& act, bool ok) {
    QTimer::singleShot(0, [&] {
      auto* form = qobject_cast<TManifestForm*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      act(*form);
      (ok ? form->btOK : form->btCancel)->click();
    });
    return TManifestForm::Execute(*quiz);
  }
};

TEST_F(ManifestFormTest, OkWritesEverySettingAndMarksTheQuizModified) {
  quiz->Settings.PassingScore = 75;
  quiz->Settings.ScoVersion = zv::TScoVersion::Scorm12;
  quiz->SetModified(false);
  const bool written = Run(
      [](TManifestForm& f) {
        // The label is filled from the stored passing score when the dialog loads, before any
        // edit: 75 gives "75 %".
        EXPECT_EQ(f.lbSCOMasterScore->text(), QStringLiteral("75 %"));
        f.edCourseIdentifier->setText(QStringLiteral("course-1"));
        f.edCourseTitle->setText(QStringLiteral("Škola"));
        f.memoCourseDescription->setPlainText(QString(300, u'x'));
        f.ckCourseVersion->setChecked(false);
        f.edCourseSubject->setText(QStringLiteral("Maths"));
        f.rbSCO2004->setChecked(true);
        f.edSCOIdentifier->setText(QStringLiteral("sco-1"));
        f.edSCOTitle->setText(QStringLiteral("Part one"));
      },
      true);
  EXPECT_TRUE(written);
  // SetModified(false) ran before the dialog, so only the OK write can have set Modified again.
  EXPECT_TRUE(quiz->Modified);
  EXPECT_EQ(quiz->Settings.CourseIdentifier, "course-1");
  EXPECT_EQ(quiz->Settings.CourseTitle, "Škola");
  EXPECT_EQ(quiz->Settings.CourseDescription, std::string(255, 'x'));
  EXPECT_FALSE(quiz->Settings.CourseVersionIncluded);
  EXPECT_EQ(quiz->Settings.CourseSubject, "Maths");
  EXPECT_EQ(quiz->Settings.ScoVersion, zv::TScoVersion::Scorm2004);
  EXPECT_EQ(quiz->Settings.ScoIdentifier, "sco-1");
  EXPECT_EQ(quiz->Settings.ScoTitle, "Part one");
}

TEST_F(ManifestFormTest, CancelChangesNothing) {
  quiz->Settings.CourseTitle = "Before";
  quiz->SetModified(false);
  // Cancel makes Execute return false and leaves both the edited title and the Modified flag as
  // they were.
  EXPECT_FALSE(Run([](TManifestForm& f) { f.edCourseTitle->setText(QStringLiteral("After")); }, false));
  EXPECT_EQ(quiz->Settings.CourseTitle, "Before");
  EXPECT_FALSE(quiz->Modified);
}

// LoadFrom is called without Execute, so the enabling rules can be checked on a dialog that is
// never shown.
TEST_F(ManifestFormTest, EnablingRules) {
  quiz->Settings.CourseVersionIncluded = false;
  quiz->Settings.CourseSubjectIncluded = true;
  quiz->Settings.MasteryScoreIncluded = true;
  quiz->Settings.ScoVersion = zv::TScoVersion::Scorm2004;
  TManifestForm form;
  form.LoadFrom(*quiz);
  // The version edit follows the stored include flag, which is off here.
  EXPECT_FALSE(form.edCourseVersion->isEnabled());
  EXPECT_TRUE(form.edCourseSubject->isEnabled());
  // SCORM 2004 has no mastery score: box and label off whatever is stored.
  EXPECT_FALSE(form.ckSCOMasterScore->isEnabled());
  EXPECT_FALSE(form.lbSCOMasterScore->isEnabled());
  // Choosing SCORM 1.2 enables the mastery box and label at once, with no OK, even though the box
  // was loaded under 2004.
  form.rbSCO12->setChecked(true);
  EXPECT_TRUE(form.ckSCOMasterScore->isEnabled());
  EXPECT_TRUE(form.lbSCOMasterScore->isEnabled());
  form.ckSCOMasterScore->setChecked(false);
  // The label also follows the box's own check, not only the version choice.
  EXPECT_FALSE(form.lbSCOMasterScore->isEnabled());
  form.ckCourseVersion->setChecked(true);
  EXPECT_TRUE(form.edCourseVersion->isEnabled());
}

}  // namespace
