// "Export Options" driven as the author uses it: every field from the quiz into the controls and
// back, the control rules, the FTP profiles, and what OK, Export and Cancel leave behind.

#include "publish/ui/options_form.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "publish_ui_fixture.h"
#include "workspace/user_input.h"

namespace zv_test {
namespace {

namespace fs = std::filesystem;
using zv::FtpProfiles;
using zv::FtpRecord;
using zv::TExportOptionsForm;

// A control the author can reach: a hidden or disabled one fails the test instead of taking input.
bool Reachable(QWidget* w) {
  if (w->isVisible() && w->isEnabled()) return true;
  ADD_FAILURE() << w->metaObject()->className() << " \"" << w->objectName().toStdString() << w->toolTip().toStdString()
                << "\" is hidden or disabled";
  return false;
}
// Keys that select all of the box's text and type `text` over it.
void Type(QWidget* box, const QString& text) {
  if (Reachable(box)) zv_test::Retype(box, text);
}
// A click on a check box or radio button's mark.
void Tick(QAbstractButton* button) {
  if (Reachable(button)) zv_test::ClickMark(button);
}
// A list's entry `index` chosen with the keys: Home, then Down as often as needed.
void Choose(QComboBox* list, int index) {
  if (!Reachable(list)) return;
  ASSERT_TRUE(zv_test::AwaitKeyboard(list));
  QTest::keyClick(list, Qt::Key_Home);
  for (int i = 0; i < index; ++i) QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->currentIndex(), index);
}
void Click(QWidget* button) { zv_test::Click(button); }

class OptionsFormTest : public PublishUiTest {
 protected:
  // Runs `act` on Export Options once ShowOptions shows it; `act` ends with a click on a closing button,
  // and a window it leaves open fails the test and is closed.
  void Use(const std::function<void(TExportOptionsForm&)>& act) {
    WhenShown<TExportOptionsForm>([this, act](TExportOptionsForm& form) {
      shown_ = true;
      act(form);
      if (form.isVisible()) {
        ADD_FAILURE() << "Export Options stayed open";
        form.done(0);
      }
    });
  }
  void SetEverything() {
    zv::TQuiz& q = *quiz_;
    q.Settings.ExportFormat = zv::TExportFormat::Document;
    q.Settings.ZipFlash = true;
    q.Settings.StandalonePlatform = zv::TStandalonePlatform::Linux;
    q.Settings.StandaloneTitle = "My \xC3\xA9 title";
    q.Settings.FullScreen = true;
    q.Settings.AutorunCd = true;
    q.Settings.DocAudience = zv::TDocAudience::Student;
    q.Settings.DocHelpColumn = false;
    q.Settings.ExportOutput = zv::TExportOutput::Ftp;
    q.Settings.OutputFolder = "/home/a/out/";
    q.Settings.OpenFolder = true;
    q.Settings.ViewOutput = false;
    zv::SetQuizFtpRecord(q,
                         {"ftp.example.org", 2121, "/www", true, "author", "pw", "proxy", 3128, zv::TFtpTls::Required});
  }

  bool shown_ = false;
};

TEST_F(OptionsFormTest, EveryFieldRoundTrips) {
  SetEverything();
  quiz_->Modified = false;
  Use([](TExportOptionsForm& form) {
    EXPECT_EQ(form.cbFormat->currentIndex(), 2);
    EXPECT_EQ(form.pgFormat->currentIndex(), 2);
    EXPECT_TRUE(form.ckFlashZip->isChecked());
    EXPECT_EQ(form.cbProjPlatform->currentIndex(), 1);
    EXPECT_EQ(form.edProjTitle->text(), QString::fromUtf8("My \xC3\xA9 title"));
    EXPECT_TRUE(form.ckFullScreen->isChecked());
    EXPECT_TRUE(form.ckAutorun->isChecked());
    EXPECT_TRUE(form.rbDOCStudent->isChecked());
    EXPECT_FALSE(form.ckHelpColumn->isChecked());
    EXPECT_EQ(form.pgOutput->currentIndex(), 1);
    EXPECT_EQ(form.edLocation->text(), "/home/a/out/");
    EXPECT_TRUE(form.ckOpenFolder->isChecked());
    EXPECT_FALSE(form.ckViewOutput->isChecked());
    EXPECT_EQ(form.cbFTPServer->currentText(), "ftp.example.org");
    EXPECT_EQ(form.edFTPPort->text(), "2121");
    EXPECT_EQ(form.edFTPPath->text(), "/www");
    EXPECT_TRUE(form.ckFTPPassive->isChecked());
    EXPECT_EQ(form.cbFTPTls->currentText(), "Required");
    EXPECT_EQ(form.edFTPUser->text(), "author");
    EXPECT_EQ(form.edFTPPassword->text(), "pw");
    EXPECT_EQ(form.edFTPPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.edFTPProxy->text(), "proxy");
    EXPECT_EQ(form.edFTPProxyPort->text(), "3128");

    // Every control changed where the author finds it, page by page, then OK.
    Type(form.cbFTPServer->lineEdit(), "other.org");
    Type(form.edFTPPort, "");  // the port box takes digits only: a blank port is what is not a port
    Type(form.edFTPPath, "/");
    Tick(form.ckFTPPassive);
    if (Reachable(form.cbFTPTls)) {
      ASSERT_TRUE(zv_test::AwaitKeyboard(form.cbFTPTls));
      QTest::keyClick(form.cbFTPTls, Qt::Key_End);  // the last choice, "Never"
    }
    Type(form.edFTPUser, "u");
    Type(form.edFTPPassword, "p");
    Type(form.edFTPProxy, "");
    Type(form.edFTPProxyPort, "");
    Choose(form.cbOutput, 0);
    Type(form.edLocation, "  /tmp/out ");
    Tick(form.ckOpenFolder);
    Tick(form.ckViewOutput);
    Tick(form.ckHelpColumn);
    Tick(form.rbDOCTeacher);
    Choose(form.cbFormat, 0);
    Tick(form.ckFlashZip);
    Choose(form.cbFormat, 1);
    Choose(form.cbProjPlatform, 0);
    Type(form.edProjTitle, "T");
    Tick(form.ckFullScreen);
    Tick(form.ckAutorun);
    Click(form.btOK);
  });
  EXPECT_EQ(TExportOptionsForm::ShowOptions(*quiz_, *registry_), 1);
  ASSERT_TRUE(shown_) << "Export Options did not show";
  const zv::TQuiz& q = *quiz_;
  EXPECT_EQ(q.Settings.ExportFormat, zv::TExportFormat::Standalone);
  EXPECT_FALSE(q.Settings.ZipFlash);
  EXPECT_EQ(q.Settings.StandalonePlatform, zv::TStandalonePlatform::Windows);
  EXPECT_EQ(q.Settings.StandaloneTitle, "T");
  EXPECT_FALSE(q.Settings.FullScreen);
  EXPECT_FALSE(q.Settings.AutorunCd);
  EXPECT_EQ(q.Settings.DocAudience, zv::TDocAudience::Teacher);
  EXPECT_TRUE(q.Settings.DocHelpColumn);
  EXPECT_EQ(q.Settings.ExportOutput, zv::TExportOutput::Disk);
  EXPECT_EQ(q.Settings.OutputFolder, "/tmp/out/");
  EXPECT_FALSE(q.Settings.OpenFolder);
  EXPECT_TRUE(q.Settings.ViewOutput);
  // A blank port is 0 in the quiz but 21 in the profile.
  EXPECT_EQ(zv::QuizFtpRecord(q), (FtpRecord{"other.org", 0, "/", false, "u", "p", "", 0, zv::TFtpTls::Never}));
  EXPECT_EQ(FtpProfiles(*registry_).Load("other.org"),
            (FtpRecord{"other.org", 21, "/", false, "u", "p", "", 0, zv::TFtpTls::Never}));
  EXPECT_TRUE(q.Modified);
}

TEST_F(OptionsFormTest, ControlRules) {
  quiz_->Settings.ExportFormat = zv::TExportFormat::Flash;
  quiz_->Settings.ZipFlash = false;
  quiz_->Settings.StandalonePlatform = zv::TStandalonePlatform::Windows;
  quiz_->Settings.DocAudience = zv::TDocAudience::Teacher;
  quiz_->Settings.ExportOutput = zv::TExportOutput::Disk;
  quiz_->Settings.ViewOutput = true;
  Use([](TExportOptionsForm& form) {
    EXPECT_TRUE(form.ckViewOutput->isEnabled());
    // A zip is not opened: the box is unavailable and shows off, and the choice returns without the zip.
    Tick(form.ckFlashZip);
    EXPECT_FALSE(form.ckViewOutput->isEnabled());
    EXPECT_FALSE(form.ckViewOutput->isChecked());
    Choose(form.cbFormat, 2);
    EXPECT_TRUE(form.ckViewOutput->isEnabled());
    EXPECT_TRUE(form.ckViewOutput->isChecked());
    EXPECT_FALSE(form.ckHelpColumn->isVisible());
    Tick(form.rbDOCStudent);
    EXPECT_TRUE(form.ckHelpColumn->isVisible());
    Tick(form.rbDOCTeacher);
    EXPECT_FALSE(form.ckHelpColumn->isVisible());
    Choose(form.cbFormat, 1);
    EXPECT_TRUE(form.ckAutorun->isEnabled());
    Choose(form.cbProjPlatform, 1);
    EXPECT_FALSE(form.ckAutorun->isEnabled());
    // Ports take five digits and nothing else.
    Choose(form.cbOutput, 1);
    Type(form.edFTPPort, "21a-8");
    EXPECT_EQ(form.edFTPPort->text(), "218");
    QTest::keyClicks(form.edFTPPort, "0123");
    EXPECT_EQ(form.edFTPPort->text(), "21801");
    Click(form.btCancel);
  });
  EXPECT_EQ(TExportOptionsForm::ShowOptions(*quiz_, *registry_), 0);
  EXPECT_TRUE(shown_) << "Export Options did not show";
}

TEST_F(OptionsFormTest, ViewOutputShowsOffWhileZipIsOnAndKeepsTheChoice) {
  quiz_->Settings.ExportFormat = zv::TExportFormat::Flash;
  quiz_->Settings.ZipFlash = true;
  quiz_->Settings.ViewOutput = true;
  Use([](TExportOptionsForm& form) {
    EXPECT_FALSE(form.ckViewOutput->isEnabled());
    EXPECT_FALSE(form.ckViewOutput->isChecked());
    Click(form.btOK);
  });
  EXPECT_EQ(TExportOptionsForm::ShowOptions(*quiz_, *registry_), 1);
  EXPECT_TRUE(quiz_->Settings.ViewOutput);
  Use([](TExportOptionsForm& form) {
    Tick(form.ckFlashZip);
    EXPECT_TRUE(form.ckViewOutput->isChecked());
    Click(form.btCancel);
  });
  EXPECT_EQ(TExportOptionsForm::ShowOptions(*quiz_, *registry_), 0);
}

// "..." opens the folder picker at the location; the folder chosen there becomes the location.
TEST_F(OptionsFormTest, ChooseLocationTakesTheFolderPickedThere) {
  const fs::path target = scratch_ / "published";
  fs::create_directories(target);
  fs::create_directories(scratch_ / "earlier");
  quiz_->Settings.OutputFolder = (scratch_ / "earlier").string() + "/";
  TExportOptionsForm form(*quiz_, *registry_);
  form.LoadSettings();
  form.cbOutput->setCurrentIndex(0);
  form.show();
  bool picked = false;
  // The picker opens once the pending events have run.
  const auto picker = zv_test::StepUntil(
      [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return false;
        [&] {
          EXPECT_EQ(dialog->windowTitle(), "Choose location");
          auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
          ASSERT_NE(name, nullptr);
          EXPECT_EQ(name->text(), "earlier");  // the picker starts at the location
          // The picker made the active window, as a desktop's window manager makes it.
          ASSERT_TRUE(zv_test::AwaitActiveWindow(dialog));
          QTest::mouseClick(name, Qt::LeftButton);
          ASSERT_TRUE(zv_test::AwaitKeyboard(name));
          QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
          QTest::keyClicks(name, "published");
          QTimer::singleShot(0, [&, dialog] {
            auto* box = dialog->findChild<QDialogButtonBox*>();
            ASSERT_NE(box, nullptr);
            QPushButton* ok = box->button(QDialogButtonBox::Open);
            if (!ok) ok = box->button(QDialogButtonBox::Ok);
            ASSERT_NE(ok, nullptr);
            picked = ok->isEnabled();
            QTest::mouseClick(ok, Qt::LeftButton);
            if (dialog->isVisible()) dialog->reject();  // never left open behind a failed check
          });
        }();
        if (::testing::Test::HasFatalFailure()) dialog->reject();  // never left open behind a failed check
        return true;
      },
      "the location picker to open");
  QTest::mouseClick(form.btChooseLocation, Qt::LeftButton);
  EXPECT_TRUE(picked);
  EXPECT_EQ(form.edLocation->text().toStdString(), target.string() + "/");
}

TEST_F(OptionsFormTest, ProfilesLoadAndErase) {
  FtpProfiles(*registry_).Save({"saved.org", 990, "/pub", true, "me", "secret", "", 0, zv::TFtpTls::Never});
  quiz_->Settings.ExportOutput = zv::TExportOutput::Ftp;
  Use([](TExportOptionsForm& form) {
    ASSERT_EQ(form.cbFTPServer->count(), 1);
    // The profile picked from the server list with the keyboard: F4 opens the list, Enter takes the entry.
    if (Reachable(form.cbFTPServer)) {
      ASSERT_TRUE(zv_test::AwaitKeyboard(form.cbFTPServer));
      QTest::keyClick(form.cbFTPServer, Qt::Key_F4);
      QAbstractItemView* list = form.cbFTPServer->view();
      ASSERT_TRUE(list->isVisible()) << "F4 did not open the server list";
      ASSERT_TRUE(zv_test::AwaitKeyboard(list));
      QTest::keyClick(list, Qt::Key_Return);
    }
    EXPECT_EQ(form.cbFTPServer->currentText(), "saved.org");
    EXPECT_EQ(form.edFTPPort->text(), "990");
    EXPECT_EQ(form.edFTPPassword->text(), "secret");
    EXPECT_TRUE(form.ckFTPPassive->isChecked());
    EXPECT_EQ(form.cbFTPTls->currentText(), "Never");

    Click(form.btFTPErase);
    EXPECT_EQ(form.cbFTPServer->count(), 0);
    EXPECT_EQ(form.cbFTPServer->currentText(), "");
    EXPECT_EQ(form.edFTPPort->text(), "21");
    EXPECT_EQ(form.edFTPPath->text(), "/");
    EXPECT_FALSE(form.ckFTPPassive->isChecked());
    EXPECT_EQ(form.cbFTPTls->currentText(), "When offered");
    EXPECT_EQ(form.edFTPPassword->text(), "");
    Click(form.btCancel);
  });
  EXPECT_EQ(TExportOptionsForm::ShowOptions(*quiz_, *registry_), 0);
  EXPECT_TRUE(shown_) << "Export Options did not show";
  EXPECT_TRUE(FtpProfiles(*registry_).Names().empty());
}

TEST_F(OptionsFormTest, ButtonsDecideWhatIsKept) {
  SetEverything();
  quiz_->Modified = false;
  const auto before = zv::EncodeFtpRecord(zv::QuizFtpRecord(*quiz_));
  Use([](TExportOptionsForm& f) { Click(f.btCancel); });
  EXPECT_EQ(TExportOptionsForm::ShowOptions(*quiz_, *registry_), 0);
  EXPECT_TRUE(FtpProfiles(*registry_).Names().empty());
  EXPECT_FALSE(quiz_->Modified);

  // Unchanged settings under OK: the profile is written, the quiz stays unmodified.
  Use([](TExportOptionsForm& f) { Click(f.btOK); });
  EXPECT_EQ(TExportOptionsForm::ShowOptions(*quiz_, *registry_), 1);
  EXPECT_EQ(FtpProfiles(*registry_).Names(), std::vector<std::string>{"ftp.example.org"});
  EXPECT_EQ(zv::EncodeFtpRecord(zv::QuizFtpRecord(*quiz_)), before);
  EXPECT_FALSE(quiz_->Modified);

  Use([](TExportOptionsForm& f) { Click(f.btExport); });
  EXPECT_EQ(TExportOptionsForm::ShowOptions(*quiz_, *registry_), 2);
}

TEST_F(OptionsFormTest, OkKeepsEveryStoredPlatform) {
  // Stored platform values (0 Windows, 1 Linux, 2 Macintosh) and the list entry each shows.
  const std::pair<zv::TStandalonePlatform, QString> cases[] = {
      {zv::TStandalonePlatform::Windows, "Windows (.exe)"},
      {zv::TStandalonePlatform::Linux, "Linux"},
      {zv::TStandalonePlatform::Macintosh, "Macintosh (.hqx)"}};
  for (const auto& [platform, shown] : cases) {
    SetEverything();
    quiz_->Settings.ExportFormat = zv::TExportFormat::Standalone;
    quiz_->Settings.StandalonePlatform = platform;
    quiz_->Modified = false;
    QString seen;
    Use([&seen](TExportOptionsForm& f) {
      seen = f.cbProjPlatform->currentText();
      Click(f.btOK);
    });
    EXPECT_EQ(TExportOptionsForm::ShowOptions(*quiz_, *registry_), 1);
    EXPECT_EQ(seen.toStdString(), shown.toStdString()) << int(platform);
    EXPECT_EQ(quiz_->Settings.StandalonePlatform, platform);
    EXPECT_FALSE(quiz_->Modified) << int(platform);
  }
}

}  // namespace
}  // namespace zv_test
