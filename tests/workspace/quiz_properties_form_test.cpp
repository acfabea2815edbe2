// The quiz properties dialog over a real quiz: every setting survives a round trip through the
// controls, settings reach the quiz only on OK, what acts at once (grades, picture, sounds) is kept
// by OK and undone by Cancel, and the rules between the controls.
#include "workspace/quiz_properties_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "audio/ui/mng_audio_frame.h"
#include "document/model/quiz.h"
#include "document/model/quiz_settings.h"
#include "platform/atomic_file.h"
#include "platform/text_codec.h"
#include "qt_test_app.h"
#include "tests/document/recording_host.h"
#include "user_input.h"
#include "widgets/new_notebook.h"
#include "widgets/new_tab_set.h"
#include "workspace/grade_form.h"

namespace {

using zv::TPropertiesForm;
using zv::TQuiz;
using zv::TQuizSettings;
using zv::TReportingMethod;

// Shown by its own flag; the page holding it may be hidden behind another.
bool Shown(const QWidget* w) { return !w->isHidden(); }

TPropertiesForm* OpenForm() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* form = qobject_cast<TPropertiesForm*>(w); form && form->isVisible()) return form;
  }
  return nullptr;
}

// Opens the dialog on the quiz, lets `act` work on it, then presses OK or Cancel.
void RunDialog(TQuiz& quiz, bool ok, const std::function<void(TPropertiesForm&)>& act = {}) {
  bool ran = false;
  QTimer::singleShot(0, [&] {
    TPropertiesForm* form = OpenForm();
    ASSERT_NE(form, nullptr);
    if (act) act(*form);
    ran = true;
    (ok ? form->btOK : form->btCancel)->click();
  });
  TPropertiesForm::Execute(quiz);
  EXPECT_TRUE(ran);
}

class QuizProperties : public zv_test::QuizFixture {
 protected:
  void SetUp() override {
    QuizFixture::SetUp();
    quiz->Captions.load_string(
        "<language><login><caption id=\"loginlabel\">User ID</caption>"
        "<caption id=\"customfieldlabel\">Class</caption></login></language>");
    quiz->SetModified(false);
    TPropertiesForm::RememberedTab = 0;
  }
};

// One setting: how to give it a value no new quiz has, how to read it, and how to spoil it while
// the dialog is open, so that only what the dialog writes back on OK can restore it.
struct Field {
  const char* name;
  std::function<void(TQuiz&)> set;
  std::function<std::string(const TQuiz&)> get;
  std::function<void(TQuiz&)> spoil;
};

std::string Str(const std::string& v) { return v; }
template <typename T>
std::string Str(T v) {
  if constexpr (std::is_enum_v<T>)
    return std::to_string(static_cast<int>(v));
  else
    return std::to_string(v);
}
bool Other(bool v) { return !v; }
std::string Other(const std::string& v) { return v + "?"; }
template <typename T>
T Other(T v) {
  if constexpr (std::is_enum_v<T>)
    return static_cast<T>(static_cast<int>(v) == 0 ? 1 : 0);
  else
    return static_cast<T>(v == 0 ? 1 : 0);
}

#define FIELD(label, member, value)                                                                            \
  Field {                                                                                                      \
    label, [](TQuiz& q) { q.Settings.member = value; }, [](const TQuiz& q) { return Str(q.Settings.member); }, \
        [](TQuiz& q) { q.Settings.member = Other(q.Settings.member); }                                         \
  }

Field Action(const char* label, zv::TFinishAction TQuizSettings::*kind, std::string TQuizSettings::*swf,
             std::string TQuizSettings::*url, std::string TQuizSettings::*exe, int k) {
  return {label,
          [=](TQuiz& q) {
            q.Settings.*kind = static_cast<zv::TFinishAction>(k);
            q.Settings.*swf = std::string(label) + ".swf";
            q.Settings.*url = std::string("http://") + label;
            q.Settings.*exe = std::string(label) + ".exe";
          },
          [=](const TQuiz& q) {
            return Str(q.Settings.*kind) + "|" + q.Settings.*swf + "|" + q.Settings.*url + "|" + q.Settings.*exe;
          },
          // The dialog writes the kind and the parameter of that kind only.
          [=](TQuiz& q) {
            q.Settings.*kind = zv::TFinishAction::Close;
            q.Settings.*(k == 0 ? swf : k == 1 ? url : exe) = "";
          }};
}

Field Caption(const char* label, const char* id, const char* value) {
  return {label, [=](TQuiz& q) { q.SetCaption("login", id, value); },
          [=](const TQuiz& q) { return q.GetCaption("login", id); },
          [=](TQuiz& q) { q.SetCaption("login", id, "spoilt"); }};
}

std::vector<Field> AllFields() {
  return {
      FIELD("title", Title, "Capitals \xE2\x85\x93 <b>quiz</b>"),
      FIELD("result type", ResultType, zv::TResultType::GradeLevel),
      FIELD("passing score", PassingScore, 75),
      FIELD("submit one", SubmitOneAtATime, false),
      FIELD("finish without answering", AllowFinishWithoutAnswering, true),
      FIELD("break", AllowBreak, true),
      FIELD("time limited", TimeLimited, true),
      FIELD("hours", TimeHours, 12),
      FIELD("minutes", TimeMinutes, 34),
      FIELD("seconds", TimeSeconds, 59),
      FIELD("domain lock", DomainLock, true),
      FIELD("domain", Domain,
            "\xE9"
            "cole.example"),
      FIELD("domain action", DomainAction, zv::TAccessAction::Redirect),
      FIELD("domain text", DomainText, "Wrong place \xE2\x9C\x97"),
      FIELD("domain url", DomainUrl, "https://x.example/?a=1&b=2"),
      FIELD("expires", Expires, true),
      {"expiration date", [](TQuiz& q) { q.Settings.ExpirationDate = zv::EncodeDate(2031, 4, 5) + 0.25; },
       [](const TQuiz& q) { return std::to_string(q.Settings.ExpirationDate); }, nullptr},
      FIELD("expiration action", ExpirationAction, zv::TAccessAction::Redirect),
      FIELD("expiration text", ExpirationText, "Gone"),
      FIELD("expiration url", ExpirationUrl, "https://y.example/"),
      FIELD("ask user id", AskUserId, true),
      Caption("user id label", "loginlabel", "Matrikel-Nr. \xFC"),
      FIELD("ask password", AskPassword, true),
      FIELD("password method", PasswordMethod, zv::TPasswordMethod::OnlineCheck),
      FIELD("password value", PasswordValue, "s3cr\xE8t"),
      FIELD("password url", PasswordUrl, "https://z.example/login.php"),
      FIELD("password get", PasswordGetMethod, true),
      FIELD("custom field", AskCustomField, true),
      Caption("custom field label", "customfieldlabel", "Group"),
      FIELD("custom field required", CustomFieldRequired, true),
      FIELD("introduction shown", ShowIntroduction, false),
      // Two paragraphs, the break as the core keeps it (CR) and the box shows it (LF).
      FIELD("introduction text", IntroductionText, "Line one\rLine \xE2\x82\xAC two"),
      FIELD("show result", ShowResult, false),
      FIELD("info message", InfoMessage, "Thanks"),
      Action("info", &TQuizSettings::InfoAction, &TQuizSettings::InfoSwf, &TQuizSettings::InfoUrl,
             &TQuizSettings::InfoExe, 0),
      FIELD("pass message", PassMessage, "Well done"),
      Action("pass", &TQuizSettings::PassAction, &TQuizSettings::PassSwf, &TQuizSettings::PassUrl,
             &TQuizSettings::PassExe, 1),
      FIELD("certificate", Certificate, true),
      FIELD("fail message", FailMessage, "Try again"),
      Action("fail", &TQuizSettings::FailAction, &TQuizSettings::FailSwf, &TQuizSettings::FailUrl,
             &TQuizSettings::FailExe, 2),
      FIELD("reporting on", ReportingEnabled, true),
      FIELD("reporting method", ReportingMethod, TReportingMethod::Scorm),
      FIELD("reporting level", ReportingLevel, zv::TReportingLevel::InteractionsAndScore),
      FIELD("service preset", ScorevaultPreset, false),
      FIELD("service url", ScorevaultUrl, "https://s.example/pipe.php"),
      FIELD("emails", Emails, "a@example.com;b@example.com"),
      FIELD("e-mail preset", SendEmailPreset, false),
      FIELD("e-mail url", SendEmailUrl, "https://m.example/send.php"),
      FIELD("allow continue", AllowContinue, false),
      FIELD("script url", ScriptScoreUrl, "https://r.example/score.php"),
  };
}

TEST_F(QuizProperties, OkWritesBackEverySettingTheDialogShowed) {
  const std::vector<Field> fields = AllFields();
  std::vector<std::string> defaults;
  for (const Field& f : fields) defaults.push_back(f.get(*quiz));
  for (const Field& f : fields) f.set(*quiz);
  std::vector<std::string> before;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    before.push_back(fields[i].get(*quiz));
    // "reporting on" is a new quiz's value too; the spoiling below shows it is written back.
    if (std::string(fields[i].name) != "reporting on") {
      EXPECT_NE(before[i], defaults[i]) << fields[i].name << " needs a value a new quiz does not have";
    }
  }

  RunDialog(*quiz, true, [&](TPropertiesForm&) {
    for (const Field& f : fields) {
      if (f.spoil) f.spoil(*quiz);
    }
  });

  for (std::size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(fields[i].get(*quiz), before[i]) << fields[i].name;
  EXPECT_TRUE(quiz->Modified);
}

// A control the author can see and use; a hidden or disabled one fails the test.
bool Reachable(const QWidget* w, const char* what) {
  if (w->isVisible() && w->isEnabled()) return true;
  ADD_FAILURE() << what << " is hidden or disabled when the author comes to it";
  return false;
}

// Every control bound to a setting, changed the author's way on a new quiz: its page's tab clicked,
// whatever reveals it clicked first, then a click on a mark, keys on a combo box or text typed over
// the old; then a click on OK. Every setting of the window's binding list must then differ from the
// new quiz's, and each text must be what was typed into its own box: a binding to the wrong setting,
// a control bound twice or a binding that loads but does not store shows here, as does a new binding
// the walk below does not reach.
TEST_F(QuizProperties, EveryBoundControlTheAuthorChangesReachesItsSetting) {
  using zv::TSettingBinding;
  const zv::TQuizSettings before = quiz->Settings;
  std::vector<std::pair<const QWidget*, const zv::TQuizSetting*>> bound;
  std::map<const QWidget*, QString> typed;
  bool ran = false;

  QTimer::singleShot(0, [&] {
    TPropertiesForm* f = OpenForm();
    ASSERT_NE(f, nullptr);
    for (const TSettingBinding& b : f->Bindings) bound.emplace_back(b.Control, b.Setting);
    const auto tab = [&](int index) {
      QTest::mouseClick(f->TabSet, Qt::LeftButton, {}, f->TabSet->TabRect(index).center());
      ASSERT_EQ(f->Notebook->ActivePageIndex(), index);
    };
    const auto mark = [&](QAbstractButton* button, const char* what) {
      if (Reachable(button, what)) zv_test::ClickMark(button);
    };
    const auto type = [&](QWidget* box, const char* what) {
      if (!Reachable(box, what)) return;
      zv_test::Retype(box, QString::fromUtf8(what) + " ");
      // A letter outside ASCII that 8-bit texts hold too, as a key of a keyboard that has it sends it.
      const QString letter = QString::fromUtf8("\xC3\xA9");
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, letter);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, letter);
      QApplication::sendEvent(box, &press);
      QApplication::sendEvent(box, &release);
      typed[box] = QString::fromUtf8(what) + " " + letter;
    };
    const auto next_item = [&](QComboBox* combo, int presses, const char* what) {
      if (!Reachable(combo, what)) return;
      ASSERT_TRUE(zv_test::AwaitKeyboard(combo)) << what;
      for (int i = 0; i < presses; ++i) QTest::keyClick(combo, Qt::Key_Down);
    };

    tab(0);
    mark(f->ckTakePause, "break");  // offered while questions are submitted one at a time
    mark(f->rbSubmitAllQuestions, "submit all");
    mark(f->ckFinishWhAnswer, "finish without answering");
    mark(f->ckTimeLimited, "time limited");

    tab(1);
    mark(f->ckDomainLock, "domain lock");
    type(f->edDomain, "domain");
    type(f->edDomainDisplayText, "domain text");
    next_item(f->cbDomainAction, 1, "domain action");
    type(f->edDomainRedirect, "domain url");
    mark(f->ckExpiration, "expires");
    type(f->edExpirationDisplayText, "expiration text");
    next_item(f->cbExpirationAction, 1, "expiration action");
    type(f->edExpirationRedirect, "expiration url");
    mark(f->ckAskUserID, "ask user id");
    mark(f->ckAskPassword, "ask password");
    type(f->edPasswordValue, "password");
    next_item(f->cbPassword, 2, "password method");  // online check
    type(f->edPasswordURL, "password url");
    mark(f->rbPasswordGet, "password get");
    mark(f->ckAskCustomField, "custom field");
    mark(f->ckAskCustomFieldRequired, "custom field required");

    tab(2);
    type(f->rchIntroduction, "introduction");
    mark(f->ckIntroduction, "introduction shown");

    tab(3);
    type(f->rchOnPassFeedback, "pass message");
    mark(f->ckCertificate, "certificate");
    type(f->rchOnFailureFeedback, "fail message");
    mark(f->ckShowResults, "show result");  // off: the page of the info message
    type(f->rchResultsInfo, "info message");

    tab(0);
    mark(f->rbGradeLevel, "grade level");

    tab(4);
    mark(f->rbScorevault, "results service");
    mark(f->ckAllowContinue, "allow continue");
    mark(f->rbScorevaultCustom, "service address of the author's");
    type(f->edScorevaultURL, "service url");
    mark(f->rbSendEmail, "e-mail");
    type(f->edEmails, "emails");
    mark(f->rbSendEmailCustom, "e-mail script of the author's");
    type(f->edSendEmailURL, "e-mail url");
    mark(f->rbServerScript, "server script");
    type(f->edServerScriptURL, "script url");
    mark(f->rbLMS, "course system");
    next_item(f->cbLMSLevel, 1, "reporting level");

    ran = true;
    zv_test::Click(f->btOK);
  });
  TPropertiesForm::Execute(*quiz);
  ASSERT_TRUE(ran);

  ASSERT_FALSE(bound.empty());
  std::set<const QWidget*> controls;
  for (const auto& [control, setting] : bound) {
    const zv::TQuizSetting& row = *setting;
    EXPECT_TRUE(controls.insert(control).second) << row.Name << ": its control shows another setting too";
    if (!row.Text) {
      EXPECT_NE(row.GetNumber(quiz->Settings), row.GetNumber(before)) << row.Name;
      continue;
    }
    EXPECT_NE(quiz->Settings.*row.Text, before.*row.Text) << row.Name;
    ASSERT_TRUE(typed.count(control)) << row.Name << ": nothing was typed into its box";
    const std::string text = typed[control].toStdString();
    EXPECT_EQ(quiz->Settings.*row.Text, row.Coding == zv::TSettingCoding::Ansi ? zv::Utf8ToAnsi(text) : text)
        << row.Name;
  }
  EXPECT_TRUE(quiz->Settings.ReportingEnabled);
  EXPECT_EQ(quiz->Settings.ReportingMethod, TReportingMethod::Scorm);
}

// What an author sees of a quiz just made: the dialog shows a new quiz's settings, each as its control shows it.
// A wrong default here would be written into every quiz made from now on.
TEST_F(QuizProperties, ANewQuizShowsItsDefaults) {
  RunDialog(*quiz, false, [](TPropertiesForm& f) {
    EXPECT_EQ(f.edTitle->text(), "Untitled");
    EXPECT_EQ(f.edID->text().size(), 32);
    EXPECT_TRUE(f.rbPassingScore->isChecked());
    EXPECT_EQ(f.edPassingScore->text(), "60");
    EXPECT_TRUE(f.rbSubmitOneQuestion->isChecked());
    EXPECT_FALSE(f.ckTimeLimited->isChecked());
    EXPECT_EQ(f.edTimeLimited->text(), "00:05:00");
    EXPECT_EQ(f.edDomainDisplayText->text(), "Invalid Domain");
    EXPECT_EQ(f.edExpirationDisplayText->text(), "This quiz has expired");
    EXPECT_EQ(f.edPasswordURL->text(), "login.php");
    // Reporting starts off.
    EXPECT_TRUE(f.rbNoReporting->isChecked());
  });
  EXPECT_FALSE(quiz->Modified);
}

TEST_F(QuizProperties, SettingsReachTheQuizOnlyOnOk) {
  // A new quiz does not report; choosing e-mail reporting and cancelling leaves it so.
  RunDialog(*quiz, false, [](TPropertiesForm& f) {
    f.edTitle->setText("Changed");
    f.rbSendEmail->setChecked(true);
  });
  EXPECT_NE(quiz->Settings.Title, "Changed");
  EXPECT_FALSE(quiz->Settings.ReportingEnabled);
  EXPECT_FALSE(quiz->Modified);

  RunDialog(*quiz, true, [](TPropertiesForm& f) { f.edTitle->setText("Changed"); });
  EXPECT_EQ(quiz->Settings.Title, "Changed");
  EXPECT_TRUE(quiz->Modified);
}

TEST_F(QuizProperties, ControlRules) {
  quiz->Settings.ReportingMethod = TReportingMethod::ServerScript;
  quiz->Settings.PassAction = zv::TFinishAction::GoToUrl;
  quiz->Settings.PassUrl = "http://earlier";
  quiz->Settings.PassSwf = "stored.swf";
  RunDialog(*quiz, true, [](TPropertiesForm& f) {
    // A typed score above 100 is held at 100; the slider follows without looping. The box takes
    // three digits and nothing else.
    zv_test::Retype(f.edPassingScore, "9x99-9");
    EXPECT_EQ(f.tkPassingScore->value(), 100);
    EXPECT_EQ(f.edPassingScore->text(), "999");

    // "Redirect" puts the redirect box in place of the text box; the lock off hides both.
    f.ckDomainLock->setChecked(true);
    f.cbDomainAction->setCurrentIndex(1);
    EXPECT_TRUE(Shown(f.edDomainRedirect));
    EXPECT_FALSE(Shown(f.edDomainDisplayText));
    f.ckDomainLock->setChecked(false);
    EXPECT_FALSE(Shown(f.edDomainRedirect));
    EXPECT_FALSE(Shown(f.edDomainDisplayText));

    // Switching the finish action shows the parameter stored for the new kind.
    EXPECT_EQ(f.edActionOnPass->text(), "http://earlier");
    f.cbActionOnPass->setCurrentIndex(0);
    EXPECT_EQ(f.edActionOnPass->text(), "stored.swf");
    f.edActionOnPass->setText("other.swf");
    f.cbActionOnInfo->setCurrentIndex(3);
    EXPECT_FALSE(Shown(f.edActionOnInfo));

    // User accounts always ask for the user id.
    f.ckAskPassword->setChecked(true);
    f.cbPassword->setCurrentIndex(1);
    EXPECT_FALSE(f.ckAskUserID->isEnabled());
    EXPECT_TRUE(f.edUserIDCaption->isEnabled());
    f.ckAskPassword->setChecked(false);
    EXPECT_TRUE(f.ckAskUserID->isEnabled());

    // The pre-set password is not shown in the clear.
    EXPECT_EQ(f.edPasswordValue->echoMode(), QLineEdit::Password);

    // Minutes and seconds above 59 are refused as they are typed; the separators are skipped.
    f.ckTimeLimited->setChecked(true);
    ASSERT_TRUE(zv_test::AwaitKeyboard(f.edTimeLimited));
    QTest::keyClick(f.edTimeLimited, Qt::Key_Home);
    QTest::keyClicks(f.edTimeLimited, " 17");
    EXPECT_EQ(f.edTimeLimited->displayText(), " 1:05:00");  // the 7 was refused
    QTest::keyClick(f.edTimeLimited, Qt::Key_Home);
    QTest::keyClicks(f.edTimeLimited, " 15959");
    EXPECT_EQ(f.edTimeLimited->displayText(), " 1:59:59");

    // The box reads as it shows: a blank after a digit counts as 0.
    QTest::keyClick(f.edTimeLimited, Qt::Key_Home);
    QTest::keyClicks(f.edTimeLimited, " 25  7");
    EXPECT_EQ(f.edTimeLimited->displayText(), " 2:5 : 7");

    f.rbNoReporting->setChecked(true);
    EXPECT_FALSE(Shown(f.pAllowContinue));
    f.SelectTab(4);
  });
  EXPECT_EQ(quiz->Settings.PassingScore, 100);
  EXPECT_EQ(quiz->Settings.TimeHours, 2);
  EXPECT_EQ(quiz->Settings.TimeMinutes, 50);
  EXPECT_EQ(quiz->Settings.TimeSeconds, 7);
  EXPECT_EQ(quiz->Settings.PassAction, zv::TFinishAction::LoadSwf);
  EXPECT_EQ(quiz->Settings.PassSwf, "other.swf");
  EXPECT_EQ(quiz->Settings.PassUrl, "http://earlier");
  EXPECT_FALSE(quiz->Settings.ReportingEnabled);
  EXPECT_EQ(quiz->Settings.ReportingMethod, TReportingMethod::ServerScript);
  // The dialog opens again on the page it was closed on, after Cancel too.
  EXPECT_EQ(TPropertiesForm::RememberedTab, 4);
  RunDialog(*quiz, false, [](TPropertiesForm& f) {
    EXPECT_EQ(f.Notebook->ActivePageIndex(), 4);
    f.SelectTab(1);
  });
  EXPECT_EQ(TPropertiesForm::RememberedTab, 1);
}

// Grades, the introduction picture and the clips change at once while the dialog is open; OK keeps them
// and marks the quiz modified, Cancel leaves the quiz, its files and its modified mark as they were.
TEST_F(QuizProperties, GradeChangesReachTheQuizOnlyOnOk) {
  ASSERT_EQ(quiz->Grades.Count(), 4);  // 0-24, 25-49, 50-74, 75-100
  // A quiz that shows its result as a grade level, so the Results tab shows the grades.
  quiz->Settings.ResultType = zv::TResultType::GradeLevel;
  quiz->Settings.ShowResult = true;
  quiz->Grades.Selected = 2;
  const auto edit = [](TPropertiesForm& f) {
    QTest::mouseClick(f.TabSet, Qt::LeftButton, {}, f.TabSet->TabRect(3).center());  // "Results"
    zv_test::ClickRow(f.ListView, 0);
    f.rchGradeFeedback->setPlainText("Read chapter one again");
    f.EditGrade = [](QString& status, int& from, int& to) {
      EXPECT_TRUE(status.isEmpty());
      EXPECT_EQ(from, -1);
      status = "Top";
      from = 95;
      to = 100;
      return true;
    };
    zv_test::Click(f.btGradeAdd);
    EXPECT_EQ(f.ListView->topLevelItemCount(), 5);
    // Removing the first of several makes the new first the selected one.
    zv_test::ClickRow(f.ListView, 0);
    zv_test::Click(f.btGradeRemove);
    EXPECT_EQ(f.ListView->topLevelItemCount(), 4);
    EXPECT_EQ(f.ListView->currentItem(), f.ListView->topLevelItem(0));
  };
  const auto first = quiz->Grades.GetItem(0)->GetAudioFileName(quiz->QuizFolder);
  zv::WriteFileAtomic(first, "ID3 first grade");
  std::vector<std::string> messages;
  for (int i = 0; i < 4; ++i) messages.push_back(quiz->Grades.GetItem(i)->Message);

  RunDialog(*quiz, false, edit);
  EXPECT_FALSE(quiz->Modified);
  ASSERT_EQ(quiz->Grades.Count(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(quiz->Grades.GetItem(i)->From, i * 25);
    EXPECT_EQ(quiz->Grades.GetItem(i)->Message, messages[i]) << i;
  }
  EXPECT_EQ(quiz->Grades.Selected, 2);
  // The removed grade's clip is back.
  EXPECT_EQ(zv::ReadFileBytes(first), "ID3 first grade");

  RunDialog(*quiz, true, edit);
  EXPECT_TRUE(quiz->Modified);
  ASSERT_EQ(quiz->Grades.Count(), 4);
  EXPECT_EQ(quiz->Grades.Selected, 0);
  EXPECT_EQ(quiz->Grades.GetItem(0)->From, 0);
  EXPECT_EQ(quiz->Grades.GetItem(3)->Status, "Top");
  EXPECT_EQ(quiz->Grades.GetItem(3)->From, 95);
  EXPECT_FALSE(std::filesystem::exists(first));

  // Down to one grade, which cannot be removed.
  while (quiz->Grades.Count() > 1) quiz->Grades.DeleteGrade(0);
  quiz->Grades.Selected = 0;
  RunDialog(*quiz, false, [](TPropertiesForm& f) {
    QTest::mouseClick(f.TabSet, Qt::LeftButton, {}, f.TabSet->TabRect(3).center());
    EXPECT_FALSE(f.btGradeRemove->isEnabled());
    QTest::mouseClick(f.btGradeRemove, Qt::LeftButton);  // taken by nothing
    EXPECT_EQ(f.ListView->topLevelItemCount(), 1);
  });
}

TEST_F(QuizProperties, PictureAndSoundChangesReachTheQuizOnlyOnOk) {
  // A 30 x 20 PNG picture the author picks.
  const auto png = quiz->QuizFolder.parent_path() / "picked.png";
  QImage picked(30, 20, QImage::Format_RGB32);
  picked.fill(Qt::red);
  ASSERT_TRUE(picked.save(QString::fromStdString(png.string()), "PNG"));
  const auto pick = [&](TPropertiesForm& f) {
    f.ChooseFile = [&](const QString&) { return QString::fromStdString(png.string()); };
    QTest::mouseClick(f.TabSet, Qt::LeftButton, {}, f.TabSet->TabRect(2).center());  // "Introduction"
    if (!f.ckIntroduction->isChecked()) zv_test::ClickMark(f.ckIntroduction);
    zv_test::Click(f.btIntroductionLoad);
    EXPECT_TRUE(Shown(f.btIntroductionRemove));
  };
  RunDialog(*quiz, false, pick);
  EXPECT_FALSE(quiz->HasIntroImage());
  EXPECT_FALSE(quiz->Modified);
  RunDialog(*quiz, true, pick);
  EXPECT_TRUE(quiz->HasIntroImage());
  QImage stored(QString::fromStdString(quiz->GetIntroImageFileName().string()));
  EXPECT_EQ(stored.size(), QSize(30, 20));
  EXPECT_TRUE(quiz->Modified);

  // The five sound panels manage the quiz's clips and the selected grade's.
  RunDialog(*quiz, false, [&](TPropertiesForm& f) {
    std::set<std::string> files;
    for (const zv::TMngAudioFrame* panel : f.findChildren<zv::TMngAudioFrame*>()) {
      files.insert(panel->AudioFile().filename().string());
    }
    const std::string grade = quiz->Grades.GetItem(0)->GetAudioFileName(quiz->QuizFolder).filename().string();
    EXPECT_EQ(files,
              (std::set<std::string>{"quiz.mp3", "results_info.mp3", "results_pass.mp3", "results_fail.mp3", grade}));
  });

  // A clip recorded in a sound panel is a file of the working folder that appeared meanwhile.
  for (const bool ok : {false, true}) {
    quiz->SetModified(false);
    RunDialog(*quiz, ok, [&](TPropertiesForm&) { zv::WriteFileAtomic(quiz->GetPassAudioFileName(), "ID3"); });
    EXPECT_EQ(quiz->Modified, ok);
    EXPECT_EQ(std::filesystem::exists(quiz->GetPassAudioFileName()), ok);
  }

  const auto remove = [](TPropertiesForm& f) {
    f.Ask = [](const QString& text) {
      EXPECT_EQ(text, "Do you want to remove 'media' ?");
      return true;
    };
    QTest::mouseClick(f.TabSet, Qt::LeftButton, {}, f.TabSet->TabRect(2).center());  // "Introduction"
    if (!f.ckIntroduction->isChecked()) zv_test::ClickMark(f.ckIntroduction);
    zv_test::Click(f.btIntroductionRemove);
  };
  quiz->SetModified(false);
  RunDialog(*quiz, false, remove);
  EXPECT_TRUE(quiz->HasIntroImage());
  EXPECT_EQ(QImage(QString::fromStdString(quiz->GetIntroImageFileName().string())).size(), QSize(30, 20));
  EXPECT_FALSE(quiz->Modified);
  RunDialog(*quiz, true, remove);
  EXPECT_FALSE(quiz->HasIntroImage());
  EXPECT_TRUE(quiz->Modified);

  // Nothing changed: Cancel leaves the quiz as it was.
  quiz->SetModified(false);
  RunDialog(*quiz, false);
  EXPECT_FALSE(quiz->Modified);
}

TEST_F(QuizProperties, OpensOnTheFirstGradeWhicheverWasSelectedBefore) {
  ASSERT_GE(quiz->Grades.Count(), 3);
  RunDialog(*quiz, true, [](TPropertiesForm& f) {
    f.SelectTab(3);
    f.rbGradeLevel->click();
    QTreeWidgetItem* third = f.ListView->topLevelItem(2);
    QTest::mouseClick(f.ListView->viewport(), Qt::LeftButton, {}, f.ListView->visualItemRect(third).center());
    EXPECT_EQ(f.ListView->currentItem(), third);
  });
  EXPECT_EQ(quiz->Grades.Selected, 2);
  RunDialog(*quiz, false,
            [](TPropertiesForm& f) { EXPECT_EQ(f.ListView->currentItem(), f.ListView->topLevelItem(0)); });
  // Cancel gives the quiz back its own selection.
  EXPECT_EQ(quiz->Grades.Selected, 2);
}

TEST(GradeForm, OkOnlyForAWholeRangeWithinZeroToHundredAndAStatus) {
  struct Case {
    const char *status, *from, *to;
    bool ok;
  } const cases[] = {
      {"A", "50", "40", false}, {"Fail", "0", "0", true}, {"   ", "0", "10", false},
      {"", "0", "10", false},   {"B", "0", "101", false}, {"B", "", "10", false},
      {"B", "10", "", false},   {"C", "0", "100", true},  {"D", "40", "40", true},
  };
  zv::TGradeForm form;
  form.show();
  for (const Case& c : cases) {
    zv_test::Retype(form.edStatus, c.status);
    zv_test::Retype(form.edFrom, c.from);
    zv_test::Retype(form.edTo, c.to);
    EXPECT_EQ(form.btOK->isEnabled(), c.ok) << c.status << " " << c.from << ".." << c.to;
  }
  // A bound of -1 shows an empty box.
  form.Fill("Good", -1, -1);
  EXPECT_TRUE(form.edFrom->text().isEmpty());
  EXPECT_FALSE(form.btOK->isEnabled());
  // Only digits can be typed, at most three.
  zv_test::Retype(form.edFrom, "-5x1234");
  EXPECT_EQ(form.edFrom->text(), "512");
}

}  // namespace
