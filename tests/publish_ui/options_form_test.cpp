// "Export Options" driven as the author uses it: every field from the quiz into the controls and
// back, the control rules, the FTP profiles, and what OK, Export and Cancel leave behind.

#include "publish/ui/options_form.h"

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

namespace zv_test {
namespace {

namespace fs = std::filesystem;
using zv::FtpProfiles;
using zv::FtpRecord;
using zv::TExportOptionsForm;

class OptionsFormTest : public PublishUiTest {
 protected:
  void SetEverything() {
    zv::TQuiz& q = *quiz_;
    q.ExportFormat = zv::TExportFormat::Document;
    q.ZipFlash = true;
    q.StandalonePlatform = 1;
    q.StandaloneTitle = "My \xC3\xA9 title";
    q.FullScreen = true;
    q.AutorunCd = true;
    q.DocAudience = 0;
    q.DocHelpColumn = false;
    q.ExportOutput = 1;
    q.OutputFolder = "/home/a/out/";
    q.OpenFolder = true;
    q.ViewOutput = false;
    zv::SetQuizFtpRecord(q, {"ftp.example.org", 2121, "/www", true, "author", "pw", "proxy", 3128, zv::FtpTls::Required});
  }
};

TEST_F(OptionsFormTest, EveryFieldRoundTrips) {
  SetEverything();
  TExportOptionsForm form(*quiz_, *registry_);
  form.LoadSettings();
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

  // Every control changed and saved.
  form.cbFormat->setCurrentIndex(1);
  form.ckFlashZip->setChecked(false);
  form.cbProjPlatform->setCurrentIndex(0);
  form.edProjTitle->setText("T");
  form.ckFullScreen->setChecked(false);
  form.ckAutorun->setChecked(false);
  form.rbDOCTeacher->setChecked(true);
  form.ckHelpColumn->setChecked(true);
  form.cbOutput->setCurrentIndex(0);
  form.edLocation->setText("  /tmp/out ");
  form.ckOpenFolder->setChecked(false);
  form.ckViewOutput->setChecked(true);
  form.cbFTPServer->setEditText("other.org");
  // The port box takes digits only: a blank port is what can be typed that is not a port.
  QTest::keyClick(form.edFTPPort, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(form.edFTPPort, Qt::Key_Backspace);
  form.edFTPPath->setText("/");
  form.ckFTPPassive->setChecked(false);
  QTest::keyClick(form.cbFTPTls, Qt::Key_End);  // the last choice, "Never"
  form.edFTPUser->setText("u");
  form.edFTPPassword->setText("p");
  form.edFTPProxy->setText("");
  form.edFTPProxyPort->setText("");
  quiz_->Modified = false;
  form.SaveSettings();
  const zv::TQuiz& q = *quiz_;
  EXPECT_EQ(q.ExportFormat, zv::TExportFormat::Standalone);
  EXPECT_FALSE(q.ZipFlash);
  EXPECT_EQ(q.StandalonePlatform, 0);
  EXPECT_EQ(q.StandaloneTitle, "T");
  EXPECT_FALSE(q.FullScreen);
  EXPECT_FALSE(q.AutorunCd);
  EXPECT_EQ(q.DocAudience, 1);
  EXPECT_TRUE(q.DocHelpColumn);
  EXPECT_EQ(q.ExportOutput, 0);
  EXPECT_EQ(q.OutputFolder, "/tmp/out/");
  EXPECT_FALSE(q.OpenFolder);
  EXPECT_TRUE(q.ViewOutput);
  // A blank port is 0 in the quiz but 21 in the profile.
  EXPECT_EQ(zv::QuizFtpRecord(q), (FtpRecord{"other.org", 0, "/", false, "u", "p", "", 0, zv::FtpTls::Never}));
  EXPECT_EQ(FtpProfiles(*registry_).Load("other.org"),
            (FtpRecord{"other.org", 21, "/", false, "u", "p", "", 0, zv::FtpTls::Never}));
  EXPECT_TRUE(q.Modified);
}

TEST_F(OptionsFormTest, ControlRules) {
  TExportOptionsForm form(*quiz_, *registry_);
  form.LoadSettings();
  form.cbFormat->setCurrentIndex(0);
  form.ckFlashZip->setChecked(true);
  EXPECT_FALSE(form.ckViewOutput->isEnabled());
  form.cbFormat->setCurrentIndex(2);
  EXPECT_TRUE(form.ckViewOutput->isEnabled());
  form.cbProjPlatform->setCurrentIndex(1);
  EXPECT_FALSE(form.ckAutorun->isEnabled());
  form.rbDOCStudent->setChecked(true);
  EXPECT_TRUE(form.ckHelpColumn->isVisibleTo(&form));
  form.rbDOCTeacher->setChecked(true);
  EXPECT_FALSE(form.ckHelpColumn->isVisibleTo(&form));
  // Ports take five digits and nothing else.
  QTest::keyClick(form.edFTPPort, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(form.edFTPPort, "21a-8");
  EXPECT_EQ(form.edFTPPort->text(), "218");
  QTest::keyClicks(form.edFTPPort, "0123");
  EXPECT_EQ(form.edFTPPort->text(), "21801");
}

// "..." opens the folder picker at the location; the folder chosen there becomes the location.
TEST_F(OptionsFormTest, ChooseLocationTakesTheFolderPickedThere) {
  const fs::path target = scratch_ / "published";
  fs::create_directories(target);
  fs::create_directories(scratch_ / "earlier");
  quiz_->OutputFolder = (scratch_ / "earlier").string() + "/";
  TExportOptionsForm form(*quiz_, *registry_);
  form.LoadSettings();
  form.cbOutput->setCurrentIndex(0);
  form.show();
  bool picked = false;
  // The picker opens once the pending events have run; the timer waits for it.
  QTimer wait;
  wait.setInterval(10);
  QObject::connect(&wait, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    wait.stop();
    EXPECT_EQ(dialog->windowTitle(), "Choose location");
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "earlier");  // the picker starts at the location
    // The offscreen platform has no window manager to activate the new dialog, as a desktop does.
    dialog->activateWindow();
    QApplication::processEvents();
    QTest::mouseClick(name, Qt::LeftButton);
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
  });
  wait.start();
  QTest::mouseClick(form.btChooseLocation, Qt::LeftButton);
  EXPECT_TRUE(picked);
  EXPECT_EQ(form.edLocation->text().toStdString(), target.string() + "/");
}

TEST_F(OptionsFormTest, ProfilesLoadAndErase) {
  FtpProfiles(*registry_).Save({"saved.org", 990, "/pub", true, "me", "secret", "", 0, zv::FtpTls::Never});
  TExportOptionsForm form(*quiz_, *registry_);
  form.LoadSettings();
  ASSERT_EQ(form.cbFTPServer->count(), 1);
  form.LoadProfile("saved.org");
  EXPECT_EQ(form.cbFTPServer->currentText(), "saved.org");
  EXPECT_EQ(form.edFTPPort->text(), "990");
  EXPECT_EQ(form.edFTPPassword->text(), "secret");
  EXPECT_TRUE(form.ckFTPPassive->isChecked());
  EXPECT_EQ(form.cbFTPTls->currentText(), "Never");

  form.btFTPErase->click();
  EXPECT_EQ(form.cbFTPServer->count(), 0);
  EXPECT_EQ(form.cbFTPServer->currentText(), "");
  EXPECT_EQ(form.edFTPPort->text(), "21");
  EXPECT_EQ(form.edFTPPath->text(), "/");
  EXPECT_FALSE(form.ckFTPPassive->isChecked());
  EXPECT_EQ(form.cbFTPTls->currentText(), "When offered");
  EXPECT_EQ(form.edFTPPassword->text(), "");
  EXPECT_TRUE(FtpProfiles(*registry_).Names().empty());
}

TEST_F(OptionsFormTest, ButtonsDecideWhatIsKept) {
  SetEverything();
  quiz_->Modified = false;
  const auto before = zv::EncodeFtpRecord(zv::QuizFtpRecord(*quiz_));
  WhenShown<TExportOptionsForm>([](TExportOptionsForm& f) { f.btCancel->click(); });
  EXPECT_EQ(TExportOptionsForm::ShowOptions(*quiz_, *registry_), 0);
  EXPECT_TRUE(FtpProfiles(*registry_).Names().empty());
  EXPECT_FALSE(quiz_->Modified);

  // Unchanged settings under OK: the profile is written, the quiz stays unmodified.
  WhenShown<TExportOptionsForm>([](TExportOptionsForm& f) { f.btOK->click(); });
  EXPECT_EQ(TExportOptionsForm::ShowOptions(*quiz_, *registry_), 1);
  EXPECT_EQ(FtpProfiles(*registry_).Names(), std::vector<std::string>{"ftp.example.org"});
  EXPECT_EQ(zv::EncodeFtpRecord(zv::QuizFtpRecord(*quiz_)), before);
  EXPECT_FALSE(quiz_->Modified);

  WhenShown<TExportOptionsForm>([](TExportOptionsForm& f) { f.btExport->click(); });
  EXPECT_EQ(TExportOptionsForm::ShowOptions(*quiz_, *registry_), 2);
}

TEST_F(OptionsFormTest, OkKeepsEveryStoredPlatform) {
  // Stored platform values (0 Windows, 1 Linux, 2 Macintosh) and the list entry each shows.
  const std::pair<std::uint8_t, QString> cases[] = {{0, "Windows (.exe)"}, {1, "Linux"}, {2, "Macintosh (.hqx)"}};
  for (const auto& [platform, shown] : cases) {
    SetEverything();
    quiz_->ExportFormat = zv::TExportFormat::Standalone;
    quiz_->StandalonePlatform = platform;
    quiz_->Modified = false;
    QString seen;
    WhenShown<TExportOptionsForm>([&seen](TExportOptionsForm& f) {
      seen = f.cbProjPlatform->currentText();
      f.btOK->click();
    });
    EXPECT_EQ(TExportOptionsForm::ShowOptions(*quiz_, *registry_), 1);
    EXPECT_EQ(seen.toStdString(), shown.toStdString()) << int(platform);
    EXPECT_EQ(quiz_->StandalonePlatform, platform);
    EXPECT_FALSE(quiz_->Modified) << int(platform);
  }
}

}  // namespace
}  // namespace zv_test
